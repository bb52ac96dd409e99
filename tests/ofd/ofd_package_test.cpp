#include "ofd/ofd_package.h"

#include <gtest/gtest.h>

#include "support/zip_builder.h"

namespace {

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
    EXPECT_EQ(package.Resolve(c.folder, c.reference, "Doc_0/"), c.expected);
  }
}

TEST(OfdPackage, XmlWithADoctypeOrNestedPastTheBoundIsRefused) {
  std::string deep;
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
  EXPECT_NE(package.ReadXml("deep.xml", root), ZipStatus::Ok);
  EXPECT_EQ(package.ReadXml("broken.xml", root), ZipStatus::Damaged);
  ASSERT_EQ(package.ReadXml("good.xml", root), ZipStatus::Ok);
  EXPECT_EQ(root.name, "a");
  ASSERT_NE(root.Attribute("x"), nullptr);
  EXPECT_EQ(*root.Attribute("x"), "1");
  EXPECT_EQ(*root.Attribute("y"), "2");
  EXPECT_EQ(root.text, "tu&");
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].name, "b");
}

}  // namespace
