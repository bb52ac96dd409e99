/*
 * Loads resource files into tables keyed by ID and looks entries up again, turning to the parent
 * scope when its own tables have no match. Loading resolves and parses one XML file, then walks
 * its groups and stores the items it knows by name. Draw parameters and composites are kept as
 * pointers into the parsed tree, so the scope holds on to that tree as well. Lookups hand out
 * pointers to stored entries, or null when no scope up the chain has the ID.
 */
#include "ofd/ofd_resources.h"

namespace {

// The pointer leads into the map itself; adding further entries does not move it, since std::map
// nodes stay in place.
template <typename T>
const T* FindIn(const std::map<std::uint32_t, T>& map, std::uint32_t id) {
  const auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

// May be called for several files, whose entries gather in the same tables. A file that is too
// large is reported by the status alone; other failures also put the reference, as written, into
// `missing`. On failure the tables stay untouched.
ZipStatus OfdResourceScope::AddFile(const OfdPackage& package, std::string_view referringFolder,
                                    std::string_view reference, std::string_view documentFolder,
                                    std::vector<std::string>& missing) {
  const std::string entry = package.Resolve(referringFolder, reference, documentFolder);
  auto root = std::make_unique<platform::XmlElement>();
  const ZipStatus status = entry.empty() ? ZipStatus::Missing : package.ReadXml(entry, *root);
  if (status == ZipStatus::TooLarge) return status;
  if (status != ZipStatus::Ok) {
    missing.emplace_back(reference);
    return status;
  }
  // The file's BaseLoc is the folder its MediaFile and FontFile names start from.
  std::string base(EntryFolder(entry));
  const std::string_view baseLoc = TextAttribute(*root, "BaseLoc");
  if (!baseLoc.empty()) {
    std::string joined = NormalisePath(EntryFolder(entry), baseLoc);
    // When the joined path comes out empty, the folder of the XML file remains the base.
    if (!joined.empty()) base = joined + '/';
  }
  const std::string fileFolder(EntryFolder(entry));
  // Tries the base folder first, then the folder of the XML file itself; the result is empty when
  // neither finds the file.
  auto resolveFile = [&](std::string_view named) {
    named = TrimSpace(named);
    if (named.empty()) return std::string{};
    std::string found = package.Resolve(base, named, documentFolder);
    if (found.empty()) found = package.Resolve(fileFolder, named, documentFolder);
    return found;
  };

  // Group names are not checked: an item is recognised by its own name, whichever group holds it.
  for (const platform::XmlElement& group : root->children) {
    for (const platform::XmlElement& item : group.children) {
      const std::uint32_t id = IdAttribute(item, "ID");
      // An ID of 0 counts as none, and such an item is skipped.
      if (id == 0) continue;
      if (item.name == "Font") {
        OfdFontResource font;
        font.fontName = TextAttribute(item, "FontName");
        font.familyName = TextAttribute(item, "FamilyName");
        font.bold = BoolAttribute(item, "Bold", false);
        font.italic = BoolAttribute(item, "Italic", false);
        font.serif = BoolAttribute(item, "Serif", false);
        font.fixedWidth = BoolAttribute(item, "FixedWidth", false);
        const std::string_view file = TrimSpace(ChildText(item, "FontFile"));
        font.fontFile = resolveFile(file);
        // Set only when a file was named but not found, which tells that case from a font that
        // names no file.
        if (font.fontFile.empty() && !file.empty()) font.missingFile = file;
        // `emplace` keeps the entry already there, so for a repeated ID the first one read wins,
        // across files too. The other tables follow the same rule.
        fonts_.emplace(id, std::move(font));
      } else if (item.name == "MultiMedia") {
        OfdMediaResource media;
        media.format = TextAttribute(item, "Format");
        media.named = TrimSpace(ChildText(item, "MediaFile"));
        media.entry = resolveFile(media.named);
        media_.emplace(id, std::move(media));
      } else if (item.name == "ColorSpace") {
        OfdColourSpace space;
        const std::string_view type = TextAttribute(item, "Type");
        // A missing or unknown type is taken as RGB.
        space.kind = type == "GRAY" || type == "Gray" ? OfdColourSpaceKind::Gray
                     : type == "CMYK" || type == "Cmyk" ? OfdColourSpaceKind::Cmyk
                                                        : OfdColourSpaceKind::Rgb;
        space.bitsPerComponent = static_cast<int>(NumberAttribute(item, "BitsPerComponent", 8));
        if (const platform::XmlElement* palette = item.Child("Palette")) {
          // Each child becomes one list of numbers, in document order, so its position is its
          // palette index.
          for (const platform::XmlElement& cv : palette->children) space.palette.push_back(ParseNumbers(cv.text));
        }
        colourSpaces_.emplace(id, std::move(space));
      } else if (item.name == "DrawParam") {
        // Holds the address of the item inside the tree, not a copy.
        drawParams_.emplace(id, OfdDrawParam{IdAttribute(item, "Relative"), &item});
      } else if (item.name == "CompositeGraphicUnit") {
        composites_.emplace(id, &item);
      }
    }
  }
  // Moving the owning pointer leaves the tree where it is in memory, so the item addresses stored
  // above stay valid. Dropping the tree here would leave them dangling.
  files_.push_back(std::move(root));
  return ZipStatus::Ok;
}

// The scope's own entry hides one with the same ID further up. The parent is asked in the same
// way, so the search climbs until a match or the top; the lookups below work alike.
const OfdFontResource* OfdResourceScope::FindFont(std::uint32_t id) const {
  const OfdFontResource* f = FindIn(fonts_, id);
  return f ? f : parent_ ? parent_->FindFont(id) : nullptr;
}
const OfdMediaResource* OfdResourceScope::FindMedia(std::uint32_t id) const {
  const OfdMediaResource* m = FindIn(media_, id);
  return m ? m : parent_ ? parent_->FindMedia(id) : nullptr;
}
const OfdColourSpace* OfdResourceScope::FindColourSpace(std::uint32_t id) const {
  const OfdColourSpace* c = FindIn(colourSpaces_, id);
  return c ? c : parent_ ? parent_->FindColourSpace(id) : nullptr;
}
const OfdDrawParam* OfdResourceScope::FindDrawParam(std::uint32_t id) const {
  const OfdDrawParam* d = FindIn(drawParams_, id);
  return d ? d : parent_ ? parent_->FindDrawParam(id) : nullptr;
}
const platform::XmlElement* OfdResourceScope::FindComposite(std::uint32_t id) const {
  const auto it = composites_.find(id);
  if (it != composites_.end()) return it->second;
  return parent_ ? parent_->FindComposite(id) : nullptr;
}
