/*
 * Carries page labels, attached files and the language from the sources to the merged catalog in
 * three steps. ImportCatalogParts reads one source into its own state, with page indexes and
 * object numbers still local to that source. TakeCatalogParts moves that into the shared
 * MergedCatalogParts, raising the references and settling name clashes; it has to be called in
 * page order, because the label runs are later read front to back. MergedPageLabels and
 * MergedNames then build the dictionaries to write.
 */
#include "pdf/merge/source_catalog_parts.h"

#include <utility>
#include <vector>

#include "pdf/merge/form_fields.h"
#include "pdf/merge/import.h"
#include "pdf/merge/source_values.h"
#include "pdf/read/limits.h"

namespace {

// A label dictionary with only what a label says, every value direct:
// /S a numbering style, /P a prefix, /St a first number of at least 1.
PdfObject CleanLabel(PdfDocument& document, const PdfObject& value) {
  // A value that is no dictionary gives an empty label, so the range still starts at its page but
  // shows nothing, rather than running on with the label before it.
  PdfObject source = ResolvedValue(document, value);
  PdfObject label;
  label.kind = PdfKind::Dictionary;
  if (source.kind != PdfKind::Dictionary) return label;
  PdfObject style = ResolvedEntry(document, source, "S");
  if (style.kind == PdfKind::Name &&
      (style.text == "D" || style.text == "R" || style.text == "r" || style.text == "A" || style.text == "a")) {
    DictSet(label, "S", style);
  }
  PdfObject prefix = ResolvedEntry(document, source, "P");
  if (prefix.kind == PdfKind::String) DictSet(label, "P", prefix);
  PdfObject start = ResolvedEntry(document, source, "St");
  // A start below 1 is left out, and a reader then counts from 1, the default for /St.
  if (start.kind == PdfKind::Number && start.number >= 1) {
    DictSet(label, "St", MakeNumber(static_cast<double>(TruncateTo32(start.number))));
  }
  return label;
}

// Pages [first, ...) labelled with their page numbers in the merged file.
PdfObject PlainNumbers(std::int32_t first) {
  // `first` counts from 0 and /St from 1: for page index 4 the label starts at 5.
  PdfObject label;
  label.kind = PdfKind::Dictionary;
  DictSet(label, "S", MakeName("D"));
  DictSet(label, "St", MakeNumber(static_cast<double>(first) + 1));
  return label;
}

}  // namespace

void ImportCatalogParts(PdfMerger& state, PdfDocument& document, const PdfObject& catalog, RenumberMap& renumber) {
  SourceCatalogParts& parts = state.catalogParts;
  parts.pageLabels.clear();
  parts.attachments.clear();
  PdfObject labels = ResolvedEntry(document, catalog, "PageLabels");
  if (labels.kind == PdfKind::Dictionary) {
    // The map also puts the pages in ascending order, whatever the order in the source's tree;
    // MergedPageLabels relies on it when it looks at the front label and writes the keys.
    std::map<std::int32_t, PdfObject> byPage;  // the first label given for a page wins
    WalkTreeLeaves(document, labels, "Nums", [&](const PdfObject& key, const PdfObject& value) {
      if (key.kind == PdfKind::Number && key.number >= 0) byPage.emplace(TruncateTo32(key.number), CleanLabel(document, value));
    });
    for (auto& [page, label] : byPage) parts.pageLabels.emplace_back(page, std::move(label));
  }
  PdfObject names = ResolvedEntry(document, catalog, "Names");
  PdfObject files = names.kind == PdfKind::Dictionary ? ResolvedEntry(document, names, "EmbeddedFiles") : PdfObject();
  if (files.kind == PdfKind::Dictionary) {
    std::vector<std::pair<std::string, PdfObject>> found;
    WalkTreeLeaves(document, files, "Names", [&](const PdfObject& key, const PdfObject& value) {
      if (key.kind == PdfKind::String) found.emplace_back(key.text, value);
    });
    for (auto& [name, value] : found) {
      parts.attachments.emplace_back(name, ImportValue(state, document, std::move(value), renumber));
    }
  }
  PdfObject lang = ResolvedEntry(document, catalog, "Lang");
  // Null stands for no language, so an empty string here leaves the place open for a later source
  // in TakeCatalogParts.
  parts.lang = lang.kind == PdfKind::String && !lang.text.empty() ? lang : PdfObject();
}

