/*
 * Indexing a list and inserting a path both go through ListedPathKey, so old and new entries are
 * compared by the same rule.
 */
#include "app/listed_paths.h"

#include "platform/fs.h"

std::u16string ListedPathKey(const std::u16string& path) { return platform::PathIdentityKey(path); }

ListedPaths::ListedPaths(const std::vector<std::u16string>& list) {
  keys_.reserve(list.size());
  for (const std::u16string& entry : list) keys_.insert(ListedPathKey(entry));
}

bool ListedPaths::Insert(const std::u16string& path) { return keys_.insert(ListedPathKey(path)).second; }
