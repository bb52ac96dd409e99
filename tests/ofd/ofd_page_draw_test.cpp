/*
 * Draws pages of small OFD packages onto a canvas that records calls instead of painting, then
 * compares what was recorded. Each test builds a package in memory, loads its document, and lets
 * an OfdPageDrawer walk a page: the drawer drives the canvas through page, transform and draw
 * calls, and the canvas keeps the transforms on a stack so that points are recorded in page
 * coordinates. Parts that cannot be found are collected in a separate list, while limits on
 * nesting end in a result code. A seal reader is passed in as a function, or as null where no
 * seals are involved.
 */
#include "ofd/ofd_page_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "support/zip_builder.h"

namespace {

// Records each call as a line, with the points of paths and glyphs in page
// coordinates (every transform applied), so a test reads where things land.
class RecordingCanvas : public OfdCanvas {
 public:
  std::vector<std::string> calls;
  std::vector<OfdGlyph> glyphs;  // every glyph drawn, x and y on the page
  std::vector<OfdBox> pages;
  // One entry for each path, filled or stroked, while strokeColours below grows for stroked paths
  // alone. Indexes into the two agree as long as every path so far was stroked.
  std::vector<OfdStrokeStyle> strokes;
  std::vector<OfdColour> strokeColours;

  // Starts the page with a single identity matrix, whatever the last page left behind. The
  // recorded lists are not cleared and go on growing if the canvas is used again.
  void BeginPage(const OfdBox& box) override {
    pages.push_back(box);
    stack_ = {OfdMatrix{}};
  }
  void Save() override { stack_.push_back(stack_.back()); }
  // Keeps the bottom matrix even if restores outnumber saves, because the other methods read the
  // top of the stack unconditionally.
  void Restore() override {
    if (stack_.size() > 1) stack_.pop_back();
  }
  // The new matrix is the first factor and the accumulated one the second, as with PDF's cm
  // operator. Swapped, a scale inside a moved box would scale the box's offset too.
  void Transform(const OfdMatrix& m) override { stack_.back() = Multiply(m, stack_.back()); }
  void Clip(const OfdPath&, bool evenOdd) override { calls.push_back(evenOdd ? "clip*" : "clip"); }
  void DrawPath(const OfdPath& path, const OfdColour* fill, const OfdColour* stroke, const OfdStrokeStyle& style,
                bool) override {
    double x, y;
    // Records the first point, so the path must have one. A stroked path starting at 2, 2 on the
    // page reads "path S 2 2".
    Map(path.points[0], path.points[1], x, y);
    calls.push_back(std::string("path ") + (fill ? "F" : "") + (stroke ? "S" : "") + " " + Num(x) + " " + Num(y));
    strokes.push_back(style);
    if (stroke) strokeColours.push_back(*stroke);
  }
  bool DrawImage(const std::string& key, std::string_view bytes, double) override {
    double x, y;
    // The image's origin under the current transform is what gets recorded, along with the number
    // of bytes in place of the picture.
    Map(0, 0, x, y);
    calls.push_back("image " + key + " " + Num(x) + " " + Num(y) + " " + std::to_string(bytes.size()));
    return bytes.size() > 0;
  }
  void DrawText(const OfdTextStyle& style, const std::vector<OfdGlyph>& drawn) override {
    std::string line = "text " + (style.font ? style.font->fontName : std::string("?"));
    for (OfdGlyph g : drawn) {
      // Input coordinates are passed by value, so writing the results back into the same glyph is
      // fine. The loop works on copies and leaves the drawer's glyphs alone.
      Map(g.x, g.y, g.x, g.y);
      glyphs.push_back(g);
    }
    calls.push_back(line);
  }
  void BeginPattern(const OfdPatternCell& cell) override {
    calls.push_back("pattern " + Num(cell.width) + "x" + Num(cell.height));
    Save();
    // The cell has its own coordinates, so the page's transform is set aside here and comes back
    // with the Restore in EndPattern.
    stack_.back() = OfdMatrix{};
  }
  int EndPattern() override {
    Restore();
    calls.push_back("end pattern");
    // A constant stands for the pattern's number, so patterns cannot be told apart by it.
    return 7;
  }

