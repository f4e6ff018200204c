// Canonical order of the children of `w:pPr` and `w:rPr`: the schema slot tables, the
// ordering of retained fragments among the modelled children, and the merge that the
// property writers run to interleave them. Tested by tests/cpp/oxml/properties/property_order_test.cpp.
//
// Each retained fragment carries a (slot, key) position. Ordering key of fragment i:
// the occurrence bits of its key, except that (1) in the direction slot (bidi, rtl) the
// key becomes 0 or 1 by whether the fragment stood before or after the live copy of the
// dual-recorded child, and (2) with a modelled change element every fragment of the
// change slot or later collapses to (change slot, 0), so the change element ends the
// container. Ties break by index, so the order is total and every sort agrees.
//
// Fragments are ordered through a list of indices and never copied. The comparison
// functions search the pivot at each call (O(n)); RetainedInterleaver searches it once
// and sorts in O(n log n), so a hostile container with many fragments stays cheap.
#ifndef TAVRO_OXML_PROPERTIES_PROPERTY_ORDER_H_
#define TAVRO_OXML_PROPERTIES_PROPERTY_ORDER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/common/retained_child.h"
#include "oxml/properties/run_properties.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// Slot of a w:pPr child by local name, 0 (pStyle) to 35 (pPrChange); 36 for any other.
// Exact and case-sensitive; cannot fail.
uint8_t ppr_child_schema_slot(std::string_view local_name);
// Slot of a w:rPr child by local name, 0 (rStyle) to 40 (rPrChange), ins and del 39;
// 41 for any other.
uint8_t rpr_child_schema_slot(std::string_view local_name);

// True when the fragment at index a goes strictly before the fragment at index b (both
// indices within revision_xml_positions).
bool compare_ppr_children_canonical(const CT_PPr& container, size_t a, size_t b);
bool compare_rpr_children_canonical(const CT_RPr& container, size_t a, size_t b);

// Writes `written`, a container as a property writer produced it (start tag, children,
// end tag), with its children put back in the order its source had them:
// `source_slots` holds the slot of each child of the source, in source order, as
// `slot_of` gives it by local name (SourceChildOrder). Reordered only when the written
// children have exactly the source's slots, repeated slots counted, and nothing but
// elements between them; an entry marked as a repeat copies the child written last of
// its slot;
// otherwise (an edit added or removed a child) `written` is written as it is, in the
// writer's schema order. Children of one slot keep their written order. The events go
// through `writer`, so that its line breaks apply. Fails with the reader's error over
// `written`. Linear in its size.
[[nodiscard]] Result<void, xml::OxmlError> write_in_source_child_order(xml::Writer& writer, std::string_view written,
                                                                     const std::vector<uint8_t>& source_slots,
                                                                     uint8_t (*slot_of)(std::string_view));

// Bit 7 of a source-order entry: the child repeats, byte for byte, the child of its slot
// before it (a repeat the reader did not read again); it is written as a copy of that
// child. Slots stay below it.
inline constexpr uint8_t kSourceRepeatBit = 0x80;

// The slot of every child element of the container the reader stands in, when they
// are out of schema order (a slot lower than one before it) or one repeats the one
// before it; empty otherwise, so that the writer's order stands. Fed one child at a
// time by the property readers.
//
// Nearly every container is in schema order and its list is dropped: the slots of the
// first kInline children are held in place, so that such a container allocates nothing
// (a growing vector cost each w:rPr and w:pPr a few allocations and frees).
class SourceChildOrder {
 public:
  static constexpr size_t kInline = 32;

  void add(uint8_t slot) {
    if (size_ != 0 && slot < (last() & ~kSourceRepeatBit)) keep_ = true;
    if (size_ < kInline) {
      inline_[size_++] = slot;
      return;
    }
    // Past the inline slots every slot is in spill_, the first ones copied there.
    if (size_ == kInline) spill_.assign(inline_.begin(), inline_.end());
    spill_.push_back(slot);
    ++size_;
  }
  // The child just added repeats the one before it of its slot.
  void mark_last_as_repeat() {
    last() |= kSourceRepeatBit;
    keep_ = true;
  }
  std::vector<uint8_t> take() {
    if (!keep_) return {};
    if (size_ > kInline) return std::move(spill_);
    return std::vector<uint8_t>(inline_.begin(), inline_.begin() + static_cast<std::ptrdiff_t>(size_));
  }

 private:
  uint8_t& last() { return size_ > kInline ? spill_.back() : inline_[size_ - 1]; }

  std::array<uint8_t, kInline> inline_;  // the first slots; only the first size_ are set
  size_t size_ = 0;                      // children added
  std::vector<uint8_t> spill_;           // every slot, once more than kInline were added
  bool keep_ = false;
};

// The constants and lists one container contributes to the ordering.
struct RetainedOrderInput {
  const std::vector<RetainedChildPosition>* positions = nullptr;
  bool has_change = false;     // a modelled change element is present
  bool has_direction = false;  // the dual-recorded property (bidi, rtl) is set
  uint8_t direction_slot = 0;
  uint8_t change_slot = 0;
};
RetainedOrderInput retained_order_input(const CT_PPr& container);
RetainedOrderInput retained_order_input(const CT_RPr& container);

// The retained fragments of a container in writing order, handed out as the writer
// meets the modelled children. Live copies never take part; superseded copies of the
// direction slot take part only while the direction property is set.
class RetainedInterleaver {
 public:
  explicit RetainedInterleaver(const RetainedOrderInput& input);

  // Indices of the fragments to write before the modelled child of `slot` that has
  // `occurrence` earlier siblings of that slot: every fragment not yet handed out whose
  // ordering pair is at most (slot, occurrence).
  std::vector<size_t> before_modelled_child(uint8_t slot, uint64_t occurrence);
  // Every fragment not yet handed out, for the container's end.
  std::vector<size_t> remaining();

  // The sorted participating indices (for tests and the writers' fallbacks).
  const std::vector<size_t>& order() const { return order_; }

 private:
  struct Entry {
    uint8_t slot;
    uint64_t value;
  };
  std::vector<size_t> order_;
  std::vector<Entry> keys_;  // by position in order_
  size_t cursor_ = 0;
};

// Writes the container: `modelled` is the serialization of the modelled children alone
// (a container start tag, the children in slot order, the end tag; an empty container
// when nothing is modelled). When the retained fragments and their positions have the
// same length, fragments are interleaved canonically; otherwise all fragments follow
// the last modelled child before the change element, in reading order. Fails with the
// reader's error on `modelled` and the writer's error.
[[nodiscard]] Result<void, xml::OxmlError> merge_retained_ppr_children(xml::Writer& writer,
                                                                     std::string_view modelled,
                                                                     const CT_PPr& container);
[[nodiscard]] Result<void, xml::OxmlError> merge_retained_rpr_children(xml::Writer& writer,
                                                                     std::string_view modelled,
                                                                     const CT_RPr& container);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_PROPERTIES_PROPERTY_ORDER_H_
