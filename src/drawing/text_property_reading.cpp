// Tested by tests/cpp/drawing/text_property_reading_test.cpp.
#include "drawing/text_property_reading.h"

#include <algorithm>

#include "core/str_cat.h"
#include "core/utf8.h"
#include "drawing/detail/child_reading.h"
#include "drawing/detail/tag_attributes.h"
#include "drawing/detail/values.h"
#include "drawing/reader_conventions.h"
#include "xml/attributes.h"
#include "xml/unescape.h"

namespace tavro::drawing {
// Shared by expect_empty_content and read_slotted_children, so input that ends too early gives the
// same error from both.
xml::OxmlError closing_text_element(std::string_view local) {
  return xml::OxmlError::missing_element(str_cat({"closing DrawingML ", utf8_lossy(local)}));
}

// Walks the attribute list from its start and stops at the first match, so whatever stands after
// the match is not looked at. A fault further along the list surfaces when
// collect_other_attributes goes over the same tag.
std::optional<std::string> find_attribute_value(const xml::Event& tag, std::string_view name) {
  xml::Attributes attrs(tag.content, 0, /*check_duplicates=*/false);
  for (;;) {
    auto next = attrs.next();
    if (!next || !*next) return std::nullopt;
    if ((**next).name != name) continue;
    auto v = xml::unescape((**next).value);
    if (!v) return std::nullopt;
    return std::move(v).value();
  }
}

Result<std::string, TextError> require_attribute(const xml::Event& tag, std::string_view name) {
  std::optional<std::string> v = find_attribute_value(tag, name);
  // An empty value counts as absent: typeface="" fails the same way as no typeface.
  if (!v || v->empty()) return Err(TextError::missing_attribute(element_local_name(tag.name), std::string(name)));
  return std::move(*v);
}

Result<std::optional<bool>, TextError> read_boolean_attribute(const xml::Event& tag, std::string_view name) {
  const std::optional<std::string> v = find_attribute_value(tag, name);
  // An absent attribute is a success holding an empty optional, which stays distinct from an
  // explicit false.
  if (!v) return std::optional<bool>();
  const std::optional<bool> b = detail::parse_xsd_boolean(*v);
  if (!b) return Err(text_invalid_attribute(element_local_name(tag.name), name, *v));
  return b;
}

Result<ExtraAttributes, TextError> collect_other_attributes(const xml::Event& tag,
                                                            std::span<const std::string_view> names) {
  ExtraAttributes out;
  xml::Attributes attrs(tag.content, 0, /*check_duplicates=*/true);
  TAVRO_TRY(xml::for_each_attribute(
      attrs,
      [&](const xml::Attribute& a) -> Result<void, xml::OxmlError> {
        // Names the caller models are passed over before any check or unescaping. The comparison
        // takes the whole qualified name, so with `sz` in the list an a:sz is still kept.
        if (std::find(names.begin(), names.end(), a.name) != names.end()) return Ok{};
        TAVRO_TRY(detail::check_kept_attribute_name(a.name));
        auto v = xml::unescape(a.value);
        if (!v) return Err(xml::OxmlError::xml(std::move(v).error()));
        out.emplace_back(std::string(a.name), std::move(v).value());
        return Ok{};
      },
      xml::OxmlError::xml_attr));
  return out;
}

bool is_percentage_text(std::string_view text) {
  // The empty test must come first, since back() on an empty view is undefined. For "-25.5%" the
  // last character is cut and "-25.5" is tested.
  return !text.empty() && text.back() == '%' && is_plain_decimal(text.substr(0, text.size() - 1));
}

Result<void, TextError> expect_empty_content(xml::Reader& reader, std::string_view local) {
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    switch (ev.kind) {
      case xml::EventKind::Start:
      case xml::EventKind::Empty:
        return Err(TextError::unexpected_element(utf8_lossy(ev.name)));
      case xml::EventKind::Text:
        if (!std::all_of(ev.content.begin(), ev.content.end(), xml::is_xml_space))
          return Err(TextError::unexpected_element(utf8_lossy(local)));
        continue;
      case xml::EventKind::Comment:
        continue;
      case xml::EventKind::End:
        if (xml::local_name(ev.name) == local) return Ok{};
        return Err(TextError::unexpected_element(utf8_lossy(local)));
      case xml::EventKind::Eof:
        return Err(closing_text_element(local));
      default:
        return Err(TextError::unexpected_element(utf8_lossy(local)));
    }
  }
}