 private:
  static std::string Num(double v) {
    char text[32];
    // Rounds to three decimals, so that tiny errors from multiplying matrices do not change the
    // recorded text.
    std::snprintf(text, sizeof text, "%g", std::round(v * 1000) / 1000);
    return text;
  }
  void Map(double x, double y, double& ox, double& oy) const {
    const OfdMatrix& m = stack_.back();
    // The point is a row vector times the matrix: a and b are where the x axis goes, c and d the y
    // axis, e and f the offset.
    ox = m.a * x + m.c * y + m.e;
    oy = m.b * x + m.d * y + m.f;
  }
  // Holds at least one matrix at all times; the last is the current one.
  std::vector<OfdMatrix> stack_{OfdMatrix{}};
};

struct Loaded {
  std::string bytes;
  ZipPackage zip;
  std::unique_ptr<OfdPackage> package;
  OfdDocument document;
};

void Load(Loaded& l, std::string bytes) {
  // The bytes move into the struct before the zip is opened on them, so they live as long as the
  // zip does. The struct is filled in place, and the function returns void because gtest's ASSERT
  // macros need that.
  l.bytes = std::move(bytes);
  ASSERT_EQ(l.zip.Open(l.bytes), ZipStatus::Ok);
  l.package = std::make_unique<OfdPackage>(l.zip);
  ASSERT_EQ(LoadOfdDocument(*l.package, l.document), OfdStatus::Ok);
}

// A font known by name alone, without a program in the package.
const char kFonts[] = "<ofd:Fonts><ofd:Font ID=\"1\" FontName=\"宋体\"/></ofd:Fonts>";

TEST(OfdPageDraw, GlyphsLandAtTheirDeltasInsideTheUnitsBox) {
  Loaded l;
  Load(l, BuildOfdPackage("<ofd:TextObject ID=\"2\" Font=\"1\" Size=\"5\" Boundary=\"10 20 80 10\">"
                          "<ofd:TextCode X=\"1\" Y=\"4\" DeltaX=\"g 2 5 -3\">一二三四五</ofd:TextCode>"
                          "<ofd:TextCode X=\"1\" Y=\"9\" DeltaY=\"2\">六七</ofd:TextCode></ofd:TextObject>",
                          kFonts));
  RecordingCanvas canvas;
  std::vector<std::string> missing;
  OfdPageDrawer drawer(*l.package, l.document, nullptr);
  ASSERT_EQ(drawer.DrawPage(0, canvas, missing), OfdPageDrawer::Result::Drawn);
  ASSERT_EQ(canvas.glyphs.size(), 7u);
  // The list "g 2 5 -3" means 5 twice and then -3. From the box at 10 plus X 1, the glyphs land at
  // 11, 16, 21 and 18; y is 20 plus 4.
  const double xs[] = {11, 16, 21, 18}, ys[] = {24, 24, 24, 24};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(canvas.glyphs[static_cast<std::size_t>(i)].x, xs[i]);
    EXPECT_DOUBLE_EQ(canvas.glyphs[static_cast<std::size_t>(i)].y, ys[i]);
    EXPECT_TRUE(canvas.glyphs[static_cast<std::size_t>(i)].placed);
  }
  // Past the list's end the font's advance places the glyph.
  EXPECT_FALSE(canvas.glyphs[4].placed);
  EXPECT_EQ(canvas.glyphs[4].character, U'五');
  // The second TextCode starts at 20 + 9 = 29, and its one delta moves the second glyph down to
  // 31.
  EXPECT_DOUBLE_EQ(canvas.glyphs[6].y, 31);
  EXPECT_TRUE(canvas.glyphs[6].placed);
  EXPECT_TRUE(missing.empty());
}

