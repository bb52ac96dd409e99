/*
 * Turns an annotation's normal appearance into page content that draws the same form at the same
 * place. StampAnnotation runs the whole path: FindAppearanceStamp picks the form and checks its
 * boxes, FitAppearanceToRect computes the matrix, AddStampToResources enters the form under an
 * unused name, and StampContent writes the operators that use that name. Nothing is kept between
 * calls; the document only resolves references. The flag tests stand apart, so a caller applies
 * them before asking for a stamp.
 */
#include "pdf/merge/appearance_stamp.h"

#include <algorithm>
#include <cmath>

#include "pdf/merge/serializer.h"
#include "pdf/merge/source_values.h"

std::int32_t AnnotationFlags(PdfDocument& document, const PdfObject& annotation) {
  PdfObject flags = ResolvedEntry(document, annotation, "F");
  return flags.kind == PdfKind::Number ? TruncateTo32(flags.number) : 0;
}

// Flags of 4 (Print) print, 6 (Print and Hidden) do not, and 36 (Print and NoView) print although
// AnnotationShows refuses them. Flags of 0 are the reverse case: shown on screen but not printed.
bool AnnotationPrints(std::int32_t flags) {
  return (flags & kAnnotationPrint) != 0 && (flags & kAnnotationHidden) == 0;
}

bool AnnotationShows(std::int32_t flags) { return (flags & (kAnnotationHidden | kAnnotationNoView)) == 0; }

namespace {

// Requires exactly `count` finite numbers, resolving the array and then each item, since either
// may be a reference. On failure `out` may be partly filled, so callers use it only after true.
bool ReadNumbers(PdfDocument& document, const PdfObject& value, double* out, std::size_t count) {
  PdfObject array = ResolvedValue(document, value);
  if (array.kind != PdfKind::Array || array.items.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    PdfObject item = ResolvedValue(document, array.items[i]);
    if (item.kind != PdfKind::Number || !std::isfinite(item.number)) return false;
    out[i] = item.number;
  }
  return true;
}

void Apply(const StampMatrix& m, double x, double y, double& outX, double& outY) {
  outX = m.a * x + m.c * y + m.e;
  outY = m.b * x + m.d * y + m.f;
}

}  // namespace

bool ReadStampBox(PdfDocument& document, const PdfObject& value, StampBox& box) {
  double n[4];
  if (!ReadNumbers(document, value, n, 4)) return false;
  // Ordering each axis by itself accepts any two opposite corners: [300 400 100 200] becomes x 100
  // to 300 and y 200 to 400.
  box = StampBox{std::min(n[0], n[2]), std::min(n[1], n[3]), std::max(n[0], n[2]), std::max(n[1], n[3])};
  return true;
}

bool FitAppearanceToRect(const StampBox& rect, const StampBox& bbox, const StampMatrix& formMatrix,
                         StampMatrix& out) {
  const double xs[2] = {bbox.x0, bbox.x1};
  const double ys[2] = {bbox.y0, bbox.y1};
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool first = true;
  // All four corners are transformed because a /Matrix that rotates or skews can make any of them
  // the extreme one. A box of 100 by 50 at the origin under [0 1 -1 0 0 0] becomes x -50 to 0 and
  // y 0 to 100.
  for (double x : xs) {
    for (double y : ys) {
      double tx = 0, ty = 0;
      Apply(formMatrix, x, y, tx, ty);
      if (first) {
        minX = maxX = tx;
        minY = maxY = ty;
        first = false;
      }
      minX = std::min(minX, tx);
      maxX = std::max(maxX, tx);
      minY = std::min(minY, ty);
      maxY = std::max(maxY, ty);
    }
  }
  const double width = maxX - minX;
  const double height = maxY - minY;
  const double rectWidth = rect.x1 - rect.x0;
  const double rectHeight = rect.y1 - rect.y0;
  // Written as !(x > 0) so that a NaN is refused together with zero and negative sizes, before the
  // divisions below.
  if (!(width > 0) || !(height > 0) || !(rectWidth > 0) || !(rectHeight > 0)) return false;
  const double sx = rectWidth / width;
  const double sy = rectHeight / height;
  // The translation cancels the scaled lower left corner of the transformed box. With that box at
  // x -50 to 0, y 0 to 100 and a rect of 200 300 250 400, both scales are 1, e is 200 + 50 = 250
  // and f is 300.
  out = StampMatrix{sx, 0, 0, sy, rect.x0 - minX * sx, rect.y0 - minY * sy};
  return true;
}

