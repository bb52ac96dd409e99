#include "pdf/read/source_bytes.h"

void DocumentBytes::Take(std::string bytes, std::shared_ptr<const SourceFile> file) {
  auto source = std::make_shared<SourceBytes>();
  source->owned = std::move(bytes);
  source->file = std::move(file);
  source_ = std::move(source);
  start_ = 0;
}

void DocumentBytes::Share(std::shared_ptr<const std::string> bytes) {
  auto source = std::make_shared<SourceBytes>();
  source->borrowed = std::move(bytes);
  source_ = std::move(source);
  start_ = 0;
}

std::string DocumentBytes::Release() {
  std::string bytes;
  if (source_ && source_.use_count() == 1 && !source_->borrowed) bytes = std::move(source_->owned);
  source_.reset();
  start_ = 0;
  return bytes;
}
