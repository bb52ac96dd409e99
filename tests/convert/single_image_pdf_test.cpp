/*
 * Pins down the single-image PDF writer byte by byte. Number and XrefOffset are small readers for
 * the tests: one returns the text AppendPdfNumber produces, the other looks up an object's offset
 * in a finished file. BuildSingleImagePdf is compared with a complete expected file for JPEG data
 * and piece by piece for Flate data, then probed for its colour entries; WriteSingleImagePdf is
 * checked against what the builder returns for the same arguments. A change in the length of any
 * object moves the offsets of those behind it, so expected texts, lengths and offsets must be
 * changed together.
 */
#include "convert/single_image_pdf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/fs.h"
#include "support/temp_dir.h"

namespace {

std::string Number(double v) {
  std::string s;
  AppendPdfNumber(s, v);
  return s;
}

// A whole number is printed plain only below 1e15 in magnitude; from there on it takes the
// four-decimal form as well. Negative zero loses its sign, and 0.00001 rounds to 0.0000 instead of
// switching to an exponent.
TEST(PdfNumber, IntegersPlainEverythingElseFourDecimals) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {480.0, "480"},
      {75.75, "75.7500"},
      {0.75, "0.7500"},
      {-0.0, "0"},
      {-12.0, "-12"},
      {-0.5, "-0.5000"},
      {595.2, "595.2000"},
      {841.92, "841.9200"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1000000000000000.0000"},
      {-1e15, "-1000000000000000.0000"},
      {1e20, "100000000000000000000.0000"},
      {0.00001, "0.0000"},
  };
  for (const auto& c : cases) EXPECT_EQ(Number(c.value), c.text) << c.value;
  EXPECT_NE(Number(std::numeric_limits<double>::quiet_NaN()).find("nan"), std::string::npos);
  // The largest double has 309 integer digits: never cut, never in exponent form.
  std::string huge = Number(std::numeric_limits<double>::max());
  // 309 digits, then the point and four decimals.
  EXPECT_EQ(huge.size(), 309u + 5u);
  EXPECT_EQ(huge.find('e'), std::string::npos);
  // Appends, never replaces.
  std::string s = "x ";
  AppendPdfNumber(s, 3);
  EXPECT_EQ(s, "x 3");
}

// The xref entry of object n (1-based) read back as an offset.
long long XrefOffset(const std::string& pdf, int n) {
  // The leading newline keeps the search from stopping at "startxref", where a "t" stands before
  // "xref". Adding 1 steps over that newline.
  std::size_t xref = pdf.find("\nxref\n") + 1;
  // Only the length of the heading text matters, nine characters for a one-digit count. Entries
  // are 20 bytes each and entry 0 is the free one, so object 4 is at xref + 9 + 80.
  std::size_t entry = xref + std::string("xref\n0 7\n").size() + 20 * static_cast<std::size_t>(n);
  return std::stoll(pdf.substr(entry, 10));
}

