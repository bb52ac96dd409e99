// Image files to one-page PDFs.
#pragma once

#include <string>

// Converts one image file (JPEG passed through byte for byte; anything else
// flattened onto white and embedded as PNG-predicted Flate data) into a
// one-page PDF at `destination`. On failure `errorText` is replaced by
// "无法解码图片" or "图片转PDF失败"; on success it is left untouched.
bool ConvertImageToPdf(const std::u16string& source, const std::u16string& destination,
                       std::u16string& errorText);
