// A really signed PDF (scripts/signed_pdf_fixture.py signs it with a
// throw-away certificate) merged after another file: the merged file claims
// no signature, the seal still renders where it was, and the signed file is
// attached byte for byte and still verifies once taken out.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "base/text.h"
#include "e2e_shell.h"
#include "pdf/merge/merge_pdf_files.h"
#include "platform/fs.h"
#include "support/pdf_builder.h"
#include "support/temp_dir.h"

namespace {

using e2e::ExpectSound;
using e2e::Q;
using e2e::Ran;
using e2e::Shell;

// The fixture's seal: a red square at [410 50 510 150] on a page 396.85 high.
constexpr int kSealLeft = 410, kSealRight = 510, kSealBottom = 50, kSealTop = 150;

struct Pixels {
  int width = 0, height = 0;
  std::string rgb;
  bool Red(int x, int y) const {
    const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + 3 * (static_cast<std::size_t>(y) * width + x);
    return p[0] > 200 && p[1] < 60 && p[2] < 60;
  }
  // Red pixels in the page-space box [x0, x1) x [y0, y1) (72 dpi, y up).
  int RedIn(int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = height - y1; y < height - y0; ++y)
      for (int x = x0; x < x1; ++x) count += Red(x, y);
    return count;
  }
};

// A binary PPM as pdftoppm writes it: "P6\n<w> <h>\n255\n" and the pixels.
Pixels ParsePpm(const std::string& ppm) {
  Pixels out;
  std::size_t at = 0;
  auto field = [&]() {
    while (at < ppm.size() && std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    std::size_t start = at;
    while (at < ppm.size() && !std::isspace(static_cast<unsigned char>(ppm[at]))) ++at;
    return ppm.substr(start, at - start);
  };
  if (field() != "P6") return out;
  out.width = std::stoi(field());
  out.height = std::stoi(field());
  field();
  out.rgb = ppm.substr(at + 1);
  if (out.rgb.size() != static_cast<std::size_t>(out.width) * out.height * 3) out = Pixels();
  return out;
}

class SignedMerge : public ::testing::Test {
 protected:
  Pixels Render(const std::u16string& pdf, int page) {
    const std::u16string prefix = dir / (u"page" + Utf8ToUtf16(std::to_string(page)));
    const std::string n = std::to_string(page);
    Ran r = Shell("pdftoppm -r 72 -f " + n + " -l " + n + " -singlefile " + Q(pdf) + " " + Q(prefix));
    EXPECT_EQ(r.status, 0) << r.output;
    return ParsePpm(ReadFileBytes(prefix + u".ppm"));
  }
  TempDir dir;
};

TEST_F(SignedMerge, SealStaysSignatureGoesOriginalIsAttached) {
  const std::u16string signedPdf = dir / u"签名发票.pdf";
  Ran made = Shell("python3 " + Q(Utf8ToUtf16(TOLVEX_SCRIPTS_DIR "/signed_pdf_fixture.py")) + " " + Q(signedPdf));
  ASSERT_EQ(made.status, 0) << made.output;
  Ran before = Shell("pdfsig " + Q(signedPdf));
  ASSERT_NE(before.output.find("Signature is Valid"), std::string::npos) << before.output;

  pdftest::PdfBuilder b;
  b.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  b.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  pdftest::XrefOptions o;
  o.trailerExtra = "/Root 1 0 R";
  const std::u16string plain = dir / u"plain.pdf";
  ASSERT_TRUE(platform::WriteWholeFile(plain, b.Build(o)));

  const std::u16string out = dir / u"合并.pdf";
  MergeResult result;
  ASSERT_EQ(MergePdfFiles({plain, signedPdf}, {}, out, result), MergeStatus::Ok);
  EXPECT_EQ(result.signedSources, (std::vector<std::size_t>{1}));
  ExpectSound(out);

  Ran after = Shell("pdfsig " + Q(out));
  EXPECT_NE(after.output.find("does not contain any signatures"), std::string::npos) << after.output;

  const Pixels original = Render(signedPdf, 1);
  const Pixels merged = Render(out, 2);
  ASSERT_GT(merged.width, kSealRight);
  ASSERT_EQ(merged.height, original.height);
  const int sealArea = (kSealRight - kSealLeft) * (kSealTop - kSealBottom);
  // Inside the seal (a pixel in from its edges) everything is red; nothing
  // is red elsewhere on the page.
  EXPECT_EQ(merged.RedIn(kSealLeft + 1, kSealBottom + 1, kSealRight - 1, kSealTop - 1),
            (kSealRight - kSealLeft - 2) * (kSealTop - kSealBottom - 2));
  const int allRed = merged.RedIn(0, 0, merged.width, merged.height);
  EXPECT_LE(allRed, sealArea + 2 * (kSealRight - kSealLeft + kSealTop - kSealBottom));
  EXPECT_EQ(allRed, original.RedIn(0, 0, original.width, original.height));

  Ran list = Shell("pdfdetach -list " + Q(out));
  EXPECT_NE(list.output.find("1 embedded files\n1: 签名发票.pdf"), std::string::npos) << list.output;
  const std::u16string taken = dir / u"taken.pdf";
  Ran save = Shell("pdfdetach -save 1 -o " + Q(taken) + " " + Q(out));
  ASSERT_EQ(save.status, 0) << save.output;
  EXPECT_TRUE(ReadFileBytes(taken) == ReadFileBytes(signedPdf)) << "attached byte for byte";
  Ran verified = Shell("pdfsig " + Q(taken));
  EXPECT_NE(verified.output.find("Signature is Valid"), std::string::npos) << verified.output;
  Ran relationship = Shell("qpdf --json " + Q(out) + " | grep -c '\"/AFRelationship\": \"/Source\"'");
  EXPECT_EQ(relationship.output, "1\n") << relationship.output;
}

}  // namespace
