// Tests of src/document/field/barcode_field.cpp.
#include "document/field/barcode_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_argument_fixture.h"
#include "oxml/field/field_instruction.h"

namespace tavro::document {
namespace barcode_field_test {

using testing::read_test_argument;

// "KIND value" then each option set: h, f, b, s, q, r as "h=.."; flags x t d; c= p=.
std::string dump(const BarcodeFieldResult& r) {
  // The value is printed as it is, without quotes, so spaces in it appear unchanged in the
  // expected text.
  std::string out = std::string(barcode_kind_name(r.kind)) + " " + r.value;
  // Prints an option only when it is set, which keeps an explicit zero apart from an absent one: a
  // height of 0 gives " h=0", no height gives nothing. The parameter is generic because the
  // options differ in type, and the cast brings numbers and styles alike to something
  // std::to_string accepts.
  const auto number = [&](const char* name, const auto& v) {
    if (v) out += std::string(" ") + name + "=" + std::to_string(static_cast<uint32_t>(*v));
  };
  // The order printed here is fixed and does not follow the instruction. Switches given as \s, \r,
  // \f, \b, \h and \t come out as h, f, b, s, r and t, so the expected texts of the tables have to
  // use this order.
  number("h", r.height);
  number("f", r.foreground);
  number("b", r.background);
  number("s", r.scale);
  number("q", r.error_correction);
  number("r", r.rotation);
  // The same holds for the flags: \d \t \x is printed as "x t d".
  if (r.x_flag) out += " x";
  if (r.t_flag) out += " t";
  if (r.d_flag) out += " d";
  number("c", r.case_style);
  number("p", r.pos_style);
  return out;
}

// Runs an instruction from its text to a single string, either the dump of the result or the
// diagnostic, so that one table can hold successes and failures side by side. Arguments are read
// through read_test_argument, with which an argument that begins with "!" fails and names itself
// in the message. Merge values matter to MERGEBARCODE alone, hence the empty default.
std::string evaluate(const std::string& instruction, const std::map<std::string, std::string>& merge = {}) {
  const auto r = evaluate_barcode_field(oxml::parse_field_instruction(instruction), merge, read_test_argument);
  return r.ok() ? dump(*r) : field_diagnostic_text(r.error());
}

// The ending that field_diagnostic_text puts after the error's own message. The last test reads
// the message through error_text, where this ending is absent.
constexpr const char* kKept = ", stored display retained";

// Most rows pin down which problem is reported when there could be several. Arguments are read
// first, so a failing one hides an unsupported type. A value's length is tested before the rule of
// its kind, so 1025 digits for EAN13 give the length message. Among the switches the first problem
// in the instruction ends the evaluation. Moving one of these checks changes the message a user
// sees.
TEST(EvaluateBarcodeField, Table) {
  // Both members own their text, because many rows are joined together from pieces at run time.
  struct Case {
    std::string instruction;
    std::string out;  // the dump, or the diagnostic
  };
  // The longest value that is accepted. The rows below use it as it is and with one more letter,
  // which is refused.
  const std::string k1024(1024, 'A');
  // The digit kinds take a count with or without the last digit: UPCA accepts 11 or 12 digits and
  // refuses 10 and 13. A repeated switch keeps its last value, so \r 1 \r 3 gives 3. Numbers allow
  // a plus sign but no minus and no space, so even -0 is refused. Colours may be hexadecimal, with
  // the plus sign after the 0x: 0xFF0000 is 255 * 65536 = 16711680, and the limit 0xFFFFFF is
  // 16777215. For \q a missing argument is reported before the wrong kind, whereas \c and \p test
  // the kind first.
  const std::vector<Case> cases = {
      // Types: a to z folded, anything else refused with the upper-cased type.
      {"DISPLAYBARCODE 012345678905 UPCA", "UPCA 012345678905"},
      {"DISPLAYBARCODE 012345678905 upca", "UPCA 012345678905"},
      {"DISPLAYBARCODE 012345678905 UPC-A", std::string("DISPLAYBARCODE barcode type UPC-A is unsupported") + kKept},
      {"DISPLAYBARCODE x qr-code", std::string("DISPLAYBARCODE barcode type QR-CODE is unsupported") + kKept},
      {"DISPLAYBARCODE x \"\"", std::string("DISPLAYBARCODE barcode type  is unsupported") + kKept},
      // Every kind by its code.
      {"DISPLAYBARCODE 12345678901 upca", "UPCA 12345678901"},
      {"DISPLAYBARCODE 123456 UPCE", "UPCE 123456"},
      {"DISPLAYBARCODE 12345678 UPCE", "UPCE 12345678"},
      {"DISPLAYBARCODE 123456789012 JAN13", "JAN13 123456789012"},
      {"DISPLAYBARCODE 1234567 JAN8", "JAN8 1234567"},
      {"DISPLAYBARCODE 1234567890123 EAN13", "EAN13 1234567890123"},  // no check-digit test
      {"DISPLAYBARCODE 12345678 EAN8", "EAN8 12345678"},
      {"DISPLAYBARCODE 1234567890123 CASE", "CASE 1234567890123"},
      {"DISPLAYBARCODE 12345678901234 ITF14", "ITF14 12345678901234"},
      {"DISPLAYBARCODE \"a-b c\" NW7", "NW7 a-b c"},
      {"DISPLAYBARCODE \"ABC-123 $/+%.\" CODE39", "CODE39 ABC-123 $/+%."},
      {"DISPLAYBARCODE \"any text é\" CODE128", "CODE128 any text é"},
      {"DISPLAYBARCODE 1-2-3 JPPOST", "JPPOST 1-2-3"},
      {"DISPLAYBARCODE " + k1024 + " QR", "QR " + k1024},
      // Values: length in characters, then the kind's rule.
      {"DISPLAYBARCODE " + k1024 + "A QR", std::string("DISPLAYBARCODE value must contain from 1 through 1024 characters") + kKept},
      {"DISPLAYBARCODE \"\" QR", std::string("DISPLAYBARCODE value must contain from 1 through 1024 characters") + kKept},
      {"DISPLAYBARCODE \"\" UPCA", std::string("DISPLAYBARCODE value must contain from 1 through 1024 characters") + kKept},
      {"DISPLAYBARCODE " + std::string(1024, 'a') + " QR", "QR " + std::string(1024, 'a')},
      {"DISPLAYBARCODE 0123456789 UPCA", std::string("DISPLAYBARCODE UPCA value has an invalid digit count or character") + kKept},
      {"DISPLAYBARCODE 01234567890A UPCA", std::string("DISPLAYBARCODE UPCA value has an invalid digit count or character") + kKept},
      {"DISPLAYBARCODE 1234567890123 UPCA", std::string("DISPLAYBARCODE UPCA value has an invalid digit count or character") + kKept},
      {"DISPLAYBARCODE 12345 UPCE", std::string("DISPLAYBARCODE UPCE value has an invalid digit count or character") + kKept},
      {"DISPLAYBARCODE 123456789 JAN8", std::string("DISPLAYBARCODE JAN8 value has an invalid digit count or character") + kKept},
      {"DISPLAYBARCODE \"1234567 \" EAN8", std::string("DISPLAYBARCODE EAN8 value has an invalid digit count or character") + kKept},
      {"DISPLAYBARCODE 123456789012345 ITF14", std::string("DISPLAYBARCODE ITF14 value has an invalid digit count or character") + kKept},
      {"DISPLAYBARCODE \"١٢٣٤٥٦٧\" EAN8", std::string("DISPLAYBARCODE EAN8 value has an invalid digit count or character") + kKept},
      {"DISPLAYBARCODE abc CODE39", std::string("DISPLAYBARCODE CODE39 value contains an unsupported character") + kKept},
      {"DISPLAYBARCODE A_B CODE39", std::string("DISPLAYBARCODE CODE39 value contains an unsupported character") + kKept},
      // The length is checked before the kind's rule.
      {"DISPLAYBARCODE " + std::string(1025, '1') + " EAN13", std::string("DISPLAYBARCODE value must contain from 1 through 1024 characters") + kKept},
      // Bounded integers: an optional '+', digits, untrimmed.
      {"DISPLAYBARCODE x QR \\s 9", std::string("DISPLAYBARCODE scale must be from 10 through 1000") + kKept},
      {"DISPLAYBARCODE x QR \\s 1000", "QR x s=1000"},
      {"DISPLAYBARCODE x QR \\s 10", "QR x s=10"},
      {"DISPLAYBARCODE x QR \\s 1001", std::string("DISPLAYBARCODE scale must be from 10 through 1000") + kKept},
      {"DISPLAYBARCODE x QR \\s +50", "QR x s=50"},
      {"DISPLAYBARCODE x QR \\s \" 50\"", std::string("DISPLAYBARCODE scale must be from 10 through 1000") + kKept},
      {"DISPLAYBARCODE x QR \\s +", std::string("DISPLAYBARCODE scale must be from 10 through 1000") + kKept},
      {"DISPLAYBARCODE x QR \\s 99999999999", std::string("DISPLAYBARCODE scale must be from 10 through 1000") + kKept},
      {"DISPLAYBARCODE x QR \\r 1 \\r 3", "QR x r=3"},
      {"DISPLAYBARCODE x QR \\r 4", std::string("DISPLAYBARCODE rotation must be from 0 through 3") + kKept},
      {"DISPLAYBARCODE x QR \\r -0", std::string("DISPLAYBARCODE rotation must be from 0 through 3") + kKept},
      {"DISPLAYBARCODE x QR \\q 2", "QR x q=2"},
      {"DISPLAYBARCODE x QR \\q 4", std::string("DISPLAYBARCODE error correction must be from 0 through 3") + kKept},
      {"DISPLAYBARCODE x CODE128 \\q 2", std::string("DISPLAYBARCODE switch \\q requires QR") + kKept},
      {"DISPLAYBARCODE x CODE128 \\q", std::string("field DISPLAYBARCODE switch \\q requires a text argument") + kKept},
      // Height: any unsigned 32-bit value.
      {"DISPLAYBARCODE x QR \\h 0", "QR x h=0"},
      {"DISPLAYBARCODE x QR \\h 4294967295", "QR x h=4294967295"},
      {"DISPLAYBARCODE x QR \\h 4294967296", std::string("DISPLAYBARCODE height must be a nonnegative integer") + kKept},
      {"DISPLAYBARCODE x QR \\h -1", std::string("DISPLAYBARCODE height must be a nonnegative integer") + kKept},
      {"DISPLAYBARCODE x QR \\h", std::string("field DISPLAYBARCODE switch \\h requires a text argument") + kKept},
      // Colours, hexadecimal or decimal.
      {"DISPLAYBARCODE x QR \\f 0xFF0000", "QR x f=16711680"},
      {"DISPLAYBARCODE x QR \\f 16711680", "QR x f=16711680"},
      {"DISPLAYBARCODE x QR \\f 0X+ffFFff", "QR x f=16777215"},
      {"DISPLAYBARCODE x QR \\b 0xff", "QR x b=255"},
      {"DISPLAYBARCODE x QR \\b 0x00000000ff", "QR x b=255"},
      {"DISPLAYBARCODE x QR \\f 0x1000000", std::string("DISPLAYBARCODE barcode colour must be from 0 through 0xFFFFFF") + kKept},
      {"DISPLAYBARCODE x QR \\f 0x", std::string("DISPLAYBARCODE barcode colour must be from 0 through 0xFFFFFF") + kKept},
      {"DISPLAYBARCODE x QR \\f 0x+", std::string("DISPLAYBARCODE barcode colour must be from 0 through 0xFFFFFF") + kKept},
      {"DISPLAYBARCODE x QR \\f 16777216", std::string("DISPLAYBARCODE barcode colour must be from 0 through 0xFFFFFF") + kKept},
      {"DISPLAYBARCODE x QR \\b 0xfg", std::string("DISPLAYBARCODE barcode colour must be from 0 through 0xFFFFFF") + kKept},
      {"DISPLAYBARCODE x QR \\b", std::string("field DISPLAYBARCODE switch \\b requires a text argument") + kKept},
      // Styles, each for its kinds; the kind is tested before the argument.
      {"DISPLAYBARCODE 12345678901234 ITF14 \\c ext", "ITF14 12345678901234 c=1"},
      {"DISPLAYBARCODE 1234567890123 CASE \\c ADD", "CASE 1234567890123 c=2"},
      {"DISPLAYBARCODE 1234567890123 EAN13 \\c ext", std::string("DISPLAYBARCODE switch \\c requires ITF14") + kKept},
      {"DISPLAYBARCODE 1234567890123 CASE \\c bad", std::string("DISPLAYBARCODE case style must be STD, EXT, or ADD") + kKept},
      {"DISPLAYBARCODE 1234567890123 EAN13 \\p sup5", "EAN13 1234567890123 p=2"},
      {"DISPLAYBARCODE 123456 UPCE \\p CASE", "UPCE 123456 p=3"},
      {"DISPLAYBARCODE 1234567 JAN8 \\p STD", std::string("DISPLAYBARCODE switch \\p requires UPCA, UPCE, EAN13, or EAN8") + kKept},
      {"DISPLAYBARCODE 1234567 EAN8 \\p SUP3", std::string("DISPLAYBARCODE point-of-sale style must be STD, SUP2, SUP5, or CASE") + kKept},
      // Flags.
      {"DISPLAYBARCODE ABC CODE39 \\d", "CODE39 ABC d"},
      {"DISPLAYBARCODE abc NW7 \\d \\t \\x", "NW7 abc x t d"},
      {"DISPLAYBARCODE ABC CODE39 \\d 1", std::string("field DISPLAYBARCODE switch \\d does not take an argument") + kKept},
      {"DISPLAYBARCODE x QR \\d", std::string("DISPLAYBARCODE switch \\d requires NW7 or CODE39") + kKept},
      // Other switches.
      {"DISPLAYBARCODE x QR \\z", std::string("field DISPLAYBARCODE uses unsupported switch \\z") + kKept},
      {"DISPLAYBARCODE x QR \\* upper", std::string("field DISPLAYBARCODE switch \\* does not take an argument") + kKept},
      {"DISPLAYBARCODE x QR \\sq", std::string("field DISPLAYBARCODE uses unsupported switch \\sq") + kKept},
      // The first problem in instruction order ends the evaluation.
      {"DISPLAYBARCODE x QR \\s 50 \\z \\s 5", std::string("field DISPLAYBARCODE uses unsupported switch \\z") + kKept},
      {"DISPLAYBARCODE x CODE128 \\s 50 \\r 2 \\f 0xff \\b 0 \\h 90 \\t",
       "CODE128 x h=90 f=255 b=0 s=50 r=2 t"},
      // Failing arguments: the value first, then the type, then each switch in order,
      // all before the type is checked.
      {"DISPLAYBARCODE !value QR", std::string("INCLUDETEXT input value was not supplied") + kKept},
      {"DISPLAYBARCODE x !type", std::string("INCLUDETEXT input type was not supplied") + kKept},
      {"DISPLAYBARCODE x BAD \\s !first \\r !second",
       std::string("INCLUDETEXT input first was not supplied") + kKept},
      // Missing operands, which the frame rules out, still give a message.
      {"DISPLAYBARCODE x", std::string("field DISPLAYBARCODE requires 2 positional operands") + kKept},
  };
  // The instruction is printed with a mismatch, as the rows have no names, and EXPECT_EQ lets the
  // remaining rows run after one has failed.
  for (const Case& c : cases) EXPECT_EQ(evaluate(c.instruction), c.out) << c.instruction;
}

// MERGEBARCODE uses its first operand as a key into the merge map and encodes the value found
// there, while DISPLAYBARCODE encodes the operand itself. After that step both go through the same
// checks, and the messages begin with the name of the field that was used.
TEST(EvaluateBarcodeField, MergeBarcodeReadsTheMergeFields) {
  struct Case {
    std::string instruction;
    // Holds the merge data for one row. The map compares its keys exactly, so "zip" does not
    // answer for "Zip".
    std::map<std::string, std::string> merge;
    std::string out;
  };
  // With Zip set to 12345, "MERGEBARCODE Zip CODE39" gives "CODE39 12345". A name that is absent
  // and a name whose value is empty are different cases: the first is reported as not supplied,
  // the second finds its value and then fails the length rule. The "!Zip" row would fail if the
  // name were passed to the argument reader, so its success shows that the name goes straight to
  // the map.
  const std::vector<Case> cases = {
      {"MERGEBARCODE Zip CODE39", {{"Zip", "12345"}}, "CODE39 12345"},
      // Exact, case-sensitive names.
      {"MERGEBARCODE Zip CODE39", {{"zip", "12345"}}, std::string("MERGEBARCODE input Zip was not supplied") + kKept},
      // The merge value is checked like any other.
      {"MERGEBARCODE Zip EAN8", {{"Zip", "12"}}, std::string("MERGEBARCODE EAN8 value has an invalid digit count or character") + kKept},
      {"MERGEBARCODE Zip QR", {{"Zip", ""}}, std::string("MERGEBARCODE value must contain from 1 through 1024 characters") + kKept},
      // The name is looked up as written, not read as an argument.
      {"MERGEBARCODE !Zip QR", {{"!Zip", "v"}}, "QR v"},
      // DISPLAYBARCODE takes its first argument as the value.
      {"DISPLAYBARCODE Zip QR", {{"Zip", "12345"}}, "QR Zip"},
  };
  // The merge map is not part of the message, so two rows with the same instruction are told apart
  // by their expected text.
  for (const Case& c : cases) EXPECT_EQ(evaluate(c.instruction, c.merge), c.out) << c.instruction;
}

// The evaluator is called directly because the evaluate helper starts from text and could not
// produce this input. Flags must refuse an argument on their own account and not rely on the
// parser to keep one away.
TEST(EvaluateBarcodeField, SwitchCarryingArgumentsBuiltByHand) {
  // The parser never gives \t or \x an argument; a hand-built instruction can.
  oxml::FieldInstruction instruction = oxml::parse_field_instruction("DISPLAYBARCODE x QR");
  // Switch names are stored without the backslash, and the message adds it again as \x.
  instruction.switches.push_back(oxml::FieldSwitch{"x", oxml::FieldArgument(std::string("1"))});
  const auto r = evaluate_barcode_field(instruction, {}, read_test_argument);
  // This has to be an ASSERT: the next line reads the error, which exists only when the evaluation
  // failed.
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(error_text(r.error()), "field DISPLAYBARCODE switch \\x does not take an argument");
}

}  // namespace barcode_field_test
}  // namespace tavro::document