// The deltas belong to characters, not glyphs, so a ligature has to use up those of the characters
// it covers. From 1, the steps 1 and 1 pass over the second f and the i, 3 leads to x at 1 + 1 + 1
// + 3 = 6, and 2 leads to y at 8.
TEST(OfdPageDraw, CGTransformsDrawGlyphIndicesForTheirCharacters) {
  Loaded l;
  // "ffi" as one ligature glyph 7, then "x" and "y" each by its own index.
  Load(l, BuildOfdPackage("<ofd:TextObject ID=\"2\" Font=\"1\" Size=\"5\" Boundary=\"0 0 80 10\">"
                          "<ofd:CGTransform CodePosition=\"0\" CodeCount=\"3\" GlyphCount=\"1\"><ofd:Glyphs>7</ofd:Glyphs>"
                          "</ofd:CGTransform><ofd:CGTransform CodePosition=\"3\" CodeCount=\"2\" GlyphCount=\"2\">"
                          "<ofd:Glyphs>40 41</ofd:Glyphs></ofd:CGTransform>"
                          "<ofd:TextCode X=\"1\" Y=\"4\" DeltaX=\"1 1 3 2\">ffixy</ofd:TextCode></ofd:TextObject>",
                          kFonts));
  RecordingCanvas canvas;
  std::vector<std::string> missing;
  OfdPageDrawer drawer(*l.package, l.document, nullptr);
  ASSERT_EQ(drawer.DrawPage(0, canvas, missing), OfdPageDrawer::Result::Drawn);
  ASSERT_EQ(canvas.glyphs.size(), 3u);
  EXPECT_TRUE(canvas.glyphs[0].byIndex);
  EXPECT_EQ(canvas.glyphs[0].glyphIndex, 7u);
  // The glyph keeps the characters it stands for, so that text can still be extracted from a
  // ligature.
  EXPECT_EQ(canvas.glyphs[0].text, U"ffi");
  EXPECT_DOUBLE_EQ(canvas.glyphs[0].x, 1);
  EXPECT_EQ(canvas.glyphs[1].glyphIndex, 40u);
  EXPECT_EQ(canvas.glyphs[1].text, U"x");
  EXPECT_DOUBLE_EQ(canvas.glyphs[1].x, 6);
  EXPECT_EQ(canvas.glyphs[2].glyphIndex, 41u);
  EXPECT_DOUBLE_EQ(canvas.glyphs[2].x, 8);
}

