/*
 * Follows a field instruction from text to model and back: splitting into words, parsing into a
 * name, arguments and switches, placing nested fields, formatting, and comparing by meaning. The
 * dump helpers turn each stage into a short string, so most tests are tables of input and expected
 * dump. Later tests work on a whole Field, where the current instruction is held against the one
 * recorded in its source to decide which text remains valid. The last ones cover nesting depth, up
 * to models far deeper than the stack could follow by recursion.
 */
#include "oxml/field/field_instruction.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/str_cat.h"
#include "oxml/field/field.h"

namespace tavro::oxml {
namespace field_instruction_test {

// The q marks a quoted word. It matters to the parser: \@ in plain form is a switch, while a
// quoted word that begins with a backslash is an argument.
std::string dump_words(const std::vector<InstructionWord>& words) {
  std::string out;
  for (const InstructionWord& w : words) out += str_cat({w.quoted ? "q[" : "[", w.text, "]"});
  return out;
}

// A nested field shows only its name, so differences in its own arguments or result do not appear
// in a dump.
std::string dump_argument(const FieldArgument& a) {
  if (const auto* t = std::get_if<std::string>(&a)) return str_cat({"'", *t, "'"});
  return str_cat({"{", std::get<Box<Field>>(a)->instruction.name, "}"});
}

// NAME args... \switch=arg ...
std::string dump(const FieldInstruction& i) {
  // An empty name leaves the leading space of the first argument, which is why one expected string
  // below is " 'x'".
  std::string out = i.name;
  for (const FieldArgument& a : i.arguments) out += str_cat({" ", dump_argument(a)});
  for (const FieldSwitch& s : i.switches)
    out += str_cat({" \\", s.name, s.argument ? "=" : "", s.argument ? dump_argument(*s.argument) : ""});
  return out;
}

// Lists where the nested fields went, in reading order; plain arguments are left out. "S0A0" says
// that the first is the argument of switch 0 and the second is argument 0 of the instruction.
std::string dump_order(const std::vector<FieldToken>& order) {
  std::string out;
  for (const FieldToken& t : order)
    out += str_cat({t.kind == FieldToken::Kind::Argument ? "A" : "S", std::to_string(t.index)});
  return out;
}

TEST(LexFieldInstruction, Words) {
  struct Case {
    std::string_view text;
    std::string_view words;
  };
  // A quote in the middle of a word does not split it: a"b c"d is the single quoted word "ab cd".
  // Between quotes a backslash escapes only a quote or another backslash, so "a\b" keeps its
  // backslash. An unclosed quote runs to the end of the text.
  const Case cases[] = {
      {"", ""},
      {" \t\u3000 ", ""},
      {"PAGEREF _Toc1 \\h", "[PAGEREF][_Toc1][\\h]"},
      {"\"\"", "q[]"},
      {"a\"b c\"d", "q[ab cd]"},
      {"\"a\\b\"", "q[a\\b]"},
      {"\"a\\\\b\\\"c\"", "q[a\\b\"c]"},
      {"\"unterminated  rest", "q[unterminated  rest]"},
      {"\"end\\", "q[end\\]"},
      {"x\u00a0y", "[x][y]"},             // a no-break space separates
      {"\\*MERGEFORMAT", "[\\*MERGEFORMAT]"},
      {"\\@ \"dd MMM\"", "[\\@]q[dd MMM]"},
      {"a\xff b", "[a\xff][b]"},          // bytes that are not UTF-8 are kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dump_words(lex_field_instruction(c.text)), c.words);
  }
}

TEST(ParseFieldInstruction, NameArgumentsAndSwitches) {
  struct Case {
    std::string_view text;
    std::string_view parsed;
  };
  // Names are put in upper case and switches in lower case. Whether a switch takes the next word
  // depends on the field: \c takes "Figure" in INCLUDETEXT, but in TOC the word becomes an
  // argument of the field. In \*MERGEFORMAT there is no space, so the whole word is the switch
  // name and no argument follows.
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"pageref _Toc1 \\H", "PAGEREF '_Toc1' \\h"},
      {"SEQ Figure \\* ARABIC \\r 3", "SEQ 'Figure' \\*='ARABIC' \\r='3'"},
      {"REF bm \\d \\h", "REF 'bm' \\d \\h"},
      {"PAGE \\*MERGEFORMAT", "PAGE \\*mergeformat"},
      {"DATE \\@\"dd\"", "DATE '\\@dd'"},  // a quoted word beginning with a backslash
      {"TOC \\c Figure", "TOC 'Figure' \\c"},
      {"INCLUDETEXT \\c Figure", "INCLUDETEXT \\c='Figure'"},
      {"TOC \\o \"1-3\" \\h \\z \\u", "TOC \\o='1-3' \\h \\z \\u"},
      {"TC \\l 2", "TC \\l='2'"},
      {"MERGEBARCODE \\q x", "MERGEBARCODE \\q='x'"},
      {"IF \\ x", "IF '\\' 'x'"},  // a lone backslash is an argument
      {"straße", "STRASSE"},       // full upper-case mapping
      {"\"quoted name\" a", "QUOTED NAME 'a'"},
      {"REF \\d", "REF \\d"},      // no token left for the argument
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const FieldInstruction i = parse_field_instruction(c.text);
    EXPECT_EQ(dump(i), c.parsed);
    // The name check has to agree with the full parser on each text, including the empty and the
    // blank one.
    EXPECT_EQ(field_instruction_has_name(c.text), !i.name.empty());
  }
  // raw loses white space at its ends but keeps the two spaces inside.
  EXPECT_EQ(parse_field_instruction("  PAGE  \\* x \n").raw, "PAGE  \\* x");
}

