// Tests of src/document/field/document_info_fields.cpp.
#include "document/field/document_info_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "field_test_document.h"

namespace tavro::document {
namespace document_info_fields_test {

using field_test::Evaluation;
using field_test::document_of;
using field_test::paragraph;
using V = oxml::CustomPropertyValue;

oxml::CustomProperty custom(std::string name, V value) {
  oxml::CustomProperty p;
  p.name = std::move(name);
  p.value = std::move(value);
  return p;
}

// Builds the document that the table of instructions below is evaluated against. Its names are
// chosen to collide or to differ only in case, and its values cover the kinds that can be shown
// and those that cannot.
WordDocument described() {
  WordDocument d = document_of({paragraph({})});
  // The core title is left unset on purpose: with one present, the custom "TITLE" would not be
  // what DOCPROPERTY Title shows.
  oxml::CoreProperties core;
  core.creator = "Ada";
  core.last_modified_by = "Bob";
  core.created = "2024-01-02T03:04:05Z";
  d.core_properties = core;
  oxml::CustomProperties props;
  // "Client" and "client" are the same name to a lookup that ignores case, so asking for either is
  // ambiguous. Infinity and the raw vector stand for values without a text form, while the empty
  // value is valid and shows as nothing.
  props.properties = {custom("TITLE", V::lpstr("Custom title")),
                      custom("Client", V::lpwstr("one")),
                      custom("client", V::lpwstr("two")),
                      custom("Count", V::of_i4(-7)),
                      custom("Ready", V::of_bool(true)),
                      custom("Off", V::of_bool(false)),
                      custom("Rate", V::of_r8(2.50)),
                      custom("Whole", V::of_r8(3.0)),
                      custom("Huge", V::of_r8(1e21)),
                      custom("Bad", V::of_r8(std::numeric_limits<double>::infinity())),
                      custom("Nothing", V::empty()),
                      custom("Stamp", V::filetime("2024-05-06T00:00:00Z")),
                      custom("Vector", V::raw("<vt:vector/>"))};
  d.custom_properties = props;
  oxml::CT_Settings settings;
  // "dup" and "DUP" clash in the same way, whereas "Project" is unique and answers to "project".
  settings.doc_vars = {{"Project", "Tavro"}, {"dup", "1"}, {"DUP", "2"}};
  d.settings = settings;
  return d;
}

TEST(DocumentInfoFields, PropertiesVariablesAndAuthor) {
  struct Case {
    std::string_view instruction;
    std::string shown;
  };
  // Failures appear as their diagnostic text, with the target spelled as in the instruction.
  // Numbers drop needless decimals (2.50 gives "2.5", 3.0 gives "3") and avoid exponents, so 1e21
  // is written out in full. Format switches apply to the looked-up value: -7 with "0.00" becomes
  // "-7.00".
  const Case cases[] = {
      {"DOCPROPERTY Last_Saved_By", "Bob"},
      {"DOCPROPERTY LastModifiedBy", "Bob"},
      {"DOCPROPERTY author", "Ada"},
      {"DOCPROPERTY CreateTime", "2024-01-02T03:04:05Z"},
      // The core title is absent: the custom property of that name answers.
      {"DOCPROPERTY Title", "Custom title"},
      {"DOCPROPERTY client", "DOCPROPERTY target client was not found or is ambiguous, stored display retained"},
      {"DOCPROPERTY count", "-7"},
      {"DOCPROPERTY Ready", "true"},
      {"DOCPROPERTY Off", "false"},
      {"DOCPROPERTY Rate", "2.5"},
      {"DOCPROPERTY Whole", "3"},
      {"DOCPROPERTY Huge", "1000000000000000000000"},
      {"DOCPROPERTY Nothing", ""},
      {"DOCPROPERTY Stamp", "2024-05-06T00:00:00Z"},
      {"DOCPROPERTY Bad", "DOCPROPERTY target Bad has an unsupported value, stored display retained"},
      {"DOCPROPERTY Vector", "DOCPROPERTY target Vector has an unsupported value, stored display retained"},
      {"DOCPROPERTY Missing", "DOCPROPERTY target Missing was not found or is ambiguous, stored display retained"},
      {"DOCPROPERTY Count \\# \"0.00\"", "-7.00"},
      {"DOCVARIABLE project", "Tavro"},
      {"DOCVARIABLE dup", "DOCVARIABLE target dup was not found or is ambiguous, stored display retained"},
      {"AUTHOR \\* Upper", "ADA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    // A new evaluation over a new document for each case keeps one instruction from influencing
    // the next.
    Evaluation e(described());
    EXPECT_EQ(e.run(c.instruction), c.shown);
  }
}

TEST(DocumentInfoFields, WithoutProperties) {
  // Neither core nor custom properties nor settings are filled in here, so each evaluator must
  // report an error rather than read an absent part.
  const WordDocument bare = document_of({paragraph({})});
  EXPECT_EQ(evaluate_author_field(bare).error().kind, FieldErrorKind::AuthorNotFound);
  // The whole error is compared, not just its kind, so the requested name must be carried along
  // too.
  EXPECT_EQ(evaluate_docvariable_field(bare, oxml::parse_field_instruction("DOCVARIABLE v")).error(),
            FieldError::with(FieldErrorKind::DocVariableNotFound, "v"));
  EXPECT_EQ(evaluate_docproperty_field(bare, oxml::parse_field_instruction("DOCPROPERTY Title")).error(),
            FieldError::with(FieldErrorKind::DocPropertyNotFound, "Title"));
}

}  // namespace document_info_fields_test
}  // namespace tavro::document
