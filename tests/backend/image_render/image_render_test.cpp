// Converted images rendered by an independent reader (pdftoppm) and checked
// pixel by pixel: what a user sees, not only what the file says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "convert/image_to_pdf.h"
#include "convert/jpeg_frame.h"
#include "convert/single_image_pdf.h"
#include "platform/fs.h"
#include "platform/imaging.h"
#include "support/process.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

struct Raster {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
  }
};

bool ReadPpm(const std::u16string& path, Raster& out);

// Runs pdftoppm (no shell, within the time limit) at `dpi` into one PPM file and reads it back.
bool Render(const std::u16string& pdf, int dpi, Raster& out) {
  const std::string in = Utf16ToUtf8(pdf);
  const std::string stem = in + ".render";
  const RunResult run = RunProgram(u"/usr/bin/pdftoppm", {u"-r", Utf8ToUtf16(std::to_string(dpi)), u"-singlefile",
                                                          pdf, Utf8ToUtf16(stem)});
  if (run.exitCode != 0) return false;

  return ReadPpm(Utf8ToUtf16(stem + ".ppm"), out);
}

// Reads a binary 8-bit PPM file (P6).
bool ReadPpm(const std::u16string& path, Raster& out) {
  std::string ppm;
  if (platform::ReadWholeFile(path, ppm) != platform::ReadStatus::Ok) return false;
  // "P6\n<w> <h>\n255\n" then the pixels.
  std::size_t pos = 0;
  auto field = [&]() {
    while (pos < ppm.size() && (ppm[pos] == ' ' || ppm[pos] == '\n')) ++pos;
    std::size_t start = pos;
    while (pos < ppm.size() && ppm[pos] != ' ' && ppm[pos] != '\n') ++pos;
    return ppm.substr(start, pos - start);
  };
  if (field() != "P6") return false;
  out.width = std::atoi(field().c_str());
  out.height = std::atoi(field().c_str());
  if (field() != "255" || out.width <= 0 || out.height <= 0) return false;
  ++pos;
  const std::size_t n = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 3;
  if (ppm.size() - pos != n) return false;
  out.rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(pos), ppm.end());
  return true;
}

std::u16string Fixture(const char* name) { return TestDataPath(u"images/" + AsciiToUtf16(name)); }

struct Sample {
  int x;
  int r, g, b;
};

void ExpectRow(const Raster& raster, const std::vector<Sample>& samples, int tolerance) {
  const int y = raster.height / 2;
  for (const Sample& s : samples) {
    const std::uint8_t* p = raster.At(s.x, y);
    EXPECT_NEAR(p[0], s.r, tolerance) << "x=" << s.x;
    EXPECT_NEAR(p[1], s.g, tolerance) << "x=" << s.x;
    EXPECT_NEAR(p[2], s.b, tolerance) << "x=" << s.x;
  }
}

class ImageRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(platform::ImagingStartup()); }
  static void TearDownTestSuite() { platform::ImagingShutdown(); }
  TempDir dir_;
};

// The four bands of the CMYK fixtures (red, green, blue, white; 16 pixels
// each), sampled in their middles. Readers turn DeviceCMYK into RGB by their
// own approximations (poppler gives green as 0 166 80), so a band is checked
// by its dominant channel, not by exact values.
void ExpectCmykBands(const Raster& raster) {
  const int y = raster.height / 2;
  for (int band = 0; band < 3; ++band) {
    const std::uint8_t* p = raster.At(8 + 16 * band, y);
    const int main = p[band], other1 = p[(band + 1) % 3], other2 = p[(band + 2) % 3];
    EXPECT_GE(main, 140) << "band " << band << ": " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    EXPECT_GE(main - other1, 60) << "band " << band;
    EXPECT_GE(main - other2, 60) << "band " << band;
  }
  const std::uint8_t* white = raster.At(56, y);
  for (int i = 0; i < 3; ++i) EXPECT_GE(white[i], 230) << "white band";
}

TEST_F(ImageRender, AdobeCmykJpegShowsItsColours) {
  for (const char* name : {"cmyk_96.jpg", "cmyk_300.jpg"}) {
    SCOPED_TRACE(name);
    const std::u16string pdf = dir_ / u"cmyk.pdf";
    std::u16string error;
    ASSERT_TRUE(ConvertImageToPdf(Fixture(name), pdf, error));
    Raster raster;
    // Rendered at the file's own resolution: one output pixel per image pixel.
    ASSERT_TRUE(Render(pdf, name == std::string("cmyk_96.jpg") ? 96 : 300, raster));
    ASSERT_EQ(raster.width, 64);
    ASSERT_EQ(raster.height, 48);
    ExpectCmykBands(raster);
  }
}

