// The single-image PDF writer: one page exactly the size of one raster image,
// the image data embedded unchanged; the image-pages writer
// (image_pages_pdf.h) with one unrotated page. Seven objects in a fixed order
// (the document information naming no input right behind the header, then
// catalog, page tree, page, image, content and the metadata stream), a
// classic cross-reference table, nothing else: the bytes depend only on the
// inputs and the date (fixed by SOURCE_DATE_EPOCH).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends the PDF text of `value`: a whole number strictly inside ±1e15 as a
// plain integer ("480", "-0.0" as "0"), anything else (NaN included) with
// exactly four decimals ("75.7500"). Never locale-dependent, never exponent.
void AppendPdfNumber(std::string& out, double value);

// The whole file as bytes. `isJpeg` picks the DCT form (the data is a JPEG
// file; `components` 1 names /DeviceGray, 4 /DeviceCMYK, anything else
// /DeviceRGB) or the Flate form (the data is zlib data of PNG-filtered RGB rows
// of `pixelWidth` columns; `components` is ignored). `invertedCmyk` marks
// four-component JPEG data written by Adobe-style encoders (APP14 "Adobe"),
// which store CMYK inverted: only then, and only in the DCT form with four
// components, a /Decode [1 0 1 0 1 0 1 0] array follows the colour space.
std::string BuildSingleImagePdf(std::string_view imageData, std::int32_t pixelWidth,
                                std::int32_t pixelHeight, bool isJpeg, std::int32_t components,
                                double pageWidth, double pageHeight, bool invertedCmyk = false,
                                const std::u16string& title = u"image");

// Builds the file and writes it to `destination` in one write, creating or
// truncating it. True only when the file was opened and every byte written; a
// failed write leaves the file as far as it got (the caller may write again).
bool WriteSingleImagePdf(const std::u16string& destination, std::string_view imageData,
                         std::int32_t pixelWidth, std::int32_t pixelHeight, bool isJpeg,
                         std::int32_t components, double pageWidth, double pageHeight,
                         bool invertedCmyk = false, const std::u16string& title = u"image");
