// Tested by tests/cpp/oxml/styles/kept_text_test.cpp.
#include "oxml/styles/kept_text.h"

#include <cstring>
#include <new>
#include <ostream>

namespace tavro::oxml {

// Makes, frees and prints the block behind a KeptText; header and bytes share one raw allocation,
// so free_block runs the destructor by hand before releasing it.
KeptText::KeptText(std::string_view text) {
  if (text.empty()) return;
  block_ = allocate(text.size());
  std::memcpy(block_->bytes(), text.data(), text.size());
  block_->size = text.size();
}

// The new block's count of one belongs to the caller, who sets size.
KeptText::Block* KeptText::allocate(size_t capacity) {
  void* room = ::operator new(sizeof(Block) + capacity);
  return new (room) Block();
}

void KeptText::free_block(Block* block) noexcept {
  block->~Block();
  ::operator delete(static_cast<void*>(block));
}

std::ostream& operator<<(std::ostream& os, const KeptText& text) { return os << text.view(); }

}  // namespace tavro::oxml