void TakeCatalogParts(MergedCatalogParts& merged, SourceCatalogParts parts, std::int32_t firstPage,
                      std::int32_t pageCount, std::int32_t shift) {
  MergedCatalogParts::LabelRun run;
  run.firstPage = firstPage;
  run.pageCount = pageCount;
  for (auto& label : parts.pageLabels) {
    // A label beyond the source's last page would land on the next source's pages: with 3 pages,
    // indexes 0 to 2 are kept and 3 is dropped.
    if (label.first < pageCount) run.labels.push_back(std::move(label));
  }
  // The pages between labelled sources are numbered when the labels are written.
  if (!run.labels.empty()) merged.labelRuns.push_back(std::move(run));
  for (auto& [name, value] : parts.attachments) {
    ShiftImportedReferences(value, shift);
    std::string unique = name;
    // The suffix is put on the original name each time, not on the last attempt: with "a" and
    // "a_2" taken, the next try is "a_3", not "a_2_3".
    for (int suffix = 2; merged.attachments.count(unique) != 0; ++suffix) unique = FieldNameWithSuffix(name, suffix);
    merged.attachments.emplace(std::move(unique), std::move(value));
  }
  // The first source that names a language decides it for the whole file.
  if (merged.lang.kind == PdfKind::Null) merged.lang = std::move(parts.lang);
  for (PdfObject& file : parts.associatedFiles) {
    ShiftImportedReferences(file, shift);
    merged.associatedFiles.push_back(std::move(file));
  }
}

// Lays the runs end to end and fills the gaps with plain numbers. Say 6 pages, with a source at
// pages 3 and 4 whose only label is at its index 1: plain(0) numbers pages 0 to 3 as 1 to 4, the
// label goes to key 4, next becomes 5, and plain(5) numbers the last page 6.
PdfObject MergedPageLabels(const MergedCatalogParts& merged, std::int32_t pageCount) {
  if (merged.labelRuns.empty()) return PdfObject();
  PdfObject nums;
  nums.kind = PdfKind::Array;
  auto plain = [&nums](std::int32_t first) {
    nums.items.push_back(MakeNumber(first));
    nums.items.push_back(PlainNumbers(first));
  };
  std::int32_t next = 0;  // the first page no labelled source has covered
  for (const MergedCatalogParts::LabelRun& run : merged.labelRuns) {
    // One plain entry covers both the unlabelled pages before the run and the run's own pages
    // ahead of its first label, since a range lasts until the next key.
    if (run.firstPage > next || run.labels.front().first != 0) plain(next);
    for (const auto& [page, label] : run.labels) {
      nums.items.push_back(MakeNumber(static_cast<double>(run.firstPage) + page));
      nums.items.push_back(label);
    }
    next = run.firstPage + run.pageCount;
  }
  if (next < pageCount) plain(next);
  PdfObject labels;
  labels.kind = PdfKind::Dictionary;
  DictSet(labels, "Nums", nums);
  return labels;
}

PdfObject MergedNames(const MergedCatalogParts& merged) {
  if (merged.attachments.empty()) return PdfObject();
  PdfObject pairs;
  pairs.kind = PdfKind::Array;
  // The keys of a name tree have to be sorted, so this depends on merged.attachments being
  // iterated in that order.
  for (const auto& [name, value] : merged.attachments) {
    PdfObject key;
    key.kind = PdfKind::String;
    key.text = name;
    pairs.items.push_back(std::move(key));
    pairs.items.push_back(value);
  }
  PdfObject tree;
  tree.kind = PdfKind::Dictionary;
  DictSet(tree, "Names", pairs);
  PdfObject names;
  names.kind = PdfKind::Dictionary;
  DictSet(names, "EmbeddedFiles", tree);
  return names;
}
