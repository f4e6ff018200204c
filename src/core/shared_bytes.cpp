// Tested by tests/cpp/core/shared_bytes_test.cpp.
#include "core/shared_bytes.h"

#include <cstdlib>
#include <ostream>

#include "core/huge_pages.h"

namespace tavro {

// Manages storage that a growable buffer hands to a reference-counted block without a copy. The
// block keeps that buffer until a string is asked for, and only then copies the bytes into one. A
// count of 1 lets the block be changed or emptied in place; otherwise its bytes are copied.
bool GrowableBytes::resize(size_t size) noexcept {
  // realloc with size 0 may free the buffer and return null, which would look like a failure
  // below.
  if (size == 0) {
    clear();
    return true;
  }
  void* grown = std::realloc(data_, size);
  if (grown == nullptr) return false;
  data_ = static_cast<char*>(grown);
  // The buffer grows to be filled (an inflated part, mostly): the new bytes are written next.
  if (size > size_) advise_huge_pages(data_ + size_, size - size_);
  size_ = size;
  return true;
}

void GrowableBytes::clear() noexcept {
  std::free(data_);
  data_ = nullptr;
  size_ = 0;
}

SharedBytes::SharedBytes(GrowableBytes&& bytes) : block_(bytes.size() == 0 ? nullptr : new Block(std::move(bytes))) {
  bytes.clear();
}

std::string& SharedBytes::Block::as_string() {
  if (taken.data()) {
    bytes.assign(taken.view());
    taken.clear();
  }
  return bytes;
}

std::string& SharedBytes::mutable_bytes() {
  if (!block_) {
    block_ = new Block(std::string());
  } else if (block_->refs.load(std::memory_order_acquire) != 1) {
    // The copy is finished before this value gives up its share, so a failed allocation leaves it
    // unchanged.
    Block* fresh = new Block(std::string(block_->view()));
    release(std::exchange(block_, fresh));
  }
  return block_->as_string();
}

std::string SharedBytes::release_bytes() {
  Block* block = std::exchange(block_, nullptr);
  if (!block) return {};
  if (block->refs.load(std::memory_order_acquire) == 1) {
    std::string bytes = std::move(block->as_string());
    delete block;
    return bytes;
  }
  std::string bytes(block->view());
  release(block);
  return bytes;
}

std::ostream& operator<<(std::ostream& os, const SharedBytes& bytes) { return os << bytes.view(); }

}  // namespace tavro