TEST(OfdPageDraw, TemplatesWrapThePageAndStylesInheritThroughDrawParams) {
  const std::string ns(kOfdNs);
  auto page = [&](const std::string& inside) {
    return "<ofd:Page " + ns + ">" + inside + "</ofd:Page>";
  };
  auto layerWith = [](const std::string& units, const std::string& attrs = "") {
    return "<ofd:Content><ofd:Layer ID=\"9\"" + attrs + ">" + units + "</ofd:Layer></ofd:Content>";
  };
  // The path starts at 0 0, so the recorded point is the corner of the unit's box. Distinct
  // corners therefore tell the units apart in the list of calls.
  auto line = [](int id, const std::string& box, const std::string& attrs = "") {
    return "<ofd:PathObject ID=\"" + std::to_string(id) + "\" Boundary=\"" + box + "\"" + attrs +
           "><ofd:AbbreviatedData>M 0 0 L 1 1</ofd:AbbreviatedData></ofd:PathObject>";
  };
  ZipBuilder zip;
  zip.Add("OFD.xml", "<ofd:OFD " + ns + "><ofd:DocBody><ofd:DocRoot>/Doc_0/Document.xml</ofd:DocRoot></ofd:DocBody></ofd:OFD>");
  zip.Add("Doc_0/Document.xml",
          "<ofd:Document " + ns + "><ofd:CommonData><ofd:PageArea><ofd:PhysicalBox>0 0 100 50</ofd:PhysicalBox>"
          "</ofd:PageArea><ofd:PublicRes>Res\\Public.xml</ofd:PublicRes><ofd:TemplatePage ID=\"5\" BaseLoc=\"T/back.xml\"/>"
          "<ofd:TemplatePage ID=\"6\" BaseLoc=\"/Doc_0/T/front.xml\"/></ofd:CommonData><ofd:Pages>"
          "<ofd:Page ID=\"1\" BaseLoc=\"P/p.xml\"/></ofd:Pages></ofd:Document>");
  // Parameter 8 takes its width and colour from 7 and adds a join. Parameters 10 and 11 name each
  // other, so following Relative without a stop would not end.
  zip.Add("Doc_0/Res/Public.xml",
          "<ofd:Res " + ns + "><ofd:DrawParams><ofd:DrawParam ID=\"7\" LineWidth=\"2\"><ofd:StrokeColor Value=\"0 0 255\"/>"
          "</ofd:DrawParam><ofd:DrawParam ID=\"8\" Relative=\"7\" Join=\"Round\"/>"
          "<ofd:DrawParam ID=\"10\" Relative=\"11\"/><ofd:DrawParam ID=\"11\" Relative=\"10\" Cap=\"Square\"/>"
          "</ofd:DrawParams></ofd:Res>");
  zip.Add("Doc_0/T/back.xml", page(layerWith(line(20, "1 1 1 1"))));
  zip.Add("Doc_0/T/front.xml", page(layerWith(line(21, "3 3 1 1"))));
  // The foreground template is listed before the other one, so the drawing order has to come from
  // ZOrder and not from the order in the file. A template without ZOrder goes behind the page.
  zip.Add("Doc_0/P/p.xml",
          page("<ofd:Template TemplateID=\"6\" ZOrder=\"Foreground\"/><ofd:Template TemplateID=\"5\"/>"
               "<ofd:Area><ofd:PhysicalBox>0 0 30 40</ofd:PhysicalBox></ofd:Area>" +
               layerWith(line(22, "2 2 1 1", " DrawParam=\"8\"") + line(23, "4 4 1 1", " LineWidth=\"0.5\"") +
                             line(24, "5 5 1 1", " DrawParam=\"10\""),
                         " DrawParam=\"7\"")));
  Loaded l;
  Load(l, zip.Build());
  RecordingCanvas canvas;
  std::vector<std::string> missing;
  OfdPageDrawer drawer(*l.package, l.document, nullptr);
  ASSERT_EQ(drawer.DrawPage(0, canvas, missing), OfdPageDrawer::Result::Drawn);
  ASSERT_EQ(canvas.pages.size(), 1u);
  EXPECT_DOUBLE_EQ(canvas.pages[0].w, 30);  // the page's own box
  // Back template, the three units of the page in file order, then the foreground template.
  const std::vector<std::string> order = {"path S 1 1", "path S 2 2", "path S 4 4", "path S 5 5", "path S 3 3"};
  EXPECT_EQ(canvas.calls, order);
  ASSERT_EQ(canvas.strokes.size(), 5u);
  // 0.353 mm is OFD's default line width. The layer's parameter 7 would have made it 2 if it
  // reached into the template.
  EXPECT_DOUBLE_EQ(canvas.strokes[0].width, 0.353);  // the template: not in the page's layer
  EXPECT_DOUBLE_EQ(canvas.strokes[1].width, 2);      // through Relative
  EXPECT_EQ(canvas.strokes[1].join, 1);
  EXPECT_DOUBLE_EQ(canvas.strokes[2].width, 0.5);    // the unit's own wins over the layer's
  // Parameter 10 sets no cap itself; the square cap, recorded as 2, comes from 11 before the cycle
  // closes.
  EXPECT_EQ(canvas.strokes[3].cap, 2);               // a Relative cycle ends, what it read stays
  // Colour components are scaled from 0 to 255 down to 0 to 1, so the blue 255 inherited from
  // parameter 7 is 1.
  EXPECT_DOUBLE_EQ(canvas.strokeColours[1].value[2], 1);
  EXPECT_TRUE(missing.empty());
}

