/*
 * Checks that the field writers used for comparison produce the same bytes and the same errors as
 * the writers used for saving. Each case holds two callables over the same input: one writes
 * through an xml::Writer into an empty string, the other appends to a string it is lent. Both
 * outcomes are turned into one string by shown and compared. The fields are built in memory, one
 * with nesting, a tab and a dirty flag, one nested too deeply to be written.
 */
#include "oxml/field/field_comparison_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "oxml/field/field_result_writer.h"
#include "oxml/field/field_writer.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace field_comparison_writer_test {

using Canonical = std::function<Result<void, xml::OxmlError>(xml::Writer&)>;
using Comparison = std::function<Result<void, xml::OxmlError>(std::string&)>;

// On failure only the error text is returned, and what was written up to then is dropped. Two
// writers thus agree if they fail with the same error, even if they stopped at different points.
std::string shown(const Result<void, xml::OxmlError>& r, const std::string& out) {
  return r ? out : "error: " + r.error().to_string();
}

Field nested_field() {
  // The instruction is parsed without its nested field, since text cannot hold one. PAGE is then
  // put in front of the "=" argument, which makes it IF {PAGE} = 1 with the \* switch after it.
  Field outer = new_field_from_instruction("IF  = 1 \\* MERGEFORMAT");
  outer.instruction.arguments.insert(outer.instruction.arguments.begin(),
                                     FieldArgument(Box<Field>(new_field_from_instruction("PAGE"))));
  outer.cached_result = "a\tb";
  outer.dirty = true;
  return outer;
}

// Starts with one field and wraps it kMaxFieldNestingDepth times, which gives one level more than
// the limit. If the limit were 3, the result would have 4 levels.
Field too_deep() {
  Field f = new_field_from_instruction("A");
  for (size_t i = 0; i < kMaxFieldNestingDepth; ++i) {
    Field outer = new_field_from_instruction("A");
    // The field built so far is moved into the new outer one, so a pass does not copy the chain
    // beneath it.
    outer.instruction.arguments.emplace_back(Box<Field>(std::move(f)));
    f = std::move(outer);
  }
  return f;
}

// Each comparison instance appends what its save-path twin writes on an unindented
// writer, errors included.
TEST(FieldWritersForComparison, WriteWhatTheSavePathWrites) {
  const Field nested = nested_field();
  const Field deep = too_deep();
  struct Case {
    std::string_view name;
    Canonical canonical;
    Comparison comparison;
  };
  // Both callables of a case must get the same field and flags, or the comparison means nothing.
  // They capture the fields by reference, so nested and deep have to outlive the loop.
  const Case cases[] = {
      {"complex runs", [&](xml::Writer& w) { return write_complex_field_runs(w, nested, false); },
       [&](std::string& o) { return write_complex_field_runs_for_comparison(o, nested, false); }},
      {"complex runs declaring w", [&](xml::Writer& w) { return write_complex_field_runs(w, nested, true); },
       [&](std::string& o) { return write_complex_field_runs_for_comparison(o, nested, true); }},
      {"result runs", [&](xml::Writer& w) { return write_field_result_runs(w, nested, false); },
       [&](std::string& o) { return write_field_result_runs_for_comparison(o, nested, false); }},
      {"field character",
       [](xml::Writer& w) -> Result<void, xml::OxmlError> {
         write_field_char_run(w, "begin", true, false);
         return Ok{};
       },
       [](std::string& o) { return write_field_char_run_for_comparison(o, "begin", true, false); }},
      {"instruction text",
       [](xml::Writer& w) -> Result<void, xml::OxmlError> {
         write_instruction_text_run(w, " PAGE ", true);
         return Ok{};
       },
       [](std::string& o) { return write_instruction_text_run_for_comparison(o, " PAGE ", true); }},
      {"nested runs", [&](xml::Writer& w) { return write_nested_field_runs(w, nested, false); },
       [&](std::string& o) { return write_nested_field_runs_for_comparison(o, nested, false); }},
      {"nesting past the limit", [&](xml::Writer& w) { return write_complex_field_runs(w, deep, false); },
       [&](std::string& o) { return write_complex_field_runs_for_comparison(o, deep, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string canonical;
    xml::Writer w(canonical);
    // shown takes the string by reference and reads it after the writer has run, so it sees the
    // finished output whatever the order in which the arguments are evaluated.
    const std::string expected = shown(c.canonical(w), canonical);
    std::string lent = "<x/>";  // the comparison's buffer is appended to
    const auto r = c.comparison(lent);
    // On success the lent prefix must still be there, followed by the expected bytes. On failure
    // shown returns the error alone, so no prefix is expected.
    EXPECT_EQ(shown(r, lent), r ? "<x/>" + expected : expected);
  }
}

// The save path refuses a part with a character XML does not allow; so does the
// comparison, where the writer alone would silently leave it out.
TEST(FieldWritersForComparison, RefuseAForbiddenCharacter) {
  Field f = new_field_from_instruction("X");
  f.cached_result = "a\x01";
  std::string out;
  // Only the comparison writer is called here, and its exact message is checked, so a changed
  // wording of the error breaks this test.
  const auto r = write_field_result_runs_for_comparison(out, f, false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().to_string(), "invalid value: text holds U+0001, a character XML 1.0 does not allow");
}

}  // namespace field_comparison_writer_test
}  // namespace tavro::oxml
