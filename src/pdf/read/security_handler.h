// The standard security handler: files that open with the empty user
// password (owner-restricted statements, invoices and forms: printing or
// copying limited, no password asked on opening), and files opened with a
// password the user gives, as user or as owner password. It derives the
// file key, checks it against /U (or /O), and decrypts the strings and
// streams of each object with that object's key. Revisions 2 to 6: RC4 of 40 to 128 bits (V 1, 2),
// crypt filters /V2, /AESV2 and /Identity (V 4) and AES-256 (V 5, R 5 and 6).
// The ciphers and digests come from the crypto seam.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/read/object.h"

class SecurityHandler {
 public:
  // How one crypt filter turns stored bytes into clear ones.
  enum class Method { Identity, Rc4, Aes };

  // How an Open with a password ended.
  enum class Access : std::uint8_t {
    Opened,
    NeedsPassword,  // the standard handler, and the password is neither the user's nor the owner's
    PublicKey,      // encrypted for certificates (/Adobe.PubSec and its kind): never opened
    Unsupported,    // another handler, an unknown method, entries too short for a check
  };

  // Sets the handler up from the /Encrypt dictionary (entries direct, as the
  // loader hands them over) and the first string of the trailer's /ID (empty
  // when there is none). True when the dictionary names the standard handler
  // in a version and revision listed above and the empty user password opens
  // the file. False for any other handler (public-key and the like), an
  // unknown crypt method, a file that needs a user password, or entries too
  // short to hold a key check; the handler then decrypts nothing.
  bool Open(const PdfObject& encrypt, std::string_view firstId) {
    return Open(encrypt, firstId, u"") == Access::Opened;
  }

  // Open with `password` (empty: the empty user password), tried as the
  // user password and then as the owner password. Revisions 2 to 4 hash its
  // PDFDocEncoding bytes, 5 and 6 its normalised UTF-8 (password_hash.h).
  // The handler keeps the file key, never the password or its bytes.
  Access Open(const PdfObject& encrypt, std::string_view firstId, std::u16string_view password);

  bool IsOpen() const { return open_; }

  // Decrypts in place every String inside `value`, and a Stream's data, with
  // the key of object `number`/`generation`. Left alone: cross-reference
  // streams (/Type /XRef), the metadata stream when /EncryptMetadata is
  // false, and streams whose own /Crypt filter says /Identity; a stream's
  // /Crypt filter (and its /DecodeParms entry) is removed, since the data it
  // described is now clear. Does nothing before a successful Open.
  void DecryptObject(PdfObject& value, std::int32_t number, std::int32_t generation) const;

  // One string or stream's bytes under `method`. AES data is a 16-byte IV and
  // whole blocks; a trailing partial block is dropped and a valid padding
  // removed. Data too short for an IV gives empty bytes.
  std::string Decrypt(Method method, std::string_view data, std::int32_t number, std::int32_t generation) const;

  // The file key, for tests.
  const std::string& FileKey() const { return fileKey_; }

 private:
  bool OpenRc4Md5(const PdfObject& encrypt, std::string_view firstId, std::int32_t revision,
                  std::u16string_view password);
  bool OpenAes256(const PdfObject& encrypt, std::int32_t revision, std::u16string_view password);
  bool ReadCryptFilters(const PdfObject& encrypt, std::int32_t version);
  Method NamedFilter(std::string_view name, bool& known) const;
  void DecryptStream(PdfObject& stream, std::int32_t number, std::int32_t generation) const;
  std::string ObjectKey(std::int32_t number, std::int32_t generation, bool aes) const;

  bool open_ = false;
  bool aes256_ = false;          // V 5: the file key is every object's key
  bool encryptMetadata_ = true;
  Method streams_ = Method::Rc4;
  Method strings_ = Method::Rc4;
  PdfObject cryptFilters_;       // /CF, for streams that name their own filter
  std::string fileKey_;
};
