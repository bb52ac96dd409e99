// Qt imaging backend: QImageReader to decode, a white Format_RGB888 QImage as
// the canvas, QPainter to draw.
//
// No QGuiApplication (nor QCoreApplication) is needed: the image-format plugins
// (JPEG, GIF, TIFF) load without an application object, and painting on a
// QImage needs no display. The file is opened by its native bytes and handed
// to Qt as a descriptor, so any path the program can name (also one that is
// not valid UTF-8) works, and a JPEG is read no further than its header until
// it is drawn. EXIF fields come from libexif (exif_tags.cpp); HEIF files
// (HEIC, AVIF), which Qt has no reader for, from libheif (heif_image.cpp).
#include "platform/imaging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <mutex>
#include <string_view>
#include <thread>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QDebug>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QBuffer>
#include <QPainter>
#include <QThreadPool>
#include <QTransform>

#include <algorithm>
#include <memory>

#include "base/jfif_density.h"
#include "platform/conversion_abort.h"
#include "base/text.h"
#include "platform/qt/exif_tags.h"
#include "platform/qt/heif_image.h"
#include "platform/qt/tiff_directories.h"

namespace platform {

// The decoders read their file block by block as they decode it: a cancelled
// batch makes the next read fail, which ends the decode early.
class CancellableFile : public QFile {
 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (ConversionAbortRequested()) return -1;
    return QFile::readData(data, maxSize);
  }
};

struct DecodedImage::Impl {
  CancellableFile file;  // open until the image is decoded; kept for a file of pages
  QImage image;        // empty until decoded: the selected page
  QByteArray heif;     // a HEIF file's bytes, held from opening until drawn
  bool decoded = false;
  std::uint32_t pageCount = 1;
  std::uint32_t page = 0;  // the one `image` holds
  // A file of pages keeps the reader that counted them, for files whose
  // directories are not walked here (platform/qt/tiff_directories.h).
  std::unique_ptr<QImageReader> pages;
  bool directoriesRead = false;
  TiffDirectories directories;  // one per page when they could be walked
};

struct RgbCanvas::Impl {
  QImage image;
};

DecodedImage::DecodedImage() = default;
DecodedImage::~DecodedImage() = default;
RgbCanvas::RgbCanvas() = default;
RgbCanvas::~RgbCanvas() = default;

bool ImagingStartup() { return true; }
// Qt converts large images on its shared pool of threads, which otherwise
// idle on past the batch and are still there while the process exits and
// the module's libraries are torn down under them.
void ImagingShutdown() { QThreadPool::globalInstance()->waitForDone(); }

namespace {

constexpr double kInchesPerMetre = 0.0254;

// Qt gives every image it decodes a resolution: the file's, or else the
// default of a new QImage (which depends on whether a screen is around).
// Decoding into an image of ours that carries a resolution no file states
// tells the two apart: a decoder that found a resolution sets it, one that
// did not leaves ours. A decoder that makes an image of its own (GIF, whose
// files state no resolution) gives none.
constexpr int kUnstatedDotsPerMetre = 1;

QImage ReadWithResolution(QImageReader& reader, double& dpiX, double& dpiY) {
  dpiX = dpiY = 0;
  QImage image;
  const QSize size = reader.size();
  const QImage::Format format = reader.imageFormat();
  // An image Qt's own allocation limit refuses is not made here either: the
  // reader then refuses it as it always has.
  // (toPixelFormat must not see an invalid format: a reader that cannot tell
  // the format gives one.)
  const bool known = size.isValid() && format != QImage::Format_Invalid;
  const qint64 bytes = known ? static_cast<qint64>(size.width()) * size.height() *
                                   QImage::toPixelFormat(format).bitsPerPixel() / 8
                             : 0;
  const bool allowed = bytes <= static_cast<qint64>(reader.allocationLimit()) * 1024 * 1024;
  if (known && allowed) {
    image = QImage(size, format);
    if (image.isNull()) return QImage();  // too large to allocate
    image.setDotsPerMeterX(kUnstatedDotsPerMetre);
    image.setDotsPerMeterY(kUnstatedDotsPerMetre);
  }
  const uchar* ours = image.isNull() ? nullptr : image.constBits();
  if (!reader.read(&image)) return QImage();
  if (!ours || image.constBits() != ours) return image;
  const int x = image.dotsPerMeterX(), y = image.dotsPerMeterY();
  if (x != kUnstatedDotsPerMetre && x > 0) dpiX = x * kInchesPerMetre;
  if (y != kUnstatedDotsPerMetre && y > 0) dpiY = y * kInchesPerMetre;
  return image;
}

// A TIFF page's orientation tag as Qt reports it, in EXIF numbering.
int OrientationOf(QImageIOHandler::Transformations t) {
  switch (static_cast<int>(t)) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 0;
  }
}

