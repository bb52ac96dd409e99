// A fresh folder under the system temporary path for one test, removed with
// everything in it when the test ends.
#pragma once

#include <string>
#include <string_view>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, with a trailing separator.
  const std::u16string& path() const { return path_; }
  // path() + name.
  std::u16string operator/(std::u16string_view name) const;

 private:
  std::u16string path_;
};

// Removes a folder and everything below it (links are removed, not followed).
void RemoveTree(const std::u16string& folder);

// The whole file, or an empty string when it cannot be read.
std::string ReadFileBytes(const std::u16string& path);

// The committed fixture tests/data/<name>.
std::u16string TestDataPath(std::u16string_view name);
