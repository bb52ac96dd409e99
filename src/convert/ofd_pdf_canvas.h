// The PDF side of OFD drawing: each page's content stream, written from the
// page interpreter's calls, with the images, fonts and transparency states
// the pages share. Objects are numbered as they are first needed; the
// writer (ofd_to_pdf.h) lays them out.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ofd/ofd_canvas.h"
#include "ofd/ofd_fonts.h"

inline constexpr double kPointsPerMm = 72.0 / 25.4;

struct OfdPdfPage {
  double width = 0, height = 0;  // points
  OfdBox box;                    // the OFD page's box, millimetres
  std::string content;           // the content stream, uncompressed
  std::string resources;         // the resource dictionary's entries
};

class OfdPdfCanvas : public OfdCanvas {
 public:
  OfdPdfCanvas();
  ~OfdPdfCanvas() override;

  void BeginPage(const OfdBox& physicalBox) override;
  void Save() override;
  void Restore() override;
  void Transform(const OfdMatrix& m) override;
  void Clip(const OfdPath& path, bool evenOdd) override;
  void DrawPath(const OfdPath& path, const OfdColour* fill, const OfdColour* stroke, const OfdStrokeStyle& style,
                bool evenOdd) override;
  bool DrawImage(const std::string& key, std::string_view bytes, double alpha) override;
  void DrawText(const OfdTextStyle& style, const std::vector<OfdGlyph>& glyphs) override;
  void BeginPattern(const OfdPatternCell& cell) override;
  int EndPattern() override;

  // Ends the page begun last; its content and resources are taken by the writer.
  OfdPdfPage EndPage();

  // Object numbers: 1 and 2 are the catalog and the page tree; the rest are
  // handed out here.
  std::int32_t NewObject() { return next_++; }
  // Bodies of the objects made so far (images, masks, transparency states),
  // then, once, those of the fonts.
  std::vector<PdfFontObject>& objects() { return objects_; }
  void FinishFonts();

 private:
  void Append(const OfdPath& path);
  void SetColour(const OfdColour& colour, bool stroke);
  void SetAlpha(double fill, double stroke);
  int FontHandle(const OfdTextStyle& style);
  // A new shading object, named in the page's resources.
  std::string ShadingName(const OfdShading& shading);

  std::int32_t next_ = 3;
  std::vector<PdfFontObject> objects_;
  OfdFonts fonts_;
  std::map<std::string, int> fontHandles_;
  std::map<std::string, std::string> images_;  // key → resource name ("" when not drawable)
  std::map<std::string, std::int32_t> imageObjects_;
  std::map<std::string, std::int32_t> alphaStates_;  // "/ca x /CA y" → object
  // What the current content stream (the page's, or a pattern cell's) uses.
  struct Content {
    std::string text;
    std::map<std::string, std::int32_t> images, states, shadings, patterns;
    std::map<int, bool> fonts;
    std::vector<OfdMatrix> ctm = std::vector<OfdMatrix>(1);  // the transform at each Save
  };
  // The resource dictionary's entries for `content`.
  std::string ResourceEntries(const Content& content) const;

  OfdPdfPage page_;
  Content content_;
  Content pageContent_;     // while a pattern cell is drawn
  OfdPatternCell cell_;
  std::map<int, std::string> patternNames_;  // EndPattern's handles
};
