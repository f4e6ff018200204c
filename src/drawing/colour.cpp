// Tested by tests/cpp/drawing/colour_test.cpp.
//
// A modifier child is captured whole and then read back: only when it holds nothing
// but blank text, comments and processing instructions is it a modifier; any other
// content makes it a retained child, so nothing inside it is lost.
#include "drawing/colour.h"

#include "core/str_cat.h"
#include "core/token_table.h"
#include "core/utf8.h"
#include "drawing/detail/child_reading.h"
#include "drawing/detail/tag_attributes.h"
#include "drawing/detail/values.h"
#include "drawing/reader_conventions.h"
#include "xml/capture.h"

namespace tavro::drawing {
namespace {

// Turns one colour element into a ColourChoice and back. For a start tag the reader loop collects
// modifiers and retained children first, and at the end tag hands both lists to
// colour_choice_from_tag, which parses the attributes of the saved start tag; an empty-element tag
// goes there directly. The writer replays both lists, using each retained child's position to
// restore the original order. This table serves both directions and is indexed by the enum value,
// so its order must match ColourModifierKind: LumMod is 16 and entry 16 is "lumMod".
constexpr std::array<std::string_view, kColourModifierKindCount> kModifierNames = {
    "tint",   "shade",  "comp",   "inv",     "gray",     "alpha",  "alphaOff", "alphaMod", "hue",     "hueOff",
    "hueMod", "sat",    "satOff", "satMod",  "lum",      "lumOff", "lumMod",   "red",      "redOff",  "redMod",
    "green",  "greenOff", "greenMod", "blue", "blueOff", "blueMod", "gamma",   "invGamma",
};

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Returns -1 for a character that is no hexadecimal digit; parse_rgb_hex tests for that before it
// combines two digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes upper-case digits whatever the case read, so "ff8000" comes back as "FF8000".
std::string hex_text(const Rgb& rgb) {
  std::string out;
  for (uint8_t b : rgb) {
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0xF];
  }
  return out;
}

// The modifier of a tag, or nothing when its local name is no modifier kind.
Result<std::optional<ColourModifier>, ColourError> modifier_from_tag(const xml::Event& tag) {
  const std::optional<ColourModifierKind> kind = colour_modifier_from_name(xml::local_name(tag.name));
  if (!kind) return std::optional<ColourModifier>();
  // A kind without a value does not ask for `val`, so a `val` found on such a tag stays among the
  // extra attributes and is written back from there.
  const bool valued = colour_modifier_has_value(*kind);
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs,
                         detail::split_attributes(tag.content, {valued ? "val" : "", ""}, detail::MatchBy::LocalName));
  ColourModifier m;
  m.kind = *kind;
  if (valued) {
    if (!attrs.known[0]) return Err(ColourError::missing_attribute(element_local_name(tag.name), "val"));
    const std::optional<int32_t> v = detail::parse_decimal_int32(*attrs.known[0]);
    if (!v) return Err(ColourError::invalid_val(element_local_name(tag.name), *attrs.known[0]));
    m.value = *v;
  }
  m.extra_attributes = std::move(attrs.extra);
  return std::optional<ColourModifier>(std::move(m));
}

}  // namespace

// Indexes without a bounds check, so the kind must be one of the declared enumerators.
std::string_view colour_modifier_name(ColourModifierKind kind) { return kModifierNames[static_cast<size_t>(kind)]; }

std::optional<ColourModifierKind> colour_modifier_from_name(std::string_view local) {
  if (std::optional<ColourModifierKind> v = token_enum<ColourModifierKind>(kModifierNames, local)) return *v;
  return std::nullopt;
}

bool colour_modifier_has_value(ColourModifierKind kind) {
  switch (kind) {
    case ColourModifierKind::Comp:
    case ColourModifierKind::Inv:
    case ColourModifierKind::Gray:
    case ColourModifierKind::Gamma:
    case ColourModifierKind::InvGamma:
      return false;
    // A kind added to the enum counts as valued unless it is listed above, and reading it then
    // fails when `val` is missing.
    default:
      return true;
  }
}

// The prefix is ignored here. The four names must stay in step with the branches of
// colour_choice_from_tag, which rejects other names.
bool is_colour_element_name(std::string_view qname) {
  const std::string_view local = xml::local_name(qname);
  return local == "srgbClr" || local == "sysClr" || local == "schemeClr" || local == "prstClr";
}