Field nested(std::string_view text) {
  Field f = new_field_from_instruction(text);
  return f;
}

TEST(ParseFieldInstruction, NestedParts) {
  struct Case {
    std::vector<std::string_view> parts;  // "@X" is a nested field named X
    std::string_view parsed;
    std::string_view order;
    std::string_view raw;
  };
  // raw is the text parts joined and trimmed, without the nested fields. In the quoted case the
  // quote opened before PAGE ends at the nested field, giving 'a ', and the closing quote merely
  // trails the word b. Neighbouring texts do work together: the \* of one part takes Arabic from
  // the next.
  const Case cases[] = {
      {{"@PAGE", " x"}, " 'x'", "", "x"},  // a nested field as first token: dropped
      {{" IF ", "@PAGE", " = 1 a b"}, "IF {PAGE} '=' '1' 'a' 'b'", "A0", "IF  = 1 a b"},
      {{" REF \\d ", "@PAGE", " \\h ", "@DATE"}, "REF {DATE} \\d={PAGE} \\h", "S0A0", "REF \\d  \\h"},
      // Text on both sides of a nested field is lexed on its own.
      {{" IF \"a ", "@PAGE", " b\""}, "IF 'a ' {PAGE} 'b'", "A1", "IF \"a  b\""},
      {{" PAGE ", " \\* ", "Arabic "}, "PAGE \\*='Arabic'", "", "PAGE  \\* Arabic"},  // three texts
  };
  for (const Case& c : cases) {
    std::vector<FieldInstructionPart> parts;
    for (std::string_view p : c.parts) {
      if (p.starts_with("@")) {
        parts.emplace_back(Box<Field>(nested(p.substr(1))));
      } else {
        parts.emplace_back(std::string(p));
      }
    }
    auto [instruction, order] = parse_field_instruction_parts(std::move(parts));
    SCOPED_TRACE(c.parsed);
    EXPECT_EQ(dump(instruction), c.parsed);
    EXPECT_EQ(dump_order(order), c.order);
    EXPECT_EQ(instruction.raw, c.raw);
  }
}

