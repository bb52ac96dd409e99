// The bytes of one source, shared by its document and by every stream value
// cut from them: a stream's data is never copied out of the file it came in.
// Bytes read from a file also name that file and the version read, so that a
// merge can write a large stream from the file itself once the source's
// bytes are let go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/fs.h"

// The file a source's bytes were read from: byte k of them is byte k of the
// file as it was when `stamp` was taken.
struct SourceFile {
  std::u16string path;
  platform::FileStamp stamp;
};

// The block the values of a source point into: its own bytes, or a block
// somebody else holds (an in-memory source), never both.
struct SourceBytes {
  std::string owned;
  std::shared_ptr<const std::string> borrowed;
  std::shared_ptr<const platform::FileMapping> mapped;
  std::shared_ptr<const SourceFile> file;  // null when the bytes are no file's

  std::string_view view() const {
    return mapped ? mapped->view() : borrowed ? std::string_view(*borrowed) : std::string_view(owned);
  }
};

// A stream's data: bytes of its own (decrypted data, values made by the
// program), or a slice of its source's bytes, shared and immutable. Copies of
// a slice share it; the block lives as long as any of them.
class StreamBytes {
 public:
  StreamBytes() = default;
  explicit StreamBytes(std::string bytes) : owned_(std::move(bytes)) {}
  StreamBytes(std::shared_ptr<const SourceBytes> source, std::size_t offset, std::size_t size)
      : source_(std::move(source)), offset_(offset), size_(size) {}

  StreamBytes& operator=(std::string bytes) {
    owned_ = std::move(bytes);
    source_.reset();
    offset_ = size_ = 0;
    return *this;
  }

  std::string_view view() const {
    return source_ ? std::string_view(source_->view().data() + offset_, size_) : std::string_view(owned_);
  }
  operator std::string_view() const { return view(); }
  const char* data() const { return view().data(); }
  std::size_t size() const { return source_ ? size_ : owned_.size(); }
  bool empty() const { return size() == 0; }
  std::string substr(std::size_t pos, std::size_t count) const { return std::string(view().substr(pos, count)); }

  // The memory this value holds by itself: its own bytes' capacity, or the
  // size of its slice (which keeps the block alive).
  std::size_t footprint() const { return source_ ? size_ : owned_.capacity(); }
  // The capacity of its own bytes (0 for a slice).
  std::size_t capacity() const { return owned_.capacity(); }

  // Lets go of the bytes, own or shared.
  void clear() {
    std::string().swap(owned_);
    source_.reset();
    offset_ = size_ = 0;
  }
  void swap(StreamBytes& other) noexcept {
    owned_.swap(other.owned_);
    source_.swap(other.source_);
    std::swap(offset_, other.offset_);
    std::swap(size_, other.size_);
  }

  // The block of a slice (null for own bytes) and where the slice starts in it.
  const std::shared_ptr<const SourceBytes>& source() const { return source_; }
  std::size_t offset() const { return offset_; }

 private:
  std::string owned_;
  std::shared_ptr<const SourceBytes> source_;
  std::size_t offset_ = 0;
  std::size_t size_ = 0;
};

inline bool operator==(const StreamBytes& a, std::string_view b) { return a.view() == b; }
inline bool operator==(const StreamBytes& a, const StreamBytes& b) { return a.view() == b.view(); }

// A document's bytes: the source's block and where the document starts in it
// (a header found past byte 0 makes the bytes before it no part of the file).
class DocumentBytes {
 public:
  DocumentBytes() = default;
  // Takes `bytes` over as a block of the document's own, from `file` when given.
  void Take(std::string bytes, std::shared_ptr<const SourceFile> file = nullptr);
  DocumentBytes& operator=(std::string bytes) {
    Take(std::move(bytes));
    return *this;
  }
  // Shares a block held elsewhere; nothing is copied.
  void Share(std::shared_ptr<const std::string> bytes);
  // Reads from a mapping of `file`.
  void Map(std::shared_ptr<const platform::FileMapping> mapping, std::shared_ptr<const SourceFile> file);

  std::string_view view() const { return source_ ? source_->view().substr(start_) : std::string_view(); }
  operator std::string_view() const { return view(); }
  const char* data() const { return view().data(); }
  std::size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }
  char operator[](std::size_t i) const { return view()[i]; }

  // The document starts `count` bytes further in.
  void DropFront(std::size_t count) { start_ += count; }

  // `size` bytes from `offset` (counted from the document's start), shared.
  StreamBytes Slice(std::size_t offset, std::size_t size) const {
    return StreamBytes(source_, start_ + offset, size);
  }

  // The block's memory back, for the next document to read into, when the
  // block is the document's own and no value shares it any longer; an empty
  // string otherwise. The document holds no bytes afterwards.
  std::string Release();

  // The block itself, for a caller that outlives the document and wants the
  // memory back once the last value cut from it is gone (Reclaim).
  const std::shared_ptr<SourceBytes>& Block() const { return source_; }
  // The memory of `block` when it is a block of its own that nothing else
  // shares any longer; an empty string otherwise. `block` is let go either way.
  static std::string Reclaim(std::shared_ptr<SourceBytes>& block);

 private:
  std::shared_ptr<SourceBytes> source_;
  std::size_t start_ = 0;
};

inline bool operator==(const DocumentBytes& a, std::string_view b) { return a.view() == b; }
