// The attributes of the last start tags read on this thread, so that the second and third
// readings of one tag skip its tokenising. Tested by
// tests/cpp/oxml/common/tag_attribute_memo_test.cpp.
//
// The body reader reads the tag of a paragraph, run, table, row or cell two or three
// times: once for the element's scope, once for the attributes it keeps, and a run once
// more from its captured copy. Each reading tokenises the same bytes. The memo holds
// copies of the last tags whose every attribute read without fault (no malformed and no
// repeated attribute, the namespace-declaration checks passed), with where each of their
// attributes lies; a later reading of equal bytes, wherever they are, takes the
// attributes from it. Equal bytes tokenise alike, so what a hit gives is exactly what
// the tokeniser would, and every check a reading makes on the attributes it is given
// is still made. A hit costs one comparison of the tag's bytes.
//
// It holds a tag in each of a few slots, chosen by the tag's length, so that the tags
// of a paragraph's runs mostly do not put out the paragraph's. A slot's plain tag also
// serves the next tag of its slot whose bytes are the same outside the attribute values,
// whose values are of the same lengths and hold no byte of their quote: the quick scan
// would read that tag's attributes at the same places (take_same_shape), which is how
// the paragraphs and rows of a body nearly all stand, differing only in their ids. Such
// a tag's list of kept attributes is its shape's list with other values, so the reading
// also keeps the last list made for its shape (Hit::KeptList).
//
// Only tags up to kMaxTagBytes with at most kMaxAttributes are held, so the memo's own
// memory stays bounded; other tags are simply tokenised again. One memo per thread.
//
//   TagAttributeMemo& memo = TagAttributeMemo::for_thread();
//   if (const auto* hit = memo.find(tag)) for (const xml::Attribute& a : hit->attributes(tag)) ...
#ifndef TAVRO_OXML_COMMON_DETAIL_TAG_ATTRIBUTE_MEMO_H_
#define TAVRO_OXML_COMMON_DETAIL_TAG_ATTRIBUTE_MEMO_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "oxml/common/detail/thread_scope.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"

namespace tavro::oxml::detail {

class TagAttributeMemo {
 public:
  static constexpr size_t kMaxTagBytes = 1024;
  static constexpr size_t kMaxAttributes = 16;

  // What `colon` holds for a name without ':'.
  static constexpr uint16_t kNoColon = UINT16_MAX;

  // Where one attribute lies in the tag. The quick scan also notes where its name's
  // first ':' is and whether its value reads as its own bytes (printable ASCII without
  // '&'); the exact walk leaves them unknown (kNoColon, false) and its tags unmarked.
  struct Span {
    uint16_t name_at;
    uint16_t name_size;
    uint16_t value_at;
    uint16_t value_size;
    uint16_t colon;
    char quote;
    bool value_as_is;
  };
  static_assert(kMaxTagBytes < kNoColon);

  // The attributes of a stored tag, as views into the bytes given to find.
  class Hit {
   public:
    size_t size() const { return count_; }
    // Whether one of the attributes is a namespace declaration.
    bool declares() const { return declares_; }
    // Whether the quick scan read the tag: then no name starts with "xmlns", every name
    // is printable ASCII, and each span notes its colon and value (see quick_tag_scan.h).
    bool plain() const { return plain_; }
    // Attribute `i` within `tag` (bytes equal to the stored ones): name, value, quote,
    // and the name's offset from the tag's start, as xml::Attributes over `tag` gives.
    xml::Attribute attribute(std::string_view tag, size_t i) const {
      const Span& s = spans_[i];
      return xml::Attribute{std::string_view(tag.data() + s.name_at, s.name_size),
                            std::string_view(tag.data() + s.value_at, s.value_size), s.quote, s.name_at};
    }
    const Span& span(size_t i) const { return spans_[i]; }
    // Whether every value reads as its own bytes (the quick scan's reading only).
    bool values_as_is() const {
      for (size_t i = 0; i < count_; ++i)
        if (!spans_[i].value_as_is) return false;
      return true;
    }

