/*
 * Recognises, describes and decodes HEIF images held in memory, using libheif. Describing and
 * decoding each open the data afresh through PrimaryImage, whose null handle is the one sign that
 * opening failed. Describing gathers size, ICC profile and EXIF resolution without touching
 * pixels; decoding asks libheif for interleaved RGB or RGBA and copies the result into a QImage.
 * The libheif objects are held by owning pointers, so an early return releases them.
 */
#include "platform/qt/heif_image.h"

#include <libheif/heif.h>

#include <memory>
#include <mutex>
#include <string_view>

#include "platform/qt/exif_tags.h"

namespace platform {
namespace {

struct ContextFree {
  void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
  void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree {
  void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

// The file read (its boxes only, no pixels) and its primary image.
struct PrimaryImage {
  std::unique_ptr<heif_context, ContextFree> context;
  // Declared after the context, so it is destroyed first, while the context still exists.
  std::unique_ptr<heif_image_handle, HandleFree> handle;

  // The context reads from `data` without copying it, so the array must stay alive and unchanged
  // as long as this object. On failure the handle stays null.
  explicit PrimaryImage(const QByteArray& data) {
    // Made once for the process and never undone: the decoders stay for every later image.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
    context.reset(heif_context_alloc());
    if (!context || heif_context_read_from_memory_without_copy(context.get(), data.constData(),
                                                               static_cast<std::size_t>(data.size()), nullptr)
                            .code != heif_error_Ok) {
      return;
    }
    heif_image_handle* raw = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &raw).code == heif_error_Ok) handle.reset(raw);
  }
};

std::string IccProfileOf(heif_image_handle* handle) {
  const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
  // Only these two types carry ICC bytes; colour given in another form, such as nclx code numbers,
  // yields an empty profile.
  if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return {};
  std::string profile(heif_image_handle_get_raw_color_profile_size(handle), '\0');
  if (profile.empty() || heif_image_handle_get_raw_color_profile(handle, profile.data()).code != heif_error_Ok)
    return {};
  return profile;
}

// The resolution the EXIF block states. The block starts with the offset of
// its TIFF header, which follows after it (in HEIC often behind "Exif\0\0").
void ReadExifResolution(heif_image_handle* handle, HeifDescription& description) {
  heif_item_id id = 0;
  // There is room for one ID, so if the image has several EXIF blocks only the first listed is
  // read.
  if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1) return;
  std::string block(heif_image_handle_get_metadata_size(handle, id), '\0');
  if (block.size() < 4 || heif_image_handle_get_metadata(handle, id, block.data()).code != heif_error_Ok) return;
  const auto byte = [&block](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(block[i])); };
  // Big-endian. Bytes 0 0 0 6 give offset 6: "Exif\0\0" fills bytes 4 to 9 and the TIFF header
  // starts at 4 + 6 = 10.
  const std::uint32_t offset = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
  // The size is known to be at least 4, so the subtraction cannot wrap. Checking before adding 4
  // also keeps a huge offset from wrapping, and substr from throwing.
  if (offset > block.size() - 4) return;
  ExifTags tags;
  if (ReadExifBlock(std::string_view(block).substr(4 + offset), tags)) {
    description.horizontalDpi = tags.horizontalDpi;
    description.verticalDpi = tags.verticalDpi;
  }
}

}  // namespace

bool LooksLikeHeif(const QByteArray& head) {
  if (head.size() < 12) return false;
  const heif_filetype_result result =
      heif_check_filetype(reinterpret_cast<const std::uint8_t*>(head.constData()), static_cast<int>(head.size()));
  // "Maybe" is accepted because the brand alone does not settle it; opening the file later does.
  return result == heif_filetype_yes_supported || result == heif_filetype_maybe;
}

bool DescribeHeif(const QByteArray& data, HeifDescription& description) {
  description = HeifDescription{};
  const PrimaryImage primary(data);
  if (!primary.handle) return false;
  const int width = heif_image_handle_get_width(primary.handle.get());
  const int height = heif_image_handle_get_height(primary.handle.get());
  if (width <= 0 || height <= 0) return false;
  description.width = static_cast<std::uint32_t>(width);
  description.height = static_cast<std::uint32_t>(height);
  description.iccProfile = IccProfileOf(primary.handle.get());
  // Optional: without a usable EXIF block both resolutions stay 0 and the description still
  // succeeds.
  ReadExifResolution(primary.handle.get(), description);
  return true;
}

QImage DecodeHeif(const QByteArray& data) {
  const PrimaryImage primary(data);
  if (!primary.handle) return QImage();
  // This choice sets both the chroma asked of libheif and the QImage format below. They must
  // agree: 4 bytes per pixel with alpha, 3 without.
  const bool alpha = heif_image_handle_has_alpha_channel(primary.handle.get()) != 0;
  std::unique_ptr<heif_decoding_options, OptionsFree> options(heif_decoding_options_alloc());
  if (!options) return QImage();
  options->ignore_transformations = 0;  // rotation, mirroring and crop as the file states them
  heif_image* decoded = nullptr;
  if (heif_decode_image(primary.handle.get(), &decoded, heif_colorspace_RGB,
                        alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get())
              .code != heif_error_Ok ||
      !decoded)
    return QImage();
  // Owned from here on, so the checks below can return without leaking it.
  std::unique_ptr<heif_image, ImageFree> image(decoded);
  // Bytes from one row to the next, which may include padding: a row of 101 RGB pixels needs 303
  // bytes but can take more. QImage must be given it, or rows would be read from the wrong place.
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  const int w = heif_image_get_width(image.get(), heif_channel_interleaved);
  const int h = heif_image_get_height(image.get(), heif_channel_interleaved);
  if (!plane || w <= 0 || h <= 0 || stride <= 0) return QImage();
  // Straight (not premultiplied) alpha, as libheif hands it out; the copy
  // outlives libheif's image.
  return QImage(plane, w, h, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888).copy();
}

}  // namespace platform