TEST(OfdPageDraw, MissingPartsAreListedAndTheRestIsDrawn) {
  Loaded l;
  Load(l, BuildOfdPackage("<ofd:ImageObject ID=\"3\" ResourceID=\"2\" Boundary=\"0 0 10 10\" CTM=\"10 0 0 10 0 0\"/>"
                          "<ofd:ImageObject ID=\"4\" ResourceID=\"9\" Boundary=\"0 0 10 10\"/>"
                          "<ofd:TextObject ID=\"5\" Font=\"1\" Size=\"5\" Boundary=\"0 20 80 10\">"
                          "<ofd:TextCode X=\"0\" Y=\"5\">字</ofd:TextCode></ofd:TextObject>",
                          std::string(kFonts) +
                              "<ofd:MultiMedias><ofd:MultiMedia ID=\"2\" Type=\"Image\"><ofd:MediaFile>Res/gone.png"
                              "</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>"));
  RecordingCanvas canvas;
  std::vector<std::string> missing;
  OfdPageDrawer drawer(*l.package, l.document, nullptr);
  ASSERT_EQ(drawer.DrawPage(0, canvas, missing), OfdPageDrawer::Result::Drawn);
  // Neither image reaches the canvas, and the text after them is drawn as usual.
  EXPECT_EQ(canvas.calls, std::vector<std::string>{"text 宋体"});
  // The two failures are named differently: resource 2 exists but its file does not, so the file's
  // path is listed; resource 9 is not defined, so there is just its number. The order is that of
  // the page.
  EXPECT_EQ(missing, (std::vector<std::string>{"Res/gone.png", "MultiMedia 9"}));
}

TEST(OfdPageDraw, NestingPastTheBoundGivesUpTheFile) {
  std::string units;
  // A hundred blocks inside one another, with nothing to draw in them. The document itself still
  // loads, as the depth is in the page's content and shows up when that page is drawn.
  for (int i = 0; i < 100; ++i) units += "<ofd:PageBlock ID=\"1\">";
  for (int i = 0; i < 100; ++i) units += "</ofd:PageBlock>";
  Loaded l;
  // Past the XML bound itself, or past the drawing's: either ends the file.
  const std::string bytes = BuildOfdPackage(units);
  l.bytes = bytes;
  ASSERT_EQ(l.zip.Open(l.bytes), ZipStatus::Ok);
  l.package = std::make_unique<OfdPackage>(l.zip);
  ASSERT_EQ(LoadOfdDocument(*l.package, l.document), OfdStatus::Ok);
  RecordingCanvas canvas;
  std::vector<std::string> missing;
  OfdPageDrawer drawer(*l.package, l.document, nullptr);
  EXPECT_EQ(drawer.DrawPage(0, canvas, missing), OfdPageDrawer::Result::TooLarge);

  // Unit 40 contains an object that draws unit 40 again. The XML is shallow, so here the bound on
  // drawing has to end the recursion.
  std::string composites = "<ofd:CompositeGraphicUnits>";
  composites += "<ofd:CompositeGraphicUnit ID=\"40\"><ofd:Content><ofd:CompositeObject ID=\"41\" ResourceID=\"40\" "
                "Boundary=\"0 0 1 1\"/></ofd:Content></ofd:CompositeGraphicUnit></ofd:CompositeGraphicUnits>";
  Loaded cycle;
  Load(cycle, BuildOfdPackage("<ofd:CompositeObject ID=\"42\" ResourceID=\"40\" Boundary=\"0 0 1 1\"/>", composites));
  OfdPageDrawer cyclic(*cycle.package, cycle.document, nullptr);
  EXPECT_EQ(cyclic.DrawPage(0, canvas, missing), OfdPageDrawer::Result::TooLarge);
}

// Hands the signed value back as the picture, so the byte count in the recorded image line shows
// which data was passed through.
bool FakeSeal(std::string_view der, OfdSealPicture& picture) {
  picture.type = "png";
  picture.data = std::string(der);
  return true;
}

