/*
 * Take, Share and Map each build a fresh block and reset the start, so slices cut from the earlier
 * block still hold it, unchanged.
 */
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

void DocumentBytes::Map(std::shared_ptr<const platform::FileMapping> mapping, std::shared_ptr<const SourceFile> file) {
  auto source = std::make_shared<SourceBytes>();
  source->mapped = std::move(mapping);
  source->file = std::move(file);
  source_ = std::move(source);
  start_ = 0;
}

std::string DocumentBytes::Reclaim(std::shared_ptr<SourceBytes>& block) {
  std::string bytes;
  // Moving the string out is allowed only to a sole owner: a slice still pointing into the block
  // counts as another, and would lose its bytes.
  if (block && block.use_count() == 1 && !block->borrowed && !block->mapped) bytes = std::move(block->owned);
  block.reset();
  return bytes;
}

std::string DocumentBytes::Release() {
  start_ = 0;
  return Reclaim(source_);
}
