// Tested by tests/cpp/oxml/properties/property_order_test.cpp.
//
// The ordering relation and the interleaving of retained fragments. The relation is
// computed from a per-fragment ordering pair (slot, value) plus the index; the merge
// walks the serialization of the modelled children with a pull reader, counts the
// occurrences of each slot, and writes the fragments due before each modelled child.
#include "oxml/properties/property_order.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include "core/token_table.h"
#include "oxml/properties/detail/property_slots.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

using detail::kPprSlots;
using detail::kRprSlots;

struct OrderingPair {
  uint8_t slot;
  uint64_t value;
};

// The live copy of the dual-recorded child: the first position of the direction slot
// with the live-copy bit, as (index, occurrence).
struct Pivot {
  bool found = false;
  size_t index = 0;
  uint64_t occurrence = 0;
};

Pivot find_pivot(const RetainedOrderInput& in) {
  const std::vector<RetainedChildPosition>& pos = *in.positions;
  for (size_t j = 0; j < pos.size(); ++j)
    if (pos[j].slot == in.direction_slot && (pos[j].key & kLiveCopyBit) != 0) return Pivot{true, j, pos[j].occurrence()};
  return Pivot{};
}

// Step 1 of the ordering: the pair (slot, value) of fragment i.
OrderingPair ordering_pair(const RetainedOrderInput& in, const Pivot& pivot, size_t i) {
  const std::vector<RetainedChildPosition>& pos = *in.positions;
  const uint8_t s = pos[i].slot;
  uint64_t v = pos[i].occurrence();
  if (s == in.direction_slot && pivot.found) {
    const uint64_t m = pivot.occurrence;
    v = (m < v || (m == v && pivot.index < i)) ? 1 : 0;
  }
  if (in.has_change && s >= in.change_slot) return OrderingPair{in.change_slot, 0};
  return OrderingPair{s, v};
}

bool ordered_before(const RetainedOrderInput& in, size_t a, size_t b) {
  const Pivot pivot = find_pivot(in);
  const OrderingPair pa = ordering_pair(in, pivot, a);
  const OrderingPair pb = ordering_pair(in, pivot, b);
  if (pa.slot != pb.slot) return pa.slot < pb.slot;
  if (pa.value != pb.value) return pa.value < pb.value;
  return a < b;
}

}  // namespace

namespace {

// A table's names by hash (of length, first and last byte), probed in order from their
// hash's place: every property child of every container is looked up, and a walk of
// forty names cost more than the rest of reading a child. The first of equal names
// keeps its place, as token_index finds it.
template <size_t N>
class SlotIndex {
 public:
  static constexpr size_t kPlaces = 128;  // more than twice the names: probes stay short
  static_assert(N < kPlaces / 2 && N < 255);

  constexpr explicit SlotIndex(const std::array<std::string_view, N>& names) : names_(names) {
    for (size_t i = 0; i < N; ++i) {
      if (find(names[i])) continue;
      size_t at = hash(names[i]);
      while (places_[at] != 0) at = (at + 1) % kPlaces;
      places_[at] = static_cast<uint8_t>(i + 1);
    }
  }

  constexpr std::optional<size_t> find(std::string_view name) const {
    if (name.empty()) return std::nullopt;
    for (size_t at = hash(name);; at = (at + 1) % kPlaces) {
      const uint8_t i = places_[at];
      if (i == 0) return std::nullopt;
      if (names_[i - 1] == name) return i - 1;
    }
  }

 private:
  static constexpr size_t hash(std::string_view name) {
    if (name.empty()) return 0;
    return (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 + static_cast<unsigned char>(name.back())) %
           kPlaces;
  }

  const std::array<std::string_view, N>& names_;
  std::array<uint8_t, kPlaces> places_{};
};

constexpr SlotIndex kPprSlotIndex(kPprSlots);
constexpr SlotIndex kRprSlotIndex(kRprSlots);

}  // namespace

uint8_t ppr_child_schema_slot(std::string_view local_name) {
  if (std::optional<size_t> i = kPprSlotIndex.find(local_name)) return static_cast<uint8_t>(*i);
  return kPprLastSlot;
}

uint8_t rpr_child_schema_slot(std::string_view local_name) {
  if (local_name == "del") return kRprMarkerSlot;
  if (std::optional<size_t> i = kRprSlotIndex.find(local_name)) return static_cast<uint8_t>(*i);
  return kRprLastSlot;
}

RetainedOrderInput retained_order_input(const CT_PPr& c) {
  return RetainedOrderInput{&c.revision_xml_positions, c.change.has_value(), c.bidi.has_value(),
                            kPprDirectionSlot, kPprChangeSlot};
}

RetainedOrderInput retained_order_input(const CT_RPr& c) {
  return RetainedOrderInput{&c.revision_xml_positions, c.change.has_value(), c.rtl.has_value(),
                            kRprDirectionSlot, kRprChangeSlot};
}

