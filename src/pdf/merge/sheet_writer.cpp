/*
 * Rebuilds a PDF held in memory so that its pages become form XObjects drawn on A4 sheets. Build
 * flattens the page tree, has SheetPlanner place every page, then writes the sheets' content and
 * gathers new objects in written_ under fresh numbers. Only then does Rewrite run over them, since
 * it needs the sheet of every page to redirect references; what else they refer to is queued,
 * copied under its old number and rewritten in turn. The result is serialized with a new
 * cross-reference table. LayOutOnSheets wraps this in reading and replacing a file.
 */
#include "pdf/merge/sheet_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "pdf/merge/appearance_stamp.h"
#include "pdf/merge/serializer.h"
#include "pdf/read/document.h"
#include "pdf/read/limits.h"
#include "pdf/read/stream_decode.h"
#include "platform/fs.h"

namespace {

using InheritedValues = std::map<std::string, PdfObject>;

constexpr double kLargestBoxCoordinate = 1e7;

// A leaf of the page tree, with the four attributes it may inherit already gathered from the nodes
// above it.
struct SourcePage {
  std::int32_t number = 0;
  PdfObject dictionary;
  InheritedValues inherited;
};

// Catalog entries that describe pages which no longer exist as such.
bool DropsFromCatalog(const std::string& key) {
  // Pages and Type are set by Build itself, so copying them would enter the keys twice.
  return key == "Pages" || key == "AcroForm" || key == "StructTreeRoot" || key == "MarkInfo" ||
         key == "PageLabels" || key == "Type";
}

double NumberOr(const PdfObject& value, double fallback) {
  return value.kind == PdfKind::Number ? value.number : fallback;
}

// One builder serves one Build, because its page list, placements and object maps are filled and
// not cleared. The document is held by reference and must outlive it.
class SheetBuilder {
 public:
  SheetBuilder(PdfDocument& document, const SheetOptions& options) : doc_(document), options_(options) {}

  bool Build(std::string& out);

 private:
  struct Sheet {
    // Reserved before the page dictionary exists, so that placements can name the sheet early.
    std::int32_t object = 0;
    double width = kA4Width, height = kA4Height;
    // Set when the sheet is divided into cells, even if a single page ends up on it; cut lines
    // depend on it.
    bool shared = false;
    std::string content;
    PdfObject xobjects = MakeDictionary();
    std::vector<PdfObject> annots;
    std::int32_t stamps = 0;  // appearances named in `xobjects` so far
  };
  struct PlacedPage {
    PagePlacement placement;
    std::int32_t sheetObject = 0;
    SheetRect cellTop;  // where destinations into the page land: x, top
  };

  PdfObject Resolve(const PdfObject& value) { return doc_.ResolveDeep(value, 1); }
  void CollectPages(const PdfObject& node, std::int32_t number, InheritedValues inherited, std::int32_t depth,
                    std::set<std::int32_t>& seen);
  PageGeometry GeometryOf(const SourcePage& page);
  PdfObject PageForm(const SourcePage& page, const PageGeometry& geometry);
  std::int32_t NewObject(PdfObject value);
  void Rewrite(PdfObject& value);
  bool RewriteDestination(PdfObject& array);
  // The page's links onto the sheet, its printing annotations' appearances
  // into the sheet's content (drawn in the page's space).
  void AddAnnotations(const SourcePage& page, const PlacedPage& placed, Sheet& sheet);
  std::string CutLines() const;

