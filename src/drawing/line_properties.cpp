// Tested by tests/cpp/drawing/line_properties_test.cpp.
#include "drawing/line_properties.h"

#include <algorithm>

#include <array>
#include <string>

#include "core/utf8.h"
#include "drawing/detail/child_reading.h"
#include "drawing/detail/tag_attributes.h"
#include "drawing/detail/values.h"
#include "drawing/reader_conventions.h"
#include "xml/reader.h"

namespace tavro::drawing {
namespace {

using xml::Event;
using xml::local_name;

// In this and the next three tables the index of a token is the number of its enumerator. The
// readers cast index to enum and the *_token functions go the other way, so a table and its enum
// must change together.
constexpr std::array<std::string_view, 3> kCapTokens = {"rnd", "sq", "flat"};
// Same order as PresetLineDash: "lgDash" is at index 5, as LgDash is.
constexpr std::array<std::string_view, 11> kDashTokens = {
    "solid",   "dot",        "sysDot",    "dash",         "sysDash",      "lgDash",
    "dashDot", "sysDashDot", "lgDashDot", "lgDashDotDot", "sysDashDotDot",
};
constexpr std::array<std::string_view, 6> kEndKindTokens = {"none", "triangle", "stealth", "diamond", "oval", "arrow"};
constexpr std::array<std::string_view, 3> kEndSizeTokens = {"sm", "med", "lg"};

LineError invalid_line(const Event& tag, std::string_view attribute, std::string_view value) {
  return LineError::invalid_attribute(element_local_name(tag.name), std::string(attribute), std::string(value));
}

// An absent attribute gives an empty optional, a known token its enumerator and an unknown one an
// error. type="oval" is at index 4 and becomes LineEndKind::Oval. Callers must name Enum, as it
// can't be deduced from the arguments; N is.
template <class Enum, size_t N>
Result<std::optional<Enum>, LineError> optional_token(const Event& tag, std::string_view attribute,
                                                      const std::array<std::string_view, N>& tokens) {
  const std::optional<std::string> text = find_attribute_by_local_name(tag.content, attribute);
  if (!text) return std::optional<Enum>();
  const std::optional<size_t> i = detail::token_index(tokens, *text);
  if (!i) return Err(invalid_line(tag, attribute, *text));
  return std::optional<Enum>(static_cast<Enum>(*i));
}

// Turns the end of input into an error, so the loops built on it need only stop at an end tag and
// can't spin on truncated input.
Result<Event, LineError> next_line_child(xml::Reader& reader, std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(Event ev, detail::next_child(reader, local));
  if (ev.is_eof()) return Err(xml::OxmlError::missing_element(detail::closing_text(local)));
  return ev;
}

Result<std::vector<RetainedChild>, LineError> read_retained_children(xml::Reader& reader, const Event& start) {
  std::vector<RetainedChild> out;
  // An empty element has no end tag; reading on would take its following siblings for children.
  if (start.is_empty()) return out;
  const std::string_view local = local_name(start.name);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_line_child(reader, local));
    if (ev.is_end()) return out;
    TAVRO_TRY(detail::retain_child(reader, ev, out, 0));
  }
}

// Missing, unreadable and non-positive values are all errors: "0" parses but is refused by
// require_positive_value.
Result<int32_t, LineError> required_int(const Event& tag, std::string_view attribute) {
  const std::optional<std::string> text = find_attribute_by_local_name(tag.content, attribute);
  if (!text) return Err(LineError::missing_attribute(element_local_name(tag.name), std::string(attribute)));
  const std::optional<int32_t> v = detail::parse_decimal_int32(*text);
  if (!v) return Err(invalid_line(tag, attribute, *text));
  TAVRO_TRY(require_positive_value(local_name(tag.name), attribute, *v));
  return *v;
}

Result<DashStop, LineError> read_dash_stop(xml::Reader& reader, const Event& tag) {
  DashStop stop;
  TAVRO_ASSIGN_OR_RETURN(stop.dash_length, required_int(tag, "d"));
  TAVRO_ASSIGN_OR_RETURN(stop.space_length, required_int(tag, "sp"));
  // Read even though a stop has no modelled children: this takes the reader past the end of the
  // ds, so that read_custom_dash continues with the next sibling.
  TAVRO_ASSIGN_OR_RETURN(stop.retained, read_retained_children(reader, tag));
  return stop;
}

