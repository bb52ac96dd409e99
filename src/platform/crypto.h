// The crypto seam: the few primitives the PDF reader needs to open files
// protected by the standard security handler, and the writer to protect one. Linux takes them from OpenSSL's
// libcrypto, Windows from CNG (bcrypt.dll, part of the system; RC4 from the
// system's CryptoAPI), so no program carries a cipher of its own. Bytes in and out are std::string; none of these
// functions throws.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class HashKind { Md5, Sha256, Sha384, Sha512 };

// The digest of `data` (16, 32, 48 or 64 bytes); empty only when the system
// library fails, which callers treat like a wrong password.
std::string Hash(HashKind kind, std::string_view data);

// RC4 with a key of 5 to 16 bytes (40 to 128 bits: what PDF uses and what
// both system libraries take); encryption and decryption are the same
// operation. False (and `out` empty) for a key outside that range.
bool Rc4(std::string_view key, std::string_view data, std::string& out);

// AES in CBC mode without padding: `key` of 16, 24 or 32 bytes, `iv` of 16
// bytes, `data` a whole number of 16-byte blocks (possibly none). Removing a
// padding is the caller's business. False (and `out` empty) on other sizes.
bool AesCbcDecrypt(std::string_view key, std::string_view iv, std::string_view data, std::string& out);

// AES in ECB mode (each block on its own), same key and block rules.
bool AesEcbEncrypt(std::string_view key, std::string_view data, std::string& out);

// AES in CBC mode without padding, encrypting; the rules of AesCbcDecrypt.
bool AesCbcEncrypt(std::string_view key, std::string_view iv, std::string_view data, std::string& out);

// `count` bytes from the system's random generator; false (and `out` empty)
// when it fails.
bool RandomBytes(std::size_t count, std::string& out);

// `text` in Unicode normalisation form KC, as passwords of AES-256 files
// are compared; `text` itself when the system cannot normalise it.
std::u16string NormalizeCompatible(std::u16string_view text);

// Overwrites the bytes of a password or key before their memory goes back.
void WipeBytes(std::string& bytes);
void WipeBytes(std::u16string& text);

}  // namespace platform