TEST(SingleImagePdf, GoldenDctFile) {
  // Filler bytes will do, as the image data goes into the file unparsed; width, height and
  // components come from the arguments.
  const std::string jpeg(1000, '\x5A');
  const std::string pdf = BuildSingleImagePdf(jpeg, 640, 480, true, 3, 480, 360);
  // Object 7, the document information, comes first in the file, ahead of objects 1 to 6. The
  // timestamps are compared too, so the builder must use this fixed time here and not the current
  // one.
  const std::string expected =
      "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"
      "7 0 obj\n"
      "<</Title <FEFF0069006D006100670065> /Producer <FEFF0054006F006C00760065007800200050004400465DE5517700200030002E0031002E0030> /TolvexSources [] /CreationDate <443A32303233313131343232313332305A> /ModDate <443A32303233313131343232313332305A> >>\n"
      "endobj\n"
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R /ViewerPreferences << /DisplayDocTitle true >> /Metadata 6 0 R >>\n"
      "endobj\n"
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 480 360] /Resources << /XObject << "
      "/Im0 4 0 R >> /ProcSet [/PDF /ImageC] >> /Contents 5 0 R >>\nendobj\n"
      "4 0 obj\n<< /Type /XObject /Subtype /Image /Width 640 /Height 480 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /DCTDecode /Length 1000 >>\nstream\n" +
      jpeg +
      "\n"
      "endstream\n"
      "endobj\n"
      "5 0 obj\n"
      "<< /Length 31 >>\n"
      "stream\n"
      "q\n"
      "480 0 0 360 0 0 cm\n"
      "/Im0 Do\n"
      "Q\n"
      "endstream\n"
      "endobj\n"
      "6 0 obj\n"
      "<</Type /Metadata /Subtype /XML /Length 717 >>\n"
      "stream\n"
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
      "<dc:format>application/pdf</dc:format>\n"
      "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">image</rdf:li></rdf:Alt></dc:title>\n"
      "<pdf:Producer>Tolvex PDF\xE5\xB7\xA5\xE5\x85\xB7 0.1.0</pdf:Producer>\n"
      "<xmp:CreateDate>2023-11-14T22:13:20Z</xmp:CreateDate>\n"
      "<xmp:ModifyDate>2023-11-14T22:13:20Z</xmp:ModifyDate>\n"
      "<xmp:MetadataDate>2023-11-14T22:13:20Z</xmp:MetadataDate>\n"
      "</rdf:Description>\n"
      "</rdf:RDF>\n"
      "</x:xmpmeta>\n"
      "<?xpacket end=\"w\"?>\n"
      "endstream\n"
      "endobj\n"
      "xref\n"
      "0 8\n"
      "0000000000 65535 f \n"
      "0000000273 00000 n \n"
      "0000000385 00000 n \n"
      "0000000442 00000 n \n"
      "0000000596 00000 n \n"
      "0000001764 00000 n \n"
      "0000001844 00000 n \n"
      "0000000015 00000 n \n"
      "trailer\n"
      "<< /Size 8 /Root 1 0 R /Info 7 0 R >>\n"
      "startxref\n"
      "2641\n"
      "%%EOF\n";
  EXPECT_EQ(pdf, expected);
  EXPECT_EQ(pdf.size(), 2877u);
  // Listed by object number, not by place in the file: object 7 comes last here but starts at 15,
  // right after the 15 header bytes.
  const long long offsets[] = {273, 385, 442, 596, 1764, 1844, 15};
  for (int n = 1; n <= 7; ++n) {
    EXPECT_EQ(XrefOffset(pdf, n), offsets[n - 1]);
    // Eight bytes cover "n 0 obj" and its newline as long as n has one digit.
    EXPECT_EQ(pdf.compare(static_cast<std::size_t>(offsets[n - 1]), 8, std::to_string(n) + " 0 obj\n"), 0);
  }
  EXPECT_EQ(pdf.find("\nxref\n") + 1, 2641u);
}

TEST(SingleImagePdf, GoldenFlateFile) {
  // Two bytes plus 40 make the 42 that /Length must state.
  const std::string idat = std::string("\x78\x9C", 2) + std::string(40, '\x01');
  const std::string pdf = BuildSingleImagePdf(idat, 101, 50, false, 3, 75.75, 37.5);
  // The fractional page size makes this object 8 bytes longer than in the JPEG file, 162 instead
  // of 154. It still starts at 442, because the objects before it do not depend on the image, and
  // so the image object moves from 596 to 604.
  const std::string page =
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 75.7500 37.5000] /Resources << "
      "/XObject << /Im0 4 0 R >> /ProcSet [/PDF /ImageC] >> /Contents 5 0 R >>\nendobj\n";
  const std::string image =
      "4 0 obj\n<< /Type /XObject /Subtype /Image /Width 101 /Height 50 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns 101 "
      "/Colors 3 /BitsPerComponent 8 >> /Length 42 >>\nstream\n" +
      idat + "\nendstream\nendobj\n";
  // The length grows by the same 8 bytes, from 31 to 39.
  const std::string content =
      "5 0 obj\n<< /Length 39 >>\nstream\nq\n75.7500 0 0 37.5000 0 0 cm\n/Im0 Do\nQ\nendstream\nendobj\n";
  // The document information, 258 bytes, right behind the header.
  ASSERT_EQ(pdf.compare(442, page.size(), page), 0);
  EXPECT_EQ(XrefOffset(pdf, 4), 604);
  EXPECT_EQ(pdf.compare(604, image.size(), image), 0);
  const std::size_t metadata = 604 + image.size() + content.size();
  EXPECT_EQ(pdf.compare(604 + image.size(), content.size(), content), 0);
  EXPECT_EQ(XrefOffset(pdf, 5), static_cast<long long>(604 + image.size()));
  // The metadata as in the DCT file: 797 bytes.
  EXPECT_EQ(XrefOffset(pdf, 6), static_cast<long long>(metadata));
  EXPECT_EQ(XrefOffset(pdf, 7), 15);
  const std::size_t xref = metadata + 797;
  const std::string tail = "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  // Guards the subtraction below, which would wrap around for a file shorter than the tail.
  ASSERT_GT(pdf.size(), tail.size());
  EXPECT_EQ(pdf.substr(pdf.size() - tail.size()), tail);
  // Eight entries of 20 bytes and the nine-byte table heading, then trailer and tail.
  EXPECT_EQ(pdf.size(),
            xref + 8 * 20 + 9 + std::string("trailer\n<< /Size 8 /Root 1 0 R /Info 7 0 R >>\n").size() + tail.size());
  // The trailing space tells /Decode from /DecodeParms, which this file does contain.
  EXPECT_EQ(pdf.find("/Decode "), std::string::npos);
}

