// Tested by tests/cpp/document/field/field_validation_test.cpp.
#include "document/field/field_validation.h"

#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "core/str_cat.h"

namespace tavro::document {
namespace {

// Checks a parsed field instruction against two constant tables, one of accepted switches and one
// of operand counts, both searched by exact, case-sensitive field name. The first fault found
// becomes the error and ends the checks. A name with no row in a table skips that table's check,
// so supporting a new field means adding a row to each, plus a case in argument_rule for any
// switch of its own that takes text. Nothing is stored between calls.
struct SwitchRule {
  std::string_view names;      // the field names, space-separated
  std::string_view accepted;   // the accepted switches, space-separated
};

// An empty accepted list refuses every switch, whereas a name with no row here has none refused.
constexpr std::array<SwitchRule, 12> kSwitchRules = {{
    {"= IF PAGE NUMPAGES", "* #"},
    {"DATE TIME", "@ *"},
    {"FILENAME", "p *"},
    {"REF", "h n r t w p * #"},
    {"SEQ", "n c h r s * #"},
    {"AUTHOR", "*"},
    {"PAGEREF", "h p * #"},
    {"STYLEREF", "l n r t w p * #"},
    {"MERGEFIELD", "b f m v * # @"},
    {"DOCPROPERTY DOCVARIABLE", "* # @"},
    {"INCLUDETEXT", "! c * #"},
    {"NEXT NEXTIF SKIPIF MERGEREC MERGESEQ", ""},
}};

struct OperandRule {
  std::string_view names;
  uint64_t min = 0;
  uint64_t max = 0;
};

// Bounds are inclusive, and each name stands in one row only, since check_field_operands keeps the
// last row that matches.
constexpr std::array<OperandRule, 7> kOperandRules = {{
    {"=", 1, std::numeric_limits<uint64_t>::max()},
    {"IF", 5, 5},
    {"NEXTIF SKIPIF", 3, 3},
    {"MERGEBARCODE DISPLAYBARCODE", 2, 2},
    {"INCLUDETEXT", 1, 2},
    {"TC REF SEQ PAGEREF STYLEREF MERGEFIELD DOCPROPERTY DOCVARIABLE", 1, 1},
    {"TOC PAGE DATE TIME NEXT AUTHOR NUMPAGES FILENAME MERGEREC MERGESEQ", 0, 0},
}};

// Whether `word` is one of the space-separated words of `list`.
bool listed(std::string_view list, std::string_view word) {
  // An empty list still yields one empty word, so listed("", "") is true. An empty word is not
  // found in a list of single-spaced names.
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(' ', start);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(start, end - start) == word) return true;
    start = end + 1;
  }
  return false;
}

// A backslash escapes a quote or another backslash only inside quotes; outside, a quote after a
// backslash still opens a quoted run. The text "a\" stays open, because its last quote is escaped.
bool quoting_closes(std::string_view raw) {
  bool inside = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (!inside) {
      inside = c == '"';
    } else if (c == '"') {
      inside = false;
    } else if (c == '\\' && i + 1 < raw.size() && (raw[i + 1] == '"' || raw[i + 1] == '\\')) {
      ++i;
    }
  }
  return !inside;
}

enum class ArgumentRule : uint8_t { NeedsText, NeedsNone };

// Names not singled out here default to NeedsNone, so a switch added to kSwitchRules that takes
// text must be added here too, or its argument is refused. INCLUDETEXT is settled on its own line:
// only its c takes text, apart from the three format switches.
ArgumentRule argument_rule(std::string_view field, std::string_view name) {
  if (name == "#" || name == "*" || name == "@") return ArgumentRule::NeedsText;
  if (field == "INCLUDETEXT") return name == "c" ? ArgumentRule::NeedsText : ArgumentRule::NeedsNone;
  if (field == "MERGEFIELD" && (name == "b" || name == "f")) return ArgumentRule::NeedsText;
  if (field == "SEQ" && (name == "r" || name == "s")) return ArgumentRule::NeedsText;
  return ArgumentRule::NeedsNone;
}

}  // namespace

std::optional<std::string> allowed_field_switches(const oxml::FieldInstruction& instruction) {
  for (const SwitchRule& rule : kSwitchRules) {
    if (!listed(rule.names, instruction.name)) continue;
    for (const oxml::FieldSwitch& s : instruction.switches)
      if (rule.accepted.empty() || !listed(rule.accepted, s.name)) return s.name;
    return std::nullopt;
  }
  return std::nullopt;
}

Result<void, FieldError> check_field_operands(const oxml::FieldInstruction& instruction) {
  const std::string& name = instruction.name;
  if (!quoting_closes(instruction.raw)) return Err(FieldError::of_field(FieldErrorKind::FieldUnclosedQuoting, name));
  const OperandRule* rule = nullptr;
  for (const OperandRule& r : kOperandRules)
    if (listed(r.names, name)) rule = &r;
  if (rule == nullptr) return Ok{};
  const uint64_t count = instruction.arguments.size();
  if (count < rule->min || count > rule->max) {
    // A fixed count is reported as one number, a range as both ends: INCLUDETEXT gives "1 through
    // 2".
    const std::string wanted = rule->min == rule->max
                                   ? std::to_string(rule->min)
                                   : str_cat({std::to_string(rule->min), " through ", std::to_string(rule->max)});
    return Err(FieldError::of_field(FieldErrorKind::FieldOperandCount, name, wanted));
  }
  if (listed("TC TOC MERGEBARCODE DISPLAYBARCODE", name)) return Ok{};
  for (const oxml::FieldSwitch& s : instruction.switches) {
    // A nested field as argument is not text, so it fails NeedsText, yet it still counts as an
    // argument and fails NeedsNone. An empty string passes as text.
    const bool text = s.argument && std::holds_alternative<std::string>(*s.argument);
    switch (argument_rule(name, s.name)) {
      case ArgumentRule::NeedsText:
        if (!text) return Err(FieldError::of_field(FieldErrorKind::FieldSwitchNeedsText, name, s.name));
        break;
      case ArgumentRule::NeedsNone:
        if (s.argument) return Err(FieldError::of_field(FieldErrorKind::FieldSwitchTakesNoArgument, name, s.name));
        break;
    }
  }
  return Ok{};
}

Result<void, FieldError> validate_field_instruction(const oxml::FieldInstruction& instruction) {
  // An empty name matches no row in either table, so without this test it would pass as an unknown
  // field.
  if (instruction.name.empty()) return Err(FieldError::of(FieldErrorKind::FieldNoName));
  if (std::optional<std::string> bad = allowed_field_switches(instruction))
    return Err(FieldError::of_field(FieldErrorKind::FieldSwitchUnsupported, instruction.name, std::move(*bad)));
  return check_field_operands(instruction);
}

}  // namespace tavro::document
