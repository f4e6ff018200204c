// What the readers of DrawingML text properties share: exact-name attribute helpers,
// the typeface record (a:latin, a:ea, a:cs, a:sym, a:buFont) with its reader, the
// rule that an element holds nothing, and the rule that places the children of a
// property element into schema slots.
// Tested by tests/cpp/drawing/text_property_reading_test.cpp.
//
// Unlike the shape readers these compare attribute names exactly: a:typeface is not
// `typeface`. Values are unescaped once. All functions are linear in what they read.
//
//   TAVRO_ASSIGN_OR_RETURN(TextTypeface latin, read_text_typeface(captured, "latin"));
#ifndef TAVRO_DRAWING_TEXT_PROPERTY_READING_H_
#define TAVRO_DRAWING_TEXT_PROPERTY_READING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/token_table.h"
#include "drawing/drawing_error.h"
#include "drawing/reader_conventions.h"
#include "drawing/retained_child.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::drawing {

struct TextTypeface {
  std::string typeface;               // required, non-empty
  ExtraAttributes extra_attributes;   // every other attribute (panose, ...), unescaped
  friend bool operator==(const TextTypeface&, const TextTypeface&) = default;
};

// The unescaped value of the attribute named exactly `name`, or nothing (also for a
// malformed list or a value that does not unescape).
std::optional<std::string> find_attribute_value(const xml::Event& tag, std::string_view name);

// MissingElement "closing DrawingML {local}", for input that ends inside a text element.
xml::OxmlError closing_text_element(std::string_view local);

// find_attribute_value, required and non-empty.
// Errors: MissingAttribute (the tag's local name, `name`).
[[nodiscard]] Result<std::string, TextError> require_attribute(const xml::Event& tag, std::string_view name);

// Absent, or exactly "0", "1", "false", "true".
// Errors: InvalidAttribute (the tag's local name, `name`, the value).
[[nodiscard]] Result<std::optional<bool>, TextError> read_boolean_attribute(const xml::Event& tag,
                                                                          std::string_view name);

// Every attribute not named exactly one of `names`, unescaped, in document order.
// Errors: Xml with XmlAttr (a malformed list), Utf8 or InvalidValue (a name that is
// not UTF-8 or not a qualified XML name, detail::check_kept_attribute_name) or the
// unescaping error.
[[nodiscard]] Result<ExtraAttributes, TextError> collect_other_attributes(const xml::Event& tag,
                                                                          std::span<const std::string_view> names);

// An enumerated attribute named exactly `name`: absent, or one of `tokens` (an
// enumeration in the table's order).
// Errors: InvalidAttribute (the tag's local name, `name`, the value).
template <typename Enum, size_t N>
[[nodiscard]] Result<std::optional<Enum>, TextError> read_token_attribute(
    const xml::Event& tag, std::string_view name, const std::array<std::string_view, N>& tokens) {
  const std::optional<std::string> v = find_attribute_value(tag, name);
  if (!v) return std::optional<Enum>();
  const std::optional<Enum> e = token_enum<Enum>(tokens, *v);
  if (!e) return Err(TextError::invalid_attribute(element_local_name(tag.name), std::string(name), *v));
  return e;
}

// A plain decimal followed by "%" ("-25.5%"), the percentage form of the text values;
// it has no range.
bool is_percentage_text(std::string_view text);

// Consumes the content of the element `local` whose start tag was just read, allowing
// only blank text and comments.
// Errors: UnexpectedElement with a child's qualified name, or with `local` for other
// content or a foreign end tag; Xml MissingElement "closing DrawingML {local}".
[[nodiscard]] Result<void, TextError> expect_empty_content(xml::Reader& reader, std::string_view local);

// The first tag of a buffer's reader: the one element a text reader is given.
// Errors: Xml MissingElement `missing` when there is none.
[[nodiscard]] Result<xml::Event, TextError> first_text_tag(xml::Reader& reader, std::string_view missing);

// first_text_tag, which must have the local name `local`, through the prefix guard.
// Errors: Xml MissingElement `local`; UnexpectedElement (its qualified name); the guard.
[[nodiscard]] Result<xml::Event, TextError> open_text_element(xml::Reader& reader, std::string_view local);

// The typeface element of `bytes`, whose local name must be `local`.
// Errors: Xml MissingElement `local` (no element), the prefix guard; UnexpectedElement
// (another element, or content); MissingAttribute typeface.
[[nodiscard]] Result<TextTypeface, TextError> read_text_typeface(std::string_view bytes, std::string_view local);

// One row of a slot table: a child local name, its slot (from 1), and whether it is
// modelled (read by the caller) or retained.
struct TextSlot {
  std::string_view name;
  uint32_t slot = 0;
  bool modelled = false;
};

// The slot rule over the content of the element `local` whose start tag was just
// read. Each child is captured (or serialized); a name outside `table` is retained at
// the counter; a name in slot s fails as Duplicate when s was seen, else is retained
// at max(counter, s - 1) or handed to `read_modelled` with its bytes, and the counter
// becomes max(counter, s).
// Errors: Duplicate (the second name); Xml MissingElement "closing DrawingML {local}";
// capture errors; those of `read_modelled`.
using ReadModelledChild = std::function<Result<void, TextError>(std::string_view name, std::string_view bytes)>;
[[nodiscard]] Result<void, TextError> read_slotted_children(xml::Reader& reader, std::string_view local,
                                                            std::span<const TextSlot> table,
                                                            std::vector<RetainedChild>& retained,
                                                            const ReadModelledChild& read_modelled);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_TEXT_PROPERTY_READING_H_