TEST(OfdPageDraw, ASealIsDrawnOnceAtItsPageEvenWhenAlsoAStampAnnotation) {
  const std::string ns(kOfdNs);
  ZipBuilder zip;
  zip.Add("OFD.xml", "<ofd:OFD " + ns + "><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>"
                     "<ofd:Signatures>Doc_0/Signs/Signatures.xml</ofd:Signatures></ofd:DocBody></ofd:OFD>");
  zip.Add("Doc_0/Document.xml",
          "<ofd:Document " + ns + "><ofd:CommonData><ofd:PageArea><ofd:PhysicalBox>0 0 100 50</ofd:PhysicalBox>"
          "</ofd:PageArea></ofd:CommonData><ofd:Pages><ofd:Page ID=\"7\" BaseLoc=\"P0.xml\"/>"
          "<ofd:Page ID=\"8\" BaseLoc=\"P1.xml\"/></ofd:Pages><ofd:Annotations>Annots/Annotations.xml</ofd:Annotations>"
          "</ofd:Document>");
  zip.Add("Doc_0/P0.xml", "<ofd:Page " + ns + "/>");
  zip.Add("Doc_0/P1.xml", "<ofd:Page " + ns + "/>");
  zip.Add("Doc_0/Annots/Annotations.xml", "<ofd:Annotations " + ns +
                                              "><ofd:Page PageID=\"8\"><ofd:FileLoc>Page_1/Annot.xml</ofd:FileLoc></ofd:Page>"
                                              "</ofd:Annotations>");
  // The visible stamp sits where the second signature puts its seal. The watermark is marked
  // invisible and must leave no call.
  zip.Add("Doc_0/Annots/Page_1/Annot.xml",
          "<ofd:PageAnnot " + ns + "><ofd:Annot ID=\"1\" Type=\"Stamp\"><ofd:Appearance Boundary=\"60 10 30 30\">"
          "<ofd:PathObject ID=\"2\" Boundary=\"0 0 30 30\"><ofd:AbbreviatedData>M 0 0 L 30 30</ofd:AbbreviatedData>"
          "</ofd:PathObject></ofd:Appearance></ofd:Annot><ofd:Annot ID=\"3\" Type=\"Watermark\" Visible=\"false\">"
          "<ofd:Appearance Boundary=\"0 0 10 10\"><ofd:PathObject ID=\"4\" Boundary=\"0 0 1 1\"><ofd:AbbreviatedData>"
          "M 0 0 L 1 1</ofd:AbbreviatedData></ofd:PathObject></ofd:Appearance></ofd:Annot></ofd:PageAnnot>");
  // One location is absolute and the other relative to the folder of Signatures.xml, and both
  // signatures have to be found.
  zip.Add("Doc_0/Signs/Signatures.xml", "<ofd:Signatures " + ns +
                                            "><ofd:Signature ID=\"1\" BaseLoc=\"/Doc_0/Signs/S0/Signature.xml\"/>"
                                            "<ofd:Signature ID=\"2\" BaseLoc=\"S1/Signature.xml\"/></ofd:Signatures>");
  auto signature = [&](const std::string& stamp) {
    return "<ofd:Signature " + ns + "><ofd:SignedInfo>" + stamp + "</ofd:SignedInfo>"
           "<ofd:SignedValue>SignedValue.dat</ofd:SignedValue></ofd:Signature>";
  };
  zip.Add("Doc_0/Signs/S0/Signature.xml", signature("<ofd:StampAnnot ID=\"1\" PageRef=\"7\" Boundary=\"10 10 30 30\"/>"));
  zip.Add("Doc_0/Signs/S0/SignedValue.dat", "seal-0");
  // Shifted by 0.2 against the stamp annotation at 60: close enough to count as the same seal,
  // although the boxes are not equal.
  zip.Add("Doc_0/Signs/S1/Signature.xml", signature("<ofd:StampAnnot ID=\"1\" PageRef=\"8\" Boundary=\"60.2 10 30 30\"/>"));
  zip.Add("Doc_0/Signs/S1/SignedValue.dat", "seal-1");
  Loaded l;
  Load(l, zip.Build());
  OfdPageDrawer drawer(*l.package, l.document, &FakeSeal);
  std::vector<std::string> missing;
  // A canvas for each page, so a seal drawn on the wrong page would show in the wrong list.
  RecordingCanvas first, second;
  ASSERT_EQ(drawer.DrawPage(0, first, missing), OfdPageDrawer::Result::Drawn);
  ASSERT_EQ(drawer.DrawPage(1, second, missing), OfdPageDrawer::Result::Drawn);
  // Page ID 7 has no annotation, so the seal itself is drawn at its corner 10 10. The 6 is the
  // length of "seal-0".
  EXPECT_EQ(first.calls, std::vector<std::string>{"image Doc_0/Signs/S0/SignedValue.dat 10 10 6"});
  // The annotation's path is drawn and the seal's image is left out, since drawing both would show
  // the seal twice.
  EXPECT_EQ(second.calls, std::vector<std::string>{"path S 60 10"});
  EXPECT_TRUE(missing.empty());
}

}  // namespace