    // The kept attributes last listed from a tag of this reading's shape, in `scope`,
    // with every value as it stands (see plain_attribute_list in start_tag_attributes.cpp):
    // the tags of one shape that follow list theirs by restamping that list's layout with
    // their own values rather than one attribute at a time. Kept while the slot takes
    // tags of the same shape or the same bytes, dropped when it stores another.
    struct KeptList {
      std::vector<unsigned char> layout;  // StartTagAttributes::layout, empty for none
      std::vector<uint16_t> value_at;     // where each value starts in it
      WordPrefixScope scope;              // held, so that no other scope is taken for it
    };
    const KeptList& kept_list() const { return kept_; }
    KeptList& kept_list_to_set() const { return kept_; }

   private:
    friend class TagAttributeMemo;
    size_t count_ = 0;
    bool declares_ = false;
    bool plain_ = false;
    std::array<Span, kMaxAttributes> spans_{};  // the first count_ are set
    // From the heap, never a block store's: a store's chunk lives while a block of it does.
    mutable KeptList kept_;
  };

  // Gathers the attributes of one tag (views into it) as a walk meets them, then stores
  // them. Nothing is initialised per slot, so a recording costs nothing up front.
  class Recording {
   public:
    explicit Recording(std::string_view tag) : tag_(tag), fits_(tag.size() <= kMaxTagBytes) {}
    void add(const xml::Attribute& a) {
      if (!fits_) return;
      if (count_ == kMaxAttributes) {
        fits_ = false;
        return;
      }
      const char* base = tag_.data();
      spans_[count_++] = Span{static_cast<uint16_t>(a.name.data() - base), static_cast<uint16_t>(a.name.size()),
                              static_cast<uint16_t>(a.value.data() - base), static_cast<uint16_t>(a.value.size()),
                              kNoColon, a.quote, false};
    }
    // Adds an attribute the quick scan read (it checks the limits itself).
    void add_plain(const Span& span) { spans_[count_++] = span; }
    void declares() { declares_ = true; }
    void plain() { plain_ = true; }
    size_t size() const { return count_; }
    const Span& span(size_t i) const { return spans_[i]; }
    // Called once the walk read every attribute without fault. The memo's reading of the
    // tag stored, or null when the memo is off or the tag does not fit.
    const Hit* store(TagAttributeMemo& memo) const;

   private:
    std::string_view tag_;
    bool fits_;
    bool declares_ = false;
    bool plain_ = false;
    size_t count_ = 0;
    std::array<Span, kMaxAttributes> spans_;  // the first count_ are set
  };

  // The thread's memo: one thread-local access, which also reaches the switches.
  static TagAttributeMemo& for_thread();

  // While one lives, the thread's memo neither finds nor stores anything: every reading
  // tokenises its tag (for the checks that compare the two ways).
  using Off = ThreadScopeOff<TagAttributeMemo>;
  static bool& thread_off_flag() { return for_thread().off_; }
  bool is_off() const { return off_; }
  // Whether a tag may be read by the quick scan (see quick_tag_scan.h).
  bool quick_scan_on() const { return !quick_scan_off_; }

  // The stored attributes when `tag` holds the bytes stored in its slot; null otherwise.
  const Hit* find(std::string_view tag) const {
    if (off_ || slots_ == nullptr) return nullptr;
    const Slot& s = slots_[slot_of(tag)];
    if (!s.held || tag.size() != s.size || std::memcmp(s.bytes.data(), tag.data(), s.size) != 0) return nullptr;
    return &s.hit;
  }
  // The quick scan's reading of `tag`, taken from the plain tag of its slot when the two
  // differ only inside attribute values as above, and then stored as `tag`'s; null
  // otherwise, and while the memo or the quick scan is off. Linear in the tag.
  const Hit* take_same_shape(std::string_view tag);
  void forget() {
    if (slots_ != nullptr)
      for (size_t i = 0; i < kSlots; ++i) slots_[i].held = false;
    ++stores_;
  }
  // What storing `tag` does when it is past the memo's limits: its slot holds nothing.
  void forget(std::string_view tag) {
    if (slots_ != nullptr) slots_[slot_of(tag)].held = false;
    ++stores_;
  }

