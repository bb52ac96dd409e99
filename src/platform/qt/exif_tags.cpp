#include "platform/qt/exif_tags.h"

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>
#include <libexif/exif-utils.h>

#include <limits>
#include <memory>
#include <string>

namespace platform {

namespace {

struct LoaderFree {
  void operator()(ExifLoader* loader) const { exif_loader_unref(loader); }
};
struct DataFree {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

// The fields from EXIF data libexif can load; true when it has loaded.
bool ReadLoadedExif(const unsigned char* bytes, unsigned size, ExifTags& tags);

// An EXIF segment is at most 64 KiB and follows at most a JFIF segment and
// its thumbnail; a file that has shown none by then has none.
constexpr qint64 kMostHeaderBytes = 256 * 1024;

// The exif_get_* calls take no length, so the entry must hold at least one whole value of the
// expected format. `data` keeps ownership of it.
ExifEntry* Entry(ExifData* data, ExifTag tag, ExifFormat format) {
  ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_0], tag);
  if (!e || e->format != format || e->components < 1 || !e->data ||
      e->size < exif_format_get_size(format))
    return nullptr;
  return e;
}

double RationalValue(ExifData* data, ExifTag tag) {
  ExifEntry* e = Entry(data, tag, EXIF_FORMAT_RATIONAL);
  if (!e) return 0;
  const ExifRational r = exif_get_rational(e->data, exif_data_get_byte_order(data));
  return r.denominator ? static_cast<double>(r.numerator) / r.denominator : 0;
}

}  // namespace

bool ReadExifTags(QIODevice& file, ExifTags& tags) {
  tags = ExifTags{};
  if (!file.seek(0)) return false;
  std::unique_ptr<ExifLoader, LoaderFree> loader(exif_loader_new());
  if (!loader) return false;
  unsigned char chunk[4096];
  qint64 total = 0;
  while (total < kMostHeaderBytes) {
    const qint64 n = file.read(reinterpret_cast<char*>(chunk), sizeof chunk);
    if (n <= 0) break;
    total += n;
    // 0: the loader has the whole segment, or knows there is none.
    if (!exif_loader_write(loader.get(), chunk, static_cast<unsigned>(n))) break;
  }
  const unsigned char* bytes = nullptr;
  unsigned int size = 0;
  exif_loader_get_buf(loader.get(), &bytes, &size);
  if (!bytes || size == 0) return false;
  return ReadLoadedExif(bytes, size, tags);
}

bool ReadExifBlock(std::string_view block, ExifTags& tags) {
  tags = ExifTags{};
  // libexif reads a block that starts with the EXIF header; a bare TIFF
  // structure (as WebP and HEIF may store it) gets one put in front.
  constexpr std::string_view kHeader("Exif\0\0", 6);
  std::string data;
  if (block.substr(0, kHeader.size()) != kHeader) data.assign(kHeader);
  data.append(block);
  if (data.size() > std::numeric_limits<unsigned>::max()) return false;
  return ReadLoadedExif(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned>(data.size()), tags);
}

namespace {

bool ReadLoadedExif(const unsigned char* bytes, unsigned size, ExifTags& tags) {
  std::unique_ptr<ExifData, DataFree> data(exif_data_new());
  if (!data) return false;
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data.get(), bytes, size);

  if (ExifEntry* e = Entry(data.get(), EXIF_TAG_ORIENTATION, EXIF_FORMAT_SHORT)) {
    const int value = exif_get_short(e->data, exif_data_get_byte_order(data.get()));
    if (value >= 1 && value <= 8) tags.orientation = value;
  }
  int unit = 2;  // EXIF's default: inches
  if (ExifEntry* e = Entry(data.get(), EXIF_TAG_RESOLUTION_UNIT, EXIF_FORMAT_SHORT))
    unit = exif_get_short(e->data, exif_data_get_byte_order(data.get()));
  const double perUnit = unit == 2 ? 1 : unit == 3 ? 2.54 : 0;
  tags.horizontalDpi = RationalValue(data.get(), EXIF_TAG_X_RESOLUTION) * perUnit;
  tags.verticalDpi = RationalValue(data.get(), EXIF_TAG_Y_RESOLUTION) * perUnit;
  return true;
}

}  // namespace
}  // namespace platform
