// A typed password as the bytes the standard security handler hashes, and
// the hash of revision 6.
#pragma once

#include <string>
#include <string_view>

// Revisions 2 to 4: the password in PDFDocEncoding. A password with a
// character that encoding lacks (Chinese, say) is taken as its UTF-8 bytes,
// which is what writers of such files store.
std::string LegacyPasswordBytes(std::u16string_view password);

// Revisions 5 and 6: the password without the characters that stand for
// nothing (soft hyphen, zero-width joiners, ...), normalised (form KC), in
// UTF-8, cut to its first 127 bytes.
std::string UnicodePasswordBytes(std::u16string_view password);

// The revision 6 password hash (SHA-256, then rounds of AES-128 and a SHA-2
// chosen by the data) of `password` (UnicodePasswordBytes) with an 8-byte
// salt and, for the owner's entries, the 48 bytes of /U (empty for the
// user's). 32 bytes; empty when the crypto seam fails.
std::string Revision6Hash(std::string_view password, std::string_view salt, std::string_view userData);
