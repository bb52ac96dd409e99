// Opening an encrypted document: the standard security handler is set up
// from the trailer's /Encrypt and /ID once the cross-reference data is
// loaded, and every object parsed from the file afterwards is decrypted with
// its own key. What was read before (the cross-reference streams, an
// indirect /Encrypt dictionary) stays as stored, as the format wants.
#include "pdf/read/document.h"

#include "pdf/read/lexer.h"

namespace {

// `value` with its top-level references resolved, so the handler sees
// direct entries however the writer stored them.
PdfObject WithDirectEntries(PdfDocument& document, const PdfObject& value) {
  PdfObject resolved = document.ResolveDeep(value, 0);
  if (resolved.kind != PdfKind::Dictionary) return resolved;
  for (PdfDictEntry& entry : resolved.entries) {
    if (entry.value.kind == PdfKind::Reference) entry.value = document.ResolveDeep(entry.value, 0);
  }
  return resolved;
}

}  // namespace

bool PdfDocument::SetUpDecryption(std::u16string_view password) {
  const PdfDictEntry* entry = DictFind(trailer_, "Encrypt");
  if (!entry) return true;
  encryptObject_ = entry->value.kind == PdfKind::Reference ? entry->value.refNum : 0;
  PdfObject encrypt = WithDirectEntries(*this, entry->value);
  if (PdfDictEntry* filters = DictFind(encrypt, "CF"); filters && filters->value.kind == PdfKind::Dictionary) {
    for (PdfDictEntry& filter : filters->value.entries) filter.value = WithDirectEntries(*this, filter.value);
  }
  std::string firstId;
  if (const PdfDictEntry* id = DictFind(trailer_, "ID")) {
    PdfObject ids = ResolveDeep(id->value, 0);
    if (ids.kind == PdfKind::Array && !ids.items.empty()) {
      PdfObject first = ResolveDeep(ids.items[0], 0);
      if (first.kind == PdfKind::String) firstId = first.text;
    }
  }
  access_ = security_.Open(encrypt, firstId, password);
  // Whatever was resolved on the way was read without decryption.
  ResetCaches();
  return access_ == SecurityHandler::Access::Opened;
}

bool PdfDocument::Unlock(std::u16string_view password) {
  if (EncryptionRefusal() != OpenFailure::NeedsPassword) return false;
  return SetUpDecryption(password);
}

OpenFailure PdfDocument::EncryptionRefusal() const {
  if (!RefusedAsEncrypted()) return OpenFailure::None;
  switch (access_) {
    case SecurityHandler::Access::NeedsPassword: return OpenFailure::NeedsPassword;
    case SecurityHandler::Access::PublicKey: return OpenFailure::PublicKey;
    case SecurityHandler::Access::Opened:  // a scan met /Encrypt in no trailer it keeps
    case SecurityHandler::Access::Unsupported: break;
  }
  return OpenFailure::Encrypted;
}

bool PdfDocument::RefusedAsEncrypted() const {
  const bool encrypted =
      scanFoundEncrypt_ || (trailer_.kind == PdfKind::Dictionary && DictFind(trailer_, "Encrypt"));
  return encrypted && !security_.IsOpen();
}

bool PdfDocument::DecryptionReady() {
  if (!RefusedAsEncrypted()) return true;
  // A trailer without /Encrypt (the scan met it elsewhere) opens nothing.
  return SetUpDecryption() && security_.IsOpen();
}

void PdfDocument::DecryptParsed(std::int64_t offset, PdfObject& object) {
  if (!security_.IsOpen()) return;
  // The key belongs to the object the header names.
  PdfLexer lexer(data_.data() + offset, data_.size() - static_cast<std::uint64_t>(offset));
  double num = 0;
  double gen = 0;
  if (!lexer.ReadNumber(num) || !lexer.ReadNumber(gen)) return;
  const std::int32_t number = TruncateTo32(num);
  if (encryptObject_ != 0 && number == encryptObject_) return;
  security_.DecryptObject(object, number, TruncateTo32(gen));
}