  PdfDocument& doc_;
  SheetOptions options_;
  std::vector<SourcePage> pages_;
  std::map<std::int32_t, PlacedPage> placedByNumber_;
  // Starts above the highest number of the source, so new objects cannot collide with copied ones,
  // which keep their numbers.
  std::int32_t nextNumber_ = 0;
  std::map<std::int32_t, PdfObject> written_;  // new and rewritten objects, by number
  std::deque<std::int32_t> toCopy_;
  // Numbers that were put in toCopy_ at some time stay here, so an object referred to twice, or by
  // itself, is copied once.
  std::set<std::int32_t> queued_;
};

// Walks the tree depth first, which gives the reading order. The inherited values are passed by
// copy, so what one branch sets does not leak into its siblings.
void SheetBuilder::CollectPages(const PdfObject& node, std::int32_t number, InheritedValues inherited,
                                std::int32_t depth, std::set<std::int32_t>& seen) {
  if (node.kind != PdfKind::Dictionary || depth > kMaxPageTreeDepth) return;
  for (const char* key : {"Resources", "MediaBox", "CropBox", "Rotate"}) {
    // A node's own entry replaces the one from above, so the setting nearest to the page wins.
    if (const PdfDictEntry* e = DictFind(node, key)) inherited[key] = e->value;
  }
  const PdfDictEntry* kids = DictFind(node, "Kids");
  // A dictionary without Kids counts as a page, whatever its Type says.
  if (kids == nullptr) {
    pages_.push_back({number, node, std::move(inherited)});
    return;
  }
  const PdfObject list = Resolve(kids->value);
  for (const PdfObject& kid : list.items) {
    // Recording each number before descending ends loops in the tree and keeps a page listed twice
    // from appearing twice. Kids that are not references are skipped, since a page is known by its
    // number.
    if (kid.kind != PdfKind::Reference || !seen.insert(kid.refNum).second) continue;
    CollectPages(doc_.GetObject(kid.refNum), kid.refNum, inherited, depth + 1, seen);
  }
}

PageGeometry SheetBuilder::GeometryOf(const SourcePage& page) {
  // Reads one box into `rect`. A missing entry, a wrong item count or an outsized coordinate
  // returns before `rect` is touched, so the caller's default stands.
  auto box = [&](const char* key, SheetRect& rect) {
    const auto it = page.inherited.find(key);
    if (it == page.inherited.end()) return false;
    const PdfObject array = Resolve(it->second);
    if (array.kind != PdfKind::Array || array.items.size() != 4) return false;
    double v[4];
    for (std::size_t i = 0; i < 4; ++i) {
      v[i] = NumberOr(Resolve(array.items[i]), 0);
      // A box beyond any paper is no box (the scale and matrix stay finite).
      if (!std::isfinite(v[i]) || std::abs(v[i]) > kLargestBoxCoordinate) return false;
    }
    // The corners may come in any order: [612 792 0 0] gives x 0, y 0, width 612, height 792.
    rect = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::abs(v[2] - v[0]), std::abs(v[3] - v[1])};
    return rect.width > 0 && rect.height > 0;
  };
  PageGeometry geometry;
  geometry.box = {0, 0, kA4Width, kA4Height};
  box("MediaBox", geometry.box);
  SheetRect crop;
  if (box("CropBox", crop)) {
    const double x0 = std::max(crop.x, geometry.box.x);
    const double y0 = std::max(crop.y, geometry.box.y);
    const double x1 = std::min(crop.x + crop.width, geometry.box.x + geometry.box.width);
    const double y1 = std::min(crop.y + crop.height, geometry.box.y + geometry.box.height);
    // The crop box counts only where it overlaps the media box. With a media box from 0 to 600 and
    // a crop from -10 to 500, 0 to 500 remains; with no overlap the media box is kept.
    if (x1 > x0 && y1 > y0) geometry.box = {x0, y0, x1 - x0, y1 - y0};
  }
  if (const auto it = page.inherited.find("Rotate"); it != page.inherited.end()) {
    geometry.rotate = TruncateTo32(NumberOr(Resolve(it->second), 0));
  }
  return geometry;
}

// Page content kept without a filter goes in deflated: a sheet file of
// invoices is mostly their text. Left as it is when that does not pay.
void Compress(PdfObject& stream) {
  const std::string_view data = stream.streamData.view();
  if (data.size() < 64) return;
  // compressBound is the worst case for this size, so the buffer cannot be too small. compress2
  // then replaces `size` with the bytes used.
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                static_cast<uLong>(data.size()), 6) != Z_OK ||
      size >= data.size())
    return;
  packed.resize(size);
  stream.streamData = StreamBytes(std::move(packed));
  // Filter is set only once the packed data is in place. The size has changed here, so /Length
  // must be set after this call.
  DictSet(stream, "Filter", MakeName("FlateDecode"));
}

