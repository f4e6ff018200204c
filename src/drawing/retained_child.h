// The unmodelled content of a DrawingML record: child elements kept as XML text with
// their place among the modelled children, and attributes kept as text pairs.
// Tested by tests/cpp/drawing/retained_child_test.cpp.
//
// Each record says what its positions mean (a slot number, or the number of list
// entries before the child). A writer calls write_retained_at_position at each slot
// between its modelled children; an entry whose position names no slot of its
// container is never written.
//
//   write_retained_at_position(scheme.retained, 12, writer);  // after folHlink
#ifndef TAVRO_DRAWING_RETAINED_CHILD_H_
#define TAVRO_DRAWING_RETAINED_CHILD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/writer.h"

namespace tavro::drawing {

struct RetainedChild {
  std::string raw;        // the element with its subtree as captured, or its empty-element tag
  uint32_t position = 0;  // where it goes back; see the owning record
  friend bool operator==(const RetainedChild&, const RetainedChild&) = default;
};

// (qualified name exactly as written, value with references resolved), document order.
using ExtraAttributes = std::vector<std::pair<std::string, std::string>>;

// Appends the raw bytes of every entry at `position`, in list order, verbatim.
// Linear in the list.
void write_retained_at_position(const std::vector<RetainedChild>& retained, uint32_t position,
                                xml::Writer& writer);

// Closes the open tag `name` (begin_tag and its attributes written) around the
// children at position 0: an empty-element tag when the list is empty.
void finish_with_retained(std::string_view name, const std::vector<RetainedChild>& retained, xml::Writer& writer);

// Adds ` name="value"` to the open tag through the writer's escaping, so that the
// value reads back the same: the five predefined characters, and tab, line feed and
// carriage return as character references (attribute-value normalisation would turn
// them into spaces). A character XML 1.0 forbids is left out and recorded in the
// writer's forbidden_character(), which the part writer refuses.
void write_attribute(xml::Writer& writer, std::string_view name, std::string_view value);

// An optional attribute: nothing when absent; a text through write_attribute, a
// boolean as "1" or "0", an integer in plain decimal.
void write_optional_attribute(xml::Writer& writer, std::string_view name, const std::optional<std::string>& value);
void write_optional_attribute(xml::Writer& writer, std::string_view name, const std::optional<bool>& value);
template <typename Integer>
void write_optional_attribute(xml::Writer& writer, std::string_view name, const std::optional<Integer>& value) {
  if (value) writer.attribute(name, std::to_string(*value));
}

// write_attribute for every pair, in order.
void write_extra_attributes(xml::Writer& writer, const ExtraAttributes& attributes);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_RETAINED_CHILD_H_
