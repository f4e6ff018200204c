/*
 * Checks how the form data of FORMTEXT, FORMCHECKBOX and FORMDROPDOWN fields is read, validated
 * and written back. Reading is reduced to a short string, either a dump of the data or the error
 * text, so that large tables can cover limits, order and placement. A further test shows that the
 * field-level reader turns such an error into a flag and keeps the source. Writing is checked for
 * where the value is placed and for the two ways it can be refused.
 */
#include "oxml/field/legacy_form_field.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/str_cat.h"
#include "oxml/field/legacy_form_writer.h"

namespace tavro::oxml {
namespace legacy_form_field_test {

// The form data inside a begin character of a run.
std::string in_begin(std::string_view ffdata_children) {
  return str_cat({"<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData>", ffdata_children,
                  "</w:ffData></w:fldChar></w:r>"});
}

// Prints the two flags only when they are off, so a plain field dumps as its value alone. The
// value is a variant and get_if gives null for the kinds it does not hold, so at most one value
// part is added. For a drop-down the number of choices is shown beside the index.
std::string dump(const LegacyFormFieldData& d) {
  std::string out = d.name ? str_cat({"name=", *d.name, " "}) : "";
  if (!d.enabled) out += "disabled ";
  if (!d.calculate_on_exit) out += "nocalc ";
  if (const auto* t = std::get_if<LegacyFormText>(&d.value)) out += str_cat({"text=", t->text});
  if (const auto* c = std::get_if<LegacyFormChecked>(&d.value)) out += c->checked ? "checked" : "unchecked";
  if (const auto* s = std::get_if<LegacyFormSelectedIndex>(&d.value))
    out += str_cat({"selected=", std::to_string(s->index), " of ", std::to_string(d.choices.size())});
  if (d.max_length) out += str_cat({" max=", std::to_string(*d.max_length)});
  return out;
}

// "none", the data's dump, or "error: " and the error's text.
std::string read(std::string_view instruction, std::string_view xml, std::string_view result = "cached") {
  // The default result "cached" shows up in a dump when the form data gives no text of its own, so
  // "text=cached" means that the fallback was used.
  auto data = read_legacy_form_data(xml, {"w"}, parse_field_instruction(instruction), result);
  if (!data) return "error: " + data.error().to_string();
  // The data is optional inside a result, hence the double dereference: success with no form data
  // gives "none", which differs from an error.
  return *data ? dump(**data) : "none";
}

// Copies the unit as a string, so it works for whole elements and for multi-byte characters alike.
std::string repeat(std::string_view unit, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// Reading a w:checkBox requires one size choice, so this is added wherever the size is not what
// the case is about.
constexpr std::string_view kSize = "<w:sizeAuto/>";

// The instruction and the XML are varied separately, because the reader also compares them: a
// w:checkBox under FORMTEXT is an error even when it is well formed.
TEST(ReadLegacyFormData, Table) {
  struct Case {
    std::string_view instruction;
    std::string xml;
    std::string expected;
  };
  const std::string entry = "<w:listEntry w:val=\"e\"/>";
  // Precedence runs from the specific to the general. A text default beats the cached result,
  // w:checked beats the check box's default, and a drop-down uses w:result, then its default, then
  // 0. Indexes count from 0, so with 3 entries 2 is valid and 3 is not. The default has its own
  // range check: 25 with 25 entries fails as not between 0 and 24, before the entry list matters.
  // In the duplicate attribute case, byte 17 counts from the tag name: "w:name" and the first
  // attribute with their spaces fill bytes 0 to 16.
  const Case cases[] = {
      {"FORMTEXT", in_begin("<w:name w:val=\"Text1\"/><w:enabled/><w:textInput><w:maxLength w:val=\"10\"/></w:textInput>"),
       "name=Text1 text=cached max=10"},
      {"FORMTEXT", in_begin("<w:textInput><w:default w:val=\"d\"/></w:textInput>"), "text=d"},
      {"FORMCHECKBOX", in_begin(str_cat({"<w:checkBox>", kSize, "<w:default w:val=\"1\"/></w:checkBox>"})), "checked"},
      {"FORMCHECKBOX",
       in_begin(str_cat({"<w:checkBox>", kSize, "<w:default w:val=\"1\"/><w:checked w:val=\"0\"/></w:checkBox>"})),
       "unchecked"},
      {"FORMCHECKBOX", in_begin("<w:checkBox><w:default/></w:checkBox>"),
       "error: invalid value: w:checkBox requires w:size or w:sizeAuto"},
      {"FORMDROPDOWN", in_begin(str_cat({"<w:ddList><w:result w:val=\"2\"/>", repeat(entry, 3), "</w:ddList>"})),
       "selected=2 of 3"},
      {"FORMDROPDOWN", in_begin(str_cat({"<w:ddList><w:result w:val=\"3\"/>", repeat(entry, 3), "</w:ddList>"})),
       "error: invalid value: w:ddList selection is outside its entry list"},
      {"FORMDROPDOWN", in_begin(str_cat({"<w:ddList><w:default w:val=\"1\"/>", repeat(entry, 3), "</w:ddList>"})),
       "selected=1 of 3"},
      {"FORMDROPDOWN", in_begin(str_cat({"<w:ddList>", repeat(entry, 3), "</w:ddList>"})), "selected=0 of 3"},
      {"FORMTEXT", in_begin(str_cat({"<w:checkBox>", kSize, "</w:checkBox>"})),
       "error: invalid value: w:ffData kind contradicts its field instruction"},
      {"FORMTEXT", in_begin("<w:name w:val=\"a\"/>"), "error: missing required element: w:ffData form kind"},
      {"FORMTEXT", in_begin("<w:textInput/><w:checkBox/>"),
       "error: invalid value: w:ffData contains more than one form kind"},
      {"FORMTEXT", in_begin("<w:textInput/><w:name w:val=\"a\"/>"),
       "error: invalid value: out-of-order modeled child in w:ffData"},
      {"FORMCHECKBOX", in_begin(str_cat({"<w:checkBox>", kSize, "<w:checked/><w:default/></w:checkBox>"})),
       "error: invalid value: out-of-order modeled child in legacy form kind"},
      {"FORMCHECKBOX", in_begin("<w:checkBox><w:size w:val=\"24\"/><w:sizeAuto/></w:checkBox>"),
       "error: invalid value: duplicate legacy form singleton w:checkBox size choice"},
      {"FORMTEXT", in_begin("<w:name w:val=\"a\"/><w:name w:val=\"b\"/><w:textInput/>"),
       "error: invalid value: duplicate legacy form singleton w:name"},
      // Limits, each on both sides of its boundary.
      {"FORMTEXT", in_begin(str_cat({"<w:name w:val=\"", repeat("n", 20), "\"/><w:textInput/>"})),
       str_cat({"name=", repeat("n", 20), " text=cached"})},
      {"FORMTEXT", in_begin(str_cat({"<w:name w:val=\"", repeat("\u00e9", 21), "\"/><w:textInput/>"})),
       "error: invalid value: w:name exceeds 20 characters"},
      {"FORMDROPDOWN", in_begin(str_cat({"<w:ddList>", repeat(entry, 25), "</w:ddList>"})), "selected=0 of 25"},
      {"FORMDROPDOWN", in_begin(str_cat({"<w:ddList>", repeat(entry, 26), "</w:ddList>"})),
       "error: invalid value: w:ddList contains more than 25 list entries"},
      {"FORMTEXT", in_begin("<w:textInput><w:maxLength w:val=\"1\"/></w:textInput>"), "text=cached max=1"},
      {"FORMTEXT", in_begin("<w:textInput><w:maxLength w:val=\"32767\"/></w:textInput>"), "text=cached max=32767"},
      {"FORMTEXT", in_begin("<w:textInput><w:maxLength w:val=\"0\"/></w:textInput>"),
       "error: invalid value: w:textInput/w:maxLength must be between 1 and 32767"},
      {"FORMTEXT", in_begin("<w:textInput><w:maxLength w:val=\"32768\"/></w:textInput>"),
       "error: invalid value: w:textInput/w:maxLength must be between 1 and 32767"},
      {"FORMDROPDOWN", in_begin(str_cat({"<w:ddList><w:default w:val=\"24\"/>", repeat(entry, 25), "</w:ddList>"})),
       "selected=24 of 25"},
      {"FORMDROPDOWN", in_begin(str_cat({"<w:ddList><w:default w:val=\"25\"/>", repeat(entry, 25), "</w:ddList>"})),
       "error: invalid value: w:ddList/w:default must be between 0 and 24"},
      // Values.
      {"FORMTEXT", in_begin("<w:enabled w:val=\"maybe\"/><w:textInput/>"),
       "error: invalid value: invalid w:enabled boolean token"},
      {"FORMTEXT", in_begin("<w:enabled w:val=\"off\"/><w:textInput/>"), "disabled text=cached"},
      {"FORMTEXT", in_begin("<w:textInput><w:maxLength w:val=\"-2\"/></w:textInput>"),
       "error: invalid value: invalid w:textInput/w:maxLength numeric token"},
      {"FORMTEXT", in_begin("<w:textInput><w:maxLength/></w:textInput>"),
       "error: missing required element: w:textInput/w:maxLength w:val attribute"},
      {"FORMTEXT", in_begin("<w:textInput><w:type w:val=\"Regular\"/></w:textInput>"),
       "error: invalid value: invalid w:textInput/w:type token"},
      {"FORMTEXT", in_begin("<w:helpText/><w:textInput/>"), "text=cached"},
      {"FORMTEXT", in_begin("<w:helpText w:type=\"html\"/><w:textInput/>"),
       "error: invalid value: invalid w:helpText w:type token"},
      {"FORMTEXT", in_begin("<w:name w:val=\"a\" w:val=\"b\"/><w:textInput/>"),
       "error: XML attribute error: duplicate attribute w:val at byte 17"},
      // Placement and content.
      {"FORMTEXT", in_begin("<w:default w:val=\"a\"/><w:textInput/>"),
       "error: invalid value: w:default is at the wrong legacy form container level"},
      {"FORMCHECKBOX", in_begin("<w:checkBox><w:maxLength w:val=\"1\"/></w:checkBox>"),
       "error: invalid value: w:maxLength is at the wrong legacy form container level"},
      {"FORMTEXT", in_begin("x<w:textInput/>"),
       "error: invalid value: legacy form element-only content contains character data"},
      {"FORMTEXT", in_begin(" <!--c--> &#32;<w:textInput/>"), "text=cached"},
      {"FORMTEXT", in_begin("<w:name w:val=\"a\"><w:x/></w:name><w:textInput/>"),
       "error: invalid value: legacy form leaf property contains an element"},
      {"FORMTEXT", in_begin("<o:x xmlns:o=\"urn:o\"/><w:unknown/><w:textInput/>"), "text=cached"},
      // Which w:ffData counts.
      {"FORMTEXT", "<w:r><w:fldChar w:fldCharType=\"begin\"><w:x><w:ffData><w:textInput/></w:ffData></w:x>"
                   "</w:fldChar></w:r>",
       "none"},
      {"FORMTEXT", "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:textInput/></w:ffData>"
                   "<w:ffData/></w:fldChar></w:r>",
       "error: invalid value: duplicate direct w:ffData owner"},
      {"FORMTEXT", "<w:ffData><w:textInput/></w:ffData>", "text=cached"},
      {"FORMTEXT", "<w:fldSimple w:instr=\"FORMTEXT\"/>", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    // The expected text includes the full error message, so a case also fixes which check fires
    // first when several could apply.
    EXPECT_EQ(read(c.instruction, c.xml), c.expected);
  }
}

// A measure is a number with an optional plus sign, an optional fraction and an optional unit. A
// fraction needs digits on both sides of the point, so "1.5pt" passes while ".5pt" and "1.pt"
// fail. A minus sign is refused.
TEST(ReadLegacyFormData, MeasureTokens) {
  for (std::string_view ok : {"24", "+24", "24pt", "1.5pt", "3mm", "2pi"}) {
    SCOPED_TRACE(ok);
    // With neither w:checked nor a default the box counts as unchecked, so this dump shows that
    // the size was accepted.
    EXPECT_EQ(read("FORMCHECKBOX", in_begin(str_cat({"<w:checkBox><w:size w:val=\"", ok, "\"/></w:checkBox>"}))),
              "unchecked");
  }
  for (std::string_view bad : {".5pt", "1.pt", "pt", "-2", "2px"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(read("FORMCHECKBOX", in_begin(str_cat({"<w:checkBox><w:size w:val=\"", bad, "\"/></w:checkBox>"}))),
              "error: invalid value: invalid w:checkBox/w:size measure token");
  }
}

TEST(ReadLegacyFormField, AbsorbsFailuresAndNumbersTheFields) {
  // Two form kinds of the same type are enough to make the reading of the form data fail.
  const std::string bad = in_begin("<w:textInput/><w:textInput/>");
  // No error comes back from this call, since it returns a plain field. The caller learns of the
  // failure from the flag and finds no form data, while the instruction and source are still
  // there.
  Field f = read_legacy_form_field(parse_field_instruction("FORMTEXT"), "x", {}, true, FieldForm::Complex, bad, {"w"});
  EXPECT_TRUE(f.legacy_form_parse_error);
  EXPECT_FALSE(f.legacy_form);
  // Refers into f, which has to stay alive until its id is compared at the end.
  const auto& source = std::get<ParsedFieldSource>(f.source);
  EXPECT_EQ(source.raw_xml, bad);
  // The dirty flag passed in is also stored with the source, where it serves as the state to
  // compare later edits with.
  EXPECT_EQ(source.original_dirty, true);
  // A failed parse does not count as an edit, so the field still matches what was read.
  EXPECT_TRUE(field_source_unchanged(f));
  Field g = read_legacy_form_field(parse_field_instruction("PAGE"), "", {}, {}, FieldForm::Simple, "", {"w"});
  EXPECT_FALSE(g.legacy_form_parse_error);
  // Ids rise by one with every field read. The exact difference holds only while no other field is
  // read between the two calls.
  EXPECT_EQ(std::get<ParsedFieldSource>(g.source).source_id, source.source_id + 1);
}

// The value goes into the original XML: an existing element has its value replaced, and a missing
// one is inserted at the place the element order demands. All the rest is kept as it was.
TEST(WriteLegacyFormData, PutsTheValueWhereTheSchemaWantsIt) {
  struct Case {
    std::string xml;
    LegacyFormFieldData data;
    std::string expected;  // of the w:ffData element alone
  };
  LegacyFormFieldData text;
  text.kind = LegacyFormKind::TextInput;
  // Holds both "<" and a double quote, so it has to be escaped within an attribute.
  text.value = LegacyFormText{"a<\"b"};
  LegacyFormFieldData check;
  check.kind = LegacyFormKind::CheckBox;
  check.value = LegacyFormChecked{true};
  LegacyFormFieldData list;
  list.kind = LegacyFormKind::DropDownList;
  list.value = LegacyFormSelectedIndex{2};
  const std::string ns = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  // A new w:default goes after w:type and before w:maxLength, w:checked goes after the size, and
  // w:result goes before the list entries. Reading rejects children that are out of order, so a
  // wrong place would make the output unreadable. Inserted elements declare w themselves. An
  // existing default keeps its single quotes and its other attribute, a w:checked without a value
  // gains one, and a self-closing w:checkBox is opened first.
  const Case cases[] = {
      {in_begin("<w:textInput><w:type w:val=\"regular\"/><w:maxLength w:val=\"5\"/></w:textInput>"), text,
       in_begin(str_cat({"<w:textInput><w:type w:val=\"regular\"/><w:default ", ns,
                         " w:val=\"a&lt;&quot;b\"/><w:maxLength w:val=\"5\"/></w:textInput>"}))},
      {in_begin("<w:textInput><w:default w:val='old' x='1'/></w:textInput>"), text,
       in_begin("<w:textInput><w:default w:val='a&lt;&quot;b' x='1'/></w:textInput>")},
      {in_begin("<w:checkBox><w:sizeAuto/></w:checkBox>"), check,
       in_begin(str_cat({"<w:checkBox><w:sizeAuto/><w:checked ", ns, " w:val=\"1\"/></w:checkBox>"}))},
      {in_begin("<w:checkBox/>"), check,
       in_begin(str_cat({"<w:checkBox><w:checked ", ns, " w:val=\"1\"/></w:checkBox>"}))},
      {in_begin("<w:checkBox><w:checked/></w:checkBox>"), check,
       in_begin("<w:checkBox><w:checked w:val=\"1\"/></w:checkBox>")},
      {in_begin("<w:ddList><w:listEntry w:val=\"a\"/></w:ddList>"), list,
       in_begin(str_cat({"<w:ddList><w:result ", ns, " w:val=\"2\"/><w:listEntry w:val=\"a\"/></w:ddList>"}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    auto out = write_legacy_form_data(c.xml, {"w"}, c.data);
    // Fatal, because the result is dereferenced next.
    ASSERT_TRUE(out.ok()) << out.error().to_string();
    EXPECT_EQ(*out, c.expected);
  }
  // The data is valid in itself, but the XML has no w:checkBox to put it into.
  auto missing = write_legacy_form_data(in_begin("<w:textInput/>"), {"w"}, check);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().to_string(), "missing required element: legacy form checkBox value");
  // The kind still says check box while the value is now text. This contradiction lies within the
  // data itself, so it is reported even though the XML fits the kind.
  LegacyFormFieldData wrong = check;
  wrong.value = LegacyFormText{"x"};
  auto mismatch = write_legacy_form_data(in_begin("<w:checkBox/>"), {"w"}, wrong);
  ASSERT_FALSE(mismatch.ok());
  EXPECT_EQ(mismatch.error().to_string(), "invalid value: legacy form value kind does not match the field kind");
}

}  // namespace legacy_form_field_test
}  // namespace tavro::oxml