Result<CustomDash, LineError> read_custom_dash(xml::Reader& reader, const Event& start) {
  CustomDash dash;
  // An empty custDash is valid here and gives no stops; write_dash has a matching case.
  if (start.is_empty()) return dash;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_line_child(reader, "custDash"));
    if (ev.is_end()) return dash;
    if (local_name(ev.name) == "ds") {
      TAVRO_ASSIGN_OR_RETURN(DashStop stop, read_dash_stop(reader, ev));
      dash.stops.push_back(std::move(stop));
    } else {
      // The position counts the stops before the child: one that follows the first ds gets 1.
      TAVRO_TRY(detail::retain_child(reader, ev, dash.retained, static_cast<uint32_t>(dash.stops.size())));
    }
  }
}

// The caller passes only round, bevel or miter. Whatever is not round or bevel is read as a miter,
// so another kind of join needs its own branch here as well as in the caller's condition.
Result<LineJoin, LineError> read_line_join(xml::Reader& reader, const Event& tag) {
  const std::string_view name = local_name(tag.name);
  TAVRO_ASSIGN_OR_RETURN(std::vector<RetainedChild> retained, read_retained_children(reader, tag));
  if (name == "round") return LineJoin(RoundJoin{std::move(retained)});
  if (name == "bevel") return LineJoin(BevelJoin{std::move(retained)});
  MiterJoin miter;
  // Without lim the limit stays empty, so that write_join adds no attribute the source did not
  // have.
  if (const std::optional<std::string> lim = find_attribute_by_local_name(tag.content, "lim")) {
    miter.limit = detail::parse_decimal_int32(*lim);
    if (!miter.limit) return Err(invalid_line(tag, "lim", *lim));
    TAVRO_TRY(require_positive_value("miter", "lim", *miter.limit));
  }
  miter.retained = std::move(retained);
  return LineJoin(std::move(miter));
}

// The three attributes stay optional instead of taking defaults, which lets write_line_end leave
// out those that were absent.
Result<LineEnd, LineError> read_line_end(xml::Reader& reader, const Event& tag) {
  LineEnd end;
  TAVRO_ASSIGN_OR_RETURN(end.kind, optional_token<LineEndKind>(tag, "type", kEndKindTokens));
  TAVRO_ASSIGN_OR_RETURN(end.width, optional_token<LineEndSize>(tag, "w", kEndSizeTokens));
  TAVRO_ASSIGN_OR_RETURN(end.length, optional_token<LineEndSize>(tag, "len", kEndSizeTokens));
  TAVRO_ASSIGN_OR_RETURN(end.retained, read_retained_children(reader, tag));
  return end;
}

Result<LineProperties, LineError> read_line_attributes(const Event& tag) {
  // attrs.known follows the order of the names passed in: 0 is w, 1 is cap. Reordering the names
  // means changing the indexes below.
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs,
                         detail::split_attributes(tag.content, {"w", "cap"}, detail::MatchBy::QualifiedName));
  LineProperties line;
  if (attrs.known[0]) {
    line.width = detail::parse_decimal_uint32(*attrs.known[0]);
    if (!line.width) return Err(invalid_line(tag, "w", *attrs.known[0]));
    // Zero is a valid width, unlike a dash length or miter limit, so only the upper bound is
    // tested. A number that is too large has its own error, apart from text that does not parse.
    if (*line.width > kMaxLineWidth) return Err(LineError::width_out_of_range(*line.width));
  }
  if (attrs.known[1]) {
    const std::optional<size_t> i = detail::token_index(kCapTokens, *attrs.known[1]);
    if (!i) return Err(invalid_line(tag, "cap", *attrs.known[1]));
    line.cap = static_cast<LineCap>(*i);
  }
  line.extra_attributes = std::move(attrs.extra);
  return line;
}

// The gate to line.fill: only these four names reach the fill readers, which keeps out the picture
// fill that write_line_properties refuses.
bool is_line_fill_element_name(std::string_view local) {
  return local == "noFill" || local == "solidFill" || local == "gradFill" || local == "pattFill";
}

}  // namespace