bool compare_ppr_children_canonical(const CT_PPr& container, size_t a, size_t b) {
  return ordered_before(retained_order_input(container), a, b);
}

bool compare_rpr_children_canonical(const CT_RPr& container, size_t a, size_t b) {
  return ordered_before(retained_order_input(container), a, b);
}

RetainedInterleaver::RetainedInterleaver(const RetainedOrderInput& in) {
  const std::vector<RetainedChildPosition>& pos = *in.positions;
  for (size_t i = 0; i < pos.size(); ++i) {
    const uint64_t key = pos[i].key;
    if ((key & kLiveCopyBit) != 0) continue;
    if (!in.has_direction && pos[i].slot == in.direction_slot && (key & kSupersededCopyBit) != 0)
      continue;
    order_.push_back(i);
  }
  // The pivot is found once and the pairs computed once, then sorted with the index as
  // the last key: the same total order as the relation, in O(n log n).
  std::vector<Entry> pair_of(pos.size());
  const Pivot pivot = find_pivot(in);
  for (size_t i : order_) {
    const OrderingPair p = ordering_pair(in, pivot, i);
    pair_of[i] = Entry{p.slot, p.value};
  }
  std::sort(order_.begin(), order_.end(), [&pair_of](size_t a, size_t b) {
    const Entry& x = pair_of[a];
    const Entry& y = pair_of[b];
    if (x.slot != y.slot) return x.slot < y.slot;
    if (x.value != y.value) return x.value < y.value;
    return a < b;
  });
  keys_.reserve(order_.size());
  for (size_t i : order_) keys_.push_back(pair_of[i]);
}

std::vector<size_t> RetainedInterleaver::before_modelled_child(uint8_t slot, uint64_t occurrence) {
  std::vector<size_t> out;
  while (cursor_ < order_.size()) {
    const Entry& e = keys_[cursor_];
    if (e.slot < slot || (e.slot == slot && e.value <= occurrence)) {
      out.push_back(order_[cursor_]);
      ++cursor_;
    } else {
      break;
    }
  }
  return out;
}

std::vector<size_t> RetainedInterleaver::remaining() {
  std::vector<size_t> out(order_.begin() + static_cast<std::ptrdiff_t>(cursor_), order_.end());
  cursor_ = order_.size();
  return out;
}

}  // namespace tavro::oxml

namespace tavro::oxml {
namespace {

struct MergeInput {
  const std::vector<std::string>* fragments;
  RetainedOrderInput order;
  uint8_t (*slot_of)(std::string_view local);
  std::string_view change_local;  // "pPrChange" or "rPrChange"
};

// Copies the element whose start tag `start` was just read, with its content.
Result<void, xml::OxmlError> copy_element(xml::Reader& reader, xml::Writer& writer, const xml::Event& start) {
  writer.write(start);
  size_t depth = 1;
  while (depth > 0) {
    auto ev = reader.next();
    if (!ev) return Err(xml::OxmlError::xml(std::move(ev).error()));
    if (ev->is_eof()) return Ok{};
    if (ev->is_start()) ++depth;
    if (ev->is_end()) --depth;
    writer.write(*ev);
  }
  return Ok{};
}

Result<void, xml::OxmlError> merge(xml::Writer& writer, std::string_view modelled, const MergeInput& in) {
  const std::vector<std::string>& fragments = *in.fragments;
  const bool placed = !fragments.empty() && in.order.positions->size() == fragments.size();
  RetainedInterleaver interleaver(in.order);
  std::array<uint64_t, 256> counters{};
  bool fallback_written = fragments.empty();
  const auto write_fragments = [&](const std::vector<size_t>& indices) {
    for (size_t i : indices) writer.append_raw(fragments[i]);
  };
  const auto write_fallback = [&] {
    if (fallback_written) return;
    for (const std::string& f : fragments) writer.append_raw(f);
    fallback_written = true;
  };

  xml::Reader reader(modelled);
  bool in_container = false;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml::OxmlError::xml(std::move(ev).error()));
    if (ev->is_eof()) return Ok{};
    if (!in_container) {
      if (ev->is_start()) {
        writer.write(*ev);
        in_container = true;
      } else if (ev->is_empty()) {
        // A container with no modelled child, written as one tag: open it for the
        // fragments, if there are any.
        if (fragments.empty()) {
          writer.write(*ev);
          return Ok{};
        }
        writer.start_raw(ev->content);
        if (placed) {
          write_fragments(interleaver.remaining());
        } else {
          write_fallback();
        }
        writer.end(ev->name);
        return Ok{};
      } else {
        writer.write(*ev);
      }
      continue;
    }
    if (ev->is_end()) {
      if (placed) {
        write_fragments(interleaver.remaining());
      } else {
        write_fallback();
      }
      writer.write(*ev);
      in_container = false;
      continue;
    }
    if (ev->is_tag()) {
      const std::string_view local = xml::local_name(ev->name);
      const uint8_t slot = in.slot_of(local);
      if (placed) {
        write_fragments(interleaver.before_modelled_child(slot, counters[slot]));
      } else if (local == in.change_local) {
        write_fallback();
      }
      ++counters[slot];
      if (ev->is_start()) {
        TAVRO_TRY(copy_element(reader, writer, *ev));
      } else {
        writer.write(*ev);
      }
      continue;
    }
    writer.write(*ev);
  }
}

}  // namespace

