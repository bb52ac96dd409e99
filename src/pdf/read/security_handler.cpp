/*
 * Checks a password against a PDF's encryption dictionary and then decrypts the strings and
 * streams of its objects. Open settles the methods for streams and strings first and derives the
 * file key second, by RC4 and MD5 or by the AES-256 scheme, because the key length can depend on
 * the methods. DecryptObject then walks a value and sends its strings and stream data through
 * Decrypt, which gets the key for each object from ObjectKey. The file key, methods and crypt
 * filters stay in the handler between calls, and DecryptObject changes nothing until Open has
 * succeeded.
 */
#include "pdf/read/security_handler.h"

#include <algorithm>
#include <vector>

#include "pdf/read/password_hash.h"
#include "platform/crypto.h"

namespace {

using platform::HashKind;

// The 32 bytes every password is padded with (and the empty one consists of).
constexpr unsigned char kPadding[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                        0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                        0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
constexpr std::size_t kAesBlock = 16;
// Revision 3 and later hash the key 50 more times, and run RC4 20 times over
// the /U check, each time with the key XORed with the round number.
constexpr int kKeyRehashRounds = 50;
constexpr int kUserCheckRounds = 20;

std::string_view Padding() { return std::string_view(reinterpret_cast<const char*>(kPadding), sizeof(kPadding)); }

// An entry of the wrong kind counts as absent, so callers need only one null test. The result
// points into `dictionary` and lasts only while its entries are left in place.
const PdfObject* Entry(const PdfObject& dictionary, std::string_view key, PdfKind kind) {
  const PdfDictEntry* e = DictFind(dictionary, key);
  return e && e->value.kind == kind ? &e->value : nullptr;
}

std::int32_t IntegerEntry(const PdfObject& dictionary, std::string_view key, std::int32_t fallback) {
  const PdfObject* value = Entry(dictionary, key, PdfKind::Number);
  return value ? TruncateTo32(value->number) : fallback;
}

bool IsName(const PdfObject* value, std::string_view name) {
  return value && value->kind == PdfKind::Name && value->text == name;
}

// Lowest byte first, higher bytes dropped: 300 (0x12C) written in 3 bytes gives 2C 01 00.
void AppendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Names of the stream's filters and its decode parameters, when the first
// filter is /Crypt; the name of the crypt filter it selects (Identity when
// the parameters name none).
bool FirstFilterIsCrypt(const PdfObject& stream, std::string& name) {
  const PdfDictEntry* filter = DictFind(stream, "Filter");
  if (!filter) return false;
  const PdfObject* first = &filter->value;
  // /Filter may be one name or an array of them. An empty array gives null, which IsName turns
  // down.
  if (first->kind == PdfKind::Array) first = first->items.empty() ? nullptr : &first->items.front();
  if (!IsName(first, "Crypt")) return false;
  name = "Identity";
  const PdfDictEntry* parms = DictFind(stream, "DecodeParms");
  if (!parms) return true;
  const PdfObject* own = &parms->value;
  if (own->kind == PdfKind::Array) own = own->items.empty() ? nullptr : &own->items.front();
  if (own && own->kind == PdfKind::Dictionary) {
    if (const PdfObject* n = Entry(*own, "Name", PdfKind::Name)) name = n->text;
  }
  return true;
}

// Takes the /Crypt filter, which comes first, out of /Filter and /DecodeParms.
void RemoveCryptFilter(PdfObject& stream) {
  // Call this only after FirstFilterIsCrypt returned true: that guarantees /Filter exists and,
  // when it is an array, has a first item. Filters and parameters are matched by position, so both
  // lose their first item: [/Crypt /FlateDecode] with [null <<...>>] becomes [/FlateDecode] with
  // [<<...>>].
  PdfDictEntry* filter = DictFind(stream, "Filter");
  const bool single = filter->value.kind != PdfKind::Array;
  if (!single) filter->value.items.erase(filter->value.items.begin());
  const bool filterGone = single || filter->value.items.empty();
  if (PdfDictEntry* parms = DictFind(stream, "DecodeParms")) {
    if (parms->value.kind == PdfKind::Array) {
      if (!parms->value.items.empty()) parms->value.items.erase(parms->value.items.begin());
    } else {
      parms->value = PdfObject();  // the one dictionary belonged to the crypt filter
    }
    // Parameters are dropped when nothing is left in them or when no filter remains for them to
    // describe.
    const bool empty = parms->value.kind == PdfKind::Null ||
                       (parms->value.kind == PdfKind::Array && parms->value.items.empty());
    if (empty || filterGone) {
      std::erase_if(stream.entries, [](const PdfDictEntry& e) { return e.key == "DecodeParms"; });
    }
  }
  if (filterGone) std::erase_if(stream.entries, [](const PdfDictEntry& e) { return e.key == "Filter"; });
}

}  // namespace

// The handler is reset on entry and again on each later failure, so a result other than Opened
// leaves no key or setting behind, and the same handler can be tried with another password.
SecurityHandler::Access SecurityHandler::Open(const PdfObject& encrypt, std::string_view firstId,
                                              std::u16string_view password) {
  *this = SecurityHandler();
  if (encrypt.kind != PdfKind::Dictionary) return Access::Unsupported;
  const PdfObject* filter = Entry(encrypt, "Filter", PdfKind::Name);
  if (!IsName(filter, "Standard")) {
    const PdfObject* sub = Entry(encrypt, "SubFilter", PdfKind::Name);
    // The second test is a prefix match: rfind with position 0 can only find the text at the very
    // start.
    const bool certificates = (filter && filter->text.find("PubSec") != std::string::npos) ||
                              (sub && sub->text.rfind("adbe.pkcs7", 0) == 0);
    return certificates ? Access::PublicKey : Access::Unsupported;
  }
  // A missing V or R reads as 0, which fits none of the accepted pairs below and so ends as
  // Unsupported.
  const std::int32_t version = IntegerEntry(encrypt, "V", 0);
  const std::int32_t revision = IntegerEntry(encrypt, "R", 0);
  // Must be read before the key is derived, since from revision 4 on keyOfUser mixes this flag
  // into its hash.
  if (const PdfObject* flag = Entry(encrypt, "EncryptMetadata", PdfKind::Boolean)) {
    encryptMetadata_ = flag->boolValue;
  }
  bool known = false;
  if ((version == 1 || version == 2) && revision >= 2 && revision <= 3) {
    known = true;
  } else if ((version == 4 && revision == 4) || (version == 5 && (revision == 5 || revision == 6))) {
    // Comes before the password check because OpenRc4Md5 looks at streams_ and strings_ to settle
    // the key length.
    known = ReadCryptFilters(encrypt, version);
  }
  if (!known) {
    *this = SecurityHandler();
    return Access::Unsupported;
  }
  const bool opened = version == 5 ? OpenAes256(encrypt, revision, password)
                                   : OpenRc4Md5(encrypt, firstId, revision, password);
  if (!opened) {
    *this = SecurityHandler();
    return Access::NeedsPassword;
  }
  // Set last: until then Decrypt hands data back as it came.
  open_ = true;
  return Access::Opened;
}

// Identity with `known` true means the bytes are stored in the clear; Identity with `known` false
// means they cannot be decrypted, so callers must look at `known` before using the method. The
// name Identity is answered before the lookup, so a /CF entry of that name has no effect.
SecurityHandler::Method SecurityHandler::NamedFilter(std::string_view name, bool& known) const {
  known = true;
  if (name == "Identity") return Method::Identity;
  const PdfObject* filter = cryptFilters_.kind == PdfKind::Dictionary
                                ? Entry(cryptFilters_, name, PdfKind::Dictionary)
                                : nullptr;
  if (!filter) {
    known = false;  // named but not defined: its bytes cannot be read
    return Method::Identity;
  }
  const PdfObject* method = Entry(*filter, "CFM", PdfKind::Name);
  if (!method || method->text == "None") return Method::Identity;
  if (method->text == "V2") return Method::Rc4;
  // Both names give one method, as the key size is decided elsewhere: ObjectKey returns the whole
  // file key when aes256_ is set and a hashed key of at most 16 bytes otherwise.
  if (method->text == "AESV2" || method->text == "AESV3") return Method::Aes;
  known = false;
  return Method::Identity;
}

bool SecurityHandler::ReadCryptFilters(const PdfObject& encrypt, std::int32_t version) {
  // Kept beyond this call because DecryptStream looks up the filter that a stream names for
  // itself.
  if (const PdfObject* filters = Entry(encrypt, "CF", PdfKind::Dictionary)) cryptFilters_ = *filters;
  bool knownStreams = true;
  bool knownStrings = true;
  const PdfObject* stmf = Entry(encrypt, "StmF", PdfKind::Name);
  const PdfObject* strf = Entry(encrypt, "StrF", PdfKind::Name);
  // A missing StmF or StrF means Identity, so that kind of data is left as stored.
  streams_ = NamedFilter(stmf ? stmf->text : "Identity", knownStreams);
  strings_ = NamedFilter(strf ? strf->text : "Identity", knownStrings);
  if (!knownStreams || !knownStrings) return false;
  // AES-256 keys fit only the AES method; RC4 under V 5 is not a thing.
  if (version == 5 && (streams_ == Method::Rc4 || strings_ == Method::Rc4)) return false;
  return true;
}

// Tries the password as the user's first and then as the owner's. Both ways end in keyOfUser, so a
// key is accepted only when it reproduces /U.
bool SecurityHandler::OpenRc4Md5(const PdfObject& encrypt, std::string_view firstId, std::int32_t revision,
                                 std::u16string_view password) {
  const PdfObject* owner = Entry(encrypt, "O", PdfKind::String);
  const PdfObject* user = Entry(encrypt, "U", PdfKind::String);
  const PdfObject* permissions = Entry(encrypt, "P", PdfKind::Number);
  if (!owner || !user || !permissions || owner->text.size() < 32 || user->text.size() < 32) return false;
  // Revision 2 keeps this fixed 40-bit key and does not look at /Length.
  std::size_t keyBytes = 5;
  if (revision >= 3) {
    const std::int32_t version = IntegerEntry(encrypt, "V", 0);
    std::int32_t bits = IntegerEntry(encrypt, "Length", version == 4 ? 128 : 40);
    // AES here takes a 128-bit key, so a differing /Length is overruled. For RC4, a /Length of 128
    // gives keyBytes 16.
    if (version == 4 && (streams_ == Method::Aes || strings_ == Method::Aes)) bits = 128;
    if (bits < 40 || bits > 128 || bits % 8 != 0) return false;
    keyBytes = static_cast<std::size_t>(bits / 8);
  }
  // Written as a signed or an unsigned 32-bit number, depending on the writer.
  const auto p = static_cast<std::uint32_t>(TruncateTo64(permissions->number));
  // From revision 3 on only the first 16 bytes of /U are computed from the key; the rest is
  // arbitrary filler and must not be compared.
  const std::string_view storedUser = std::string_view(user->text).substr(0, revision == 2 ? 32 : 16);

  // The file key a padded user password gives, when it reproduces /U.
  auto keyOfUser = [&](std::string_view padded, std::string& key) {
    // The hash covers the padded password, /O, /P, the first file ID and, for clear metadata, four
    // FF bytes. The format fixes this order; any change gives another key, and /U no longer
    // matches.
    std::string input(padded);
    input.append(owner->text, 0, 32);
    AppendLittleEndian(input, p, 4);
    input.append(firstId);
    if (revision >= 4 && !encryptMetadata_) input.append(4, '\xFF');
    key = platform::Hash(HashKind::Md5, input);
    platform::WipeBytes(input);
    if (key.size() < keyBytes) return false;
    if (revision >= 3) {
      for (int i = 0; i < kKeyRehashRounds; ++i) {
        // Only the first keyBytes of the digest go into the next round, unlike the owner's loop
        // further down, which hashes the whole digest.
        key = platform::Hash(HashKind::Md5, std::string_view(key).substr(0, keyBytes));
        if (key.size() < keyBytes) return false;
      }
    }
    key.resize(keyBytes);
    std::string check;
    // In revision 2, /U is simply the padding encrypted with the file key.
    if (revision == 2) return platform::Rc4(key, Padding(), check) && check == storedUser;
    std::string seed(Padding());
    seed.append(firstId);
    check = platform::Hash(HashKind::Md5, seed);
    std::string roundKey = key;
    std::string next;
    for (int i = 0; i < kUserCheckRounds; ++i) {
      // The mask is applied to the original key each time, so rounds do not build on each other:
      // round 0 uses the key itself, round 19 the key with each byte XORed with 19.
      for (std::size_t b = 0; b < key.size(); ++b) roundKey[b] = static_cast<char>(key[b] ^ i);
      if (!platform::Rc4(roundKey, check, next)) return false;
      check.swap(next);
    }
    platform::WipeBytes(roundKey);
    return check == storedUser;
  };

  std::string bytes = LegacyPasswordBytes(password);
  // Exactly 32 bytes result: 'abc' is followed by the first 29 padding bytes, an empty password
  // becomes the whole padding, and anything beyond 32 bytes is cut off.
  std::string padded = bytes.substr(0, 32);
  padded.append(Padding().substr(0, 32 - padded.size()));
  std::string key;
  bool opened = keyOfUser(padded, key);
  if (!opened && !bytes.empty()) {
    // As the owner password: its key decrypts /O into the padded user password.
    std::string ownerKey = platform::Hash(HashKind::Md5, padded);
    if (revision >= 3) {
      // The size test ends the loop early when a hash comes back short; the keyBytes test after it
      // then skips the owner attempt.
      for (int i = 0; i < kKeyRehashRounds && ownerKey.size() >= 16; ++i)
        ownerKey = platform::Hash(HashKind::Md5, ownerKey);
    }
    if (ownerKey.size() >= keyBytes) {
      ownerKey.resize(keyBytes);
      std::string userPadded(owner->text, 0, 32);
      std::string next;
      bool decrypted = true;
      if (revision == 2) {
        decrypted = platform::Rc4(ownerKey, userPadded, next);
        userPadded.swap(next);
      } else {
        std::string roundKey = ownerKey;
        // Undoes the 20 rounds from 19 down to 0. RC4 encrypts and decrypts with the same
        // operation, so the same call serves for both.
        for (int i = kUserCheckRounds - 1; i >= 0 && decrypted; --i) {
          for (std::size_t b = 0; b < ownerKey.size(); ++b) roundKey[b] = static_cast<char>(ownerKey[b] ^ i);
          decrypted = platform::Rc4(roundKey, userPadded, next);
          userPadded.swap(next);
        }
        platform::WipeBytes(roundKey);
      }
      // There is no separate check of the owner password: a wrong one turns /O into noise, which
      // fails against /U here.
      opened = decrypted && keyOfUser(userPadded, key);
      platform::WipeBytes(userPadded);
      platform::WipeBytes(next);
    }
    platform::WipeBytes(ownerKey);
  }
  platform::WipeBytes(bytes);
  platform::WipeBytes(padded);
  if (!opened) {
    // keyOfUser leaves its candidate in `key` even when the check fails.
    platform::WipeBytes(key);
    return false;
  }
  fileKey_ = std::move(key);
  return true;
}

// /U and /O each hold a 32-byte hash, an 8-byte salt for checking the password and an 8-byte salt
// for the key, 48 bytes in all. The file key itself is not derived from the password but stored
// encrypted in /UE and /OE, so either password recovers it.
bool SecurityHandler::OpenAes256(const PdfObject& encrypt, std::int32_t revision, std::u16string_view password) {
  const PdfObject* user = Entry(encrypt, "U", PdfKind::String);
  const PdfObject* userKey = Entry(encrypt, "UE", PdfKind::String);
  const PdfObject* owner = Entry(encrypt, "O", PdfKind::String);
  const PdfObject* ownerKey = Entry(encrypt, "OE", PdfKind::String);
  // Only the user's entries are required; the owner's are examined later, and without them just
  // the owner attempt is left out.
  if (!user || !userKey || user->text.size() < 48 || userKey->text.size() < 32) return false;
  const std::string_view u(user->text);
  std::string bytes = UnicodePasswordBytes(password);
  // The hash of the password with a salt and, for the owner, /U's 48 bytes.
  auto hash = [&](std::string_view salt, std::string_view userData) {
    // Revision 5 uses a single SHA-256 where revision 6 runs its many rounds; the salts and their
    // places are the same.
    if (revision == 6) return Revision6Hash(bytes, salt, userData);
    std::string input = bytes;
    input.append(salt).append(userData);
    std::string digest = platform::Hash(HashKind::Sha256, input);
    platform::WipeBytes(input);
    return digest;
  };
  // The file key, when the password's check matches `stored`'s first 32 bytes:
  // the key hash decrypts the 32 bytes of `encryptedKey`.
  auto unlock = [&](std::string_view stored, std::string_view encryptedKey, std::string_view userData,
                    std::string& key) {
    // Bytes 32 to 39 are the salt for the check, bytes 40 to 47 the salt for the key that decrypts
    // `encryptedKey`. With the two swapped, a correct password would be refused.
    std::string check = hash(stored.substr(32, 8), userData);
    if (check.size() != 32 || check != stored.substr(0, 32)) return false;
    std::string intermediate = hash(stored.substr(40, 8), userData);
    const bool ok = intermediate.size() == 32 &&
                    platform::AesCbcDecrypt(intermediate, std::string(kAesBlock, '\0'), encryptedKey.substr(0, 32),
                                            key) &&
                    key.size() == 32;
    platform::WipeBytes(intermediate);
    return ok;
  };
  std::string key;
  bool opened = unlock(u, userKey->text, "", key);
  // The owner's hashes also cover the first 48 bytes of /U. The cut matters because the stored
  // string may be longer, and extra bytes would change the hash.
  if (!opened && owner && ownerKey && owner->text.size() >= 48 && ownerKey->text.size() >= 32) {
    opened = unlock(owner->text, ownerKey->text, u.substr(0, 48), key);
  }
  platform::WipeBytes(bytes);
  if (!opened) return false;
  aes256_ = true;
  fileKey_ = std::move(key);
  return true;
}

// With AES-256 each object uses the file key itself. Otherwise the object's number and generation
// are hashed in, and the key is 5 bytes longer than the file key but at most 16: a 5-byte file key
// gives 10 bytes, a 16-byte one stays at 16.
std::string SecurityHandler::ObjectKey(std::int32_t number, std::int32_t generation, bool aes) const {
  if (aes256_) return fileKey_;
  std::string input = fileKey_;
  AppendLittleEndian(input, static_cast<std::uint32_t>(number), 3);
  AppendLittleEndian(input, static_cast<std::uint32_t>(generation), 2);
  // This suffix gives AES a different key from the one RC4 would use for the same object.
  if (aes) input.append("sAlT");
  std::string key = platform::Hash(HashKind::Md5, input);
  key.resize(std::min<std::size_t>(fileKey_.size() + 5, 16));
  return key;
}

std::string SecurityHandler::Decrypt(Method method, std::string_view data, std::int32_t number,
                                     std::int32_t generation) const {
  if (!open_ || method == Method::Identity) return std::string(data);
  std::string out;
  if (method == Method::Rc4) {
    platform::Rc4(ObjectKey(number, generation, false), data, out);
    return out;
  }
  // AES data begins with a 16-byte initialisation vector, so anything shorter has no content to
  // decrypt.
  if (data.size() < kAesBlock) return std::string();
  // Only whole blocks after the vector are decrypted: 50 bytes leave 34, of which 32 are used and
  // the last 2 ignored.
  const std::size_t whole = (data.size() - kAesBlock) / kAesBlock * kAesBlock;
  if (!platform::AesCbcDecrypt(ObjectKey(number, generation, true), data.substr(0, kAesBlock),
                               data.substr(kAesBlock, whole), out)) {
    return std::string();
  }
  // PKCS#5 padding: n bytes of value n, 1 to 16; anything else stays.
  if (!out.empty()) {
    const auto pad = static_cast<unsigned char>(out.back());
    if (pad >= 1 && pad <= kAesBlock && pad <= out.size() &&
        std::all_of(out.end() - pad, out.end(), [pad](char c) { return static_cast<unsigned char>(c) == pad; })) {
      out.erase(out.end() - pad, out.end());
    }
  }
  return out;
}

void SecurityHandler::DecryptStream(PdfObject& stream, std::int32_t number, std::int32_t generation) const {
  const PdfObject* type = Entry(stream, "Type", PdfKind::Name);
  // With EncryptMetadata false the metadata stream is stored in the clear, and decrypting it would
  // garble it.
  if (IsName(type, "Metadata") && !encryptMetadata_) return;
  Method method = streams_;
  std::string name;
  // A /Crypt filter on the stream itself overrides the document's method for streams.
  if (FirstFilterIsCrypt(stream, name)) {
    bool known = true;
    method = NamedFilter(name, known);
    if (!known) return;  // a method this handler does not have: the bytes stay as stored
    // Done only once the method is known, so a stream left undecrypted keeps the /Crypt entry that
    // describes it.
    RemoveCryptFilter(stream);
  }
  stream.streamData = Decrypt(method, stream.streamData, number, generation);
}

// `number` and `generation` must be those of the indirect object that holds `value`, since nested
// strings use its key too. Call it once per object: a second pass would run the decryption over
// plain bytes.
void SecurityHandler::DecryptObject(PdfObject& value, std::int32_t number, std::int32_t generation) const {
  if (!open_) return;
  // Cross-reference streams are not encrypted, and returning here also leaves the strings in their
  // dictionary alone.
  if (value.kind == PdfKind::Stream && IsName(Entry(value, "Type", PdfKind::Name), "XRef")) return;
  // Values nest as deep as the parser allows; a work list keeps the walk off
  // the call stack all the same.
  std::vector<PdfObject*> pending{&value};
  while (!pending.empty()) {
    PdfObject* current = pending.back();
    pending.pop_back();
    switch (current->kind) {
      case PdfKind::String:
        current->text = Decrypt(strings_, current->text, number, generation);
        break;
      case PdfKind::Array:
        for (PdfObject& item : current->items) pending.push_back(&item);
        break;
      case PdfKind::Stream:
        // Must run before the entries are queued below: it may erase /Filter and /DecodeParms, and
        // pointers already taken into `entries` would then be invalid.
        DecryptStream(*current, number, generation);
        [[fallthrough]];
      case PdfKind::Dictionary:
        for (PdfDictEntry& entry : current->entries) pending.push_back(&entry.value);
        break;
      default:
        break;
    }
  }
}
