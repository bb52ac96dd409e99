#include "pdf/read/password_hash.h"

#include <cstddef>
#include <cstdint>

#include "base/text.h"
#include "platform/crypto.h"

namespace {

constexpr std::size_t kUnicodePasswordMax = 127;
constexpr std::size_t kAesBlock = 16;
// The revision 6 hash runs at least 64 rounds.
constexpr int kMinHashRounds = 64;

// The characters of PDFDocEncoding's bytes 0x18..0x1F and 0x80..0xA0 (0x9F
// is undefined: 0); every other byte below 0x100 is the Latin-1 character.
constexpr char16_t kLow[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char16_t kHigh[33] = {0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039,
                                0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A,
                                0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160, 0x0178, 0x017D, 0x0131,
                                0x0142, 0x0153, 0x0161, 0x017E, 0x0000, 0x20AC};

// The PDFDocEncoding byte of `c`, or -1.
int DocEncodingByte(char16_t c) {
  for (int i = 0; i < 8; ++i)
    if (kLow[i] == c) return 0x18 + i;
  for (int i = 0; i < 33; ++i)
    if (kHigh[i] == c && c != 0) return 0x80 + i;
  if ((c < 0x18) || (c >= 0x20 && c < 0x7F) || (c >= 0xA1 && c <= 0xFF && c != 0xAD)) return c;
  return -1;
}

}  // namespace

std::string LegacyPasswordBytes(std::u16string_view password) {
  std::string bytes;
  bytes.reserve(password.size());
  for (char16_t c : password) {
    const int b = DocEncodingByte(c);
    if (b < 0) {
      platform::WipeBytes(bytes);
      return Utf16ToUtf8(password);
    }
    bytes.push_back(static_cast<char>(b));
  }
  return bytes;
}

std::string UnicodePasswordBytes(std::u16string_view password) {
  // Characters that stand for nothing (soft hyphen, joiners, variation
  // selectors, the byte-order mark) go first, as the preparation of such
  // passwords wants; then the normalisation.
  std::u16string kept;
  kept.reserve(password.size());
  for (char16_t c : password) {
    const bool nothing = c == 0x00AD || c == 0x034F || c == 0x1806 || (c >= 0x180B && c <= 0x180D) ||
                         (c >= 0x200B && c <= 0x200D) || c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) ||
                         c == 0xFEFF;
    if (!nothing) kept.push_back(c);
  }
  std::u16string normal = platform::NormalizeCompatible(kept);
  platform::WipeBytes(kept);
  std::string bytes = Utf16ToUtf8(normal);
  platform::WipeBytes(normal);
  if (bytes.size() > kUnicodePasswordMax) bytes.resize(kUnicodePasswordMax);
  return bytes;
}

// The revision 6 password hash (SHA-256, then rounds of AES-128 and a SHA-2
// chosen by the data) of `password` with an 8-byte salt and, for the owner
// check, the 48 bytes of /U; the user check passes no such data.
std::string Revision6Hash(std::string_view password, std::string_view salt, std::string_view userData) {
  std::string input(password);
  input.append(salt).append(userData);
  std::string k = platform::Hash(platform::HashKind::Sha256, input);
  std::string round;
  std::string e;
  for (int i = 0;; ++i) {
    if (k.size() < 32) break;
    round.clear();
    for (int repeat = 0; repeat < 64; ++repeat) round.append(password).append(k).append(userData);
    if (!platform::AesCbcEncrypt(std::string_view(k).substr(0, 16), std::string_view(k).substr(16, 16), round, e) ||
        e.size() < kAesBlock) {
      k.clear();
      break;
    }
    // The first 16 bytes as a big number modulo 3 equal their sum modulo 3.
    unsigned sum = 0;
    for (std::size_t b = 0; b < kAesBlock; ++b) sum += static_cast<unsigned char>(e[b]);
    static constexpr platform::HashKind kNext[3] = {platform::HashKind::Sha256, platform::HashKind::Sha384,
                                                    platform::HashKind::Sha512};
    k = platform::Hash(kNext[sum % 3], e);
    const int done = i + 1;
    if (done >= kMinHashRounds && static_cast<unsigned char>(e.back()) <= done - 32) break;
  }
  // Each round held the password.
  platform::WipeBytes(input);
  platform::WipeBytes(round);
  platform::WipeBytes(e);
  return k.size() >= 32 ? k.substr(0, 32) : std::string();
}
