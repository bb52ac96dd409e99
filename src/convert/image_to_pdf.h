// Image files to one-page PDFs.
#pragma once

#include <string>

#include "convert/image_options.h"
#include "pdf/log/failure_codes.h"

inline constexpr char16_t kTextImageUndecodable[] = u"无法解码图片";
inline constexpr char16_t kTextImageToPdfFailed[] = u"图片转PDF失败";
inline constexpr char16_t kTextImageCodecMissing[] = u"系统缺少该图片格式的解码组件（HEIF/AVIF 图像扩展）";

// Converts one image file (JPEG passed through byte for byte; anything else
// flattened onto white and embedded as PNG-predicted Flate data) into a
// one-page PDF at `destination`. On failure `errorText` is replaced by
// kTextImageUndecodable, kTextImageCodecMissing (a WebP or HEIF photo the
// system has no codec for), kTextFileInUse (another program holds the file)
// or kTextImageToPdfFailed (also when the file cannot be written); on success
// it is left untouched. Each page is laid out as `options` say (page_layout.h),
// whatever road its image takes.
bool ConvertImageToPdf(const std::u16string& source, const std::u16string& destination,
                       std::u16string& errorText, const ImageOptions& options = {});

// The same conversion with the PDF's bytes handed back in `pdf` instead of
// written anywhere: exactly the bytes ConvertImageToPdf writes. Reads only
// the source; safe to run on several threads at once for different files.
bool ConvertImageToPdfBytes(const std::u16string& source, std::string& pdf, std::u16string& errorText,
                            const ImageOptions& options = {});