TEST(SingleImagePdf, ColourSpaceAndDecodeArray) {
  // For JPEG data, one component gives gray, four give CMYK, and any other count tried here, even
  // 2, gives RGB. Flate data is RGB whatever the count. Each expected piece runs on to
  // /BitsPerComponent, so an unwanted entry in between would break the match.
  const struct {
    bool jpeg;
    int components;
    bool inverted;
    const char* colourPart;
  } cases[] = {
      {true, 1, false, "/ColorSpace /DeviceGray /BitsPerComponent"},
      {true, 3, false, "/ColorSpace /DeviceRGB /BitsPerComponent"},
      {true, 4, false, "/ColorSpace /DeviceCMYK /BitsPerComponent"},
      {true, 2, false, "/ColorSpace /DeviceRGB /BitsPerComponent"},
      {true, 4, true, "/ColorSpace /DeviceCMYK /Decode [1 0 1 0 1 0 1 0] /BitsPerComponent"},
      // The Adobe flag means nothing to three-component data or the Flate form.
      {true, 3, true, "/ColorSpace /DeviceRGB /BitsPerComponent"},
      {false, 4, true, "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"},
      {false, 1, false, "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"},
  };
  for (const auto& c : cases) {
    const std::string pdf = BuildSingleImagePdf("data", 2, 2, c.jpeg, c.components, 10, 10, c.inverted);
    EXPECT_NE(pdf.find(c.colourPart), std::string::npos) << c.components << " " << c.inverted;
    // Checked in both directions: the reversed ranges must appear for inverted four-component JPEG
    // data and be absent in the other rows.
    EXPECT_EQ(pdf.find("/Decode ") != std::string::npos, c.jpeg && c.components == 4 && c.inverted);
    // Fixed layout whatever the inputs: eight xref entries, /Size 8.
    EXPECT_NE(pdf.find("xref\n0 8\n0000000000 65535 f \n"), std::string::npos);
    EXPECT_NE(pdf.find("<< /Size 8 /Root 1 0 R /Info 7 0 R >>"), std::string::npos);
  }
}

TEST(SingleImagePdf, WritesReplacesAndFails) {
  TempDir dir;
  // A space and non-ASCII characters in the name check that the UTF-16 path reaches the file
  // system intact.
  const std::u16string path = dir / u"图片 out.pdf";
  // The old file must be longer than the new one, which stays under 2000 bytes, or leftover bytes
  // at the end would go unnoticed.
  ASSERT_TRUE(platform::WriteWholeFile(path, std::string(5000, 'x')));
  ASSERT_TRUE(WriteSingleImagePdf(path, "abc", 1, 1, true, 3, 1, 1));
  std::string written;
  ASSERT_EQ(platform::ReadWholeFile(path, written), platform::ReadStatus::Ok);
  // The expected bytes come from a second build, so this also needs two builds with equal
  // arguments to give the same timestamps.
  EXPECT_EQ(written, BuildSingleImagePdf("abc", 1, 1, true, 3, 1, 1)) << "a longer old file is truncated";

  // A missing folder makes the write return false, and the folder is not created on the way.
  EXPECT_FALSE(WriteSingleImagePdf(dir / u"no such folder/out.pdf", "abc", 1, 1, true, 3, 1, 1));
  EXPECT_FALSE(platform::PathExists(dir / u"no such folder"));
}

}  // namespace
