// A PDF written again, protected with a password: AES-256 of the standard
// security handler (revision 6), the given user password, a random owner
// password, every permission granted. Every string and stream is encrypted
// with the file key and an IV of its own; the file gets a new /ID.
#pragma once

#include <string>
#include <string_view>

// Reads `source` (any PDF the reader opens) and writes every object of it
// as `destination`, which must not exist yet. False when the source does
// not open, when `password` is empty, when the system's random generator or
// ciphers fail, or when the file cannot be written whole (nothing is left
// then). Object numbers stay; object and cross-reference streams are not
// copied (the objects inside are written on their own).
bool WriteProtectedCopy(const std::u16string& source, const std::u16string& destination,
                        std::u16string_view password);
