/*
 * Builds small zip packages in memory and checks how OfdPackage finds and parses their entries.
 * The bytes are opened by a ZipPackage first, the OfdPackage is made over that open zip, and the
 * bytes are kept alive meanwhile. One test resolves references from a folder, the next feeds in
 * XML that has to be refused along with one good part, and the last reads parts declared in
 * Chinese encodings. Refusals are checked by status, or by an empty path where a reference leads
 * nowhere.
 */
#include "ofd/ofd_package.h"

#include <gtest/gtest.h>

#include "support/zip_builder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Wine has no GB18030 code page and reads GBK only; Windows has one.
bool FourByteFormsRead() {
#ifdef _WIN32
  // 54936 is the Windows number for GB18030; where it is absent, the four-byte case is skipped.
  return IsValidCodePage(54936) != 0;
#else
  return true;
#endif
}

// Paths as producers write them, resolved against a package that holds
// Doc_0/Document.xml, Doc_0/Pages/Page_0/Content.xml, Doc_0/Res/image.png
// and Doc_0/Tpls/Tpl_0/Content.xml.
TEST(OfdPackage, ResolvesPathsAsProducersWriteThemButNeverOutside) {
  const std::string bytes = ZipBuilder()
                                .Add("Doc_0/Document.xml", "<a/>")
                                .Add("Doc_0/Pages/Page_0/Content.xml", "<a/>")
                                .Add("Doc_0/Res/image.png", "png")
                                .Add("Doc_0/Tpls/Tpl_0/Content.xml", "<a/>")
                                .Add("Other/Res/x.png", "png")
                                .Add("Third/Res/x.png", "png")
                                .Build();
  ZipPackage zip;
  ASSERT_EQ(zip.Open(bytes), ZipStatus::Ok);
  const OfdPackage package(zip);
  struct Case {
    const char* folder;
    const char* reference;
    const char* expected;
  };
  // An empty expected path means the reference was not resolved. "/../Doc_0/Document.xml" would
  // come back to a real entry, but it has left the root on the way and is refused.
  // "Media/Res/image.png" is found because one entry ends in Res/image.png; Res/x.png is the
  // ending of two, so neither is taken.
  const Case cases[] = {
      {"Doc_0/", "Pages/Page_0/Content.xml", "Doc_0/Pages/Page_0/Content.xml"},       // relative
      {"Doc_0/", "/Doc_0/Pages/Page_0/Content.xml", "Doc_0/Pages/Page_0/Content.xml"},  // absolute
      {"Doc_0/", "Doc_0/Pages/Page_0/Content.xml", "Doc_0/Pages/Page_0/Content.xml"},   // root-relative, no slash
      {"Doc_0/", "Pages\\Page_0\\Content.xml", "Doc_0/Pages/Page_0/Content.xml"},       // backslashes
      {"Doc_0/", "TPLS/TPL_0/Content.xml", "Doc_0/Tpls/Tpl_0/Content.xml"},             // case
      {"Doc_0/Pages/Page_0/", "../../Res/image.png", "Doc_0/Res/image.png"},            // climbing, inside
      {"Doc_0/Pages/Page_0/", "Res/image.png", "Doc_0/Res/image.png"},                  // a level off (document folder)
      {"", "./Doc_0/./Res/image.png", "Doc_0/Res/image.png"},
      {"Doc_0/", "Media/Res/image.png", "Doc_0/Res/image.png"},  // a folder too many: the last two parts
      {"Doc_0/", "../../etc/passwd", ""},                         // above the root
      {"Doc_0/", "/../Doc_0/Document.xml", ""},
      {"Doc_0/", "Res/x.png", ""},  // two entries end the same way: none rather than a wrong one
      {"Doc_0/", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.reference);
    // The last argument is the document's folder, a second base to try: from Doc_0/Pages/Page_0/,
    // "Res/image.png" names nothing, but from Doc_0/ it does.
    EXPECT_EQ(package.Resolve(c.folder, c.reference, "Doc_0/"), c.expected);
  }
}