Result<xml::Event, TextError> first_text_tag(xml::Reader& reader, std::string_view missing) {
  TAVRO_ASSIGN_OR_RETURN(xml::Event tag, detail::first_tag(reader));
  if (tag.is_eof()) return Err(xml::OxmlError::missing_element(utf8_lossy(missing)));
  return tag;
}

Result<xml::Event, TextError> open_text_element(xml::Reader& reader, std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(xml::Event tag, first_text_tag(reader, local));
  // The name is tested before the prefix guard, so a different element is reported as unexpected
  // whatever its prefixes are.
  if (xml::local_name(tag.name) != local) return Err(TextError::unexpected_element(utf8_lossy(tag.name)));
  TAVRO_TRY(check_fixed_drawingml_prefix(tag.content));
  return tag;
}

Result<TextTypeface, TextError> read_text_typeface(std::string_view bytes, std::string_view local) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(xml::Event tag, open_text_element(reader, local));
  TextTypeface out;
  TAVRO_ASSIGN_OR_RETURN(out.typeface, require_attribute(tag, "typeface"));
  constexpr std::string_view kTypeface[] = {"typeface"};
  TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_other_attributes(tag, kTypeface));
  // An empty-element tag has no end tag to consume, so the content check applies to a start tag
  // alone.
  if (tag.is_start()) TAVRO_TRY(expect_empty_content(reader, local));
  return out;
}

Result<void, TextError> read_slotted_children(xml::Reader& reader, std::string_view local,
                                              std::span<const TextSlot> table, std::vector<RetainedChild>& retained,
                                              const ReadModelledChild& read_modelled) {
  uint32_t counter = 0;
  std::vector<uint32_t> seen;  // slots met; tables are short
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_child(reader, local));
    if (ev.is_eof()) return Err(closing_text_element(local));
    if (ev.is_end()) return Ok{};
    const std::string_view name = xml::local_name(ev.name);
    // Takes in the whole subtree, which leaves the reader at the next sibling. `bytes` lives for
    // this one pass, so read_modelled must not keep a view of it.
    TAVRO_ASSIGN_OR_RETURN(std::string bytes, detail::child_xml(reader, ev));
    const auto row = std::find_if(table.begin(), table.end(), [&](const TextSlot& s) { return s.name == name; });
    if (row == table.end()) {
      // The counter does not move here, so unknown children in a row share one position and keep
      // their order in the list.
      retained.push_back({std::move(bytes), counter});
      continue;
    }
    // Slots are compared, not names: noFill followed by solidFill, both in slot 2 of the run
    // table, is a duplicate reported under solidFill.
    if (std::find(seen.begin(), seen.end(), row->slot) != seen.end())
      return Err(TextError::duplicate(utf8_lossy(name)));
    seen.push_back(row->slot);
    if (row->modelled) {
      TAVRO_TRY(read_modelled(name, bytes));
    } else {
      // With counter 0, a retained child of slot 4 goes to position 3 and the counter becomes 4; a
      // child of slot 1 met next goes to max(4, 0) = 4, behind it. The test for slot 0 keeps the
      // unsigned subtraction from wrapping.
      retained.push_back({std::move(bytes), std::max(counter, row->slot == 0 ? 0 : row->slot - 1)});
    }
    counter = std::max(counter, row->slot);
  }
}

}  // namespace tavro::drawing
