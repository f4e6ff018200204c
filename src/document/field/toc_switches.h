// The switches of a TOC field: which paragraphs a table of contents collects and how its
// entries look. Evaluating a TOC field gives these options and no text.
// Tested by tests/cpp/document/field/toc_switches_test.cpp.
//
//   parse_toc_switches(parse_field_instruction("TOC \\o \"1-3\" \\h"), text_only)
//       gives heading_levels 1-3 and hyperlinks
//
// Linear in the instruction.
#ifndef TAVRO_DOCUMENT_FIELD_TOC_SWITCHES_H_
#define TAVRO_DOCUMENT_FIELD_TOC_SWITCHES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "document/field/field_argument_text.h"
#include "document/field/field_error.h"
#include "document/field/toc_level.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {

struct TocCustomStyle {
  std::string style_name;  // trimmed of White_Space, never empty; not checked against the styles
  uint8_t level = kMinTocLevel;

  friend bool operator==(const TocCustomStyle&, const TocCustomStyle&) = default;
};

// \f: the TC fields to collect, all of them (no text) or those of one identifier.
struct TocEntryIdentifier {
  std::optional<std::string> text;  // the identifier; absent for \f without an argument

  friend bool operator==(const TocEntryIdentifier&, const TocEntryIdentifier&) = default;
};

struct TocOptions {
  // \o; 1-9 when none of \o, \t, \u and \f is present.
  std::optional<TocLevelRange> heading_levels;
  std::optional<TocLevelRange> omit_page_numbers;  // \n
  bool hyperlinks = false;                         // \h
  bool use_outline_levels = false;                 // \u
  // \z: hides the leader and page numbers in a web view only; the entries are the
  // same. Accepted because it stands in nearly every stored table of contents.
  bool web_view_hides_page_numbers = false;
  std::vector<TocCustomStyle> custom_styles;       // \t, in the order written
  std::optional<TocEntryIdentifier> tc_identifier;  // \f
  std::optional<std::string> bookmark;              // \b
  std::optional<std::string> sequence_identifier;   // \s, never empty
  std::optional<std::string> sequence_separator;    // \d, may be empty
  std::optional<std::string> page_separator;        // \p, exactly one character

  friend bool operator==(const TocOptions&, const TocOptions&) = default;
};

// The options of a TOC instruction. The switches are handled in instruction order, each
// argument read through `text` just before its switch (its failure is the result), a
// later switch replacing what an earlier one set. Fails with FieldSwitchNeedsText,
// FieldSwitchTakesNoArgument and FieldSwitchUnsupported (naming TOC), the level errors
// of parse_toc_level_range, TocPageSeparator, TocSequenceIdentifier, TocStylePairs and
// TocStyleName. Positional arguments (which the evaluation frame rules out) are ignored.
[[nodiscard]] Result<TocOptions, FieldError> parse_toc_switches(const oxml::FieldInstruction& instruction,
                                                                const FieldArgumentText& text);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_TOC_SWITCHES_H_
