// A growable byte buffer on malloc/realloc. The merged file grows in one of
// these: a large realloc moves pages instead of copying bytes where the C
// library can, so growing never needs the old and the new block at once.
#pragma once

#include <cstddef>
#include <string_view>

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer& other);
  ByteBuffer& operator=(const ByteBuffer& other);
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ~ByteBuffer();

  void Append(std::string_view bytes);
  void Clear();
  // Gives back the room beyond the bytes held (a buffer that is done growing).
  void ShrinkToFit();

  std::size_t size() const { return size_; }
  std::string_view view() const { return std::string_view(data_, size_); }

 private:
  void Grow(std::size_t needed);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};
