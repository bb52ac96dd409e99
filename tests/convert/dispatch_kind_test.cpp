/*
 * Pins which converter a path is sent to, judged by its extension alone. Each table row passes a
 * path to ConverterKindFor and compares the kind that comes back. The test creates none of these
 * files, so the expected kinds rest on the text of the path and not on any content.
 */
#include <gtest/gtest.h>

#include "convert/converter_kind.h"

#include "base/text.h"

namespace {

struct KindCase {
  // Points at a string literal, which lives as long as the program, so rows can be copied freely.
  // The empty path is a pointer to a terminator, not null.
  const char16_t* path;
  ConverterKind kind;
};

TEST(DispatchKind, ExtensionTable) {
  // A new extension needs a row here, and so does a near miss that must stay out, as "a.tiff2"
  // does beside "a.tiff". In "a.docx.pdf" the last dot decides and gives Unsupported, while in
  // "C:\v1.docx\readme" the only dot belongs to a folder and does not count.
  const KindCase cases[] = {
      {u"a.jpg", ConverterKind::Image},        {u"a.jpeg", ConverterKind::Image},
      {u"a.png", ConverterKind::Image},        {u"a.bmp", ConverterKind::Image},
      {u"a.gif", ConverterKind::Image},        {u"a.tif", ConverterKind::Image},
      {u"a.tiff", ConverterKind::Image},       {u"a.doc", ConverterKind::Word},
      {u"a.docx", ConverterKind::Word},        {u"a.rtf", ConverterKind::Word},
      {u"a.txt", ConverterKind::Word},         {u"a.ppt", ConverterKind::PowerPoint},
      {u"a.pptx", ConverterKind::PowerPoint},
      {u"a.webp", ConverterKind::Image},       {u"IMG_0001.HEIC", ConverterKind::Image},
      {u"a.heif", ConverterKind::Image},       {u"a.avif", ConverterKind::Image},
      {u"a.xls", ConverterKind::Excel},        {u"a.xlsx", ConverterKind::Excel},
      {u"a.xlsm", ConverterKind::Excel},       {u"a.csv", ConverterKind::Excel},
      // WPS Office's own: writer, sheet, slides
      {u"a.wps", ConverterKind::Word},         {u"a.ET", ConverterKind::Excel},
      {u"a.dps", ConverterKind::PowerPoint},
      // mixed capitals fold
      {u"C:\\照片\\IMG_01.JPG", ConverterKind::Image}, {u"/home/u/Report.DocX", ConverterKind::Word},
      {u"Deck.PPTX", ConverterKind::PowerPoint},       {u"note.TxT", ConverterKind::Word},
      // only the last dot counts
      {u"scan.final.png", ConverterKind::Image},       {u"a.png.doc", ConverterKind::Word},
      {u"a.docx.pdf", ConverterKind::Unsupported},
      // whole-extension matches only
      {u"a.jpe", ConverterKind::Unsupported},          {u"a.jfif", ConverterKind::Unsupported},
      {u"a.docm", ConverterKind::Unsupported},         {u"a.xlsb", ConverterKind::Unsupported},         {u"a.tiff2", ConverterKind::Unsupported},
      {u"a.do", ConverterKind::Unsupported},           {u"a.pdf", ConverterKind::Unsupported},
      {u"a.PDF", ConverterKind::Unsupported},
      // no extension
      {u"C:\\v1.docx\\readme", ConverterKind::Unsupported}, {u"/srv/pics.png/raw", ConverterKind::Unsupported},
      {u"README", ConverterKind::Unsupported},              {u"name.", ConverterKind::Unsupported},
      {u"", ConverterKind::Unsupported},
      // a non-ASCII capital is not folded
      {u"a.ＤＯＣ", ConverterKind::Unsupported},
  };
  for (const KindCase& c : cases) {
    // The path doubles as the row's label, converted to UTF-8 so that it can be streamed. A
    // failure on the empty path therefore prints no label.
    EXPECT_EQ(ConverterKindFor(c.path), c.kind) << Utf16ToUtf8(c.path);
  }
}

}  // namespace
