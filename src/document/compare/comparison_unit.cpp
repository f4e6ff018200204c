// Tested by tests/cpp/document/compare/comparison_unit_test.cpp.
//
// A run becomes one unit per content item (text items split into pieces first), or one
// empty unit when it has none. Its retained fragments follow the content item they
// were read after: a fragment's position counts the modelled children before it, the
// w:rPr among them when the run has properties, so position v + 1 + k follows item k
// (v = 1 with properties) and the unit of that item takes it at v + 1; anything at or
// before the properties stays on the first unit. Text-box host markers stand for a
// whole text box and must stay where they are between units, so each becomes a unit.
#include "document/compare/comparison_unit.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "core/overloaded.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "document/compare/detail/signature_text.h"

namespace tavro::document {
namespace {

enum class UnitCharClass : uint8_t { Whitespace, Word, Other };

// Whitespace is tested first, then underscore, letters and numbers count as Word, and what remains
// is Other. So "a_1" is Word throughout, while a hyphen is Other.
UnitCharClass unit_char_class(char32_t c) {
  if (is_white_space(c)) return UnitCharClass::Whitespace;
  if (c == U'_' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return UnitCharClass::Word;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
      return UnitCharClass::Word;
    default:
      return UnitCharClass::Other;
  }
}

// The next character of `text` at `pos` and its length; a byte that is not UTF-8 is a
// character of its own of class Other.
std::pair<std::optional<char32_t>, size_t> unit_next_char(std::string_view text, size_t pos) {
  // decode_utf8 advances next on success. On failure the length is fixed at 1, so a caller's loop
  // moves on through malformed bytes.
  size_t next = pos;
  const std::optional<char32_t> c = decode_utf8(text, next);
  return {c, c ? next - pos : 1};
}

// A plain text search in which both strings must occur; the fragment is not parsed.
bool unit_is_text_box_host_marker(std::string_view fragment) {
  return fragment.find("urn:tavro:comparison:private") != std::string_view::npos &&
         fragment.find("textBoxHost") != std::string_view::npos;
}

// Content that is neither text nor deleted text counts as not whitespace.
bool unit_text_all_white_space(const oxml::RunContent& item) {
  if (const auto* t = std::get_if<oxml::RunText>(&item)) return is_all_white_space(t->value.text);
  if (const auto* t = std::get_if<oxml::RunDeletedText>(&item)) return is_all_white_space(t->value.text);
  return false;
}

// The properties are copied into each unit so that it can become a run of its own later; run_index
// keeps the link to the source run.
ComparisonUnit unit_of_run(const oxml::CT_R& run, size_t run_index) {
  ComparisonUnit unit;
  unit.properties = run.properties;
  unit.run_index = run_index;
  return unit;
}

// The units of one run appended to `units`.
void unit_append_run(std::vector<ComparisonUnit>& units, const oxml::CT_R& run, size_t run_index,
                      const ComparisonOptions& options) {
  // The vector may already hold units of earlier runs, so positions within this run are kept
  // relative to u0.
  const size_t u0 = units.size();
  const size_t n = run.content.size();
  std::vector<std::pair<size_t, size_t>> ranges;  // per content item, relative to u0
  ranges.reserve(n);
  const auto add_item = [&](oxml::RunContent item) {
    ComparisonUnit unit = unit_of_run(run, run_index);
    // Decided per piece, not per run: with whitespace ignored, "a b" gives two units that count
    // and one ignorable unit between them.
    unit.ignorable = is_ignorable_run_content(item, options);
    unit.content.emplace_back(std::move(item));
    units.push_back(std::move(unit));
  };
  for (const oxml::RunContent& item : run.content) {
    const size_t first = units.size() - u0;
    if (const auto* t = std::get_if<oxml::RunText>(&item)) {
      for (oxml::CT_Text& piece : split_text_into_units(t->value, options.ignore_whitespace, options.granularity))
        add_item(oxml::RunText{std::move(piece)});
    } else if (const auto* d = std::get_if<oxml::RunDeletedText>(&item)) {
      for (oxml::CT_Text& piece : split_text_into_units(d->value, options.ignore_whitespace, options.granularity))
        add_item(oxml::RunDeletedText{std::move(piece)});
    } else {
      add_item(item);
    }
    // The end is exclusive, and no range is empty because splitting returns at least one piece
    // even for empty text.
    ranges.emplace_back(first, units.size() - u0);
  }
  // The empty unit also guarantees that units[u0] exists for the lines below.
  if (n == 0) units.push_back(unit_of_run(run, run_index));
  // Drawings go to the first unit only, so turning the units back into runs does not repeat them.
  units[u0].alt_drawings = run.alt_drawings;

  const uint64_t v = run.properties ? 1 : 0;
  // A fragment without a position, or a position without a fragment, is left out.
  const size_t fragments = std::min(run.extra_xml.size(), run.extra_xml_positions.size());
  // The content item a fragment at position p follows, when it follows one.
  const auto item_after = [&](uint64_t p) -> std::optional<size_t> {
    // Positions past the end fall to the last item. With properties and three items, position 2
    // gives item 0 and position 9 gives item 2.
    if (n > 0 && p > v) return static_cast<size_t>(std::min<uint64_t>(n - 1, p - v - 1));
    return std::nullopt;
  };
  for (size_t j = 0; j < fragments; ++j) {
    if (unit_is_text_box_host_marker(run.extra_xml[j])) continue;
    const uint64_t position = run.extra_xml_positions[j];
    // The stored number carries a flag bit beside the count. The flag is split off before the
    // arithmetic and put back when the position is stored.
    const uint64_t p = position & oxml::kRunPositionMask;
    const uint64_t top = position & oxml::kHorizontalRuleBit;
    const std::optional<size_t> item = item_after(p);
    // The last piece of the item takes the fragment: for a text split in three it is the third.
    // This pass inserts nothing into the vector, so the ranges and this reference stay valid.
    ComparisonUnit& target = item ? units[u0 + ranges[*item].second - 1] : units[u0];
    target.extra_xml.push_back(run.extra_xml[j]);
    // A unit holds one content item, so v + 1 means directly after it. Otherwise the position is 0
    // for before the properties or v for after them.
    target.extra_xml_positions.push_back((item ? v + 1 : std::min(v, p)) | top);
  }
  // Markers come second because each insertion shifts the units behind it, which would spoil the
  // ranges used above. Adding the count of markers already inserted keeps their order: two markers
  // after an item ending at 1 land at 1 and 2. This relies on marker positions that do not
  // decrease.
  size_t markers = 0;
  for (size_t j = 0; j < fragments; ++j) {
    if (!unit_is_text_box_host_marker(run.extra_xml[j])) continue;
    const uint64_t position = run.extra_xml_positions[j];
    const std::optional<size_t> item = item_after(position & oxml::kRunPositionMask);
    ComparisonUnit marker = unit_of_run(run, run_index);
    marker.extra_xml.push_back(run.extra_xml[j]);
    marker.extra_xml_positions.push_back(v | (position & oxml::kHorizontalRuleBit));
    const size_t w = item ? ranges[*item].second : 0;
    units.insert(units.begin() + static_cast<std::ptrdiff_t>(u0 + w + markers), std::move(marker));
    ++markers;
  }
}

}  // namespace

// An ignorable unit is dropped only when it carries no fragment or drawing, so retained XML is not
// lost with it. A unit without content still survives if it has properties.
bool comparison_unit_survives(const ComparisonUnit& unit) {
  const bool bare = unit.extra_xml.empty() && unit.alt_drawings.empty();
  if (unit.ignorable && bare) return false;
  return !(unit.content.empty() && bare && !unit.properties);
}

// The ignorable flag and run_index have no place in a run and are left behind.
oxml::CT_R comparison_unit_run(const ComparisonUnit& unit) {
  oxml::CT_R run;
  run.properties = unit.properties;
  run.content = unit.content;
  run.extra_xml = unit.extra_xml;
  run.extra_xml_positions = unit.extra_xml_positions;
  run.alt_drawings = unit.alt_drawings;
  return run;
}

std::vector<ComparisonUnit> build_comparison_units(std::span<const oxml::CT_R> runs, const ComparisonOptions& options) {
  std::vector<ComparisonUnit> units;
  units.reserve(runs.size());
  for (size_t k = 0; k < runs.size(); ++k) unit_append_run(units, runs[k], k, options);
  return units;
}

// The pieces joined in order give back the text, and each inherits preserve_space. For "foo bar!"
// Words gives "foo", " ", "bar" and "!", while WholeRun with whitespace ignored gives "foo", " "
// and "bar!".
std::vector<oxml::CT_Text> split_text_into_units(const oxml::CT_Text& text, bool ignore_whitespace,
                                                 ComparisonGranularity granularity) {
  const std::string_view s = text.text;
  std::vector<oxml::CT_Text> pieces;
  const auto piece = [&](size_t from, size_t to) {
    pieces.push_back(oxml::CT_Text{std::string(s.substr(from, to - from)), text.preserve_space});
  };
  if (s.empty() || (granularity == ComparisonGranularity::WholeRun && !ignore_whitespace)) {
    pieces.push_back(text);
    return pieces;
  }
  // The class that splits: whitespace or not for WholeRun, the three classes for
  // Words, every character for the rest.
  const auto class_of = [granularity](const std::optional<char32_t>& c) {
    // WholeRun gets this far only when whitespace is ignored; folding Word into Other then leaves
    // whitespace as the sole boundary.
    const UnitCharClass k = c ? unit_char_class(*c) : UnitCharClass::Other;
    if (granularity == ComparisonGranularity::WholeRun) {
      return k == UnitCharClass::Whitespace ? UnitCharClass::Whitespace : UnitCharClass::Other;
    }
    return k;
  };
  const bool every_character =
      granularity != ComparisonGranularity::WholeRun && granularity != ComparisonGranularity::Words;
  size_t start = 0;
  size_t pos = 0;
  std::optional<UnitCharClass> current;
  while (pos < s.size()) {
    const auto [c, length] = unit_next_char(s, pos);
    const UnitCharClass k = class_of(c);
    // The first test prevents an empty piece at the start, where current is still unset.
    if (pos > start && (every_character || k != current)) {
      piece(start, pos);
      start = pos;
    }
    current = k;
    pos += length;
  }
  // The loop closes a piece only when the next one begins, so the last is added here; it is never
  // empty because s is not.
  piece(start, s.size());
  return pieces;
}

bool is_ignorable_run_content(const oxml::RunContent& item, const ComparisonOptions& options) {
  if (options.ignore_fields && std::holds_alternative<Box<oxml::Field>>(item)) return true;
  if (options.ignore_comments && std::holds_alternative<oxml::CommentReference>(item)) return true;
  if (!options.ignore_whitespace) return false;
  return unit_text_all_white_space(item);
}

// Ignorable content is replaced by a fixed label, so two different ignored fields compare equal,
// yet their fragments, positions and drawings still count.
std::string unit_signature(const ComparisonUnit& unit) {
  std::string out;
  if (unit.ignorable) {
    const oxml::RunContent* item = unit.content.empty() ? nullptr : unit.content.data();
    if (item && std::holds_alternative<Box<oxml::Field>>(*item)) {
      out += "ignored:field";
    } else if (item && std::holds_alternative<oxml::CommentReference>(*item)) {
      out += "ignored:comment";
    } else {
      out += "ignored:whitespace";
    }
    out += ':';
    detail::render_text_list(out, unit.extra_xml);
    out += ':';
    detail::render_position_list(out, unit.extra_xml_positions);
    out += ':';
    detail::render_drawing_list(out, unit.alt_drawings);
    return out;
  }
  if (unit.content.size() == 1) {
    // A comment reference that is not ignored is identified by its id and also includes the run
    // properties, which are not passed to the ordinary form below.
    if (const auto* reference = std::get_if<oxml::CommentReference>(unit.content.data())) {
      out += "comment:";
      detail::render_signed(out, reference->id);
      out += ':';
      detail::render_run_properties(out, unit.properties);
      out += ':';
      detail::render_text_list(out, unit.extra_xml);
      out += ':';
      detail::render_drawing_list(out, unit.alt_drawings);
      return out;
    }
  }
  detail::render_exact_run_signature(out, unit.content, unit.extra_xml, unit.extra_xml_positions);
  return out;
}

// Units that would not survive get a signature too, so signature k belongs to unit k.
std::vector<std::string> unit_signatures(std::span<const ComparisonUnit> units) {
  std::vector<std::string> out;
  out.reserve(units.size());
  for (const ComparisonUnit& unit : units) out.push_back(unit_signature(unit));
  return out;
}

// Entry k is the number of surviving units before run k, and the last entry is the total. Runs
// with 2, 0 and 3 survivors give 0, 2, 2, 5.
std::vector<size_t> projected_unit_indexes(std::span<const oxml::CT_R> runs, const ComparisonOptions& options) {
  std::vector<size_t> before(runs.size() + 1, 0);
  std::vector<ComparisonUnit> units;
  for (size_t k = 0; k < runs.size(); ++k) {
    units.clear();
    unit_append_run(units, runs[k], k, options);
    before[k + 1] = before[k] + static_cast<size_t>(std::count_if(units.begin(), units.end(), comparison_unit_survives));
  }
  return before;
}

// A position beyond the last run gives the total and position 0 gives 0. Each call splits the
// preceding runs anew, so projected_unit_indexes suits repeated lookups better.
size_t projected_unit_index(std::span<const oxml::CT_R> runs, size_t position, const ComparisonOptions& options) {
  return projected_unit_indexes(runs.first(std::min(position, runs.size())), options).back();
}

}  // namespace tavro::document
