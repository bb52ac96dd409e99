// The seal picture of an electronic-seal signature (a signature's
// SignedValue.dat, DER): both structure forms in use, the first version and
// version 4, and a bare seal (an .esl file) as well. The signature itself is
// not verified. The picture is found by its shape (a type string followed by
// the picture's bytes), so fields that differ between versions and producers
// never stop the reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class SealPictureType { Png, Jpeg, Gif, Ofd, Other };

struct SesSeal {
  int version = 0;          // the seal header's version (1 ... 4), 0 when the header is missing
  SealPictureType type = SealPictureType::Other;  // from the bytes; the type string when they say nothing
  std::string typeName;     // the type string as written ("png", "ofd" ...)
  std::string picture;      // the picture's bytes (an OFD package for Ofd)
  double widthMm = 0;       // the picture's size in millimetres, 0 when not given
  double heightMm = 0;
  std::u16string name;      // the seal's name, when given
};

enum class SesStatus {
  Ok,
  NotDer,       // not a well-formed DER value from its first byte
  TooLarge,     // beyond kSesMaxBytes or kSesMaxValues, or nested deeper than kSesMaxDepth
  NoPicture,    // well-formed, but no seal picture in it
};

inline constexpr std::size_t kSesMaxBytes = 16 * 1024 * 1024;
inline constexpr int kSesMaxDepth = 32;
// Real signatures hold a few hundred values; a file of millions of tiny ones
// would cost far more memory than its size.
inline constexpr std::size_t kSesMaxValues = 100000;

// Reads `der`. On anything but Ok, `out` is left as it was.
SesStatus ReadSesSeal(std::string_view der, SesSeal& out);