Result<void, xml::OxmlError> merge_retained_ppr_children(xml::Writer& writer, std::string_view modelled,
                                                       const CT_PPr& container) {
  return merge(writer, modelled,
               MergeInput{&container.revision_xml, retained_order_input(container), ppr_child_schema_slot,
                          "pPrChange"});
}

Result<void, xml::OxmlError> merge_retained_rpr_children(xml::Writer& writer, std::string_view modelled,
                                                       const CT_RPr& container) {
  return merge(writer, modelled,
               MergeInput{&container.revision_xml, retained_order_input(container), rpr_child_schema_slot,
                          "rPrChange"});
}

}  // namespace tavro::oxml

namespace tavro::oxml {
namespace {

// The reordered container, or nothing when the written children are not the source's.
Result<std::optional<std::string>, xml::OxmlError> restore_source_child_order(
    std::string_view written, const std::vector<uint8_t>& source_slots, uint8_t (*slot_of)(std::string_view)) {
  struct Child {
    uint8_t slot;
    size_t begin;
    size_t end;
  };
  std::vector<Child> children;
  size_t content_begin = 0;
  size_t content_end = 0;
  xml::Reader reader(written);
  // Only the container and its direct children are looked at; a child with content is
  // passed over whole.
  for (bool in_container = false;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml::OxmlError::xml(std::move(ev).error()));
    if (ev->is_eof()) return std::optional<std::string>();
    if (!in_container) {
      if (!ev->is_start()) {
        if (ev->is_tag()) return std::optional<std::string>();  // a container without children
        continue;
      }
      in_container = true;
      content_begin = ev->end;
      continue;
    }
    if (ev->is_end()) {
      content_end = ev->begin;
      break;
    }
    if (!ev->is_tag()) return std::optional<std::string>();
    Child c{slot_of(xml::local_name(ev->name)), ev->begin, ev->end};
    if (ev->is_start()) {
      for (size_t depth = 1; depth > 0;) {
        auto inner = reader.next();
        if (!inner) return Err(xml::OxmlError::xml(std::move(inner).error()));
        if (inner->is_eof()) return std::optional<std::string>();
        if (inner->is_start()) ++depth;
        if (inner->is_end()) --depth;
        c.end = inner->end;
      }
    }
    children.push_back(c);
  }
  const size_t repeats = static_cast<size_t>(std::count_if(
      source_slots.begin(), source_slots.end(), [](uint8_t s) { return (s & kSourceRepeatBit) != 0; }));
  if (children.size() != source_slots.size() - repeats) return std::optional<std::string>();
  // Per slot, the written children of that slot in written order; the source's slot
  // sequence then takes them one by one, a repeat copying the last one taken.
  std::array<std::vector<size_t>, 256> by_slot;
  for (size_t i = 0; i < children.size(); ++i) by_slot[children[i].slot].push_back(i);
  std::array<size_t, 256> taken{};
  std::string out(written.substr(0, content_begin));
  out.reserve(written.size());
  for (uint8_t entry : source_slots) {
    const uint8_t slot = entry & ~kSourceRepeatBit;
    const bool repeat = (entry & kSourceRepeatBit) != 0;
    if (repeat ? taken[slot] == 0 : taken[slot] == by_slot[slot].size()) return std::optional<std::string>();
    const Child& c = children[by_slot[slot][repeat ? taken[slot] - 1 : taken[slot]++]];
    out.append(written.substr(c.begin, c.end - c.begin));
  }
  out.append(written.substr(content_end));
  return std::optional<std::string>(std::move(out));
}

}  // namespace

Result<void, xml::OxmlError> write_in_source_child_order(xml::Writer& writer, std::string_view written,
                                                         const std::vector<uint8_t>& source_slots,
                                                         uint8_t (*slot_of)(std::string_view)) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> restored,
                         restore_source_child_order(written, source_slots, slot_of));
  xml::Reader reader(restored ? std::string_view(*restored) : written);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml::OxmlError::xml(std::move(ev).error()));
    if (ev->is_eof()) return Ok{};
    writer.write(*ev);
  }
}

}  // namespace tavro::oxml