// Decodes the page the reader stands at into `impl` and describes it.
bool ReadPage(QImageReader& reader, DecodedImage::Impl& impl, ImageInfo& info) {
  const std::uint32_t pages = info.pageCount;
  info = ImageInfo{};
  info.pageCount = pages;
  info.orientation = OrientationOf(reader.transformation());
  // Every page is held to the pixel budget: by the size its header declares
  // before anything is decoded, and by the size decoded where none was told.
  const QSize declared = reader.size();
  if (declared.isValid() && !WithinPixelBudget(static_cast<std::uint64_t>(declared.width()),
                                               static_cast<std::uint64_t>(declared.height()))) {
    return false;
  }
  impl.image = ReadWithResolution(reader, info.horizontalDpi, info.verticalDpi);
  impl.decoded = true;
  if (impl.image.isNull()) return false;
  if (!WithinPixelBudget(static_cast<std::uint64_t>(impl.image.width()),
                         static_cast<std::uint64_t>(impl.image.height()))) {
    impl.image = QImage();
    return false;
  }
  info.width = static_cast<std::uint32_t>(impl.image.width());
  info.height = static_cast<std::uint32_t>(impl.image.height());
  return true;
}

// The turn that makes stored pixels upright, for EXIF orientation `o`.
QImage Upright(const QImage& image, int o) {
  switch (o) {
    case 2: return image.mirrored(true, false);
    case 3: return image.mirrored(true, true);
    case 4: return image.mirrored(false, true);
    case 5: return image.mirrored(false, true).transformed(QTransform().rotate(90));
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
  }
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

// A HEIF file is decoded from memory; a photo is a few megabytes, and a
// file far beyond that is not one.
constexpr qint64 kMostHeifBytes = qint64{1} << 30;
// EXIF blocks are small; a chunk that claims more is not one.
constexpr quint32 kMostExifBytes = 1u << 20;

// The EXIF chunk of a WebP file (RIFF, "WEBP"), which follows the image
// data: the chunks are walked by their sizes. Empty when there is none.
std::string WebpExifChunk(QFile& file) {
  auto le32 = [](const char* p) {
    return static_cast<quint32>(static_cast<unsigned char>(p[0])) |
           static_cast<quint32>(static_cast<unsigned char>(p[1])) << 8 |
           static_cast<quint32>(static_cast<unsigned char>(p[2])) << 16 |
           static_cast<quint32>(static_cast<unsigned char>(p[3])) << 24;
  };
  qint64 at = 12;  // "RIFF", its size, "WEBP"
  char head[8];
  while (file.seek(at) && file.read(head, 8) == 8) {
    const quint32 size = le32(head + 4);
    if (std::string_view(head, 4) == "EXIF") {
      if (size > kMostExifBytes) return {};
      std::string chunk(size, '\0');
      if (file.read(chunk.data(), size) != static_cast<qint64>(size)) return {};
      return chunk;
    }
    at += 8 + static_cast<qint64>(size) + (size & 1);  // chunks are padded to even sizes
  }
  return {};
}

// A HEIF file, which Qt has no reader for: its primary image described by
// libheif (upright size, profile, EXIF resolution) and held to be decoded
// when drawn, as a JPEG is.
bool OpenHeif(QFile& file, DecodedImage::Impl& impl, ImageInfo& info) {
  if (file.size() > kMostHeifBytes || !file.seek(0)) return false;
  impl.heif = file.readAll();
  HeifDescription description;
  if (!DescribeHeif(impl.heif, description) || !WithinPixelBudget(description.width, description.height))
    return false;
  info.width = description.width;
  info.height = description.height;
  info.exifHorizontalDpi = description.horizontalDpi;
  info.exifVerticalDpi = description.verticalDpi;
  info.iccProfile = std::move(description.iccProfile);
  return true;
}

// What Qt's WebP reader leaves out: the EXIF orientation and resolution,
// and the ICC profile it read into the image's colour space.
void DescribeWebp(QFile& file, const QImage& image, ImageInfo& info) {
  const QByteArray icc = image.colorSpace().iccProfile();
  info.iccProfile.assign(icc.constData(), static_cast<std::size_t>(icc.size()));
  ExifTags exif;
  if (ReadExifBlock(WebpExifChunk(file), exif)) {
    info.orientation = exif.orientation;
    info.exifHorizontalDpi = exif.horizontalDpi;
    info.exifVerticalDpi = exif.verticalDpi;
  }
}

// Qt makes each image-format plugin once, on the thread of the first reader
// that needs it, keeps it to the process's end and tears it down at exit
// still tied to that thread's data. A worker thread that has ended by then
// has taken its data with it, and the teardown reads freed memory (seen as a
// corrupted heap at exit). So every plugin is made, before the first image is
// opened, by a thread of its own that stays parked for the process's life.
void MakePluginsOnALastingThread() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::promise<void> made;
    std::future<void> ready = made.get_future();
    try {
      std::thread([&made] {
        // A plugin asked about an empty device may complain of it (TGA
        // does): nothing is said meanwhile. Every other reader waits here.
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&,
                                                                     const QString&) {});
        for (const QByteArray& format : QImageReader::supportedImageFormats()) {
          QBuffer empty;
          empty.open(QIODevice::ReadOnly);
          QImageReader reader(&empty, format);
          (void)reader.canRead();
        }
        qInstallMessageHandler(previous);
        made.set_value();
        for (;;) ::pause();
      }).detach();
    } catch (const std::system_error&) {
      return;  // no thread to be had: the plugins come with the first readers
    }
    ready.wait();
  });
}

}  // namespace

