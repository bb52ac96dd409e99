// The duplicate check of the input list: the identity key of every listed
// path (the file system's rule), kept beside the list. A caller that adds many batches to one list
// (the command line, one batch per argument) keeps one of these for the whole
// run, so each added path costs one look-up instead of a rebuild per batch.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

// The form two paths share exactly when the list takes them for the same
// file: platform::PathIdentityKey (exact on Linux, ASCII-folded on Windows).
std::u16string ListedPathKey(const std::u16string& path);

class ListedPaths {
 public:
  ListedPaths() = default;
  // Indexes the entries already in `list`.
  explicit ListedPaths(const std::vector<std::u16string>& list);

  // Records `path`; false when a path with the same key was already recorded.
  bool Insert(const std::u16string& path);
  void Reserve(std::size_t count) { keys_.reserve(count); }
  std::size_t Size() const { return keys_.size(); }

 private:
  std::unordered_set<std::u16string> keys_;
};