// Formats a parsed instruction and parses the result again. The two are compared by dump and by
// equivalence, not by text, because the formatter may choose other spacing and quoting than the
// input had.
TEST(FormatFieldInstruction, ReadsBackToTheSameInstruction) {
  const std::string_view texts[] = {
      "PAGEREF _Toc1 \\h",
      "SEQ Figure \\* ARABIC",
      "REF \"a b\" \\h",
      "IF \"\" = \"\\\\x\" \"say \\\"hi\\\"\"",
      "HYPERLINK \"\\\\server\" \\l \"x\ty\"",
      "DATE \\@ \"d.M.yyyy\" \\* MERGEFORMAT",
      "X \"\u00a0\"",
  };
  for (std::string_view t : texts) {
    SCOPED_TRACE(t);
    const FieldInstruction first = parse_field_instruction(t);
    const std::string formatted = format_field_instruction(first);
    FieldInstruction again = parse_field_instruction(formatted);
    EXPECT_EQ(dump(again), dump(first));
    EXPECT_TRUE(field_instructions_equivalent(first, again));
  }
  FieldInstruction i;
  i.name = "";
  i.arguments = {std::string("a b"), std::string(""), std::string("\\x"), std::string("q\"")};
  // A word is quoted when it would not read back as itself: with a space, empty, starting with a
  // backslash, or holding a quote. Unquoted, \x would come back as a switch. Backslashes and
  // quotes inside are doubled or escaped. The empty name still leaves the space after it.
  EXPECT_EQ(format_field_instruction(i), " \"a b\" \"\" \"\\\\x\" \"q\\\"\"");
  i.name = "X";
  i.arguments = {std::string("plain")};
  i.switches = {FieldSwitch{"h", std::nullopt}};
  i.arguments.emplace_back(Box<Field>(nested("PAGE")));  // nested fields are no part of the text
  EXPECT_EQ(format_field_instruction(i), "X plain \\h");
}

TEST(FieldInstructionsEquivalent, Cases) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool equivalent;
  };
  // Case is ignored in field and switch names but counts in arguments, so ARABIC and arabic differ
  // although pageref and PAGEREF do not.
  const Case cases[] = {
      {"PAGEREF x \\h", "  pageref   \"x\"  \\H ", true},  // spacing, quoting, case
      {"PAGEREF x \\h", "PAGEREF y \\h", false},
      {"REF x \\h \\p", "REF x \\p \\h", false},  // switches compare by position
      {"SEQ a \\* ARABIC", "SEQ a \\* arabic", false},
      {"SEQ a", "SEQ a \\n", false},
      {"X a b", "X a", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str_cat({c.a, " / ", c.b}));
    EXPECT_EQ(field_instructions_equivalent(parse_field_instruction(c.a), parse_field_instruction(c.b)),
              c.equivalent);
  }
  // Nested fields compare through their instructions only.
  FieldInstruction x = parse_field_instruction("IF");
  // y starts as a copy of x, so the two differ only in the nested fields added next. Their cached
  // results and spelling differ, and that must not matter.
  FieldInstruction y = x;
  Field n1 = nested("PAGE");
  Field n2 = nested("  page ");
  n2.cached_result = "7";
  x.arguments.emplace_back(Box<Field>(n1));
  y.arguments.emplace_back(Box<Field>(n2));
  EXPECT_TRUE(field_instructions_equivalent(x, y));
  // A plain word PAGE is not the same as a nested field named PAGE, even though both dump the same
  // letters.
  y.arguments.back() = std::string("PAGE");
  EXPECT_FALSE(field_instructions_equivalent(x, y));
}

// Shows the three outcomes. An untouched field keeps its own text with both spaces. A new raw with
// the same meaning is used as it stands. When a switch is pushed onto the list, raw still says
// "PAGEREF x \h", so the text is formatted from the model and gains \p.
TEST(EffectiveFieldInstruction, KeepsTheTextOfAnEquivalentEdit) {
  Field f = new_field_from_instruction(" pageref  x \\h ");
  EXPECT_EQ(effective_field_instruction(f).raw, "pageref  x \\h");
  f.instruction.raw = "PAGEREF \"x\" \\H";  // same meaning, new text: parsed again
  EXPECT_EQ(effective_field_instruction(f).raw, "PAGEREF \"x\" \\H");
  f.instruction = parse_field_instruction("PAGEREF x \\h");
  f.instruction.switches.push_back(FieldSwitch{"p", std::nullopt});  // a real change
  EXPECT_EQ(effective_field_instruction(f).raw, "PAGEREF x \\h \\p");
}

// The raw text never holds nested fields, so parsing it again would drop them: an
// equivalent edit of a field that nests others keeps the instruction as it stands.
TEST(EffectiveFieldInstruction, KeepsNestedFieldsOfAnEquivalentEdit) {
  std::vector<FieldInstructionPart> parts;
  parts.emplace_back(std::string("IF "));
  parts.emplace_back(Box<Field>(new_field_from_instruction("PAGE")));
  parts.emplace_back(std::string(" = 1 \"one\""));
  Field f;
  f.instruction = parse_field_instruction_parts(std::move(parts)).first;
  // The source records the instruction as built, which is what the later edit of raw is compared
  // with.
  f.source = NewFieldSource{f.instruction};
  ASSERT_EQ(dump(f.instruction), "IF {PAGE} '=' '1' 'one'");
  f.instruction.raw = "IF  = 1 one";  // same meaning, new text
  const FieldInstruction effective = effective_field_instruction(f);
  EXPECT_EQ(dump(effective), "IF {PAGE} '=' '1' 'one'");
  EXPECT_EQ(effective.raw, "IF  = 1 one");
}