bool DecodedImage::Open(const std::u16string& path) {
  MakePluginsOnALastingThread();
  impl_.reset();
  info_ = ImageInfo{};
  codecMissing_ = false;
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
  if (LooksLikeHeif(header)) {
    if (!OpenHeif(impl->file, *impl, info_)) return false;
    impl->file.close();
    impl_ = std::move(impl);
    return true;
  }
  {
    auto kept = std::make_unique<QImageReader>(&impl->file);  // the format is decided from the content alone
    QImageReader& reader = *kept;
    Configure(reader);
    if (!reader.canRead()) return false;
    const QByteArray format = reader.format();
    // Only TIFF has pages; the images of a GIF are the frames of an animation.
    // (Counted before anything else is asked of the TIFF reader, which then
    // reads its directory from where the device stands.)
    if (format == "tiff") impl->pageCount = static_cast<std::uint32_t>(std::max(1, reader.imageCount()));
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
      ReadJfifDensity(std::string_view(header.constData(), static_cast<std::size_t>(header.size())),
                      info_.horizontalDpi, info_.verticalDpi);
      ExifTags exif;
      if (ReadExifTags(impl->file, exif)) {
        info_.orientation = exif.orientation;
        info_.exifHorizontalDpi = exif.horizontalDpi;
        info_.exifVerticalDpi = exif.verticalDpi;
      }
    } else {
      info_.pageCount = impl->pageCount;
      if (!ReadPage(reader, *impl, info_)) return false;
      // An animated WebP gives its first frame, as a GIF does.
      if (format == "webp") DescribeWebp(impl->file, impl->image, info_);
    }
    if (impl->pageCount > 1) impl->pages = std::move(kept);
  }
  if (impl->decoded && impl->pageCount == 1) impl->file.close();
  impl_ = std::move(impl);
  return true;
}