// These four functions index their tables without a check, so the argument must be one of the
// enumerators.
std::string_view line_cap_token(LineCap v) { return kCapTokens[static_cast<size_t>(v)]; }
std::string_view preset_line_dash_token(PresetLineDash v) { return kDashTokens[static_cast<size_t>(v)]; }
std::string_view line_end_kind_token(LineEndKind v) { return kEndKindTokens[static_cast<size_t>(v)]; }
std::string_view line_end_size_token(LineEndSize v) { return kEndSizeTokens[static_cast<size_t>(v)]; }

// Shared by this reader and the writer, so that both refuse the same values.
Result<void, LineError> require_positive_value(std::string_view element, std::string_view attribute,
                                               int32_t value) {
  if (value > 0) return Ok{};
  return Err(LineError::invalid_attribute(std::string(element), std::string(attribute), std::to_string(value)));
}

// Each child is matched by local name and goes to its slot if that is still empty. The `!line.x`
// tests send a repeat to the last branch: a round after a miter is retained at position 3 or
// later, and the miter stays the join.
Result<LineProperties, LineError> read_line_properties(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(Event start, detail::first_tag(reader));
  if (start.is_eof()) return Err(xml::OxmlError::missing_element("DrawingML line properties"));
  // The name is raw input and may not be valid UTF-8, hence the lossy conversion for the message.
  if (local_name(start.name) != "ln") return Err(LineError::unexpected_element(utf8_lossy(start.name)));
  TAVRO_ASSIGN_OR_RETURN(LineProperties line, read_line_attributes(start));
  // Tested after the attributes are read, so an empty ln with w="12700" still returns its width.
  if (start.is_empty()) return line;
  // Never lowered: a child read after a later-slot one (a repeat of a modelled child
  // above all) is written after it, so that a second read models the same children.
  uint32_t position = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_line_child(reader, "ln"));
    if (ev.is_end()) return line;
    const std::string_view name = local_name(ev.name);
    if (is_line_fill_element_name(name) && !line.fill) {
      TAVRO_ASSIGN_OR_RETURN(line.fill, ev.is_start() ? read_fill_element(reader, ev) : read_empty_fill_element(ev));
      // With the order tailEnd, solidFill, the position is 5 after the first and stays 5 here; an
      // unknown child that follows is then retained at 5, not 1.
      position = std::max<uint32_t>(position, 1);
    } else if (name == "prstDash" && !line.dash) {
      PresetDash dash;
      // Without val the preset stays Solid, and the writer then spells out val="solid".
      if (const std::optional<std::string> val = find_attribute_by_local_name(ev.content, "val")) {
        const std::optional<size_t> i = detail::token_index(kDashTokens, *val);
        if (!i) return Err(invalid_line(ev, "val", *val));
        dash.preset = static_cast<PresetLineDash>(*i);
      }
      TAVRO_ASSIGN_OR_RETURN(dash.retained, read_retained_children(reader, ev));
      line.dash = std::move(dash);
      position = std::max<uint32_t>(position, 2);
    } else if (name == "custDash" && !line.dash) {
      // Both dash elements share one slot, so whichever comes first is modelled and the other is
      // retained.
      TAVRO_ASSIGN_OR_RETURN(CustomDash dash, read_custom_dash(reader, ev));
      line.dash = std::move(dash);
      position = std::max<uint32_t>(position, 2);
    } else if ((name == "round" || name == "bevel" || name == "miter") && !line.join) {
      TAVRO_ASSIGN_OR_RETURN(line.join, read_line_join(reader, ev));
      position = std::max<uint32_t>(position, 3);
    } else if (name == "headEnd" && !line.head_end) {
      TAVRO_ASSIGN_OR_RETURN(line.head_end, read_line_end(reader, ev));
      position = std::max<uint32_t>(position, 4);
    } else if (name == "tailEnd" && !line.tail_end) {
      TAVRO_ASSIGN_OR_RETURN(line.tail_end, read_line_end(reader, ev));
      position = std::max<uint32_t>(position, 5);
    } else {
      // Takes every child that fits no branch above, repeats included, at the latest slot reached
      // so far.
      TAVRO_TRY(detail::retain_child(reader, ev, line.retained, position));
    }
  }
}

}  // namespace tavro::drawing
