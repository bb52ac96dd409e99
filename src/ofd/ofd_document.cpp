/*
 * Builds an OfdDocument by following names from OFD.xml to the document's XML and on to the lists
 * these two mention. The document folder is settled early, because the later steps and the
 * signature and annotation helpers resolve names against it. An empty result from Resolve is
 * treated as a part not found. Unreadable signature and annotation files are noted in `missing`
 * and passed over, while unreadable root files, a lack of pages or a passed bound end the load as
 * Damaged.
 */
#include "ofd/ofd_document.h"

#include "ofd/ofd_limits.h"

namespace {

using platform::XmlElement;

// The signatures' stamps, in the order of Signatures.xml.
void LoadSignatures(const OfdPackage& package, std::string_view listEntry, OfdDocument& doc) {
  XmlElement list;
  if (package.ReadXml(std::string(listEntry), list) != ZipStatus::Ok) {
    doc.missing.emplace_back(listEntry);
    return;
  }
  const std::string listFolder(EntryFolder(listEntry));
  for (const XmlElement& signature : list.children) {
    if (signature.name != "Signature") continue;
    // The name is resolved from the folder of the signature list; names inside the signature file
    // are then resolved from that file's own folder.
    const std::string entry = package.Resolve(listFolder, TextAttribute(signature, "BaseLoc"), doc.documentFolder);
    XmlElement root;
    if (entry.empty() || package.ReadXml(entry, root) != ZipStatus::Ok) {
      doc.missing.emplace_back(TextAttribute(signature, "BaseLoc"));
      continue;
    }
    const std::string folder(EntryFolder(entry));
    const std::string_view value = ChildText(root, "SignedValue");
    const std::string valueEntry = value.empty() ? std::string{} : package.Resolve(folder, value, doc.documentFolder);
    // Without a SignedValue the signature file itself is reported; with one that leads nowhere,
    // the name as written. Either way the stamps below are still collected, with an empty
    // `signedValue`.
    if (valueEntry.empty()) doc.missing.emplace_back(value.empty() ? entry : std::string(value));
    const XmlElement* info = root.Child("SignedInfo");
    // Stamps are children of SignedInfo, so without it the signature adds none.
    if (!info) continue;
    // A signature whose value holds no seal names the seal's own file.
    std::string sealEntry;
    if (const XmlElement* seal = info->Child("Seal")) {
      const std::string_view named = ChildText(*seal, "BaseLoc");
      if (!named.empty()) sealEntry = package.Resolve(folder, named, doc.documentFolder);
      if (!named.empty() && sealEntry.empty()) doc.missing.emplace_back(named);
    }
    // Each StampAnnot gives a stamp of its own with the same value and seal entries: a signature
    // stamped on two pages yields two stamps.
    for (const XmlElement& stamp : info->children) {
      if (stamp.name != "StampAnnot") continue;
      OfdStamp s;
      s.pageId = IdAttribute(stamp, "PageRef");
      // A stamp without a readable box has no place on the page and is dropped, without an entry
      // in `missing`.
      if (!ParseBox(TextAttribute(stamp, "Boundary"), s.boundary)) continue;
      s.signedValue = valueEntry;
      s.sealFile = sealEntry;
      doc.stamps.push_back(std::move(s));
    }
  }
}

void LoadAnnotationList(const OfdPackage& package, std::string_view listEntry, OfdDocument& doc) {
  XmlElement list;
  if (package.ReadXml(std::string(listEntry), list) != ZipStatus::Ok) {
    doc.missing.emplace_back(listEntry);
    return;
  }
  const std::string folder(EntryFolder(listEntry));
  for (const XmlElement& page : list.children) {
    if (page.name != "Page") continue;
    const std::string_view file = ChildText(page, "FileLoc");
    const std::string entry = package.Resolve(folder, file, doc.documentFolder);
    if (entry.empty()) {
      doc.missing.emplace_back(file);
      continue;
    }
    // Only the entry name is kept; the annotation file is not read here. If a page ID comes twice,
    // the later file replaces the earlier.
    doc.annotations[IdAttribute(page, "PageID")] = entry;
  }
}

// The first Goto with a Dest among an entry's actions.
bool ReadDest(const XmlElement& entry, OfdDest& dest) {
  const XmlElement* actions = entry.Child("Actions");
  if (!actions) return false;
  for (const XmlElement& action : actions->children) {
    const XmlElement* go = action.Child("Goto");
    const XmlElement* d = go ? go->Child("Dest") : nullptr;
    if (!d) continue;
    // A type not in this table leaves `fit` as the caller had it, which is XYZ for a new outline
    // entry.
    static constexpr std::pair<std::string_view, OfdDest::Fit> kFits[] = {
        {"XYZ", OfdDest::Fit::XYZ}, {"Fit", OfdDest::Fit::Fit}, {"FitH", OfdDest::Fit::FitH},
        {"FitV", OfdDest::Fit::FitV}, {"FitR", OfdDest::Fit::FitR}};
    const std::string_view type = TextAttribute(*d, "Type");
    for (const auto& [name, fit] : kFits) {
      if (type == name) dest.fit = fit;
    }
    dest.pageId = IdAttribute(*d, "PageID");
    // A missing side must stay distinct from 0, a valid coordinate, so it becomes NaN; test it
    // with isnan, since NaN compares unequal even to itself. For zoom, 0 itself means not given.
    dest.left = NumberAttribute(*d, "Left", OfdDest::kNotGiven);
    dest.top = NumberAttribute(*d, "Top", OfdDest::kNotGiven);
    dest.right = NumberAttribute(*d, "Right", OfdDest::kNotGiven);
    dest.bottom = NumberAttribute(*d, "Bottom", OfdDest::kNotGiven);
    dest.zoom = NumberAttribute(*d, "Zoom", 0);
    return true;
  }
  return false;
}

// Calls itself for each entry's children, so the result nests as the XML does and the recursion
// goes as deep as the outline. An entry without a usable destination is kept with `hasDest` false,
// as it may still head a group.
void ReadOutlines(const XmlElement& parent, std::vector<OfdOutline>& out) {
  for (const XmlElement& e : parent.children) {
    if (e.name != "OutlineElem") continue;
    OfdOutline entry;
    entry.title = TextAttribute(e, "Title");
    entry.expanded = BoolAttribute(e, "Expanded", true);
    entry.hasDest = ReadDest(e, entry.dest);
    ReadOutlines(e, entry.children);
    out.push_back(std::move(entry));
  }
}

}  // namespace