bool DecodedImage::SelectPage(std::uint32_t index) {
  if (!impl_ || index >= impl_->pageCount) return false;
  if (impl_->pageCount == 1) return true;  // Open selected page 0
  Impl& impl = *impl_;
  if (index == impl.page && !impl.image.isNull()) return true;  // decoded already
  impl.image = QImage();
  impl.page = index;
  info_.width = info_.height = 0;
  if (!impl.directoriesRead) {
    impl.directoriesRead = true;
    impl.directories = ReadTiffDirectories(impl.file, impl.pageCount);
  }
  if (impl.directories.offsets.size() == impl.pageCount) {
    TiffPageView view(impl.file, impl.directories, impl.directories.offsets[index]);
    QImageReader reader(&view, "tiff");
    Configure(reader);
    return ReadPage(reader, impl, info_);
  }
  if (!impl.pages || !impl.pages->jumpToImage(static_cast<int>(index))) return false;
  return ReadPage(*impl.pages, impl, info_);
}

bool DrawOnWhiteCanvas(const DecodedImage& image, RgbCanvas& canvas, int orientation) {
  canvas.impl_.reset();
  DecodedImage::Impl* source = image.impl();
  if (!source) return false;
  if (!source->decoded) {
    source->image = source->heif.isEmpty() ? Decode(source->file) : DecodeHeif(source->heif);
    source->heif = QByteArray();
    source->decoded = true;
    source->file.close();
  }
  if (source->image.isNull()) return false;
  const int w = source->image.width(), h = source->image.height();
  if (w <= 0 || h <= 0) return false;

  auto target = std::make_unique<RgbCanvas::Impl>();
  if (!source->image.hasAlphaChannel()) {
    // Nothing to composite: drawing at the same size onto white is only a
    // change of pixel format, which this does at a fraction of the cost.
    target->image = source->image.convertToFormat(QImage::Format_RGB888);
    if (target->image.isNull()) return false;
  } else {
    target->image = QImage(w, h, QImage::Format_RGB888);
    if (target->image.isNull()) return false;  // too large to allocate
    target->image.fill(Qt::white);
    QPainter painter(&target->image);
    if (!painter.isActive()) return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRect(0, 0, w, h), source->image);
  }
  if (orientation >= 2 && orientation <= 8) {
    target->image = Upright(target->image, orientation);
    if (target->image.isNull()) return false;
  }
  canvas.impl_ = std::move(target);
  return true;
}

bool ReadCanvasRows(const RgbCanvas& canvas, std::uint32_t& width, std::uint32_t& height,
                    const std::function<void(const std::uint8_t* rgb)>& row) {
  const RgbCanvas::Impl* source = canvas.impl();
  if (!source || source->image.isNull() || source->image.format() != QImage::Format_RGB888) return false;
  width = static_cast<std::uint32_t>(source->image.width());
  height = static_cast<std::uint32_t>(source->image.height());
  for (int y = 0; y < source->image.height(); ++y) row(source->image.constScanLine(y));
  return true;
}

bool EncodeRgbJpeg(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height, int quality,
                   std::string& jpeg) {
  if (width == 0 || height == 0 || width > 65500 || height > 65500) return false;
  const QImage view(rgb, static_cast<int>(width), static_cast<int>(height), static_cast<qsizetype>(width) * 3,
                    QImage::Format_RGB888);
  QImage image = view;  // shares the bytes; only the resolution is set on it
  // The JFIF density written depends on nothing around: the page sets the size.
  image.setDotsPerMeterX(2835);
  image.setDotsPerMeterY(2835);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return false;
  // Qt's writer leaves libjpeg's defaults: baseline, 4:2:0.
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  writer.setOptimizedWrite(false);
  writer.setProgressiveScanWrite(false);
  if (!writer.write(image)) return false;
  jpeg.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return true;
}

}  // namespace platform