PdfObject MakeBox(const SheetRect& r) {
  PdfObject box = MakeArray();
  // PDF boxes hold two corners, not a size: x 10, y 20, width 100, height 50 becomes [10 20 110
  // 70].
  for (double v : {r.x, r.y, r.x + r.width, r.y + r.height}) box.items.push_back(MakeNumber(v));
  return box;
}

// A form XObject of the page's content: one stream whose data is kept as
// stored when the page has one, the decoded parts joined when it has several.
PdfObject SheetBuilder::PageForm(const SourcePage& page, const PageGeometry& geometry) {
  PdfObject form;
  form.kind = PdfKind::Stream;
  DictSet(form, "Type", MakeName("XObject"));
  DictSet(form, "Subtype", MakeName("Form"));
  // The form keeps the page's own coordinates, so its BBox is the visible box; the sheet's matrix
  // does the moving and scaling.
  DictSet(form, "BBox", MakeBox(geometry.box));
  if (const auto it = page.inherited.find("Resources"); it != page.inherited.end()) {
    // The form needs the page's resources, inherited ones included, because its content looks up
    // names there and not in the sheet's dictionary.
    DictSet(form, "Resources", it->second);
  } else {
    DictSet(form, "Resources", MakeDictionary());
  }
  if (const PdfDictEntry* group = DictFind(page.dictionary, "Group")) DictSet(form, "Group", group->value);
  const PdfDictEntry* contents = DictFind(page.dictionary, "Contents");
  PdfObject value = contents != nullptr ? Resolve(contents->value) : PdfObject();
  std::string data;
  if (value.kind == PdfKind::Stream) {
    // The data is taken over still encoded, so the entries that tell how to decode it must come
    // along.
    for (const char* key : {"Filter", "DecodeParms"}) {
      if (const PdfDictEntry* e = DictFind(value, key)) DictSet(form, key, Resolve(e->value));
    }
    form.streamData = std::move(value.streamData);
  } else {
    if (value.kind == PdfKind::Array) {
      for (const PdfObject& part : value.items) {
        const PdfObject stream = Resolve(part);
        if (stream.kind != PdfKind::Stream) continue;
        data += UndoFilter(stream);
        // Parts may end and begin without white space; joined directly, "ET" and "BT" would become
        // the single word "ETBT".
        data.push_back('\n');
      }
    }
    // A page without usable Contents gets an empty stream, so it still takes up its place on the
    // sheet.
    form.streamData = StreamBytes(std::move(data));
  }
  // Compress must run before /Length is set, and only on data that has no filter yet, since it
  // sets Filter to a single name.
  if (DictFind(form, "Filter") == nullptr) Compress(form);
  DictSet(form, "Length", MakeNumber(static_cast<double>(form.streamData.size())));
  return form;
}

// The value may still refer to source pages and uncopied objects; Build's later sweep with Rewrite
// redirects or queues those.
std::int32_t SheetBuilder::NewObject(PdfObject value) {
  const std::int32_t number = nextNumber_++;
  written_[number] = std::move(value);
  return number;
}

// [page /XYZ left top zoom] and the other kinds: every destination into a
// placed page goes to its sheet, at its cell's top unless it names a point.
bool SheetBuilder::RewriteDestination(PdfObject& array) {
  // An array counts as a destination by its shape alone: a reference to a placed page followed by
  // a name. On false it is unchanged and Rewrite goes through its items instead.
  if (array.items.size() < 2 || array.items[0].kind != PdfKind::Reference || array.items[1].kind != PdfKind::Name)
    return false;
  const auto it = placedByNumber_.find(array.items[0].refNum);
  if (it == placedByNumber_.end()) return false;
  const PlacedPage& placed = it->second;
  double x = placed.cellTop.x;
  double y = placed.cellTop.y;
  // A point is mapped only when both coordinates are numbers and the page was not turned to fit;
  // otherwise the view opens at the cell's top left.
  if (array.items[1].text == "XYZ" && array.items.size() >= 4 && array.items[2].kind == PdfKind::Number &&
      array.items[3].kind == PdfKind::Number && !placed.placement.turned) {
    double px = array.items[2].number;
    double py = array.items[3].number;
    // With scale 0.95 and offsets 20 and 440, an unrotated page's point (100, 300) lands on (115,
    // 725). The clamps below keep points outside the page from leading into a neighbouring cell.
    MapPoint(placed.placement.matrix, px, py);
    x = std::clamp(px, placed.placement.area.x, placed.placement.area.x + placed.placement.area.width);
    y = std::clamp(py, placed.placement.area.y, placed.cellTop.y);
  }
  // Only XYZ carries a zoom. For the other kinds the last slot holds an unset object, so [page
  // /FitH 700] becomes an XYZ destination at the cell's top.
  PdfObject zoom;
  if (array.items[1].text == "XYZ" && array.items.size() >= 5) zoom = array.items[4];
  PdfObject dest = MakeArray();
  dest.items.push_back(MakeReference(placed.sheetObject));
  dest.items.push_back(MakeName("XYZ"));
  dest.items.push_back(MakeNumber(x));
  dest.items.push_back(MakeNumber(y));
  dest.items.push_back(zoom);
  array = std::move(dest);
  return true;
}