TEST_F(ImageRender, WithoutTheDecodeArrayAdobeCmykComesOutNegative) {
  // The fault the Decode array mends, shown on the same data: written without
  // it, the red band renders near black and the white band near black too.
  std::string jpeg;
  ASSERT_EQ(platform::ReadWholeFile(Fixture("cmyk_96.jpg"), jpeg), platform::ReadStatus::Ok);
  JpegFrameInfo frame;
  ASSERT_TRUE(ScanJpegFrame(jpeg, frame));
  ASSERT_TRUE(frame.adobeMarker);
  const std::u16string pdf = dir_ / u"plain.pdf";
  ASSERT_TRUE(WriteSingleImagePdf(pdf, jpeg, 64, 48, true, 4, 48, 36, false));
  Raster raster;
  ASSERT_TRUE(Render(pdf, 96, raster));
  const std::uint8_t* red = raster.At(8, 24);
  const std::uint8_t* white = raster.At(56, 24);
  EXPECT_LT(red[0] + red[1] + red[2], 3 * 60);
  EXPECT_LT(white[0] + white[1] + white[2], 3 * 60);
}

TEST_F(ImageRender, TransparencyRendersWhite) {
  const struct {
    const char* name;
    int dpi;  // the file's own: one output pixel per image pixel
    int width;
    std::vector<Sample> samples;
  } cases[] = {
      {"alpha.png", 72, 60, {{5, 255, 255, 255}, {30, 128, 128, 128}, {55, 0, 0, 255}}},
      {"transparent.gif", 96, 32, {{4, 255, 255, 255}, {28, 255, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string pdf = dir_ / u"alpha.pdf";
    std::u16string error;
    ASSERT_TRUE(ConvertImageToPdf(Fixture(c.name), pdf, error));
    Raster raster;
    ASSERT_TRUE(Render(pdf, c.dpi, raster));
    ASSERT_NEAR(raster.width, c.width, 1);  // 72 dpi in pixels per metre is 71.98
    ExpectRow(raster, c.samples, 6);
  }
}

// Each orientation fixture shows, upright, 48 x 32 pixels at 72 dpi: red top
// left, lime top right, blue bottom left, yellow bottom right. Turned by the
// page's /Rotate (3, 6, 8) or redrawn (2, 4, 5, 7), every one renders so.
TEST_F(ImageRender, PhonePhotosRenderUpright) {
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    const std::u16string pdf = dir_ / u"photo.pdf";
    std::u16string error;
    ASSERT_TRUE(ConvertImageToPdf(Fixture(("orientation_" + std::to_string(o) + ".jpg").c_str()), pdf, error));
    Raster raster;
    ASSERT_TRUE(Render(pdf, 72, raster));
    ASSERT_EQ(raster.width, 48);
    ASSERT_EQ(raster.height, 32);
    const struct {
      int x, y, r, g, b;
    } quadrants[] = {{12, 8, 255, 0, 0}, {36, 8, 0, 255, 0}, {12, 24, 0, 0, 255}, {36, 24, 255, 255, 0}};
    for (const auto& q : quadrants) {
      const std::uint8_t* p = raster.At(q.x, q.y);
      EXPECT_NEAR(p[0], q.r, 24) << q.x << "," << q.y;
      EXPECT_NEAR(p[1], q.g, 24) << q.x << "," << q.y;
      EXPECT_NEAR(p[2], q.b, 24) << q.x << "," << q.y;
    }
  }
}

// A PNG passed through without decoding renders pixel for pixel as the
// decoder shows it.
TEST_F(ImageRender, PassedThroughPngsRenderAsDecoded) {
  for (const char* name : {"png_rgb8.png", "png_rgb16.png", "png_grey8.png", "png_grey1.png", "png_grey16.png",
                           "png_palette8.png", "png_palette2.png"}) {
    SCOPED_TRACE(name);
    const std::u16string pdf = dir_ / u"png.pdf";
    std::u16string error;
    ASSERT_TRUE(ConvertImageToPdf(Fixture(name), pdf, error));
    Raster raster;
    // The fixtures' 72 dpi, one output pixel per image pixel.
    ASSERT_TRUE(Render(pdf, 72, raster));
    ASSERT_EQ(raster.width, 40);
    ASSERT_EQ(raster.height, 20);

    platform::DecodedImage image;
    ASSERT_TRUE(image.Open(Fixture(name)));
    platform::RgbCanvas canvas;
    ASSERT_TRUE(platform::DrawOnWhiteCanvas(image, canvas));
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> decoded;
    ASSERT_TRUE(platform::ReadCanvasRows(canvas, width, height, [&](const std::uint8_t* rgb) {
      decoded.insert(decoded.end(), rgb, rgb + static_cast<std::size_t>(width) * 3);
    }));
    ASSERT_EQ(decoded.size(), raster.rgb.size());
    // Sixteen-bit samples come down to eight by each program's rounding.
    const int tolerance = std::string(name).find("16") != std::string::npos ? 1 : 0;
    int worst = 0;
    for (std::size_t i = 0; i < decoded.size(); ++i)
      worst = std::max(worst, std::abs(int(decoded[i]) - int(raster.rgb[i])));
    EXPECT_LE(worst, tolerance);
  }
}

// The picture of `source` as an independent decoder shows it: dwebp for
// WebP, libheif's heif-convert for HEIF, ImageMagick for anything else.
bool Ran(const RunResult& run) {
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.exitCode == 0;
}

bool ReferenceDecode(const std::string& tool, const std::u16string& source, const std::u16string& folder,
                     Raster& out) {
  const std::u16string ppm = folder + u"/reference.ppm";
  if (tool == "dwebp") {
    if (!Ran(RunProgram(u"/usr/bin/dwebp", {source, u"-ppm", u"-o", ppm}))) return false;
  } else if (tool == "heif-convert") {
    const std::u16string png = folder + u"/reference.png";
    if (!Ran(RunProgram(u"/usr/bin/heif-convert", {u"--quiet", source, png}))) return false;
    if (!Ran(RunProgram(u"/usr/bin/convert", {png, u"-depth", u"8", ppm}))) return false;
  } else if (!Ran(RunProgram(u"/usr/bin/convert", {source, u"-depth", u"8", ppm}))) {
    return false;
  }
  return ReadPpm(ppm, out);
}

// Renders with MuPDF, which maps image pixels one to one at the page's own
// resolution (pdftoppm blends the two sides of a sharp edge).
bool RenderOneToOne(const std::u16string& pdf, int dpi, Raster& out) {
  const std::u16string ppm = pdf + u".ppm";
  if (!Ran(RunProgram(u"/usr/bin/mutool", {u"draw", u"-q", u"-r", Utf8ToUtf16(std::to_string(dpi)), u"-o", ppm, pdf})))
    return false;
  return ReadPpm(ppm, out);
}

// Each new kind of photo renders as an independent decoder shows it (lossy
// codecs within a small tolerance: the decoders round their colour
// conversions their own ways): a phone's HEIC with its rotation applied once
// (its irot box, not again by the EXIF orientation that says the same), a
// WebP by its EXIF orientation, an animation by its first frame.
TEST_F(ImageRender, PhotosRenderAsAnIndependentDecoderShowsThem) {
  const struct {
    const char* name;
    const char* tool;
    const char* reference;  // what the tool decodes, when not the file itself
    int dpi;                // the page's resolution: one rendered pixel per image pixel
    int tolerance;
  } cases[] = {
      {"photo.webp", "dwebp", nullptr, 96, 3},
      {"photo_lossless.webp", "dwebp", nullptr, 96, 0},
      {"orientation_6.webp", "convert", "photo_lossless.webp", 72, 0},
      {"animated.webp", "convert", "animated.gif[0]", 96, 0},
      {"photo.heic", "heif-convert", nullptr, 96, 3},
      {"orientation_6.heic", "heif-convert", nullptr, 72, 3},
      {"photo.avif", "heif-convert", nullptr, 96, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::u16string pdf = dir_ / u"photo.pdf";
    std::u16string error;
    ASSERT_TRUE(ConvertImageToPdf(Fixture(c.name), pdf, error)) << Utf16ToUtf8(error);
    Raster raster, reference;
    ASSERT_TRUE(RenderOneToOne(pdf, c.dpi, raster));
    ASSERT_TRUE(ReferenceDecode(c.tool, Fixture(c.reference ? c.reference : c.name), dir_.path(), reference));
    ASSERT_EQ(raster.width, reference.width);
    ASSERT_EQ(raster.height, reference.height);
    int worst = 0;
    for (std::size_t i = 0; i < raster.rgb.size(); ++i)
      worst = std::max(worst, std::abs(int(raster.rgb[i]) - int(reference.rgb[i])));
    EXPECT_LE(worst, c.tolerance);
    if (std::string(c.name).find("orientation") != std::string::npos) {
      // Upright: red at the top left, yellow at the bottom right.
      EXPECT_NEAR(raster.At(2, 2)[0], 255, 8);
      EXPECT_NEAR(raster.At(2, 2)[1], 0, 8);
      EXPECT_NEAR(raster.At(raster.width - 3, raster.height - 3)[2], 0, 8);
    }
  }
}

// The ICC profile of a HEIC or WebP is kept with its pixels, and a HEIC's
// EXIF resolution gives the page its size (64 x 48 pixels at 300 dpi, in points).
TEST_F(ImageRender, PhotoProfilesAndResolutionAreKept) {
  std::u16string error;
  std::string bytes;
  for (const char* name : {"icc_rgb.heic", "icc_rgb.webp", "photo.heic"}) {
    SCOPED_TRACE(name);
    const std::u16string pdf = dir_ / u"icc.pdf";
    ASSERT_TRUE(ConvertImageToPdf(Fixture(name), pdf, error)) << Utf16ToUtf8(error);
    ASSERT_EQ(platform::ReadWholeFile(pdf, bytes), platform::ReadStatus::Ok);
    EXPECT_EQ(bytes.find("/ICCBased") != std::string::npos, std::string(name).rfind("icc", 0) == 0);
  }

  const std::u16string at300 = dir_ / u"300.pdf";
  ASSERT_TRUE(ConvertImageToPdf(Fixture("exif_300.heic"), at300, error)) << Utf16ToUtf8(error);
  ASSERT_EQ(platform::ReadWholeFile(at300, bytes), platform::ReadStatus::Ok);
  const std::size_t box = bytes.find("/MediaBox [0 0 ");
  ASSERT_NE(box, std::string::npos);
  char* end = nullptr;
  EXPECT_NEAR(std::strtod(bytes.c_str() + box + 15, &end), 64 * 72.0 / 300, 0.01);
  EXPECT_NEAR(std::strtod(end, nullptr), 48 * 72.0 / 300, 0.01);
}

}  // namespace

namespace {

// A photo stored turned (EXIF 6: passed through under /Rotate 90) on Letter
// paper, rendered at 18 dpi (a quarter point a pixel, 198 x 153 as shown):
// contained, it spans the width with white above and below; covering, it
// fills the page to every edge, or to the margin's edge with white outside.
TEST_F(ImageRender, FittedAndCoveringPagesShowTheImageWhereExpected) {
  const Sample white{0, 255, 255, 255}, red{0, 255, 0, 0}, lime{0, 0, 255, 0}, blue{0, 0, 0, 255},
      yellow{0, 255, 255, 0};
  struct Point {
    int x, y;
    Sample colour;
  };
  const struct {
    const char* what;
    PageFit fit;
    int marginMm;
    std::vector<Point> points;
  } cases[] = {
      {"contained: white bands above and below (10.5 px each)", PageFit::Contain, 0,
       {{99, 4, white}, {99, 148, white}, {2, 14, red}, {195, 14, lime}, {2, 138, blue}, {195, 138, yellow}}},
      {"covering: colour to every corner", PageFit::Cover, 0,
       {{1, 1, red}, {196, 1, lime}, {1, 151, blue}, {196, 151, yellow}}},
      {"covering within 20 mm: white outside the margin (14.2 px)", PageFit::Cover, 20,
       {{10, 10, white}, {187, 142, white}, {17, 17, red}, {180, 17, lime}, {17, 135, blue}, {180, 135, yellow}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ImageOptions options;
    options.pageSize = PageSizeChoice::Letter;
    options.fit = c.fit;
    options.marginMm = c.marginMm;
    const std::u16string pdf = dir_ / u"placed.pdf";
    std::u16string error;
    ASSERT_TRUE(ConvertImageToPdf(Fixture("orientation_6.jpg"), pdf, error, options));
    Raster raster;
    ASSERT_TRUE(Render(pdf, 18, raster));
    ASSERT_EQ(raster.width, 198);
    ASSERT_EQ(raster.height, 153);
    for (const Point& p : c.points) {
      const std::uint8_t* px = raster.At(p.x, p.y);
      EXPECT_NEAR(px[0], p.colour.r, 40) << p.x << "," << p.y;
      EXPECT_NEAR(px[1], p.colour.g, 40) << p.x << "," << p.y;
      EXPECT_NEAR(px[2], p.colour.b, 40) << p.x << "," << p.y;
    }
  }
}

}  // namespace
