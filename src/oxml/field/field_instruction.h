// FieldInstruction, the parsed instruction of a Word field ("PAGEREF _Toc1 \h"), with
// its lexer, parser, formatter and equivalence test.
// Tested by tests/cpp/oxml/field/field_instruction_test.cpp.
//
// An instruction is a field name followed by arguments and backslash switches. The
// lexer splits text into words (quotes removed, backslash escapes inside quotes
// resolved); the parser turns words and the fields nested between stretches of text into a
// name (upper-cased), arguments and switches (names ASCII-lower-cased), consuming the
// word after a switch only for the switches that take one. The formatter writes all
// arguments before all switches; nested fields are no part of the text. Nothing here
// fails and nothing is stored.
//
// Nested fields are owned through Box<Field>. Copying, comparing and destroying them
// use an explicit stack (oxml/field/field.h); formatting and the equivalence test
// recurse, and the readers never build more than kMaxFieldNestingDepth levels
// (oxml/field/field.h), which bounds that recursion.
//
//   FieldInstruction i = parse_field_instruction(" pageref _Toc1 \\H ");
//   // i.name == "PAGEREF", i.arguments == {"_Toc1"}, i.switches == {{"h"}}
//
// Everything is linear in the text (times the nesting for the recursive operations).
#ifndef TAVRO_OXML_FIELD_FIELD_INSTRUCTION_H_
#define TAVRO_OXML_FIELD_FIELD_INSTRUCTION_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/box.h"

namespace tavro::oxml {

struct Field;  // oxml/field/field.h

// One argument value: a word or quoted string (quotes removed, escapes resolved), or a
// field nested in the instruction, kept whole.
using FieldArgument = std::variant<std::string, Box<Field>>;

struct FieldSwitch {
  std::string name;                       // after the backslash, ASCII letters lower-cased
  std::optional<FieldArgument> argument;  // only for switches that take one and found one

  friend bool operator==(const FieldSwitch&, const FieldSwitch&) = default;
};

struct FieldInstruction {
  std::string raw;                       // the text parts joined, White_Space trimmed
  std::string name;                      // the first word, full Unicode upper case; empty
                                         // without words or when a nested field comes first
  std::vector<FieldArgument> arguments;  // positional, in source order
  std::vector<FieldSwitch> switches;     // in source order

  friend bool operator==(const FieldInstruction&, const FieldInstruction&) = default;
};

// One entry of the order of nested fields: argument i, or the argument of switch i.
struct FieldToken {
  enum class Kind : uint8_t { Argument, Switch };
  Kind kind = Kind::Argument;
  size_t index = 0;

  friend bool operator==(const FieldToken&, const FieldToken&) = default;
};

// One part of parser input: instruction text, or a complete nested field.
using FieldInstructionPart = std::variant<std::string, Box<Field>>;

struct InstructionWord {
  std::string text;     // quotes removed, escapes resolved
  bool quoted = false;  // some part of the word stood inside double quotes
  size_t begin = 0;     // its bytes in the lexed text, quotes included
  size_t end = 0;

  friend bool operator==(const InstructionWord&, const InstructionWord&) = default;
};

// The index among `words` (the lexed instruction of field `name`) of the word the parser
// takes as the first argument; nothing when there is none.
std::optional<size_t> first_argument_word(const std::vector<InstructionWord>& words, std::string_view name);

// The words of an instruction text. An unterminated quote runs to the end; two double
// quotes alone give one empty quoted word. Never fails.
std::vector<InstructionWord> lex_field_instruction(std::string_view text);

// Name, arguments and switches of the parts, and one FieldToken per nested field kept,
// in source order. Each stretch of text between nested fields is lexed on its own. A
// nested field as first token gives an empty name and is dropped.
std::pair<FieldInstruction, std::vector<FieldToken>> parse_field_instruction_parts(
    std::vector<FieldInstructionPart> parts);

// parse_field_instruction_parts of the whole text as one part, the order dropped.
FieldInstruction parse_field_instruction(std::string_view text);

// True when the text parses to a non-empty name.
bool field_instruction_has_name(std::string_view text);

// Whether switch `switch_name` (lower-cased) of field `field_name` (upper-cased) takes
// an argument: single characters only, some for every field, some per field.
bool field_switch_takes_argument(std::string_view field_name, std::string_view switch_name);

// The name, then each text argument, then each switch (a space, a backslash, its name
// and its text argument); nested arguments are left out. An empty name gives text that
// begins with a space.
std::string format_field_instruction(const FieldInstruction& instruction);

// Appends a space and `token`: bare when non-empty, not beginning with a backslash and
// free of White_Space and double quotes; otherwise in double quotes with every double
// quote and backslash inside escaped by a backslash.
void append_field_instruction_token(std::string& buffer, std::string_view token);

// Same names, and position by position equal text arguments or equivalent nested
// fields, and equal switch names with equal or equivalent arguments; `raw` is not
// compared.
bool field_instructions_equivalent(const FieldInstruction& a, const FieldInstruction& b);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_FIELD_FIELD_INSTRUCTION_H_
