// Tested by tests/cpp/document/field/toc_switches_test.cpp.
#include "document/field/toc_switches.h"

#include <string_view>
#include <utility>

#include "core/unicode.h"
#include "core/utf8.h"

namespace tavro::document {
namespace {

// Translates the switches of a TOC instruction into one options value, stopping at the first
// error. Each switch has its argument resolved to text, is dispatched on its one-letter name and
// writes its own option. The helpers check the page separator and split the style list, while
// level numbers go through the shared level parsers with the labels below, which tell the errors
// apart. Once the loop ends, a default heading range is filled in if no switch chose a source of
// entries.
constexpr std::string_view kHeadingLabel = "TOC heading";
constexpr std::string_view kOmittedLabel = "TOC omitted page-number";
constexpr std::string_view kStyleLabel = "TOC style";

// Counts a decoded character, not bytes, so a two-byte "é" passes and "ab" does not. Where
// decoding fails, a lone byte still counts as one character.
bool is_one_character(std::string_view s) {
  size_t pos = 0;
  if (s.empty()) return false;
  if (!decode_utf8(s, pos)) return s.size() == 1;
  return pos == s.size();
}

// Splits at every comma and reads the pieces as name and level in turn: "Title,1,Quote,2" gives
// Title at 1 and Quote at 2. A style name therefore cannot contain a comma.
Result<std::vector<TocCustomStyle>, FieldError> parse_custom_styles(std::string_view argument) {
  std::vector<std::string_view> pieces;
  for (size_t start = 0;;) {
    const size_t comma = argument.find(',', start);
    pieces.push_back(argument.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // There is always at least one piece, so an empty argument fails here, as does a trailing comma:
  // "Title,1," makes three pieces.
  if (pieces.size() % 2 != 0) return Err(FieldError::of(FieldErrorKind::TocStylePairs));
  std::vector<TocCustomStyle> styles;
  styles.reserve(pieces.size() / 2);
  for (size_t i = 0; i < pieces.size(); i += 2) {
    const std::string_view name = trim_white_space(pieces[i]);
    if (name.empty()) return Err(FieldError::of(FieldErrorKind::TocStyleName));
    TAVRO_ASSIGN_OR_RETURN(const uint8_t level, parse_toc_level(pieces[i + 1], kStyleLabel));
    // The pieces are views into the argument, so the name is copied to outlive it.
    styles.push_back(TocCustomStyle{std::string(name), level});
  }
  return styles;
}

}  // namespace

Result<TocOptions, FieldError> parse_toc_switches(const oxml::FieldInstruction& instruction,
                                                  const FieldArgumentText& text) {
  const std::string& field = instruction.name;
  TocOptions options;
  bool source_switch = false;
  for (const oxml::FieldSwitch& s : instruction.switches) {
    std::optional<std::string> argument;
    // Resolved before the name is examined, so a failure to read the argument is reported even for
    // an unknown switch.
    if (s.argument) {
      TAVRO_ASSIGN_OR_RETURN(std::string resolved, text(*s.argument));
      argument = std::move(resolved);
    }
    const auto needs_text = [&] { return Err(FieldError::of_field(FieldErrorKind::FieldSwitchNeedsText, field, s.name)); };
    const auto takes_none = [&] {
      return Err(FieldError::of_field(FieldErrorKind::FieldSwitchTakesNoArgument, field, s.name));
    };
    // Longer or empty names become '\0' and fall to the default case.
    const char c = s.name.size() == 1 ? s.name.front() : '\0';
    switch (c) {
      case 'b':
        if (!argument) return needs_text();
        options.bookmark = std::move(argument);
        break;
      case 'd':
        if (!argument) return needs_text();
        options.sequence_separator = std::move(argument);
        break;
      case 'f':
        // Two levels of optional: the outer one records that \f was present, the inner one whether
        // it named an identifier.
        options.tc_identifier = TocEntryIdentifier{std::move(argument)};
        source_switch = true;
        break;
      case 'h':
        if (argument) return takes_none();
        options.hyperlinks = true;
        break;
      case 'n':
        if (argument) {
          TAVRO_ASSIGN_OR_RETURN(options.omit_page_numbers, parse_toc_level_range(*argument, kOmittedLabel));
        } else {
          // A default TocLevelRange is 1 to 9, so a bare \n omits the page numbers of every level.
          options.omit_page_numbers = TocLevelRange{};
        }
        break;
      case 'o':
        if (argument) {
          TAVRO_ASSIGN_OR_RETURN(options.heading_levels, parse_toc_level_range(*argument, kHeadingLabel));
        } else {
          options.heading_levels = TocLevelRange{};
        }
        source_switch = true;
        break;
      case 'p':
        if (!argument) return needs_text();
        if (!is_one_character(*argument)) return Err(FieldError::of(FieldErrorKind::TocPageSeparator));
        options.page_separator = std::move(argument);
        break;
      case 's':
        if (!argument) return needs_text();
        if (argument->empty()) return Err(FieldError::of(FieldErrorKind::TocSequenceIdentifier));
        options.sequence_identifier = std::move(argument);
        break;
      case 't': {
        if (!argument) return needs_text();
        // A second \t replaces the whole list and does not add to it.
        TAVRO_ASSIGN_OR_RETURN(options.custom_styles, parse_custom_styles(*argument));
        source_switch = true;
        break;
      }
      case 'z':
        if (argument) return takes_none();
        options.web_view_hides_page_numbers = true;
        break;
      case 'u':
        if (argument) return takes_none();
        options.use_outline_levels = true;
        source_switch = true;
        break;
      default:
        if (argument) return takes_none();
        return Err(FieldError::of_field(FieldErrorKind::FieldSwitchUnsupported, field, s.name));
    }
  }
  if (!source_switch) options.heading_levels = TocLevelRange{};
  return options;
}

}  // namespace tavro::document