TEST(OfdPackage, XmlWithADoctypeOrNestedPastTheBoundIsRefused) {
  std::string deep;
  // 200 levels, closed properly, so the depth is the one thing wrong with this part.
  for (int i = 0; i < 200; ++i) deep += "<a>";
  for (int i = 0; i < 200; ++i) deep += "</a>";
  const std::string bytes =
      ZipBuilder()
          .Add("entity.xml", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>")
          .Add("laughs.xml", "<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;\">]><a>&y;</a>")
          .Add("deep.xml", deep)
          .Add("broken.xml", "<a><b></a>")
          .Add("good.xml", "<p:a xmlns:p=\"http://www.ofdspec.org/2016\" p:x=\"1\" y=\"2\">t<b/>u&amp;</p:a>")
          .Build();
  ZipPackage zip;
  ASSERT_EQ(zip.Open(bytes), ZipStatus::Ok);
  const OfdPackage package(zip);
  platform::XmlElement root;
  EXPECT_EQ(package.ReadXml("entity.xml", root), ZipStatus::Damaged);
  EXPECT_EQ(package.ReadXml("laughs.xml", root), ZipStatus::Damaged);
  // Which failure is reported for depth is left open, unlike the parts around it; it just must not
  // read as Ok.
  EXPECT_NE(package.ReadXml("deep.xml", root), ZipStatus::Ok);
  EXPECT_EQ(package.ReadXml("broken.xml", root), ZipStatus::Damaged);
  ASSERT_EQ(package.ReadXml("good.xml", root), ZipStatus::Ok);
  // Names lose their namespace prefix: p:a is read as a, and the attribute p:x is found as x.
  EXPECT_EQ(root.name, "a");
  ASSERT_NE(root.Attribute("x"), nullptr);
  EXPECT_EQ(*root.Attribute("x"), "1");
  EXPECT_EQ(*root.Attribute("y"), "2");
  // An element's own text is joined across its children: "t" before the b element and "u&" after
  // it, with the entity resolved.
  EXPECT_EQ(root.text, "tu&");
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].name, "b");
}

TEST(OfdPackage, XmlDeclaredInTheNationalEncodingsReadsAsUtf8) {
  // 发票 in GBK, ¥ in GB18030's four-byte form.
  const std::string fapiao = "\xB7\xA2\xC6\xB1";
  const std::string yuan = "\x81\x30\x84\x36";
  struct Case {
    const char* name;
    std::string bytes;
    ZipStatus status;
    std::string attribute, text;
    // Marks the case that needs a full GB18030 decoder and not just GBK.
    bool fourByte = false;
  };
  // Attribute and text are both checked, so the whole part must be converted and not just its
  // content. In the last case 0x81 opens a two-byte character, but the quote after it cannot be a
  // second byte, so the part is damaged instead of being read with a replacement.
  const Case cases[] = {
      {"GBK", "<?xml version=\"1.0\" encoding=\"GBK\"?><a t=\"" + fapiao + "\">" + fapiao + "</a>", ZipStatus::Ok,
       "发票", "发票"},
      {"gb2312, single quotes", "<?xml version='1.0' encoding = 'gb2312'?>\n<a t=\"" + fapiao + "\">" + fapiao + "</a>",
       ZipStatus::Ok, "发票", "发票"},
      {"GB18030", "<?xml version=\"1.0\" encoding=\"GB18030\" standalone=\"yes\"?><a t=\"" + yuan + "1\">" + yuan +
       "</a>", ZipStatus::Ok, "¥1", "¥", true},
      {"UTF-8 stays", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a t=\"发票\">发票</a>", ZipStatus::Ok, "发票", "发票"},
      {"not GBK at all", "<?xml version=\"1.0\" encoding=\"GBK\"?><a t=\"\x81\">x</a>", ZipStatus::Damaged, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fourByte && !FourByteFormsRead()) continue;
    ZipPackage zip;
    const std::string bytes = ZipBuilder().Add("part.xml", c.bytes).Build();
    ASSERT_EQ(zip.Open(bytes), ZipStatus::Ok);
    platform::XmlElement root;
    ASSERT_EQ(OfdPackage(zip).ReadXml("part.xml", root), c.status);
    // A refused part leaves no tree to compare.
    if (c.status != ZipStatus::Ok) continue;
    ASSERT_NE(root.Attribute("t"), nullptr);
    EXPECT_EQ(*root.Attribute("t"), c.attribute);
    EXPECT_EQ(root.text, c.text);
  }
}

}  // namespace