Result<Rgb, ColourError> parse_rgb_hex(std::string_view text) {
  // The length test keeps the indexing below in range and also rejects a leading '#'. For "1F8000"
  // the pairs give 1 * 16 + 15 = 31, then 128, then 0.
  if (text.size() != 6) return Err(ColourError::invalid_rgb(std::string(text)));
  Rgb rgb{};
  for (size_t i = 0; i < 3; ++i) {
    const int hi = hex_value(text[2 * i]);
    const int lo = hex_value(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return Err(ColourError::invalid_rgb(std::string(text)));
    rgb[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return rgb;
}

Result<ColourChoice, ColourError> colour_choice_from_tag(const xml::Event& tag, std::vector<ColourModifier> modifiers,
                                                         std::vector<RetainedChild> retained) {
  const std::string_view local = xml::local_name(tag.name);
  const bool system = local == "sysClr";
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs,
                         detail::split_attributes(tag.content, {"val", system ? "lastClr" : ""},
                                                  detail::MatchBy::LocalName));
  if (!attrs.known[0]) return Err(ColourError::missing_attribute(element_local_name(tag.name), "val"));
  ColourChoice c;
  // A reference, so the branches below can move the text out instead of copying it; `val` must not
  // be read after its branch has run.
  std::string& val = *attrs.known[0];
  if (local == "srgbClr") {
    TAVRO_ASSIGN_OR_RETURN(Rgb rgb, parse_rgb_hex(val));
    c.value = SrgbColour{rgb};
  } else if (local == "schemeClr") {
    c.value = SchemeColour{std::move(val)};
  } else if (local == "prstClr") {
    c.value = PresetColour{std::move(val)};
  } else if (system) {
    SystemColour s{std::move(val), std::nullopt};
    if (attrs.known[1]) {
      TAVRO_ASSIGN_OR_RETURN(Rgb last, parse_rgb_hex(*attrs.known[1]));
      s.last_colour = last;
    }
    c.value = std::move(s);
  } else {
    return Err(ColourError::unexpected_element(utf8_lossy(tag.name)));
  }
  c.modifiers = std::move(modifiers);
  c.retained = std::move(retained);
  c.extra_attributes = std::move(attrs.extra);
  return c;
}

Result<ColourChoice, ColourError> read_colour_choice(xml::Reader& reader, const xml::Event& start) {
  TAVRO_TRY(check_fixed_drawingml_prefix(start.content));
  // A view into start.name, and `start` is parsed again at the end tag, so the caller's event must
  // stay valid until the loop returns.
  const std::string_view local = xml::local_name(start.name);
  std::vector<ColourModifier> modifiers;
  std::vector<RetainedChild> retained;
  // The count of modifiers read so far. For the children tint, x, shade, the unknown x gets
  // position 1 and is written back between the two.
  const auto position = [&] { return static_cast<uint32_t>(modifiers.size()); };
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    switch (ev.kind) {
      case xml::EventKind::Start: {
        // Parsed before the content is known, so a valued modifier with a missing or malformed
        // `val` fails here even if its content would have made it a retained child.
        TAVRO_ASSIGN_OR_RETURN(std::optional<ColourModifier> m, modifier_from_tag(ev));
        TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader, ev));
        if (m && detail::is_plain_element(raw)) {
          // The prefix guard runs for accepted modifiers, which are written anew under `a`; a
          // retained child goes back as its captured text.
          TAVRO_TRY(check_fixed_drawingml_prefix(ev.content));
          modifiers.push_back(std::move(*m));
        } else {
          retained.push_back({std::move(raw), position()});
        }
        continue;
      }
      case xml::EventKind::Empty: {
        TAVRO_ASSIGN_OR_RETURN(std::optional<ColourModifier> m, modifier_from_tag(ev));
        if (m) {
          TAVRO_TRY(check_fixed_drawingml_prefix(ev.content));
          modifiers.push_back(std::move(*m));
        } else {
          retained.push_back({xml::serialize_empty_element(ev.content), position()});
        }
        continue;
      }
      case xml::EventKind::End:
        // Child elements are captured through their own end tags, so the end tag met at this level
        // is that of the colour.
        if (xml::local_name(ev.name) == local)
          return colour_choice_from_tag(start, std::move(modifiers), std::move(retained));
        continue;
      case xml::EventKind::Eof:
        return Err(xml::OxmlError::missing_element(
            str_cat({"closing ", element_local_name(start.name), " colour element"})));
      default:
        continue;
    }
  }
}

Result<ColourChoice, ColourError> read_colour_child(xml::Reader& reader, const xml::Event& tag) {
  // An empty-element tag has no end tag to stop at; sent through the loop, it would consume the
  // siblings that follow it in the container.
  if (tag.is_start()) return read_colour_choice(reader, tag);
  TAVRO_TRY(check_fixed_drawingml_prefix(tag.content));
  return colour_choice_from_tag(tag, {}, {});
}

void write_colour_choice(const ColourChoice& colour, xml::Writer& writer) {
  std::string_view name;
  std::string val;
  const Rgb* last = nullptr;
  if (const auto* s = std::get_if<SrgbColour>(&colour.value)) {
    name = "a:srgbClr";
    val = hex_text(s->rgb);
  } else if (const auto* sc = std::get_if<SchemeColour>(&colour.value)) {
    name = "a:schemeClr";
    val = sc->val;
  } else if (const auto* sy = std::get_if<SystemColour>(&colour.value)) {
    name = "a:sysClr";
    val = sy->val;
    if (sy->last_colour) last = &*sy->last_colour;
  } else {
    name = "a:prstClr";
    val = std::get<PresetColour>(colour.value).val;
  }
  writer.begin_tag(name);
  write_attribute(writer, "val", val);
  if (last != nullptr) writer.attribute("lastClr", hex_text(*last));
  write_extra_attributes(writer, colour.extra_attributes);
  if (colour.modifiers.empty() && colour.retained.empty()) {
    writer.finish_empty();
    return;
  }
  writer.finish_start();
  const size_t n = colour.modifiers.size();
  // Runs once more than there are modifiers. With two modifiers, the pass with i = 2 writes the
  // children that stood after the second one, then breaks before modifiers[2] is touched.
  for (size_t i = 0; i <= n; ++i) {
    write_retained_at_position(colour.retained, static_cast<uint32_t>(i), writer);
    if (i == n) break;
    const ColourModifier& m = colour.modifiers[i];
    writer.begin_tag(str_cat({"a:", colour_modifier_name(m.kind)}));
    // Goes by the presence of a value, not by the kind, so a ColourModifier built in code must
    // follow the rule stated at its value field.
    if (m.value) writer.attribute("val", std::to_string(*m.value));
    write_extra_attributes(writer, m.extra_attributes);
    writer.finish_empty();
  }
  writer.end(name);
}

}  // namespace tavro::drawing