bool FindAppearanceStamp(PdfDocument& document, const PdfObject& annotation, AppearanceStamp& stamp) {
  PdfObject appearances = ResolvedEntry(document, annotation, "AP");
  if (appearances.kind != PdfKind::Dictionary) return false;
  const PdfDictEntry* normal = DictFind(appearances, "N");
  if (!normal) return false;
  // `form` keeps the value as it is written, usually a reference, while `resolved` is what it
  // leads to. The checks read `resolved`, but the resources receive `form`, so the stream is
  // shared and not copied.
  PdfObject form = normal->value;
  PdfObject resolved = ResolvedValue(document, form);
  if (resolved.kind == PdfKind::Dictionary) {
    // A dictionary of states (a check box, a signature with several looks):
    // /AS picks the one shown.
    PdfObject state = ResolvedEntry(document, annotation, "AS");
    if (state.kind != PdfKind::Name) return false;
    const PdfDictEntry* chosen = DictFind(resolved, state.text);
    if (!chosen) return false;
    form = chosen->value;
    resolved = ResolvedValue(document, form);
  }
  if (resolved.kind != PdfKind::Stream) return false;
  // Follows the chain until `form` is the last reference before the stream. The refNum comparison
  // stops at an object that refers to itself.
  if (form.kind == PdfKind::Reference) {
    // A reference to a reference names the stream itself.
    PdfObject target = document.GetObject(form.refNum);
    while (target.kind == PdfKind::Reference && target.refNum != form.refNum) {
      form = target;
      target = document.GetObject(form.refNum);
    }
  }
  StampBox rect, bbox;
  const PdfDictEntry* rectEntry = DictFind(annotation, "Rect");
  const PdfDictEntry* bboxEntry = DictFind(resolved, "BBox");
  if (!rectEntry || !bboxEntry || !ReadStampBox(document, rectEntry->value, rect) ||
      !ReadStampBox(document, bboxEntry->value, bbox)) {
    return false;
  }
  StampMatrix formMatrix;
  // /Matrix is optional: when it is absent or malformed, the identity from StampMatrix's defaults
  // stays and the appearance is still drawn.
  if (const PdfDictEntry* m = DictFind(resolved, "Matrix")) {
    double n[6];
    if (ReadNumbers(document, m->value, n, 6)) formMatrix = StampMatrix{n[0], n[1], n[2], n[3], n[4], n[5]};
  }
  StampMatrix fitted;
  if (!FitAppearanceToRect(rect, bbox, formMatrix, fitted)) return false;
  // `stamp` is written only after every check has passed, so a false return leaves it as the
  // caller had it.
  stamp.form = std::move(form);
  stamp.matrix = fitted;
  return true;
}

std::string StampContent(const StampMatrix& matrix, std::string_view name) {
  std::string out = "q ";
  for (double value : {matrix.a, matrix.b, matrix.c, matrix.d, matrix.e, matrix.f}) {
    AppendSerializedNumber(out, value);
    out.push_back(' ');
  }
  out.append("cm /");
  out.append(name);
  out.append(" Do Q\n");
  return out;
}

std::string AddStampToResources(PdfDocument& document, PdfObject& resources, const PdfObject& form,
                                std::string_view prefix) {
  if (resources.kind != PdfKind::Dictionary) resources = MakeDictionary();
  PdfObject xobjects = ResolvedEntry(document, resources, "XObject");
  if (xobjects.kind != PdfKind::Dictionary) xobjects = MakeDictionary();
  std::string name;
  // Only names in this /XObject dictionary count as taken: with TxAp1 present, the form becomes
  // TxAp2.
  for (std::int64_t n = 1;; ++n) {
    name.assign(prefix);
    AppendDecimal(name, n);
    if (!DictFind(xobjects, name)) break;
  }
  xobjects.entries.push_back(PdfDictEntry{name, form});
  // `xobjects` is a local copy, so the new entry reaches `resources` only through this call.
  DictSet(resources, "XObject", xobjects);
  return name;
}

std::string StampAnnotation(PdfDocument& document, const PdfObject& annotation, PdfObject& resources) {
  AppearanceStamp stamp;
  if (!FindAppearanceStamp(document, annotation, stamp)) return {};
  // The form is entered first, as an argument, and the returned name lives until StampContent has
  // copied it into its result.
  return StampContent(stamp.matrix, AddStampToResources(document, resources, stamp.form));
}