// Unlike equivalence, this check is exact: a space added at the end of raw is enough to fail it. A
// field built from text fails from the start, as it was not read from a document.
TEST(FieldSourceUnchanged, OnlyForReadFieldsAsRead) {
  EXPECT_FALSE(field_source_unchanged(new_field_from_instruction("PAGE")));
  Field f = new_field_from_instruction("PAGE");
  ParsedFieldSource s;
  s.original_instruction = f.instruction;
  s.original_cached_result = "1";
  f.cached_result = "1";
  f.source = s;
  EXPECT_TRUE(field_source_unchanged(f));
  f.dirty = false;  // absent equals only absent
  EXPECT_FALSE(field_source_unchanged(f));
  // Takes back the dirty change, so that the next check fails because of raw alone.
  f.dirty.reset();
  f.instruction.raw = "PAGE ";
  EXPECT_FALSE(field_source_unchanged(f));
}

TEST(FieldNestingDepth, CountsLevelsWithoutRecursion) {
  Field f = new_field_from_instruction("A");
  EXPECT_EQ(field_nesting_depth(f), 1u);
  Field outer = new_field_from_instruction("B");
  outer.instruction.switches.push_back(FieldSwitch{"d", FieldArgument(Box<Field>(f))});
  // The box receives a copy of outer made before the argument is added, so the field does not
  // contain itself. outer already had two levels, and holding that copy makes three.
  outer.instruction.arguments.emplace_back(Box<Field>(outer));
  EXPECT_EQ(field_nesting_depth(outer), 3u);
}

// A model built in memory is bounded by no reader: copying, comparing and destroying a
// field nested far past the readers' limit must not recurse over its depth. Levels
// alternate between nesting in the instruction and in the source's record of it.
TEST(Field, DeepModelsCopyCompareAndDestroyWithoutRecursion) {
  constexpr size_t kDepth = 100000;
  Field deep = new_field_from_instruction("A");
  // The first pass puts A into a source record, the next puts that field into an argument, and so
  // on. Code that handles only one of the two places without recursion would still recurse through
  // the other.
  for (size_t i = 1; i < kDepth; ++i) {
    Field outer;
    outer.instruction.name = "B";
    if (i % 2 == 0) {
      outer.instruction.arguments.emplace_back(Box<Field>(std::move(deep)));
    } else {
      ParsedFieldSource source;
      source.original_instruction.switches.push_back(FieldSwitch{"d", FieldArgument(Box<Field>(std::move(deep)))});
      outer.source = std::move(source);
    }
    deep = std::move(outer);
  }
  // Follows a pointer down level by level, looking in the instruction first and then in the
  // source's record. It relies on the layout built above, where each outer level holds its nested
  // field in just one of them.
  const auto innermost = [](Field& f) {
    Field* at = &f;
    for (;;) {
      FieldInstruction& own = at->instruction;
      FieldInstruction* recorded = nullptr;
      if (auto* parsed = std::get_if<ParsedFieldSource>(&at->source)) recorded = &parsed->original_instruction;
      if (!own.arguments.empty()) {
        at = &*std::get<Box<Field>>(own.arguments[0]);
      } else if (recorded != nullptr && !recorded->switches.empty()) {
        at = &*std::get<Box<Field>>(*recorded->switches[0].argument);
      } else {
        return at;
      }
    }
  };
  Field copy = deep;
  EXPECT_TRUE(copy == deep);
  EXPECT_EQ(innermost(copy)->instruction.name, "A");
  // Changes the deepest level of the copy only. The comparison has to reach the bottom to notice,
  // and the difference shows that the copy does not share its nested fields with the original.
  innermost(copy)->cached_result = "changed";
  EXPECT_FALSE(copy == deep);
  copy = deep;  // the old copy is destroyed, a new one made
  EXPECT_TRUE(copy == deep);
}

}  // namespace field_instruction_test
}  // namespace tavro::oxml
