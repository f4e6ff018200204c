// Tested by tests/cpp/oxml/field/field_instruction_test.cpp.
//
// The lexer is a two-state machine (inside or outside double quotes) over Unicode
// scalar values; bytes that are not UTF-8 are taken one at a time as ordinary
// characters, so no input is lost or rejected. The parser works on a token list of
// words and nested fields and takes tokens left to right.
#include "oxml/field/field_instruction.h"

#include <array>

#include "core/unicode.h"
#include "core/utf8.h"
#include "oxml/field/field.h"

namespace tavro::oxml {
namespace {

// One lexer step: the next scalar value, or a lone byte that is not UTF-8.
struct DecodedChar {
  char32_t c;      // U+FFFD for a byte that is not UTF-8
  size_t begin;    // its bytes in the text
  size_t end;
};

// The caller keeps pos inside the text. Undecodable input advances by exactly one byte, so the
// loops here still reach the end of malformed text.
DecodedChar next_unit(std::string_view text, size_t pos) {
  size_t next = pos;
  if (auto c = decode_utf8(text, next)) return DecodedChar{*c, pos, next};
  return DecodedChar{0xFFFD, pos, pos + 1};
}

// A word or a nested field of the parser's token list.
struct Token {
  // Unused when nested is set; the parser tests nested before it looks at the word.
  InstructionWord word;
  std::optional<Box<Field>> nested;
};

// Each stretch of text between nested fields is lexed on its own, so neither a word nor an open
// quotation continues across a nested field.
void lex_into(std::string_view text, std::vector<Token>& tokens) {
  for (InstructionWord& w : lex_field_instruction(text)) {
    Token t;
    t.word = std::move(w);
    tokens.push_back(std::move(t));
  }
}

// The name of a switch word: the text after its backslash, ASCII letters lower-cased.
std::string switch_name(std::string_view word) {
  std::string name;
  for (size_t k = 1; k < word.size(); ++k) {
    const char c = word[k];
    name.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  }
  return name;
}

// A quoted word is an argument even if it starts with a backslash, and a lone backslash is too
// short to name a switch.
bool is_switch_word(const Token& t) {
  return !t.nested && !t.word.quoted && t.word.text.size() >= 2 && t.word.text.front() == '\\';
}

bool needs_quotes(std::string_view token) {
  // Written bare, an empty token would vanish in the lexer and one with a leading backslash could
  // be read as a switch. A backslash further in needs no quotes, since the lexer takes it
  // literally outside them.
  if (token.empty() || token.front() == '\\') return true;
  for (size_t pos = 0; pos < token.size();) {
    const DecodedChar u = next_unit(token, pos);
    if (u.c == '"' || is_white_space(u.c)) return true;
    pos = u.end;
  }
  return false;
}

bool arguments_equivalent(const FieldArgument& a, const FieldArgument& b) {
  if (a.index() != b.index()) return false;
  if (const auto* text = std::get_if<std::string>(&a)) return *text == std::get<std::string>(b);
  // Nested fields are compared by instruction only, recursing through
  // field_instructions_equivalent; their results play no part.
  return field_instructions_equivalent(std::get<Box<Field>>(a)->instruction, std::get<Box<Field>>(b)->instruction);
}

}  // namespace

// Begin and end are byte offsets that take in the quotes, while the text leaves them out: a "b c"
// gives a at [0, 1) and b c at [2, 7), the second marked quoted.
std::vector<InstructionWord> lex_field_instruction(std::string_view text) {
  std::vector<InstructionWord> words;
  InstructionWord word;
  bool in_quotes = false;
  const auto emit = [&] {
    // An empty pair of quotes is still a word, whereas a run of white space yields none.
    if (!word.text.empty() || word.quoted) words.push_back(std::move(word));
    word = InstructionWord{};
  };
  for (size_t pos = 0; pos < text.size();) {
    const DecodedChar u = next_unit(text, pos);
    pos = u.end;
    const std::string_view bytes = text.substr(u.begin, u.end - u.begin);
    // Taken before the quote branch below sets quoted, so that an opening quote counts as the
    // start of its word.
    const bool starts = word.text.empty() && !word.quoted;
    if (in_quotes || !is_white_space(u.c)) {
      if (starts) word.begin = u.begin;
      word.end = u.end;
    }
    if (!in_quotes) {
      // A quote does not split a word: ab"c d"e is the single word abc de.
      if (u.c == '"') {
        in_quotes = true;
        word.quoted = true;
      } else if (is_white_space(u.c)) {
        emit();
      } else {
        word.text.append(bytes);
      }
      continue;
    }
    if (u.c == '"') {
      in_quotes = false;
    } else if (u.c == '\\' && pos < text.size() && (text[pos] == '\\' || text[pos] == '"')) {
      word.text.push_back(text[pos]);
      ++pos;
      // The end set above stops after the backslash, so it has to move over the escaped character
      // too.
      word.end = pos;
    } else {
      word.text.append(bytes);
    }
  }
  // Ends the last word, including one whose closing quote never came.
  emit();
  return words;
}

std::optional<size_t> first_argument_word(const std::vector<InstructionWord>& words, std::string_view name) {
  const auto is_switch = [&](size_t i) {
    return !words[i].quoted && words[i].text.size() >= 2 && words[i].text.front() == '\\';
  };
  // Word 0 is the field name. The walk pairs switches with arguments as the parser does: for TOC
  // \o "1-3" x it skips \o and 1-3 and returns 3.
  for (size_t i = 1; i < words.size(); ++i) {
    if (!is_switch(i)) return i;
    if (field_switch_takes_argument(name, switch_name(words[i].text)) && i + 1 < words.size() && !is_switch(i + 1))
      ++i;
  }
  return std::nullopt;
}

// Matching is exact, so the field name must be upper case and the switch name lower case, as the
// parser produces them. The letters for any field are tried before the table.
bool field_switch_takes_argument(std::string_view field_name, std::string_view switch_name) {
  if (switch_name.size() != 1) return false;
  const char c = switch_name.front();
  static constexpr std::string_view kAnyField = "#*@bdfrs";
  if (kAnyField.find(c) != std::string_view::npos) return true;
  struct PerField {
    std::string_view field;
    std::string_view switches;
  };
  static constexpr std::array<PerField, 5> kPerField = {{
      {"TC", "l"},
      {"TOC", "nopt"},
      {"INCLUDETEXT", "c"},
      {"MERGEBARCODE", "chpq"},
      {"DISPLAYBARCODE", "chpq"},
  }};
  for (const PerField& p : kPerField)
    if (p.field == field_name) return p.switches.find(c) != std::string_view::npos;
  return false;
}

std::pair<FieldInstruction, std::vector<FieldToken>> parse_field_instruction_parts(
    std::vector<FieldInstructionPart> parts) {
  std::vector<Token> tokens;
  std::string pending;
  std::string raw;
  for (FieldInstructionPart& part : parts) {
    if (auto* text = std::get_if<std::string>(&part)) {
      // Adjacent text parts are joined before lexing, so PA followed by GE makes one word, PAGE.
      pending += *text;
      raw += *text;
      continue;
    }
    lex_into(pending, tokens);
    pending.clear();
    Token nested;
    nested.nested.emplace(std::move(std::get<Box<Field>>(part)));
    tokens.push_back(std::move(nested));
  }
  lex_into(pending, tokens);

  FieldInstruction instruction;
  instruction.raw = std::string(trim_white_space(raw));
  std::vector<FieldToken> order;
  size_t i = 0;
  if (!tokens.empty()) {
    // The name stays empty when the first token is a nested field.
    if (!tokens[0].nested) instruction.name = to_upper_full(tokens[0].word.text);
    i = 1;
  }
  for (; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (t.nested) {
      // The size before the append is the index the argument will get. The order lists nested
      // fields alone, in text order, because arguments and switches are stored apart: IF {A} \*
      // {B} gives Argument 0, then Switch 0.
      order.push_back(FieldToken{FieldToken::Kind::Argument, instruction.arguments.size()});
      instruction.arguments.emplace_back(std::move(*t.nested));
      continue;
    }
    if (!is_switch_word(t)) {
      instruction.arguments.emplace_back(std::move(t.word.text));
      continue;
    }
    FieldSwitch sw;
    sw.name = switch_name(t.word.text);
    // A switch directly followed by another switch gets no argument, even if its letter allows
    // one.
    if (field_switch_takes_argument(instruction.name, sw.name) && i + 1 < tokens.size() &&
        !is_switch_word(tokens[i + 1])) {
      Token& next = tokens[++i];
      if (next.nested) {
        order.push_back(FieldToken{FieldToken::Kind::Switch, instruction.switches.size()});
        sw.argument.emplace(std::move(*next.nested));
      } else {
        sw.argument.emplace(std::move(next.word.text));
      }
    }
    instruction.switches.push_back(std::move(sw));
  }
  return {std::move(instruction), std::move(order)};
}

FieldInstruction parse_field_instruction(std::string_view text) {
  std::vector<FieldInstructionPart> parts;
  parts.emplace_back(std::string(text));
  return parse_field_instruction_parts(std::move(parts)).first;
}

bool field_instruction_has_name(std::string_view text) { return !parse_field_instruction(text).name.empty(); }

void append_field_instruction_token(std::string& buffer, std::string_view token) {
  buffer.push_back(' ');
  if (!needs_quotes(token)) {
    buffer.append(token);
    return;
  }
  buffer.push_back('"');
  for (char c : token) {
    // Mirrors the lexer's escapes. Without it, a token with a space and a final backslash would
    // turn its closing quote into an escaped one.
    if (c == '"' || c == '\\') buffer.push_back('\\');
    buffer.push_back(c);
  }
  buffer.push_back('"');
}

// Built from the parsed parts, not from raw; nested fields are left out. Arguments come before
// switches, so a switch without an argument cannot take up a plain one when the text is read
// again.
std::string format_field_instruction(const FieldInstruction& instruction) {
  std::string out = instruction.name;
  for (const FieldArgument& a : instruction.arguments)
    if (const auto* text = std::get_if<std::string>(&a)) append_field_instruction_token(out, *text);
  for (const FieldSwitch& s : instruction.switches) {
    out += " \\";
    out += s.name;
    if (s.argument)
      if (const auto* text = std::get_if<std::string>(&*s.argument)) append_field_instruction_token(out, *text);
  }
  return out;
}

// Raw is not compared, so spacing and quoting do not matter: REF x equals REF "x". The order of
// arguments and of switches does. The size checks come first because the loops index both lists.
bool field_instructions_equivalent(const FieldInstruction& a, const FieldInstruction& b) {
  if (a.name != b.name || a.arguments.size() != b.arguments.size() || a.switches.size() != b.switches.size())
    return false;
  for (size_t i = 0; i < a.arguments.size(); ++i)
    if (!arguments_equivalent(a.arguments[i], b.arguments[i])) return false;
  for (size_t i = 0; i < a.switches.size(); ++i) {
    const FieldSwitch& x = a.switches[i];
    const FieldSwitch& y = b.switches[i];
    if (x.name != y.name || x.argument.has_value() != y.argument.has_value()) return false;
    if (x.argument && !arguments_equivalent(*x.argument, *y.argument)) return false;
  }
  return true;
}

}  // namespace tavro::oxml
