/*
 * Rewrites a PDF object by object under a fresh 256-bit file key. WriteProtectedCopy opens the
 * source and has Protection make the key and the encryption dictionary before it creates the
 * destination. Each object is then taken from the source, encrypted in memory by EncryptValue and
 * written, with its byte offset noted. The encryption dictionary, the cross-reference table built
 * from those offsets and the trailer follow. A single success flag runs through all the writing,
 * and the file is committed only if it is still true at the end.
 */
#include "pdf/merge/protected_copy.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "pdf/merge/serializer.h"
#include "pdf/read/document.h"
#include "pdf/read/password_hash.h"
#include "platform/crypto.h"
#include "platform/fs.h"

namespace {

constexpr std::size_t kAesBlock = 16;
constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSaltBytes = 8;
constexpr std::size_t kOwnerPasswordBytes = 32;
// Every permission granted (bits 3 to 12 and all reserved bits set).
constexpr std::int32_t kAllPermissions = -4;

PdfObject StringOf(std::string bytes) {
  PdfObject value;
  value.kind = PdfKind::String;
  value.text = std::move(bytes);
  return value;
}

// The key, salts and entries of one protected file.
struct Protection {
  std::string key;
  PdfObject dictionary;

  // Fills `key` and `dictionary`, and must succeed before Encrypt or EncryptValue is used. Each
  // step is skipped once `ok` is false, and `dictionary` is filled only after the last one
  // succeeds.
  bool Make(std::u16string_view password) {
    std::string user = UnicodePasswordBytes(password);
    std::string owner;
    std::string salts;
    // The 32 salt bytes are cut in order: 0-7 user validation, 8-15 user key, 16-23 owner
    // validation, 24-31 owner key.
    const bool random = platform::RandomBytes(kKeyBytes, key) && platform::RandomBytes(kOwnerPasswordBytes, owner) &&
                        platform::RandomBytes(4 * kSaltBytes, salts);
    // A password that converts to no bytes is refused here, even though the caller has already
    // checked its UTF-16 text.
    bool ok = random && !user.empty();
    const std::string_view salt(salts);
    // /U: the hash with the validation salt, then both salts; /UE: the file
    // key under the hash with the key salt. /O and /OE the same for the
    // owner, over /U as well.
    std::string u;
    std::string ue;
    std::string o;
    std::string oe;
    // Makes one check string of 48 bytes (32 of hash, 16 of salts) and one wrapped key. The file
    // key is exactly two AES blocks, so wrapping it needs no padding.
    auto entries = [&](std::string_view pw, std::string_view salts2, std::string_view userData, std::string& check,
                       std::string& wrapped) {
      check = Revision6Hash(pw, salts2.substr(0, kSaltBytes), userData);
      std::string wrapKey = Revision6Hash(pw, salts2.substr(kSaltBytes, kSaltBytes), userData);
      const bool done = check.size() == kKeyBytes && wrapKey.size() == kKeyBytes &&
                        platform::AesCbcEncrypt(wrapKey, std::string(kAesBlock, '\0'), key, wrapped);
      platform::WipeBytes(wrapKey);
      check.append(salts2.substr(0, 2 * kSaltBytes));
      return done;
    };
    // The user's pair comes first because the owner's hashes take in the finished 48 bytes of `u`.
    // The && order also keeps substr from running on salts that were never filled, where a start
    // past the end would throw.
    ok = ok && entries(user, salt.substr(0, 2 * kSaltBytes), "", u, ue) &&
         entries(owner, salt.substr(2 * kSaltBytes), u, o, oe);
    // /Perms: the permissions, "T" for encrypted metadata and "adb", under the key.
    std::string perms;
    std::string permsClear;
    // Unsigned, so the shifts below work on plain bits: -4 is 0xFFFFFFFC and goes out low byte
    // first as FC FF FF FF.
    const auto permissions = static_cast<std::uint32_t>(kAllPermissions);
    for (int i = 0; i < 4; ++i) permsClear.push_back(static_cast<char>((permissions >> (8 * i)) & 0xFF));
    permsClear.append("\xFF\xFF\xFF\xFF" "Tadb", 8);
    std::string tail;
    // Four random bytes bring the block to 4 + 8 + 4 = 16 bytes, the single AES block that ECB
    // encrypts here.
    ok = ok && platform::RandomBytes(4, tail);
    permsClear.append(tail);
    ok = ok && platform::AesEcbEncrypt(key, permsClear, perms);
    // Wiped before the return below, so failure and success both clear the passwords. The file key
    // has to outlive this method and is wiped by the destructor.
    platform::WipeBytes(user);
    platform::WipeBytes(owner);
    if (!ok) return false;

    PdfObject filter;
    filter.kind = PdfKind::Dictionary;
    DictSet(filter, "AuthEvent", MakeName("DocOpen"));
    DictSet(filter, "CFM", MakeName("AESV3"));
    // Counted in bytes here, while the dictionary's own /Length below counts the same key in bits
    // (256).
    DictSet(filter, "Length", MakeNumber(32));
    PdfObject filters;
    filters.kind = PdfKind::Dictionary;
    DictSet(filters, "StdCF", filter);
    dictionary.kind = PdfKind::Dictionary;
    DictSet(dictionary, "Filter", MakeName("Standard"));
    DictSet(dictionary, "V", MakeNumber(5));
    DictSet(dictionary, "R", MakeNumber(6));
    DictSet(dictionary, "Length", MakeNumber(256));
    DictSet(dictionary, "CF", filters);
    // /StmF and /StrF must name an entry of /CF; both point to the one filter above.
    DictSet(dictionary, "StmF", MakeName("StdCF"));
    DictSet(dictionary, "StrF", MakeName("StdCF"));
    DictSet(dictionary, "O", StringOf(o));
    DictSet(dictionary, "U", StringOf(u));
    DictSet(dictionary, "OE", StringOf(oe));
    DictSet(dictionary, "UE", StringOf(ue));
    DictSet(dictionary, "P", MakeNumber(kAllPermissions));
    DictSet(dictionary, "Perms", StringOf(perms));
    return true;
  }