 private:
  friend struct QuickTagScan;
  friend class StartTagReading;
  static constexpr size_t kSlots = 16;
  // The slot of a tag: by its length, which a tag of the same shape shares, and which
  // mostly differs between the tags of a paragraph and those of its runs.
  static size_t slot_of(std::string_view tag) { return tag.size() % kSlots; }
  static constexpr size_t kBlocks = kMaxTagBytes / 16;
  struct Slot {
    std::array<char, kMaxTagBytes> bytes{};  // the stored tag's bytes, the first `size`
    size_t size = 0;
    Hit hit{};
    // A plain tag's: bit i of value_bits[b] is set when byte 16 * b + i lies in a value.
    std::array<uint16_t, kBlocks> value_bits{};
    bool held = false;
  };
  // The slots, made at the thread's first store. The memo itself has no construction or
  // destruction, so that the thread's copy is reached without a guard, and stays small,
  // so that a thread that reads no tag (one started to free a document) does not make
  // and clear the slots with its thread-local storage. Freed when the thread ends.
  Slot& slot_to_store(std::string_view tag) {
    if (slots_ == nullptr) [[unlikely]]
      make_slots();
    return slots_[slot_of(tag)];
  }
  void make_slots();
  Slot* slots_ = nullptr;
  bool off_ = false;             // a TagAttributeMemo::Off lives on the thread
  bool quick_scan_off_ = false;  // a QuickTagScanOff lives on the thread
  bool reading_off_ = false;     // a StartTagReading::Off lives on the thread
  uint64_t stores_ = 0;          // tags stored or forgotten so far (what a StartTagReading checks)
};

// What reading a start tag for its scope leaves for the reading of its kept attributes:
// that the memo holds the tag's plain reading (see quick_tag_scan.h), so that the
// second reading takes it with no lookup and no comparison of the tag's bytes. The memo
// is reached once, when the note is made: a reader of many tags (the table walk) keeps
// one note for all of them, and spares the thread-local access of each.
//
// The note names the view it was made for, and the memo's count of stores then: it
// gives the memo's reading only for that same view while the memo has stored nothing
// since (the bytes under the view being, as for any view, those it was made over).
//
//   StartTagReading reading;
//   TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(tag, parent, reading));
//   TAVRO_ASSIGN_OR_RETURN(StartTagAttributes kept, collect_start_tag_attribute_list(tag, child, {}, reading));
class StartTagReading {
 public:
  StartTagReading() : memo_(&TagAttributeMemo::for_thread()) {}
  StartTagReading(const StartTagReading&) = delete;
  StartTagReading& operator=(const StartTagReading&) = delete;

  TagAttributeMemo& memo() const { return *memo_; }

  // Notes that `hit`, the memo's reading of a tag it holds, plain, is that of `tag` (its
  // bytes and this view); made only when the memo is on, so that it did store them.
  void note_plain(std::string_view tag, const TagAttributeMemo::Hit& hit) {
    noted_ = !memo_->is_off();
    tag_ = tag.data();
    size_ = tag.size();
    stores_ = memo_->stores_;
    hit_ = &hit;
  }
  void clear() { noted_ = false; }

  // The memo's plain reading of `tag` when the note is for this view and still holds;
  // null otherwise (and always while a StartTagReading::Off or a TagAttributeMemo::Off
  // lives).
  const TagAttributeMemo::Hit* plain_hit(std::string_view tag) const {
    const TagAttributeMemo& m = *memo_;
    // With nothing stored since the note, the noted reading is still held as it was.
    if (!noted_ || tag.data() != tag_ || tag.size() != size_ || m.stores_ != stores_ || m.off_ || m.reading_off_)
      return nullptr;
    return hit_;
  }

  // While one lives, no note is taken up: the kept attributes are read as without one
  // (for the checks that compare the two ways).
  using Off = ThreadScopeOff<StartTagReading>;
  static bool& thread_off_flag() { return TagAttributeMemo::for_thread().reading_off_; }

 private:
  TagAttributeMemo* memo_;
  const char* tag_ = nullptr;
  size_t size_ = 0;
  uint64_t stores_ = 0;
  const TagAttributeMemo::Hit* hit_ = nullptr;
  bool noted_ = false;
};

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_TAG_ATTRIBUTE_MEMO_H_
