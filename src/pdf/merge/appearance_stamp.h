// Drawing an annotation's appearance into page content: the seal of a
// signature field or a stamp annotation, kept where a viewer shows it once the
// annotation itself is gone (a signature that cannot survive the merge, a page
// placed on a sheet).
//
// A viewer paints the normal appearance (/AP /N, or its /AS state when /N is
// a dictionary of states) by transforming the form's /BBox by its /Matrix,
// and mapping the box that gives onto the annotation's /Rect by a scale and a
// translation. StampMatrix is that last mapping: written as "cm" in front of
// "Do", it puts the form where the viewer puts it, because Do applies the
// form's own /Matrix itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/read/document.h"

// Bits of an annotation's /F.
inline constexpr std::int32_t kAnnotationHidden = 1 << 1;
inline constexpr std::int32_t kAnnotationPrint = 1 << 2;
inline constexpr std::int32_t kAnnotationNoView = 1 << 5;

// The annotation's /F (resolved through `document`); 0 when absent or not a
// number.
std::int32_t AnnotationFlags(PdfDocument& document, const PdfObject& annotation);
// Printed on paper: Print set, Hidden clear (NoView only hides it on screen).
bool AnnotationPrints(std::int32_t flags);
// Shown on screen: Hidden and NoView clear.
bool AnnotationShows(std::int32_t flags);

// [a b c d e f] as a content stream's cm takes it.
struct StampMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// A rectangle from two corners in any order, kept normalised (x0 <= x1, y0 <= y1).
struct StampBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The box of four numbers in `value` (an array, references resolved), its
// corners ordered; false when it is not such an array.
bool ReadStampBox(PdfDocument& document, const PdfObject& value, StampBox& box);

// The matrix that maps the form space (after the form's own `formMatrix`)
// onto `rect`: `bbox` transformed by `formMatrix`, its bounding box scaled and
// moved onto `rect`. False when that box or `rect` has no width or no height
// (a viewer draws nothing then).
bool FitAppearanceToRect(const StampBox& rect, const StampBox& bbox, const StampMatrix& formMatrix,
                         StampMatrix& out);

// An appearance ready to be drawn.
struct AppearanceStamp {
  // The form XObject as the annotation holds it: a Reference to the stream
  // (the usual case), or a direct Stream, which the caller must make an
  // object of its own before naming it in resources.
  PdfObject form;
  StampMatrix matrix;  // the cm in front of Do
};

// The normal appearance of `annotation` (a dictionary, references resolved
// through `document`) with its matrix. False when there is none to draw: no
// /AP /N, a state dictionary without a matching /AS, no stream, no /Rect or
// /BBox, or an empty box. The flags are not looked at (AnnotationPrints).
bool FindAppearanceStamp(PdfDocument& document, const PdfObject& annotation, AppearanceStamp& stamp);

// "q a b c d e f cm /name Do Q\n", numbers written independent of the locale.
std::string StampContent(const StampMatrix& matrix, std::string_view name);

// Enters `form` into the /XObject dictionary of `resources` (a dictionary;
// its /XObject, when a reference, is resolved through `document` and made a
// direct copy, so a dictionary shared with other pages is not changed) under
// the first name `prefix` followed by 1, 2, ... not taken there, and returns
// that name. A `resources` that is not a dictionary becomes one.
std::string AddStampToResources(PdfDocument& document, PdfObject& resources, const PdfObject& form,
                                std::string_view prefix = "TxAp");

// The three above in one: the content that draws `annotation`'s normal
// appearance, its form entered into `resources`; empty, with `resources`
// untouched, when there is none to draw. The flags are not looked at.
std::string StampAnnotation(PdfDocument& document, const PdfObject& annotation, PdfObject& resources);