  // `clear` under the file key: a random IV, then the blocks with their padding.
  bool Encrypt(std::string_view clear, std::string& out) const {
    std::string iv;
    if (!platform::RandomBytes(kAesBlock, iv)) return false;
    const std::size_t whole = clear.size() / kAesBlock * kAesBlock;
    // Always 1 to 16, so padding is added even to whole blocks. 20 bytes give whole = 16 and pad =
    // 12, and 48 bytes of output with the IV; empty input gives 32.
    const std::size_t pad = kAesBlock - (clear.size() - whole);
    std::string last(clear.substr(whole));
    last.append(pad, static_cast<char>(pad));
    std::string body;
    std::string end;
    if (!platform::AesCbcEncrypt(key, iv, clear.substr(0, whole), body)) return false;
    // Two calls must yield one CBC chain, so the second takes the last cipher block of the first
    // as its IV, or the real IV when there was no whole block. This way only the tail of the data
    // is copied for padding.
    const std::string_view chain = whole == 0 ? std::string_view(iv) : std::string_view(body).substr(whole - kAesBlock);
    if (!platform::AesCbcEncrypt(key, chain, last, end)) return false;
    out = std::move(iv);
    out.append(body).append(end);
    return true;
  }

  // Every string inside `value`, and a stream's data, encrypted.
  bool EncryptValue(PdfObject& value) const {
    // An explicit stack, so deep nesting does not use up the call stack. After a false return some
    // strings may already be encrypted, so the value must be dropped, as WriteProtectedCopy does.
    std::vector<PdfObject*> pending{&value};
    std::string out;
    while (!pending.empty()) {
      PdfObject* current = pending.back();
      pending.pop_back();
      switch (current->kind) {
        case PdfKind::String:
          if (!Encrypt(current->text, out)) return false;
          current->text = std::move(out);
          break;
        case PdfKind::Array:
          for (PdfObject& item : current->items) pending.push_back(&item);
          break;
        case PdfKind::Stream:
          if (!Encrypt(current->streamData.view(), out)) return false;
          // The serializer writes /Length as it stands, so it must be the encrypted size. It is
          // set before the loop below takes pointers to the entries, because adding an entry could
          // move them and leave those pointers dangling.
          DictSet(*current, "Length", MakeNumber(static_cast<double>(out.size())));
          current->streamData = std::move(out);
          [[fallthrough]];
        case PdfKind::Dictionary:
          for (PdfDictEntry& entry : current->entries) {
            if (current->kind != PdfKind::Stream || entry.key != "Length") pending.push_back(&entry.value);
          }
          break;
        default:
          break;
      }
    }
    return true;
  }

  ~Protection() { platform::WipeBytes(key); }
};

bool IsStreamOfType(const PdfObject& value, std::string_view type) {
  const PdfDictEntry* entry = DictFind(value, "Type");
  return value.kind == PdfKind::Stream && entry && entry->value.kind == PdfKind::Name && entry->value.text == type;
}

// Pads with zeros on the left: 1234 at width 10 becomes 0000001234. The min keeps the unsigned
// subtraction from wrapping when there are more digits than `width`.
void AppendPadded(std::string& out, std::uint64_t value, int width) {
  std::string digits;
  AppendDecimal(digits, static_cast<std::int64_t>(value));
  const auto wide = static_cast<std::size_t>(width);
  out.append(wide - std::min(digits.size(), wide), '0');
  out.append(digits);
}

}  // namespace

