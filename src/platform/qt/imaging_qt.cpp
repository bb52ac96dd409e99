// Qt imaging backend: QImageReader to decode, a white Format_RGB888 QImage as
// the canvas, QPainter to draw, the PNG writer into a QBuffer.
//
// No QGuiApplication (nor QCoreApplication) is needed: the image-format plugins
// (JPEG, GIF, TIFF) load without an application object, and painting on a
// QImage needs no display. The file is opened by its native bytes and handed
// to Qt as a descriptor, so any path the program can name (also one that is
// not valid UTF-8) works, and a JPEG is read no further than its header until
// it is drawn.
#include "platform/imaging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include "base/jpeg_markers.h"
#include "base/text.h"

namespace platform {

struct DecodedImage::Impl {
  QFile file;          // open until the image is decoded
  QImage image;        // empty until decoded
  bool decoded = false;
};

struct RgbCanvas::Impl {
  QImage image;
};

DecodedImage::DecodedImage() = default;
DecodedImage::~DecodedImage() = default;
RgbCanvas::RgbCanvas() = default;
RgbCanvas::~RgbCanvas() = default;

bool ImagingStartup() { return true; }
void ImagingShutdown() {}

namespace {

constexpr double kInchesPerMetre = 0.0254;

// The density of a JFIF APP0 segment, read from the header so that the pixels
// need not be decoded. Walks the markers the way libjpeg does (stray bytes and
// FF 00 pairs skipped) and stops at the first frame or scan. Units 1 are dots
// per inch, 2 dots per centimetre; units 0 give only an aspect ratio, which
// counts as no resolution.
void ReadJfifDensity(const QByteArray& header, double& dpiX, double& dpiY) {
  const std::string_view d(header.constData(), static_cast<std::size_t>(header.size()));
  WalkJpegMarkers(d, {4, true}, [&](const JpegMarker& m) {
    if (m.code == 0xD9 || m.code == 0xDA || IsJpegStartOfFrame(m.code)) return false;
    if (m.code == 0xE0 && m.length >= 16 && m.offset + 2 + m.length <= d.size() &&
        d.substr(m.offset + 4, 5) == std::string_view("JFIF\0", 5)) {
      const unsigned units = static_cast<unsigned char>(d[m.offset + 11]);
      const double x = JpegBe16(d, m.offset + 12), y = JpegBe16(d, m.offset + 14);
      if (units == 1) {
        dpiX = x;
        dpiY = y;
      } else if (units == 2) {
        dpiX = x * 2.54;
        dpiY = y * 2.54;
      }
      return false;
    }
    return true;
  });
}

// Qt gives every image a resolution; one the file did not set is the default
// of a fresh QImage, which this backend reports as none. (A file that states
// exactly that default, 100 dpi without a screen, is taken for one that
// states nothing; Qt keeps no flag to tell them apart.)
void ResolutionOf(const QImage& image, double& dpiX, double& dpiY) {
  static const QImage blank(1, 1, QImage::Format_RGB888);
  const int x = image.dotsPerMeterX(), y = image.dotsPerMeterY();
  if (x == blank.dotsPerMeterX() && y == blank.dotsPerMeterY()) return;
  dpiX = x > 0 ? x * kInchesPerMetre : 0;
  dpiY = y > 0 ? y * kInchesPerMetre : 0;
}

// Qt refuses images above 256 MiB of pixels by default, which a large scan
// passes. Its limit follows the pixel budget instead (four bytes a pixel, the
// widest form Qt decodes into), so that a format whose size is known only
// once decoded still cannot allocate beyond it.
constexpr int kAllocationLimitMiB = static_cast<int>(kMaxImagePixels * 4 / (1024 * 1024) + 1);

void Configure(QImageReader& reader) {
  reader.setAutoTransform(false);  // the pixels as stored, as GDI+ gives them
  reader.setAllocationLimit(kAllocationLimitMiB);
}

QImage Decode(QFile& file) {
  if (!file.seek(0)) return QImage();
  QImageReader reader(&file);
  Configure(reader);
  return reader.read();
}

// The JFIF segment comes first in a JPEG; what lies beyond this is never
// looked at for the density.
constexpr qint64 kHeaderBytes = 64 * 1024;

}  // namespace

bool DecodedImage::Open(const std::u16string& path) {
  impl_.reset();
  info_ = ImageInfo{};
  // Non-blocking: a FIFO is refused by the check below instead of waiting for a writer.
  const int fd = ::open(Utf16ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  auto impl = std::make_unique<Impl>();
  if (!impl->file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  const QByteArray header = impl->file.read(kHeaderBytes);
  if (!impl->file.seek(0)) return false;
  {
    QImageReader reader(&impl->file);  // the format is decided from the content alone
    Configure(reader);
    if (!reader.canRead()) return false;
    const QByteArray format = reader.format();
    // The size the header declares, before anything is decoded; a format
    // whose reader cannot tell it is checked once decoded, before drawing.
    const QSize declared = reader.size();
    if (declared.isValid() && !WithinPixelBudget(static_cast<std::uint64_t>(declared.width()),
                                                 static_cast<std::uint64_t>(declared.height()))) {
      return false;
    }
    const QSize size = (format == "jpeg" || format == "jpg") ? declared : QSize();
    if (size.isValid()) {
      // JPEG: the size from the frame header, the density from JFIF; the
      // pixels stay undecoded unless the image is drawn.
      info_.width = static_cast<std::uint32_t>(size.width());
      info_.height = static_cast<std::uint32_t>(size.height());
      ReadJfifDensity(header, info_.horizontalDpi, info_.verticalDpi);
    } else {
      impl->image = reader.read();
      impl->decoded = true;
      if (impl->image.isNull()) return false;
      if (!WithinPixelBudget(static_cast<std::uint64_t>(impl->image.width()),
                             static_cast<std::uint64_t>(impl->image.height()))) {
        return false;
      }
      info_.width = static_cast<std::uint32_t>(impl->image.width());
      info_.height = static_cast<std::uint32_t>(impl->image.height());
      ResolutionOf(impl->image, info_.horizontalDpi, info_.verticalDpi);
    }
  }
  if (impl->decoded) impl->file.close();
  impl_ = std::move(impl);
  return true;
}

bool DrawOnWhiteCanvas(const DecodedImage& image, RgbCanvas& canvas) {
  canvas.impl_.reset();
  DecodedImage::Impl* source = image.impl();
  if (!source) return false;
  if (!source->decoded) {
    source->image = Decode(source->file);
    source->decoded = true;
    source->file.close();
  }
  if (source->image.isNull()) return false;
  const int w = source->image.width(), h = source->image.height();
  if (w <= 0 || h <= 0) return false;

  auto target = std::make_unique<RgbCanvas::Impl>();
  target->image = QImage(w, h, QImage::Format_RGB888);
  if (target->image.isNull()) return false;  // too large to allocate
  target->image.fill(Qt::white);
  {
    QPainter painter(&target->image);
    if (!painter.isActive()) return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(0, 0, w, h), source->image);
  }
  canvas.impl_ = std::move(target);
  return true;
}

bool EncodeCanvasAsPng(const RgbCanvas& canvas, std::string& png) {
  png.clear();
  const RgbCanvas::Impl* source = canvas.impl();
  if (!source || source->image.isNull()) return false;
  QByteArray out;
  QBuffer buffer(&out);
  if (!buffer.open(QIODevice::WriteOnly)) return false;
  QImageWriter writer(&buffer, "png");
  // Qt maps quality to zlib's level ((100 - q) * 9 / 91): 80 gives level 1.
  // On 3000 x 2000 photographs that encodes about four times faster than the
  // default level for a file about 40 % larger; 90 and up store uncompressed.
  writer.setQuality(80);
  if (!writer.write(source->image)) return false;
  buffer.close();
  png.assign(out.constData(), static_cast<std::size_t>(out.size()));
  return true;
}

}  // namespace platform