// References to placed pages go to their sheets; every other referenced
// object is copied.
void SheetBuilder::Rewrite(PdfObject& value) {
  switch (value.kind) {
    case PdfKind::Reference: {
      if (const auto it = placedByNumber_.find(value.refNum); it != placedByNumber_.end()) {
        // Sheet numbers are not keys of placedByNumber_, so a reference already redirected is not
        // redirected again.
        value = MakeReference(it->second.sheetObject);
      } else if (written_.count(value.refNum) == 0 && queued_.insert(value.refNum).second) {
        // The reference keeps its number because the copy will be stored under it. Numbers already
        // in written_ are new or copied objects and need no queueing.
        toCopy_.push_back(value.refNum);
      }
      return;
    }
    case PdfKind::Array:
      // Destinations go first: item by item, only the page reference would change and the
      // coordinates would stay in page space.
      if (RewriteDestination(value)) return;
      for (PdfObject& item : value.items) Rewrite(item);
      return;
    case PdfKind::Dictionary:
    case PdfKind::Stream:
      for (PdfDictEntry& e : value.entries) Rewrite(e.value);
      return;
    default:
      return;
  }
}

void SheetBuilder::AddAnnotations(const SourcePage& page, const PlacedPage& placed, Sheet& sheet) {
  const PdfDictEntry* annots = DictFind(page.dictionary, "Annots");
  if (annots == nullptr) return;
  const PdfObject list = Resolve(annots->value);
  for (const PdfObject& item : list.items) {
    PdfObject annot = Resolve(item);
    if (annot.kind != PdfKind::Dictionary) continue;
    const PdfDictEntry* subtype = DictFind(annot, "Subtype");
    // Annotations other than links are drawn into the sheet's content and lose their object. Those
    // that do not print or have no appearance are left out.
    if (subtype == nullptr || Resolve(subtype->value).text != "Link") {
      AppearanceStamp stamp;
      if (!AnnotationPrints(AnnotationFlags(doc_, annot)) || !FindAppearanceStamp(doc_, annot, stamp)) continue;
      // A stream must be an indirect object, so an appearance built in memory gets a number before
      // the resources can name it.
      if (stamp.form.kind != PdfKind::Reference) stamp.form = MakeReference(NewObject(std::move(stamp.form)));
      std::string name = "A";
      // The counter belongs to the sheet, so appearances of several pages get different names; the
      // letter keeps them apart from the page forms, which start with P.
      name += std::to_string(++sheet.stamps);
      DictSet(sheet.xobjects, name, stamp.form);
      sheet.content += StampContent(stamp.matrix, name);
      continue;
    }
    const PdfDictEntry* rect = DictFind(annot, "Rect");
    if (rect == nullptr) continue;
    const PdfObject r = Resolve(rect->value);
    if (r.items.size() != 4) continue;
    // The bounds start inside out, so the first mapped corner sets all four.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (std::size_t cx : {0u, 2u}) {
      for (std::size_t cy : {1u, 3u}) {
        double x = NumberOr(Resolve(r.items[cx]), 0);
        double y = NumberOr(Resolve(r.items[cy]), 0);
        // Mapping can swap the axes, so corners are mapped and bounded anew. On a page 200 wide
        // shown with a quarter turn, unscaled and without offset, [10 20 110 40] becomes [20 90 40
        // 190].
        MapPoint(placed.placement.matrix, x, y);
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
    DictSet(annot, "Rect", MakeBox({minX, minY, maxX - minX, maxY - minY}));
    // Quadrilaterals of the page's space would mark the wrong place.
    annot.entries.erase(std::remove_if(annot.entries.begin(), annot.entries.end(),
                                       [](const PdfDictEntry& e) { return e.key == "QuadPoints"; }),
                        annot.entries.end());
    DictSet(annot, "P", MakeReference(placed.sheetObject));
    // The changed link is stored as a new object; the source annotation is copied only if
    // something else refers to it.
    sheet.annots.push_back(MakeReference(NewObject(std::move(annot))));
  }
}

std::string SheetBuilder::CutLines() const {
  // Grey, half a point wide, dashes of 4 with gaps of 3; q and the closing Q keep these settings
  // from reaching other content.
  std::string s = "q 0.6 G 0.5 w [4 3] 0 d\n";
  auto line = [&](double x0, double y0, double x1, double y1) {
    AppendSerializedNumber(s, x0);
    s.push_back(' ');
    AppendSerializedNumber(s, y0);
    s.append(" m ");
    AppendSerializedNumber(s, x1);
    s.push_back(' ');
    AppendSerializedNumber(s, y1);
    s.append(" l S\n");
  };
  line(0, kA4Height / 2, kA4Width, kA4Height / 2);
  if (options_.layout == SheetLayout::FourPerSheet) line(kA4Width / 2, 0, kA4Width / 2, kA4Height);
  s.append("Q\n");
  return s;
}

// cm multiplies onto the current matrix, so whatever is written after it is in page space until
// the matching Q.
void AppendMatrix(std::string& s, const PlacementMatrix& m) {
  for (double v : m) {
    AppendSerializedNumber(s, v);
    s.push_back(' ');
  }
  s.append("cm\n");
}

// The rectangle is in sheet coordinates, so it must be written before the page's matrix. W sets
// the clip and n ends the path without painting it.
void AppendClip(std::string& s, const SheetRect& r) {
  for (double v : {r.x, r.y, r.width, r.height}) {
    AppendSerializedNumber(s, v);
    s.push_back(' ');
  }
  s.append("re W n\n");
}

bool SheetBuilder::Build(std::string& out) {
  const PdfDictEntry* rootEntry = DictFind(doc_.Trailer(), "Root");
  if (rootEntry == nullptr) return false;
  PdfObject catalog = Resolve(rootEntry->value);
  const PdfDictEntry* pagesEntry = DictFind(catalog, "Pages");
  // The page tree must be an indirect object, because its number starts the set that guards
  // against loops.
  if (catalog.kind != PdfKind::Dictionary || pagesEntry == nullptr || pagesEntry->value.kind != PdfKind::Reference)
    return false;
  std::set<std::int32_t> seen{pagesEntry->value.refNum};
  CollectPages(doc_.GetObject(pagesEntry->value.refNum), pagesEntry->value.refNum, {}, 0, seen);
  if (pages_.empty()) return false;
  // Xref is ordered by number, so its last key is the highest in use.
  nextNumber_ = doc_.Xref().empty() ? 1 : doc_.Xref().rbegin()->first + 1;
  for (const SourcePage& page : pages_) queued_.insert(page.number);

  // Sheets in order, each numbered before its pages are placed on it.
  SheetPlanner planner(options_.layout);
  std::vector<Sheet> sheets;
  std::vector<PageGeometry> geometries;
  for (const SourcePage& page : pages_) {
    const PageGeometry geometry = GeometryOf(page);
    geometries.push_back(geometry);
    PlacedPage placed;
    placed.placement = planner.Place(geometry);
    while (static_cast<std::int32_t>(sheets.size()) <= placed.placement.sheet) {
      sheets.emplace_back();
      sheets.back().object = nextNumber_++;
    }
    // Taken after the loop above, since growing the vector would invalidate an earlier reference.
    Sheet& sheet = sheets[static_cast<std::size_t>(placed.placement.sheet)];
    sheet.width = placed.placement.sheetWidth;
    sheet.height = placed.placement.sheetHeight;
    placed.sheetObject = sheet.object;
    if (placed.placement.cell >= 0) {
      sheet.shared = true;
      const SheetRect cell = SheetCells(options_.layout)[static_cast<std::size_t>(placed.placement.cell)];
      // Only the top left point is used, so the size stays zero.
      placed.cellTop = {cell.x, cell.y + cell.height, 0, 0};
    } else {
      placed.cellTop = {0, sheet.height, 0, 0};
    }
    placedByNumber_[page.number] = placed;
  }

  for (std::size_t i = 0; i < pages_.size(); ++i) {
    const SourcePage& page = pages_[i];
    const PlacedPage& placed = placedByNumber_[page.number];
    Sheet& sheet = sheets[static_cast<std::size_t>(placed.placement.sheet)];
    std::string name = "P";
    // Numbered over the whole document, so two pages on one sheet cannot share a name.
    name += std::to_string(i + 1);
    const std::int32_t form = NewObject(PageForm(page, geometries[i]));
    DictSet(sheet.xobjects, name, MakeReference(form));
    sheet.content.append("q\n");
    // The order matters: clip in sheet space, then the matrix, then the form. Annotations follow
    // before Q, so that the same clip and matrix hold for them.
    AppendClip(sheet.content, placed.placement.area);
    AppendMatrix(sheet.content, placed.placement.matrix);
    sheet.content.push_back('/');
    sheet.content.append(name);
    sheet.content.append(" Do\n");
    AddAnnotations(page, placed, sheet);
    sheet.content.append("Q\n");
  }

  // Reserved now because each sheet names its parent before the tree itself can be built.
  const std::int32_t treeNumber = nextNumber_++;
  PdfObject kids = MakeArray();
  for (Sheet& sheet : sheets) {
    // Added after the pages, so the lines lie on top, and before the content is measured for
    // /Length and moved away.
    if (sheet.shared && options_.cutLines) sheet.content += CutLines();
    PdfObject content;
    content.kind = PdfKind::Stream;
    DictSet(content, "Length", MakeNumber(static_cast<double>(sheet.content.size())));
    content.streamData = StreamBytes(std::move(sheet.content));
    PdfObject dict = MakeDictionary();
    DictSet(dict, "Type", MakeName("Page"));
    DictSet(dict, "Parent", MakeReference(treeNumber));
    DictSet(dict, "MediaBox", MakeBox({0, 0, sheet.width, sheet.height}));
    PdfObject resources = MakeDictionary();
    DictSet(resources, "XObject", sheet.xobjects);
    DictSet(dict, "Resources", resources);
    DictSet(dict, "Contents", MakeReference(NewObject(std::move(content))));
    if (!sheet.annots.empty()) {
      PdfObject annots = MakeArray();
      annots.items = std::move(sheet.annots);
      DictSet(dict, "Annots", annots);
    }
    written_[sheet.object] = std::move(dict);
    kids.items.push_back(MakeReference(sheet.object));
  }
  PdfObject tree = MakeDictionary();
  DictSet(tree, "Type", MakeName("Pages"));
  // The tree is flat, each sheet being a direct kid, so Count equals the number of sheets.
  DictSet(tree, "Count", MakeNumber(static_cast<double>(sheets.size())));
  DictSet(tree, "Kids", kids);
  written_[treeNumber] = std::move(tree);

  PdfObject newCatalog = MakeDictionary();
  DictSet(newCatalog, "Type", MakeName("Catalog"));
  DictSet(newCatalog, "Pages", MakeReference(treeNumber));
  for (const PdfDictEntry& e : catalog.entries) {
    if (!DropsFromCatalog(e.key)) newCatalog.entries.push_back(e);
  }
  const std::int32_t catalogNumber = NewObject(std::move(newCatalog));

  // Everything written so far refers to objects of the file: copy those,
  // and what they refer to, once each.
  PdfObject trailerInfo;
  if (const PdfDictEntry* info = DictFind(doc_.Trailer(), "Info")) trailerInfo = info->value;
  // Rewrite changes values and fills toCopy_ but adds nothing to written_, so going through the
  // map here is sound.
  for (auto& [number, value] : written_) Rewrite(value);
  Rewrite(trailerInfo);
  // Each copied object may queue more. The loop ends because queued_ lets a number in once, even
  // where objects refer to each other in a circle.
  while (!toCopy_.empty()) {
    const std::int32_t number = toCopy_.front();
    toCopy_.pop_front();
    PdfObject value = doc_.TakeObjectForImport(number);
    Rewrite(value);
    written_[number] = std::move(value);
  }

  // The comment line with bytes above 127 tells tools that the file is binary.
  out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  const std::int32_t size = written_.empty() ? 1 : written_.rbegin()->first + 1;
  // Zero marks a number without an object; no object can start there, as the header takes up the
  // first bytes.
  std::vector<std::uint64_t> offsets(static_cast<std::size_t>(size), 0);
  // The program's mark (the /Info) right behind the header, where a later
  // batch looks for it to know its own output.
  const std::int32_t infoNumber = trailerInfo.kind == PdfKind::Reference ? trailerInfo.refNum : 0;
  if (auto info = written_.find(infoNumber); infoNumber > 0 && info != written_.end()) {
    offsets[static_cast<std::size_t>(infoNumber)] = out.size();
    AppendIndirectObject(out, infoNumber, info->second);
  }
  for (auto& [number, value] : written_) {
    // It was written ahead of the loop; a second copy would also overwrite its offset.
    if (number == infoNumber) continue;
    offsets[static_cast<std::size_t>(number)] = out.size();
    AppendIndirectObject(out, number, value);
  }
  const std::uint64_t xref = out.size();
  out.append("xref\n0 ");
  AppendDecimal(out, size);
  out.append("\n0000000000 65535 f\r\n");
  for (std::int32_t n = 1; n < size; ++n) {
    char line[24];
    const std::uint64_t at = offsets[static_cast<std::size_t>(n)];
    // An entry must be exactly 20 bytes, line end included, as readers find it by its number.
    // Offset 15 gives "0000000015 00000 n"; numbers left unused by the copy are listed as free.
    std::snprintf(line, sizeof line, at != 0 ? "%010llu 00000 n\r\n" : "%010llu 00000 f\r\n",
                  static_cast<unsigned long long>(at));
    out.append(line, 20);
  }
  out.append("trailer\n<< /Size ");
  AppendDecimal(out, size);
  out.append(" /Root ");
  AppendDecimal(out, catalogNumber);
  out.append(" 0 R");
  // Info is named only when it is a reference; the copy loop has kept its number, so the old
  // reference still fits.
  if (trailerInfo.kind == PdfKind::Reference) {
    out.append(" /Info ");
    SerializePdfValue(out, trailerInfo);
  }
  if (const PdfDictEntry* id = DictFind(doc_.Trailer(), "ID")) {
    out.append(" /ID ");
    SerializePdfValue(out, id->value);
  }
  out.append(" >>\nstartxref\n");
  AppendDecimal(out, static_cast<std::int64_t>(xref));
  out.append("\n%%EOF\n");
  return true;
}

}  // namespace

// An empty string means failure: the bytes did not open as a document or Build found no usable
// page tree. A successful result has at least the header.
std::string SheetsFromBytes(std::string bytes, const SheetOptions& options) {
  PdfDocument document;
  if (!document.OpenFromBytes(std::move(bytes))) return {};
  std::string out;
  SheetBuilder builder(document, options);
  if (!builder.Build(out)) return {};
  return out;
}

bool LayOutOnSheets(const std::u16string& path, const SheetOptions& options) {
  // One page per sheet needs no layout, so the file is left untouched and this counts as success.
  if (options.layout == SheetLayout::OnePerPage) return true;
  std::string bytes;
  if (platform::ReadWholeFile(path, bytes) != platform::ReadStatus::Ok) return false;
  const std::string sheets = SheetsFromBytes(std::move(bytes), options);
  // The path is written only once the whole result exists in memory, so a failed layout leaves the
  // file as it was.
  return !sheets.empty() && platform::WriteWholeFile(path, sheets);
}