// Expects a new `doc`: nothing is cleared first, so pages left from an earlier load would stay and
// satisfy the test for an empty page list. After Damaged, `doc` may be partly filled.
OfdStatus LoadOfdDocument(const OfdPackage& package, OfdDocument& doc) {
  XmlElement ofd;
  const std::string ofdEntry = package.Resolve({}, "OFD.xml");
  if (ofdEntry.empty() || package.ReadXml(ofdEntry, ofd) != ZipStatus::Ok) return OfdStatus::Damaged;
  const XmlElement* body = ofd.Child("DocBody");
  if (!body) return OfdStatus::Damaged;
  if (const XmlElement* info = body->Child("DocInfo")) doc.title = ChildText(*info, "Title");
  doc.documentEntry = package.Resolve({}, ChildText(*body, "DocRoot"));
  XmlElement document;
  if (doc.documentEntry.empty() || package.ReadXml(doc.documentEntry, document) != ZipStatus::Ok) {
    return OfdStatus::Damaged;
  }
  // Must come before the resources, pages and lists below, which all use this folder; `folder` is
  // a reference to it, not a copy.
  doc.documentFolder = EntryFolder(doc.documentEntry);
  const std::string& folder = doc.documentFolder;

  if (const XmlElement* common = document.Child("CommonData")) {
    if (const XmlElement* area = common->Child("PageArea")) {
      OfdBox box;
      // A box without a positive width and height is ignored: "0 0 210 0" leaves the default of
      // 210 by 297 mm.
      if (ParseBox(ChildText(*area, "PhysicalBox"), box) && box.w > 0 && box.h > 0) doc.physicalBox = box;
    }
    for (const XmlElement& item : common->children) {
      if (item.name == "PublicRes" || item.name == "DocumentRes") {
        // Only TooLarge ends the load. After any other status it goes on, and AddFile has
        // `missing` at hand to note what it could not find.
        if (doc.resources->AddFile(package, folder, TrimSpace(item.text), folder, doc.missing) == ZipStatus::TooLarge) {
          return OfdStatus::Damaged;
        }
      } else if (item.name == "TemplatePage") {
        // Templates are kept by ID as entry names and not read here; a repeated ID keeps the last
        // one.
        const std::string entry = package.Resolve(folder, TextAttribute(item, "BaseLoc"), folder);
        if (entry.empty()) doc.missing.emplace_back(TextAttribute(item, "BaseLoc"));
        else doc.templates[IdAttribute(item, "ID")] = entry;
      }
    }
  }
  if (const XmlElement* pages = document.Child("Pages")) {
    for (const XmlElement& page : pages->children) {
      if (page.name != "Page") continue;
      // Tested before the page is added, so exactly kMaxOfdPages pages are still accepted.
      if (doc.pages.size() >= kMaxOfdPages) return OfdStatus::Damaged;
      OfdPage p;
      p.id = IdAttribute(page, "ID");
      p.named = TextAttribute(page, "BaseLoc");
      // A page whose file is not found stays in the list with an empty entry, so the pages after
      // it keep their numbers. The test for no pages below therefore counts Page elements, not
      // readable files.
      p.entry = package.Resolve(folder, p.named, folder);
      doc.pages.push_back(std::move(p));
    }
  }
  if (doc.pages.empty()) return OfdStatus::Damaged;
  if (const XmlElement* outlines = document.Child("Outlines")) ReadOutlines(*outlines, doc.outlines);
  const std::string_view annotations = ChildText(document, "Annotations");
  if (!annotations.empty()) {
    const std::string entry = package.Resolve(folder, annotations, folder);
    if (!entry.empty()) LoadAnnotationList(package, entry, doc);
  }
  const std::string_view signatures = ChildText(*body, "Signatures");
  if (!signatures.empty()) {
    // Signatures is named in OFD.xml, so its base is that file's folder, unlike Annotations, which
    // the document's XML names.
    const std::string entry = package.Resolve(EntryFolder(ofdEntry), signatures, folder);
    if (entry.empty()) doc.missing.emplace_back(signatures);
    else LoadSignatures(package, entry, doc);
  }
  return OfdStatus::Ok;
}
