// A typed password as the bytes the standard security handler hashes.
#pragma once

#include <string>
#include <string_view>

// Revisions 2 to 4: the password in PDFDocEncoding. A password with a
// character that encoding lacks (Chinese, say) is taken as its UTF-8 bytes,
// which is what writers of such files store.
std::string LegacyPasswordBytes(std::u16string_view password);

// Revisions 5 and 6: the password normalised (form KC), in UTF-8, cut to its
// first 127 bytes.
std::string UnicodePasswordBytes(std::u16string_view password);
