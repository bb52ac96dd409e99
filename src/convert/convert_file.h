// The one entry through which the batch has an input turned into a PDF.
#pragma once

#include <string>

#include "convert/image_options.h"

// Picks the converter by the source's folded extension and writes the PDF to
// `destination`. True only when the converter succeeded; on failure
// `errorText` is replaced by a one-line reason for the user. On success it is
// left untouched, except for an OFD converted without some of its parts:
// then it says which. ".pdf" and unknown extensions fail with "不支持的文件类型".
// `options` apply to images only.
bool ConvertFileToPdf(const std::u16string& source, const std::u16string& destination,
                      std::u16string& errorText, const ImageOptions& options = {});