bool WriteProtectedCopy(const std::u16string& source, const std::u16string& destination,
                        std::u16string_view password) {
  if (password.empty()) return false;
  PdfDocument document;
  if (!document.Open(source)) return false;
  Protection protection;
  if (!protection.Make(password)) return false;
  std::int32_t skipped = 0;
  // The source's own encryption dictionary is left out, since a new one replaces it. Zero stands
  // for none, and the loop below passes over number 0 anyway.
  if (const PdfDictEntry* encrypt = DictFind(document.Trailer(), "Encrypt");
      encrypt && encrypt->value.kind == PdfKind::Reference) {
    skipped = encrypt->value.refNum;
  }

  platform::PiecewiseFile file;
  if (!file.CreateNew(destination)) return false;
  std::uint64_t written = 0;
  // `written` is the offset of the next byte, so everything put into the file must go through here
  // or the table's offsets would be wrong.
  auto write = [&](std::string_view bytes) {
    written += bytes.size();
    return file.Write(bytes);
  };
  // (number, generation, offset) of every object written.
  struct Written {
    std::int32_t number;
    std::int32_t generation;
    std::uint64_t offset;
  };
  std::vector<Written> table;
  std::int32_t highest = 0;
  // The header is 15 bytes long, so the first object starts at offset 15. The bytes above 127 in
  // the comment line mark the file as binary.
  bool ok = write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  std::string text;
  // A copy: resolving may rebuild the document's table.
  const std::vector<std::pair<std::int32_t, XrefEntry>> entries(document.Xref().begin(), document.Xref().end());
  for (const auto& [number, entry] : entries) {
    if (!ok) break;
    if (number <= 0 || number == skipped) continue;
    PdfObject value = document.TakeObjectForImport(number);
    if (IsStreamOfType(value, "XRef") || IsStreamOfType(value, "ObjStm")) continue;
    if (!protection.EncryptValue(value)) {
      ok = false;
      break;
    }
    // Only an entry of type 1, an object lying directly in the file, has a generation; one inside
    // an object stream has generation 0 by the format.
    const std::int32_t generation = entry.type == 1 ? entry.gen : 0;
    // Recorded before any byte of the object is written, while `written` is still its start.
    table.push_back({number, generation, written});
    highest = std::max(highest, number);
    text.clear();
    AppendDecimal(text, number);
    text.push_back(' ');
    AppendDecimal(text, generation);
    text.append(" obj\n");
    if (value.kind == PdfKind::Stream) {
      SerializeStreamHead(text, value);
      // The data goes straight to the file instead of being copied into `text` first.
      ok = write(text) && write(value.streamData.view()) && write("\nendstream\nendobj\n");
    } else {
      SerializePdfValue(text, value);
      text.append("\nendobj\n");
      ok = write(text);
    }
  }
  // One above the highest number written, so it cannot clash with a copied object. This dictionary
  // does not pass through EncryptValue: a reader needs its strings in the clear to get the file
  // key.
  const std::int32_t encryptNumber = highest + 1;
  table.push_back({encryptNumber, 0, written});
  text.clear();
  AppendDecimal(text, encryptNumber);
  text.append(" 0 obj\n");
  SerializePdfValue(text, protection.dictionary);
  text.append("\nendobj\n");
  ok = ok && write(text);

  // A classic table over 0 .. encryptNumber; numbers without an object are free.
  const std::uint64_t xrefOffset = written;
  text = "xref\n0 ";
  // Counts object 0 too: if the highest copied number is 7, the dictionary is 8 and the table has
  // 9 rows. /Size in the trailer is the same count.
  AppendDecimal(text, encryptNumber + 1);
  text.append("\n0000000000 65535 f\r\n");
  std::size_t next = 0;
  // Walks the numbers and `table` side by side, which needs `table` in ascending order. Every row
  // is exactly 20 bytes, line end included, because readers find a row by multiplying.
  for (std::int32_t n = 1; n <= encryptNumber; ++n) {
    if (next < table.size() && table[next].number == n) {
      AppendPadded(text, table[next].offset, 10);
      text.push_back(' ');
      AppendPadded(text, static_cast<std::uint64_t>(table[next].generation), 5);
      text.append(" n\r\n");
      ++next;
    } else {
      text.append("0000000000 00001 f\r\n");
    }
  }
  PdfObject trailer;
  trailer.kind = PdfKind::Dictionary;
  DictSet(trailer, "Size", MakeNumber(encryptNumber + 1));
  // The values can be copied unchanged because objects keep their numbers.
  for (const char* key : {"Root", "Info"}) {
    if (const PdfDictEntry* e = DictFind(document.Trailer(), key)) DictSet(trailer, key, e->value);
  }
  DictSet(trailer, "Encrypt", MakeReference(encryptNumber));
  std::string id;
  ok = ok && platform::RandomBytes(16, id);
  PdfObject ids;
  ids.kind = PdfKind::Array;
  // Both halves are equal, as for a file newly made. The trailer's /ID stays unencrypted by the
  // format.
  ids.items = {StringOf(id), StringOf(id)};
  DictSet(trailer, "ID", ids);
  text.append("trailer\n");
  SerializePdfValue(text, trailer);
  text.append("\nstartxref\n");
  AppendDecimal(text, static_cast<std::int64_t>(xrefOffset));
  text.append("\n%%EOF\n");
  ok = ok && write(text);
  return ok && file.Commit();
}
