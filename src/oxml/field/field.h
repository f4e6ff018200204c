// Field, one Word field held in run content, with where it came from, its legacy form
// data, and the tests the writers use to decide how to write it back.
// Tested by tests/cpp/oxml/field/field_instruction_test.cpp.
//
// A field read from a document keeps everything as read in its Parsed source (the XML,
// the instruction, the result, the dirty flag, the form data), so that a field nobody
// changed is written back byte for byte, and a changed one can be patched into its
// source. A field made by the program has a New source.
//
// Fields nest (a field inside another's instruction). The readers never nest them more
// than kMaxFieldNestingDepth deep: deeper groups stay retained XML in their runs, so
// that the writers and the instruction helpers, which recurse over the nesting, use
// bounded stack on a read model (the writers refuse a deeper one built in memory).
// Copying, comparing and destroying a Field use no recursion at all.
//
//   Field f = new_field_from_instruction("PAGE");
//   if (!field_source_unchanged(f)) ... write anew ...
#ifndef TAVRO_OXML_FIELD_FIELD_H_
#define TAVRO_OXML_FIELD_FIELD_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/boxed_optional.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/field/field_instruction.h"
#include "oxml/properties/run_properties.h"

namespace tavro::oxml {

// The deepest nesting of fields the readers model (an outermost field counts one).
// Word's own documents stay far below it.
inline constexpr size_t kMaxFieldNestingDepth = 64;

enum class LegacyFormKind : uint8_t {
  TextInput,     // w:textInput
  CheckBox,      // w:checkBox
  DropDownList,  // w:ddList
};

// The current value of a form field; the n-th variant belongs to the n-th kind.
struct LegacyFormText {
  std::string text;
  friend bool operator==(const LegacyFormText&, const LegacyFormText&) = default;
};
struct LegacyFormChecked {
  bool checked = false;
  friend bool operator==(const LegacyFormChecked&, const LegacyFormChecked&) = default;
};
struct LegacyFormSelectedIndex {
  uint64_t index = 0;
  friend bool operator==(const LegacyFormSelectedIndex&, const LegacyFormSelectedIndex&) = default;
};
using LegacyFormValue = std::variant<LegacyFormText, LegacyFormChecked, LegacyFormSelectedIndex>;

// The typed w:ffData of a text box, check box or drop-down list field.
struct LegacyFormFieldData {
  static constexpr std::string_view kXmlName = "w:ffData";

  std::optional<std::string> name;  // w:name, at most 20 characters
  bool enabled = true;              // w:enabled; absent is true
  bool calculate_on_exit = true;    // w:calcOnExit; absent is true
  LegacyFormKind kind = LegacyFormKind::TextInput;
  LegacyFormValue value;
  std::vector<std::string> choices;   // w:listEntry of a drop-down list, at most 25
  std::optional<uint64_t> max_length;  // w:maxLength of a text input, 1 to 32767

  friend bool operator==(const LegacyFormFieldData&, const LegacyFormFieldData&) = default;
};

// One run's share of a stored result.
struct CachedDisplaySegment {
  size_t run_index = 0;               // the source run it came from
  BoxedOptional<CT_RPr> properties;   // that run's properties
  std::string text;

  friend bool operator==(const CachedDisplaySegment&, const CachedDisplaySegment&) = default;
};

enum class FieldForm : uint8_t {
  Simple,   // w:fldSimple
  Complex,  // w:fldChar begin, separate and end
};

// A field read from a document, with everything as read. Its original_instruction is
// the instruction as read with every nested field reduced to an outline (its own
// outlined instruction and its source id, nothing else): the nested field keeps what
// it was read as in its own source, and a full copy at every level would double the
// model per level of nesting.
struct ParsedFieldSource {
  uint64_t source_id = 0;  // process-wide identity of the field as read
  FieldForm form = FieldForm::Simple;
  std::string raw_xml;  // the w:fldSimple element, or the runs of a complex field
  FieldInstruction original_instruction;
  std::string original_cached_result;
  std::vector<CachedDisplaySegment> cached_segments;
  std::optional<bool> original_dirty;
  std::optional<LegacyFormFieldData> original_legacy_form;
  WordPrefixScope word_prefixes;  // the Word prefixes where the field stood
  BoxedOptional<CT_RPr> run_properties;  // the properties its run was read with: those of
                                         // the run holding the begin character, or of
                                         // the first w:r in the w:fldSimple (none for a
                                         // nested field, which has no run)

  // Everything but source_id, which only tells read fields apart: two reads of the
  // same document give equal models. Code that pairs fields compares ids itself.
  friend bool operator==(const ParsedFieldSource& a, const ParsedFieldSource& b) {
    return a.original_instruction == b.original_instruction && a.equal_but_instruction(b);
  }
  // The same, leaving out the instruction (which Field's comparison walks itself).
  bool equal_but_instruction(const ParsedFieldSource& b) const {
    return form == b.form && raw_xml == b.raw_xml && original_cached_result == b.original_cached_result &&
           cached_segments == b.cached_segments && original_dirty == b.original_dirty &&
           original_legacy_form == b.original_legacy_form && word_prefixes == b.word_prefixes &&
           run_properties == b.run_properties;
  }
};

// A field made by the program.
struct NewFieldSource {
  FieldInstruction original_instruction;  // what it was made with

  friend bool operator==(const NewFieldSource&, const NewFieldSource&) = default;
};

using FieldSource = std::variant<ParsedFieldSource, NewFieldSource>;

// Copying, comparing and destroying a Field walk its nested fields (in the instruction
// and in the source's record of it) with an explicit stack, so that a model built in
// memory, which no reader bounds, may nest any depth without exhausting the stack.
// Each is linear in the number of nested fields.
struct Field {
  FieldInstruction instruction;
  std::string cached_result;  // the displayed result, tabs and breaks as control characters
  std::optional<bool> dirty;  // w:dirty
  std::optional<LegacyFormFieldData> legacy_form;
  bool legacy_form_parse_error = false;  // a w:ffData was there and did not read
  std::vector<FieldToken> nested_order;   // one entry per nested field, in source order
  FieldSource source = NewFieldSource{};

  Field() = default;
  Field(const Field& other);
  Field(Field&&) noexcept = default;
  Field& operator=(const Field& other);
  Field& operator=(Field&&) noexcept = default;
  ~Field();

  friend bool operator==(const Field& a, const Field& b);
};

// The next value of the process-wide source identity counter (starts at 1; relaxed
// atomic increment).
uint64_t next_field_source_id();

// `instruction` with every nested field replaced by its outline: a Field whose
// instruction is outlined the same way and whose source is a Parsed source holding only
// the nested field's source id. Linear in the instruction's size.
FieldInstruction instruction_as_read(const FieldInstruction& instruction);

// False for a New source; for a Parsed one, true when instruction, result, dirty flag
// and form data all equal what was read (a nested field: the same source id and itself
// unchanged).
bool field_source_unchanged(const Field& field);

// The instruction to write: the current one when it is equivalent to the one the
// source records (re-parsed from its raw text when that changed and no field is nested
// in it, as the raw text holds none), else a copy whose raw text is the formatter's.
FieldInstruction effective_field_instruction(const Field& field);

// A field for `text` with a New source, an empty result and nothing else.
Field new_field_from_instruction(std::string_view text);

// The original instruction of either kind of source.
const FieldInstruction& original_field_instruction(const Field& field);

// The number of field levels in `field` (1 without nested fields).
size_t field_nesting_depth(const Field& field);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FIELD_FIELD_H_
