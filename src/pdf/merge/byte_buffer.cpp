/*
 * Holds bytes in one malloc block that doubles as Append needs room. `size_` never exceeds
 * `capacity_`, and the buffer alone owns `data_`: copies duplicate the bytes, while moves take the
 * block and leave the source empty and reusable.
 */
#include "pdf/merge/byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

ByteBuffer::ByteBuffer(const ByteBuffer& other) { Append(other.view()); }

ByteBuffer& ByteBuffer::operator=(const ByteBuffer& other) {
  if (this != &other) {
    size_ = 0;
    Append(other.view());
  }
  return *this;
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

ByteBuffer::~ByteBuffer() { std::free(data_); }

void ByteBuffer::Grow(std::size_t needed) {
  if (needed <= capacity_) return;
  // For 10000 bytes an empty buffer goes 4096, 8192, 16384. When doubling would overflow, the
  // exact need is taken instead.
  std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
  while (capacity < needed) capacity = capacity > (static_cast<std::size_t>(-1) >> 1) ? needed : capacity * 2;
  void* grown = std::realloc(data_, capacity);
  if (!grown) throw std::bad_alloc();  // exhausted memory ends the program
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
}

void ByteBuffer::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  // `bytes` must not point into this buffer, since growing may move the block.
  Grow(size_ + bytes.size());
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

void ByteBuffer::Clear() {
  std::free(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

void ByteBuffer::ShrinkToFit() {
  if (size_ == capacity_) return;
  if (size_ == 0) {
    Clear();
    return;
  }
  // If shrinking fails, the old block is still valid and is simply kept.
  if (void* shrunk = std::realloc(data_, size_)) {
    data_ = static_cast<char*>(shrunk);
    capacity_ = size_;
  }
}
