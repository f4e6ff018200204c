// Tested by tests/cpp/core/shared_bytes_test.cpp.
#include "core/shared_bytes.h"

#include <ostream>

namespace tavro {

std::string& SharedBytes::mutable_bytes() {
  if (!block_) {
    block_ = new Block(std::string());
  } else if (block_->refs.load(std::memory_order_acquire) != 1) {
    Block* fresh = new Block(block_->bytes);
    release(std::exchange(block_, fresh));
  }
  return block_->bytes;
}

std::string SharedBytes::release_bytes() {
  Block* block = std::exchange(block_, nullptr);
  if (!block) return {};
  if (block->refs.load(std::memory_order_acquire) == 1) {
    std::string bytes = std::move(block->bytes);
    delete block;
    return bytes;
  }
  std::string bytes = block->bytes;
  release(block);
  return bytes;
}

std::ostream& operator<<(std::ostream& os, const SharedBytes& bytes) { return os << bytes.view(); }

}  // namespace tavro
