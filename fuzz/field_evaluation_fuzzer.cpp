// Drives the field formatting and evaluation cores over arbitrary bytes. The first
// byte chooses the target; the rest is split at its first newline into two texts:
// - 0: value and numeric picture;
// - 1: date-time text, then a picture applied to the text read back (or to a fixed
//   value when it does not read);
// - 2: formula argument texts (split at every newline); a result reads back as a
//   formula giving the same text;
// - 3: wildcard pattern and text; small pairs must agree with a plain table match;
// - 4: an instruction, validated, whose format switches are applied to the second
//   text;
// - 5: comparison operands and operator (split at newlines);
// - 6: a barcode, TOC or TC instruction, evaluated with its arguments as text (a text
//   beginning with '!' reads as a failed nested field), the second text giving
//   "name=value" merge fields one a line; what succeeds must keep every range;
// - 7: a text whose first character is capitalised: the short path agrees with the
//   full mapping, and the "firstcap" general format gives the same.
// Every failure must have a message.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.h"
#include "core/utf8.h"
#include "document/field/barcode_field.h"
#include "document/field/capitalize_first_character.h"
#include "document/field/field_comparison.h"
#include "document/field/field_date_time.h"
#include "document/field/field_format_switches.h"
#include "document/field/field_validation.h"
#include "document/field/formula.h"
#include "document/field/general_format.h"
#include "document/field/numeric_picture.h"
#include "document/field/tc_field.h"
#include "document/field/toc_switches.h"
#include "fuzz_checks.h"
#include "oxml/field/field_instruction.h"

