// Tested by tests/cpp/oxml/common/start_tag_attribute_list_test.cpp.
#include "oxml/common/start_tag_attribute_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/block_store.h"

namespace tavro::oxml {

namespace {

constexpr unsigned char kLongLength = 255;
static_assert(kLongLength == StartTagAttributes::Builder::kShortLimit);
// The most an entry needs beyond its name and value: a flag byte and two long lengths of five
// bytes, 11 in all.
constexpr size_t kMaxEntryOverhead = 1 + 2 * (1 + sizeof(uint32_t));

size_t length_bytes(size_t n) { return n < kLongLength ? 1 : 1 + sizeof(uint32_t); }

// Writes what const_iterator::read_length reads, and returns the place after it. 254 takes one
// byte; 255 already needs the long form, because that byte value is the marker.
unsigned char* put_length(unsigned char* out, size_t n) {
  if (n < kLongLength) {
    *out = static_cast<unsigned char>(n);
    return out + 1;
  }
  *out++ = kLongLength;
  const auto wide = static_cast<uint32_t>(n);
  // Copied bytewise because entries are packed and `out` may not be aligned for a uint32_t.
  std::memcpy(out, &wide, sizeof wide);
  return out + sizeof wide;
}

// Taken from malloc because Builder later grows the buffer with realloc and releases it with free.
void* allocate(size_t bytes) {
  void* p = std::malloc(bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

StartTagAttributes::StartTagAttributes(std::initializer_list<ExtraAttribute> attributes)
    : StartTagAttributes(std::span<const ExtraAttribute>(attributes.begin(), attributes.size())) {}

StartTagAttributes::StartTagAttributes(std::span<const ExtraAttribute> attributes) {
  size_t bytes = 0;
  // A first pass over the sizes gives the Builder its hint, so a long list can reach its full size
  // in one growth.
  for (const ExtraAttribute& a : attributes) bytes += a.name.size() + a.value.size();
  Builder b(bytes, attributes.size());
  for (const ExtraAttribute& a : attributes) b.add(a.name, a.value, a.is_word);
  *this = b.finish();
}

StartTagAttributes::StartTagAttributes(const StartTagAttributes& other) {
  if (other.block_ == nullptr) return;
  // The block holds lengths and no pointers, so a bytewise copy of head and entries is a complete,
  // independent list.
  const size_t total = sizeof(Head) + other.block_->bytes;
  block_ = static_cast<Head*>(allocate_block(total));
  std::memcpy(block_, other.block_, total);
}

StartTagAttributes::~StartTagAttributes() { free_block(block_); }

// `layout` includes the Head, so the copy already has the right count and byte total; restamped
// then overwrites only the values.
void* StartTagAttributes::allocate_like(std::span<const unsigned char> layout) {
  void* block = allocate_block(layout.size());
  std::memcpy(block, layout.data(), layout.size());
  return block;
}

StartTagAttributes& StartTagAttributes::operator=(const StartTagAttributes& other) {
  if (this != &other) {
    // The copy is made before anything changes, so a failed allocation leaves this list as it was.
    // After the swap, `copy` releases the old block.
    StartTagAttributes copy(other);
    std::swap(block_, copy.block_);
  }
  return *this;
}

StartTagAttributes& StartTagAttributes::operator=(StartTagAttributes&& other) noexcept {
  // Without this test a self-move would free the block and then keep pointing at it.
  if (this != &other) {
    free_block(block_);
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

size_t StartTagAttributes::size() const noexcept { return block_ ? block_->count : 0; }

void StartTagAttributes::clear() noexcept {
  free_block(block_);
  block_ = nullptr;
}

StartTagAttributes::const_iterator StartTagAttributes::begin() const noexcept {
  return const_iterator(block_ ? entries() : nullptr);
}

StartTagAttributes::const_iterator StartTagAttributes::end() const noexcept {
  // The end is found from the byte total, not the count, since entries differ in length. For an
  // empty list both iterators are null and so compare equal.
  return const_iterator(block_ ? entries() + block_->bytes : nullptr);
}

std::vector<ExtraAttribute> StartTagAttributes::to_vector() const {
  std::vector<ExtraAttribute> out;
  out.reserve(size());
  for (ExtraAttributeView a : *this) out.push_back(a.to_attribute());
  return out;
}

bool operator==(const StartTagAttributes& a, const StartTagAttributes& b) noexcept {
  // One encoding per content: equal lists hold equal bytes.
  if (a.block_ == nullptr || b.block_ == nullptr) return a.block_ == b.block_;
  // The byte totals are compared before memcmp, so it stays within both blocks.
  return a.block_->bytes == b.block_->bytes && a.block_->count == b.block_->count &&
         std::memcmp(a.entries(), b.entries(), a.block_->bytes) == 0;
}

bool operator==(const StartTagAttributes& a, const std::vector<ExtraAttribute>& b) {
  // Equal sizes keep b[i] in range in the loop below.
  if (a.size() != b.size()) return false;
  size_t i = 0;
  for (ExtraAttributeView v : a) {
    if (v.name != b[i].name || v.value != b[i].value || v.is_word != b[i].is_word) return false;
    ++i;
  }
  return true;
}

StartTagAttributes::Builder::Builder(size_t bytes, size_t count_hint) : hint_(bytes + count_hint * kMaxEntryOverhead) {}

void StartTagAttributes::Builder::reserve(size_t more) {
  if (used_ + more <= capacity_) return;
  // At least doubling keeps repeated adds cheap. With 500 bytes used, 40 more wanted and a hint of
  // 144, the choice is between 540, 1024 and 144, so 1024.
  const size_t wanted = std::max({used_ + more, 2 * capacity_, hint_});
  // The inline buffer did not come from malloc and can't be passed to realloc. Only the entries
  // are copied, as finish writes the Head straight into the final block.
  if (!on_heap()) {
    auto* grown = static_cast<unsigned char*>(allocate(sizeof(Head) + wanted));
    std::memcpy(grown + sizeof(Head), inline_ + sizeof(Head), used_);
    block_ = grown;
  } else {
    // A failed realloc leaves the old buffer valid, and block_ still points at it, so the
    // destructor can free it.
    void* grown = std::realloc(block_, sizeof(Head) + wanted);
    if (grown == nullptr) throw std::bad_alloc();
    block_ = static_cast<unsigned char*>(grown);
  }
  capacity_ = wanted;
}

// Frees nothing: a heap buffer must be released before this call, as finish does.
void StartTagAttributes::Builder::reset() noexcept {
  block_ = inline_;
  used_ = 0;
  capacity_ = kInlineBytes;
  count_ = 0;
}

void StartTagAttributes::Builder::add_any(std::string_view name, std::string_view value, bool is_word) {
  // Must come before `out` is computed, because growing may move the buffer. A 6-byte name with a
  // 300-byte value needs 1 + 1 + 5 + 6 + 300 = 313 bytes.
  reserve(1 + length_bytes(name.size()) + length_bytes(value.size()) + name.size() + value.size());
  unsigned char* out = block_ + sizeof(Head) + used_;
  *out++ = is_word ? 1 : 0;
  out = put_length(put_length(out, name.size()), value.size());
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!name.empty()) std::memcpy(out, name.data(), name.size());
  out += name.size();
  if (!value.empty()) std::memcpy(out, value.data(), value.size());
  out += value.size();
  used_ = static_cast<size_t>(out - (block_ + sizeof(Head)));
  ++count_;
}

StartTagAttributes::const_iterator StartTagAttributes::Builder::begin() const noexcept {
  return const_iterator(block_ + sizeof(Head));
}

StartTagAttributes::const_iterator StartTagAttributes::Builder::end() const noexcept {
  return const_iterator(block_ + sizeof(Head) + used_);
}

StartTagAttributes StartTagAttributes::Builder::finish() {
  StartTagAttributes out;
  // An empty list must have no block, since empty() and operator== test only the pointer for that.
  if (count_ == 0) return out;
  const Head head{count_, static_cast<uint32_t>(used_)};
  // The kept block is a model block (see core/block_store.h), of the size written.
  auto* block = static_cast<unsigned char*>(allocate_block(sizeof(Head) + used_));
  std::memcpy(block + sizeof(Head), block_ + sizeof(Head), used_);
  if (on_heap()) std::free(block_);
  std::memcpy(block, &head, sizeof head);
  out.block_ = reinterpret_cast<Head*>(block);
  // Points the Builder back at its inline buffer, so its destructor doesn't free the heap buffer a
  // second time and it can take new entries.
  reset();
  return out;
}

}  // namespace tavro::oxml
