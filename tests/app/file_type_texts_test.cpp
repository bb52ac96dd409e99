// The texts derived from the file-type table, against the fixed texts the
// users see: the status line of an empty drop, the open-file dialog's filters
// and the lists the command line's help is made of.
#include <gtest/gtest.h>

#include <string>

#include "app/window_layout.h"
#include "convert/file_types.h"

namespace {

TEST(FileTypeTexts, MatchTheFixedTexts) {
  EXPECT_EQ(std::u16string(kStatusNothingDropped),
            u"拖入的内容里没有可转换的文件（支持 jpg/jpeg/png/bmp/gif/tif/tiff/webp/heic/heif/avif、doc/docx/rtf/txt/wps、xls/xlsx/xlsm/csv/et、ppt/pptx/dps、ofd、pdf）");

  struct Filter {
    std::u16string description, patterns;
  };
  const Filter expected[] = {
      {u"支持的文件",
       u"*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif;*.doc;*.docx;*.rtf;*.txt;*.wps;*.xls;*.xlsx;*.xlsm;*.csv;*.et;*.ppt;*.pptx;*.dps;*.ofd;*.pdf"},
      {u"图片文件", u"*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp;*.heic;*.heif;*.avif"},
      {u"Word文件", u"*.doc;*.docx;*.rtf;*.txt;*.wps"},
      {u"Excel文件", u"*.xls;*.xlsx;*.xlsm;*.csv;*.et"},
      {u"PPT文件", u"*.ppt;*.pptx;*.dps"},
      {u"OFD文件", u"*.ofd"},
      {u"PDF文件", u"*.pdf"},
      {u"所有文件", u"*.*"},
  };
  ASSERT_EQ(std::size(kOpenFilesFilters), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(kOpenFilesFilters[i].description, expected[i].description) << i;
    EXPECT_EQ(kOpenFilesFilters[i].patterns, expected[i].patterns) << i;
  }

  EXPECT_EQ(std::u16string(kFileGroupNames<FileGroup::Image>.text), u"jpg/jpeg/png/bmp/gif/tif/tiff/webp/heic/heif/avif");
  EXPECT_EQ(std::u16string(kFileGroupNames<FileGroup::Word>.text), u"doc/docx/rtf/txt/wps");
  EXPECT_EQ(std::u16string(kFileGroupNames<FileGroup::Excel>.text), u"xls/xlsx/xlsm/csv/et");
  EXPECT_EQ(std::u16string(kFileGroupNames<FileGroup::PowerPoint>.text), u"ppt/pptx/dps");
  EXPECT_EQ(std::u16string(kFileGroupNames<FileGroup::Ofd>.text), u"ofd");
}

}  // namespace