namespace field_evaluation_fuzzer {

using namespace tavro;
using namespace tavro::document;
using tavro::fuzzing::check;

// Field instructions and results are short; 8 KiB is far past them and still shows any
// work that grows faster than the input (a quadratic path takes 64M steps there),
// while the linear paths stay within the fuzzer's time for one input under the
// sanitizers.
constexpr size_t kMaxFieldInput = 1 << 13;

template <class R>
void settle(const R& r) {
  if (!r) check(!error_text(r.error()).empty());
}

std::vector<std::string_view> lines(std::string_view s) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == '\n') {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

// The plain dynamic-programming match over bytes, for ASCII inputs: the reference the
// linear matcher must agree with.
bool reference_match(std::string_view p, std::string_view t) {
  std::vector<std::vector<bool>> m(p.size() + 1, std::vector<bool>(t.size() + 1, false));
  m[0][0] = true;
  const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
  for (size_t i = 1; i <= p.size(); ++i) {
    for (size_t j = 0; j <= t.size(); ++j) {
      if (p[i - 1] == '*') m[i][j] = m[i - 1][j] || (j > 0 && m[i][j - 1]);
      else if (j > 0) m[i][j] = m[i - 1][j - 1] && (p[i - 1] == '?' || fold(p[i - 1]) == fold(t[j - 1]));
    }
  }
  return m[p.size()][t.size()];
}

bool ascii(std::string_view s) {
  for (const char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

Result<std::string, FieldError> argument_text(const oxml::FieldArgument& argument) {
  const std::string* text = std::get_if<std::string>(&argument);
  if (text == nullptr || (!text->empty() && text->front() == '!'))
    return Err(FieldError::with(FieldErrorKind::IncludeNotSupplied, "nested"));
  return *text;
}

size_t characters(std::string_view s) {
  size_t count = 0;
  for (size_t pos = 0; pos < s.size(); ++count)
    if (!decode_utf8(s, pos)) ++pos;
  return count;
}

bool valid_range(const TocLevelRange& r) {
  return r.first >= kMinTocLevel && r.first <= r.last && r.last <= kMaxTocLevel;
}

void check_barcode(const BarcodeFieldResult& r) {
  check(characters(r.value) >= kMinBarcodeValueCharacters && characters(r.value) <= kMaxBarcodeValueCharacters);
  check(!r.foreground || *r.foreground <= kMaxBarcodeColour);
  check(!r.background || *r.background <= kMaxBarcodeColour);
  check(!r.scale || (*r.scale >= 10 && *r.scale <= 1000));
  check(!r.rotation || *r.rotation <= 3);
  check(!r.error_correction || (*r.error_correction <= 3 && r.kind == BarcodeKind::QR));
  check(!r.d_flag || r.kind == BarcodeKind::NW7 || r.kind == BarcodeKind::CODE39);
  check(!r.case_style || r.kind == BarcodeKind::CASE || r.kind == BarcodeKind::ITF14);
}

void check_toc(const TocOptions& o, const oxml::FieldInstruction& instruction) {
  check(!o.heading_levels || valid_range(*o.heading_levels));
  check(!o.omit_page_numbers || valid_range(*o.omit_page_numbers));
  bool source = false;
  for (const oxml::FieldSwitch& s : instruction.switches)
    source = source || s.name == "o" || s.name == "t" || s.name == "u" || s.name == "f";
  check(source || o.heading_levels == TocLevelRange{});
  for (const TocCustomStyle& style : o.custom_styles)
    check(!style.style_name.empty() && style.level >= kMinTocLevel && style.level <= kMaxTocLevel);
  check(!o.page_separator || characters(*o.page_separator) == 1);
  check(!o.sequence_identifier || !o.sequence_identifier->empty());
}

void evaluate_structured(std::string_view instruction_text, std::string_view merge_text) {
  const oxml::FieldInstruction instruction = oxml::parse_field_instruction(instruction_text);
  settle(validate_field_instruction(instruction));
  if (instruction.name == "MERGEBARCODE" || instruction.name == "DISPLAYBARCODE") {
    std::map<std::string, std::string> merge;
    for (const std::string_view line : lines(merge_text)) {
      const size_t eq = line.find('=');
      if (eq != std::string_view::npos) merge[std::string(line.substr(0, eq))] = std::string(line.substr(eq + 1));
    }
    const auto r = evaluate_barcode_field(instruction, merge, argument_text);
    settle(r);
    if (r) check_barcode(*r);
  } else if (instruction.name == "TOC") {
    const auto r = parse_toc_switches(instruction, argument_text);
    settle(r);
    if (r) check_toc(*r, instruction);
  } else if (instruction.name == "TC") {
    const auto r = evaluate_tc_field(instruction, argument_text);
    settle(r);
    if (r) check(!r->text.empty() && r->level >= kMinTocLevel && r->level <= kMaxTocLevel);
  }
}

void capitalise(std::string_view text) {
  size_t end = 0;
  const std::optional<char32_t> first = decode_utf8(text, end);
  if (!first) return;
  const std::string_view rest = text.substr(end);
  const std::string out = capitalize_first_character(*first, rest);
  check(out.size() >= rest.size() && std::string_view(out).substr(out.size() - rest.size()) == rest);
  if (*first < 0xB5) check(out.size() == text.size());  // the short path keeps the length
  // The plain path: the whole first character through the full mapping.
  check(out == to_upper_full(text.substr(0, end)) + std::string(rest));
  const auto firstcap = apply_general_format(text, "firstcap");
  check(firstcap.ok() && *firstcap == out);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > kMaxFieldInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t cut = input.find('\n');
  const std::string_view first = input.substr(0, cut);
  const std::string_view second = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  switch (data[0] % 8) {
    case 0:
      settle(format_numeric_picture(first, second));
      (void)unquote_picture_text(second);
      break;
    case 1: {
      const auto value = parse_field_date_time(first);
      settle(value);
      const FieldDateTime fallback{2024, 3, 5, 14, 7, 9};
      const auto text = format_date_time_picture(value ? *value : fallback, second);
      settle(text);
      break;
    }
    case 2: {
      const std::vector<std::string_view> arguments = lines(input);
      const auto formula = build_formula_text(arguments);
      settle(formula);
      if (!formula) break;
      const auto result = evaluate_formula(*formula);
      settle(result);
      // A result is a plain decimal: evaluated again it gives itself ("-" signs read as
      // unary minus, which gives the same value).
      if (result) {
        const auto again = evaluate_formula(*result);
        check(again.ok() && *again == *result);
      }
      break;
    }
    case 3: {
      const bool matched = wildcard_pattern_matches(first, second);
      if (ascii(first) && ascii(second) && first.size() <= 64 && second.size() <= 256)
        check(matched == reference_match(first, second));
      break;
    }
    case 4: {
      const oxml::FieldInstruction instruction = oxml::parse_field_instruction(first);
      settle(validate_field_instruction(instruction));
      settle(apply_field_format_switches(instruction, second, FieldDateTime{2024, 3, 5, 14, 7, 9}));
      break;
    }
    case 5: {
      const std::vector<std::string_view> parts = lines(input);
      if (parts.size() >= 3) {
        const ComparisonOutcome a = compare_field_operands(parts[0], parts[1], parts[2]);
        // "<" and ">=" are complements, as are "=" and "<>".
        if (a != ComparisonOutcome::UnsupportedOperator && (parts[1] == "<" || parts[1] == ">="))
          check(a != compare_field_operands(parts[0], parts[1] == "<" ? ">=" : "<", parts[2]));
        if (parts[1] == "=")
          check(a != compare_field_operands(parts[0], "<>", parts[2]));
      }
      break;
    }
    case 6:
      evaluate_structured(first, second);
      break;
    case 7:
      capitalise(input);
      break;
  }
  return 0;
}

}  // namespace field_evaluation_fuzzer
