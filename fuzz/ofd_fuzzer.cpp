// The OFD package and page reader, from the bytes of a package to every page
// drawn, seals and images included, onto a canvas that draws nothing. The
// input is read twice: as a package's bytes (the ZIP layer), and as entries
// of a package this target builds ("@@name" lines start an entry), so that
// mutations reach the XML and the drawing without first breaking a CRC.
// Whatever the input, the reader may fail cleanly but never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ofd_pdf_image.h"
#include "ofd/ofd_page_draw.h"
#include "ofd/ses_seal.h"
#include "support/zip_builder.h"

namespace {

class NullCanvas : public OfdCanvas {
 public:
  void BeginPage(const OfdBox&) override {}
  void Save() override { ++depth_; }
  void Restore() override { --depth_; }
  void Transform(const OfdMatrix&) override {}
  void Clip(const OfdPath& path, bool) override { Check(path); }
  void DrawPath(const OfdPath& path, const OfdColour*, const OfdColour*, const OfdStrokeStyle&, bool) override {
    Check(path);
  }
  bool DrawImage(const std::string&, std::string_view bytes, double) override {
    OfdPdfImage image;
    return BuildOfdPdfImage(bytes, image);
  }
  void DrawText(const OfdTextStyle&, const std::vector<OfdGlyph>&) override {}
  void BeginPattern(const OfdPatternCell&) override { ++depth_; }
  int EndPattern() override { return --depth_; }

 private:
  // Every op has its points: the canvas writer indexes them without checks.
  static void Check(const OfdPath& path) {
    std::size_t need = 0;
    for (OfdPathOp op : path.ops) need += op == OfdPathOp::Cubic ? 6 : op == OfdPathOp::Close ? 0 : 2;
    if (need != path.points.size()) __builtin_trap();
  }
  int depth_ = 0;
};

bool ReadSeal(std::string_view der, OfdSealPicture& picture) {
  SesSeal seal;
  if (ReadSesSeal(der, seal) != SesStatus::Ok) return false;
  picture.type = seal.type == SealPictureType::Ofd ? "ofd" : "png";
  picture.data = std::move(seal.picture);
  return true;
}

void DrawPackage(std::string_view bytes) {
  ZipPackage zip;
  if (zip.Open(bytes) != ZipStatus::Ok) return;
  const OfdPackage package(zip);
  OfdDocument document;
  if (LoadOfdDocument(package, document) != OfdStatus::Ok) return;
  OfdPageDrawer drawer(package, document, &ReadSeal);
  NullCanvas canvas;
  std::vector<std::string> missing;
  for (std::size_t i = 0; i < document.pages.size() && i < 64; ++i) {
    if (drawer.DrawPage(i, canvas, missing) == OfdPageDrawer::Result::TooLarge) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  DrawPackage(input);
  ZipBuilder zip;
  std::size_t at = input.find("@@");
  while (at != std::string_view::npos) {
    const std::size_t nameEnd = input.find('\n', at);
    if (nameEnd == std::string_view::npos) break;
    const std::size_t next = input.find("\n@@", nameEnd);
    const std::size_t end = next == std::string_view::npos ? input.size() : next;
    zip.Add(std::string(input.substr(at + 2, nameEnd - at - 2)), std::string(input.substr(nameEnd + 1, end - nameEnd - 1)),
            false);
    at = next == std::string_view::npos ? next : next + 1;
  }
  DrawPackage(zip.Build());
  return 0;
}
