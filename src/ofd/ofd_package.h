// An OFD package: its ZIP entries, read as XML or bytes, and the resolution
// of the paths its files name. Real producers write paths absolute from the
// package root, relative to the naming file's folder, with backslashes,
// without the leading slash, in a different case, or one folder level off;
// Resolve tries those readings in a fixed order, and never leaves the
// package (".." above the root resolves to nothing).
#pragma once

#include <string>
#include <string_view>

#include "ofd/zip_package.h"
#include "platform/xml.h"

// The folder part of an entry name, with its trailing '/' ("" at the root).
std::string_view EntryFolder(std::string_view entry);

// `reference` read as the standard writes it: '\' as '/', absolute when it
// starts with '/', else joined to `folder`; "." and ".." applied. Empty when
// it climbs above the root or is empty.
std::string NormalisePath(std::string_view folder, std::string_view reference);

class OfdPackage {
 public:
  explicit OfdPackage(const ZipPackage& zip) : zip_(zip) {}

  // The name of the entry `reference` means, read from a file in `folder`
  // (a resource file's BaseLoc folder already joined), or "" when none fits.
  // Tried in order: as written; from the package root; from `documentFolder`;
  // a single entry whose name ends with the reference's last two parts.
  std::string Resolve(std::string_view folder, std::string_view reference,
                      std::string_view documentFolder = {}) const;

  // ZipPackage::Read of an entry name Resolve gave.
  ZipStatus ReadBytes(const std::string& entry, std::string& data) const { return zip_.Read(entry, data); }
  // The entry parsed as XML within the OFD bounds. Missing, Damaged
  // (malformed) or TooLarge (also for a part past kMaxOfdXmlBytes, before
  // it is inflated).
  ZipStatus ReadXml(const std::string& entry, platform::XmlElement& root) const;

  const ZipPackage& zip() const { return zip_; }

 private:
  const ZipPackage& zip_;
};
