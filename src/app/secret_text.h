// A password held for one batch: its code units are overwritten when the
// holder goes, so that no freed memory keeps it.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/crypto.h"

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::u16string&& text) { text_.swap(text); }
  SecretText(const SecretText& other) : text_(other.text_) {}
  SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { platform::WipeBytes(other.text_); }
  SecretText& operator=(SecretText other) noexcept {
    platform::WipeBytes(text_);
    text_.swap(other.text_);
    return *this;
  }
  ~SecretText() { platform::WipeBytes(text_); }

  std::u16string_view view() const { return text_; }
  bool empty() const { return text_.empty(); }

 private:
  std::u16string text_;
};
