// Retained children of the property containers: the position records that say where an
// unmodelled child goes back among the modelled ones, the attributes a modelled element
// carries beyond its model, and the list bookkeeping of dual-recorded copies.
// Tested by tests/cpp/oxml/common/retained_child_test.cpp.
//
// A container (`w:pPr`, `w:rPr`) keeps every child it does not model as one completed
// fragment in `revision_xml`, and beside it, at the same index, a `RetainedChildPosition`
// in `revision_xml_positions`. The two lists always have the same length; every routine
// here keeps them parallel. All operations are linear in the list length.
//
//   std::vector<std::string> xml; std::vector<RetainedChildPosition> pos;
//   push_dual_recorded_fragment(xml, pos, "<w:rtl/>", 32, 0);  // key has kLiveCopyBit
#ifndef TAVRO_OXML_COMMON_RETAINED_CHILD_H_
#define TAVRO_OXML_COMMON_RETAINED_CHILD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/compact_string.h"

namespace tavro::oxml {

// Marks the raw copy of the occurrence of a dual-recorded child whose value the model
// holds (the writer writes the model in its place).
inline constexpr uint64_t kLiveCopyBit = uint64_t{1} << 63;
// Marks an earlier raw copy of a dual-recorded child that a later occurrence replaced.
inline constexpr uint64_t kSupersededCopyBit = uint64_t{1} << 62;
// The occurrence value: before which modelled child of the slot the fragment goes.
inline constexpr uint64_t kOccurrenceMask = kSupersededCopyBit - 1;

// Where one retained child of `w:pPr` or `w:rPr` goes back: before the modelled child
// of `slot` that has `key & kOccurrenceMask` earlier modelled siblings of that slot.
struct RetainedChildPosition {
  uint8_t slot = 0;  // schema slot of the container's child table
  uint64_t key = 0;  // occurrence value in bits 0..61, copy marks in bits 62 and 63

  uint64_t occurrence() const { return key & kOccurrenceMask; }
  friend bool operator==(const RetainedChildPosition&, const RetainedChildPosition&) = default;
};

// An attribute of a modelled element that the model has no field for, kept so that the
// writer can put it back on the element. Namespace declarations are not kept here: a
// prefix that only the element itself or the container declared comes back as an extra
// `xmlns:P` entry (is_word false), so the written element still binds what it uses.
//
// Names and values are compact (16 bytes, inline up to 15): the model holds one of these
// for each rsid and paragraph id of the body, and nearly all of them are that short.
struct ExtraAttribute {
  CompactString name;    // qualified name as written ("w:hint", "w14:paraId", "xmlns:w14")
  CompactString value;   // decoded value (entity and character references expanded)
  bool is_word = false;  // the prefix is a Word prefix: write it under the writer's own
                         // Word prefix with the local name after the first colon

  friend bool operator==(const ExtraAttribute&, const ExtraAttribute&) = default;
};

// The extra attributes of one modelled child of a container, keyed by the child's slot.
// A later occurrence of the same child merges into the entry: an attribute of the same
// name replaces the earlier value, a new name is appended.
struct ModelledChildAttributes {
  uint8_t slot = 0;
  std::vector<ExtraAttribute> attributes;

  friend bool operator==(const ModelledChildAttributes&, const ModelledChildAttributes&) = default;
};

// Merges `attributes` into the entry of `slot` (created at the end when missing).
// Nothing happens when `attributes` is empty.
void merge_modelled_child_attributes(std::vector<ModelledChildAttributes>& list, uint8_t slot,
                                     const std::vector<ExtraAttribute>& attributes);
// The same, moving the attributes given into the list.
void merge_modelled_child_attributes(std::vector<ModelledChildAttributes>& list, uint8_t slot,
                                     std::vector<ExtraAttribute>&& attributes);

// The extra attributes kept for `slot`, or nullptr.
const std::vector<ExtraAttribute>* find_modelled_child_attributes(
    const std::vector<ModelledChildAttributes>& list, uint8_t slot);

// Appends `attributes` to `into`, replacing an attribute of the same name in place.
// Linear in both sizes.
void merge_extra_attributes(std::vector<ExtraAttribute>& into,
                            const std::vector<ExtraAttribute>& attributes);

// If a position of `slot` carries kLiveCopyBit, it loses it and gains kSupersededCopyBit
// (occurrence bits unchanged). Then appends the fragment with the position
// (slot, occurrence | kLiveCopyBit). The lists hold at most one live copy per slot when
// all live copies come from this routine. Amortised O(1) per call over a container.
void push_dual_recorded_fragment(std::vector<std::string>& fragments,
                                 std::vector<RetainedChildPosition>& positions, std::string fragment,
                                 uint8_t slot, uint64_t occurrence);

// Runs once when a container ends. Unless `last_had_extra_attributes`, the last live copy
// of `slot` is removed with its position, and every other position of the slot gets the
// occurrence 1 when it stood after the removed copy (greater occurrence, or equal and a
// later index) and 0 otherwise; mark bits stay.
void settle_dual_recorded_copies(std::vector<std::string>& fragments,
                                 std::vector<RetainedChildPosition>& positions, uint8_t slot,
                                 bool last_had_extra_attributes);

// Insert at `index`, which must be at most the list's length (the readers pass a length
// they took earlier from the same, never shrunk, list).
void insert_retained_fragment(std::vector<std::string>& fragments, size_t index, std::string fragment);
void insert_position_record(std::vector<RetainedChildPosition>& positions, size_t index, uint8_t slot);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_RETAINED_CHILD_H_
