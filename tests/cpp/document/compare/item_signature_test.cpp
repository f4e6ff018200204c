// Tests of src/document/compare/item_signature.cpp and its structural text form in
// src/document/compare/detail/signature_text.cpp.
#include "document/compare/item_signature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/str_cat.h"
#include "document/compare/detail/signature_text.h"
#include "oxml/body/document_part.h"

namespace tavro::document {
namespace {

// Checks the text signatures by which document items are compared: which differences change a
// signature, which are ignored under given options, and what the rendered text looks like. Two
// families run side by side, one that takes ComparisonOptions and an exact one that takes none.
// Small builders assemble runs and paragraphs in memory, while the namespace test parses real XML
// to get its paragraphs. Nested parts are written with a length in front, and the later tests rely
// on this to count children and to show that deep nesting keeps signatures small.
oxml::CT_R signature_test_run(std::string text, bool bold = false) {
  oxml::CT_R run;
  run.content.emplace_back(oxml::RunText{{std::move(text), false}});
  if (bold) run.properties.emplace().bold = true;
  return run;
}

// Takes the runs by value so that they can be moved into the paragraph.
oxml::CT_P signature_test_paragraph(std::vector<oxml::CT_R> runs) {
  oxml::CT_P p;
  for (auto& r : runs) p.runs.push_back(std::move(r));
  return p;
}

// Lets each constant below be const and still differ from the defaults in a chosen setting. The
// parameter is a plain function pointer, so only lambdas without captures can be passed.
ComparisonOptions signature_options(void (*set)(ComparisonOptions&)) {
  ComparisonOptions o;
  set(o);
  return o;
}

// Each of the other constants changes one setting of these defaults, so a different outcome
// between two rows of a table can be put down to that setting.
const ComparisonOptions kSignatureDefaults;
const ComparisonOptions kSignatureWords = signature_options([](ComparisonOptions& o) { o.granularity = ComparisonGranularity::Words; });
const ComparisonOptions kSignatureNoFormatting = signature_options([](ComparisonOptions& o) { o.ignore_formatting = true; });
const ComparisonOptions kSignatureNoComments = signature_options([](ComparisonOptions& o) { o.ignore_comments = true; });
const ComparisonOptions kSignatureNoHeaders =
    signature_options([](ComparisonOptions& o) { o.ignored_stories = {ComparisonStoryKind::Header}; });
const ComparisonOptions kSignatureNoTextBoxes =
    signature_options([](ComparisonOptions& o) { o.ignored_stories = {ComparisonStoryKind::TextBox}; });
const ComparisonOptions kSignatureNoFields = signature_options([](ComparisonOptions& o) { o.ignore_fields = true; });
const ComparisonOptions kSignatureNoWhitespace = signature_options([](ComparisonOptions& o) { o.ignore_whitespace = true; });

// Whether two paragraphs sign alike under the options (and in the exact family when
// `options` is null).
bool signature_signs_alike(const oxml::CT_P& a, const oxml::CT_P& b, const ComparisonOptions* options) {
  if (!options) return exact_paragraph_signature(a) == exact_paragraph_signature(b);
  return paragraph_signature(a, *options) == paragraph_signature(b, *options);
}

TEST(ItemSignature, ParagraphsAlikeAndApart) {
  oxml::CT_P plain = signature_test_paragraph({signature_test_run("x")});
  oxml::CT_P empty_properties = plain;
  // Despite the variable's name, the properties are not empty: they hold a style id but no
  // numbering. The paragraph must still sign like plain, which shows that the style does not
  // count.
  empty_properties.properties.emplace().style_id = "Heading1";
  oxml::CT_P numbered = plain;
  numbered.properties.emplace().num_id = 3;
  oxml::CT_P numbered_other = plain;
  numbered_other.properties.emplace().num_id = 4;

  oxml::CT_P bold = signature_test_paragraph({signature_test_run("x", true)});

  oxml::CT_P field_a = signature_test_paragraph({});
  oxml::CT_P field_b = signature_test_paragraph({});
  {
    oxml::CT_R ra;
    oxml::Field fa;
    // The two instructions differ on purpose. Only because the signature records that a field is
    // there, and not what it says, do these paragraphs sign alike.
    fa.instruction.raw = " PAGE ";
    ra.content.emplace_back(Box<oxml::Field>(fa));
    oxml::CT_R rb;
    oxml::Field fb;
    fb.instruction.raw = " DATE ";
    rb.content.emplace_back(Box<oxml::Field>(fb));
    field_a.runs.push_back(ra);
    field_b.runs.push_back(rb);
  }

  oxml::CT_P ranged = plain;
  // A single start marker, without an end, is enough to set the paragraph apart from plain.
  ranged.comment_ranges.push_back(oxml::CommentRangeMarker{oxml::CommentRangeMarker::Kind::Start, 5, 0, 0, false, {}});

  oxml::CT_P with_empty_run = plain;
  with_empty_run.runs.push_back(oxml::CT_R{});

  struct Case {
    std::string_view name;
    // The members are references, so the table copies no paragraphs. The unnamed paragraphs in the
    // last two rows live as long as the array, because aggregate initialization with braces
    // extends a temporary bound to a reference member. Giving Case a constructor would end that
    // and leave the references dangling.
    const oxml::CT_P& a;
    const oxml::CT_P& b;
    const ComparisonOptions* options;  // null: exact family
    bool alike;
  };
  const Case cases[] = {
      // No properties and properties without numbering share the key None.
      {"no numbering, default", plain, empty_properties, &kSignatureDefaults, true},
      {"no numbering, exact", plain, empty_properties, nullptr, true},
      {"numbering counts", plain, numbered, &kSignatureDefaults, false},
      {"numbering counts, exact", numbered, numbered_other, nullptr, false},
      {"numbering ignored with formatting", numbered, numbered_other, &kSignatureNoFormatting, true},
      // Run properties are formatting in every family and mode.
      {"run properties, default", plain, bold, &kSignatureDefaults, true},
      {"run properties, exact", plain, bold, nullptr, true},
      {"run properties, units", plain, bold, &kSignatureWords, true},
      // A field is only its owner; fields are compared on their own.
      {"fields, default", field_a, field_b, &kSignatureDefaults, true},
      {"fields, exact", field_a, field_b, nullptr, true},
      {"fields, units", field_a, field_b, &kSignatureWords, true},
      {"fields, ignored", field_a, field_b, &kSignatureNoFields, true},
      // Comment ranges count unless comments are ignored.
      {"comment range, default", plain, ranged, &kSignatureDefaults, false},
      {"comment range, exact", plain, ranged, nullptr, false},
      {"comment range, ignored", plain, ranged, &kSignatureNoComments, true},
      // An empty run stays with default options; with other stories ignored it drops
      // out, and in units (text boxes ignored) it does not survive.
      {"empty run, default", plain, with_empty_run, &kSignatureDefaults, false},
      {"empty run, exact", plain, with_empty_run, nullptr, false},
      {"empty run, headers ignored", plain, with_empty_run, &kSignatureNoHeaders, true},
      {"empty run, text boxes ignored", plain, with_empty_run, &kSignatureNoTextBoxes, true},
      {"text differs", plain, signature_test_paragraph({signature_test_run("y")}), &kSignatureDefaults, false},
      {"text differs, units", plain, signature_test_paragraph({signature_test_run("y")}), &kSignatureWords, false},
  };
  for (const Case& c : cases) EXPECT_EQ(signature_signs_alike(c.a, c.b, c.options), c.alike) << c.name;
}

// A document written again may declare its prefixes elsewhere (a save adds
// declarations to the root, and writes each equation with its own): what it reads back
// signs as what it came from.
TEST(ItemSignature, NamespaceScopeDoesNotCount) {
  const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  const std::string m = "http://schemas.openxmlformats.org/officeDocument/2006/math";
  // Builds a document around one paragraph, parses it and returns the paragraph. It uses
  // EXPECT_TRUE because an ASSERT macro returns void and would not compile in a lambda that
  // returns a value.
  const auto read = [&](std::string_view root_declarations, std::string_view paragraph) {
    auto doc = oxml::read_document_part(str_cat({"<w:document xmlns:w=\"", w, "\"", root_declarations, "><w:body>",
                                                 paragraph, "</w:body></w:document>"}));
    EXPECT_TRUE(doc) << paragraph;
    // A failed parse, or a first item that is not a paragraph, gives a null pointer here and then
    // an empty paragraph, so the test goes on instead of dereferencing nothing.
    const oxml::CT_P* p = doc ? std::get_if<oxml::CT_P>(&doc->body.items.at(0)) : nullptr;
    // Returned as a copy, since p points into doc, which ends with this call.
    return p ? *p : oxml::CT_P{};
  };
  // The leading space lets the same string follow either the root's last attribute or the name
  // m:oMath.
  const std::string with_m = " xmlns:m=\"" + m + "\"";
  const std::string more = with_m + " xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
  const auto bookmark = [](std::string_view name) {
    return str_cat({"<w:p><w:bookmarkStart w:id=\"0\" w:name=\"", name,
                    "\"/><w:r><w:t>x</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>"});
  };
  const auto equation = [](std::string_view declaration, std::string_view text) {
    return str_cat({"<w:p><m:oMath", declaration, "><m:r><m:t>", text, "</m:t></m:r></m:oMath></w:p>"});
  };
  // Puts layout at the places between elements but never inside w:t. Whitespace passed as layout
  // is thus only indentation, while text is real content that has to count.
  const auto control = [](std::string_view layout, std::string_view text) {
    return str_cat({"<w:p><w:r><w:t>x</w:t></w:r><w:sdt>", layout, "<w:sdtPr>", layout, "<w:tag w:val=\"i\"/>", layout,
                    "</w:sdtPr>", layout, "<w:sdtContent>", layout, "<w:r>", layout, "<w:t xml:space=\"preserve\">",
                    text, "</w:t>", layout, "</w:r>", layout, "</w:sdtContent>", layout, "</w:sdt></w:p>"});
  };
  struct Case {
    std::string name, a_root, a, b_root, b;
    bool alike;
  };
  // In the equation cases the same prefix is declared on the root, on the equation or on both, and
  // the signature must not show where. The blank text case has one space against two inside w:t,
  // which differ even though whitespace between elements is ignored.
  const Case cases[] = {
      {"bookmark under more declarations", with_m, bookmark("k"), more, bookmark("k"), true},
      {"bookmark renamed", with_m, bookmark("k"), with_m, bookmark("j"), false},
      {"equation declaring its own prefix", with_m, equation("", "x=1"), "", equation(with_m, "x=1"), true},
      {"equation under more declarations", more, equation(with_m, "x=1"), "", equation(with_m, "x=1"), true},
      {"equation changed", with_m, equation("", "x=1"), with_m, equation("", "x=2"), false},
      // The comparison writer indents an inline content control, a save keeps it as read.
      {"inline control indented", "", control("", "in"), "", control("\n  ", "in"), true},
      {"inline control's blank text", "", control("", " "), "", control("", "  "), false},
      {"inline control's text", "", control("\n  ", "in"), "", control("", "out"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const oxml::CT_P a = read(c.a_root, c.a);
    const oxml::CT_P b = read(c.b_root, c.b);
    EXPECT_EQ(signature_signs_alike(a, b, &kSignatureDefaults), c.alike);
    EXPECT_EQ(signature_signs_alike(a, b, nullptr), c.alike);
    // The equivalence functions must give the same verdict as both signature families. Bookmarks
    // and the other fragments are checked by separate functions, so both have to hold for the
    // paragraphs to count as equivalent.
    const bool equivalent =
        bookmark_markers_equivalent(a.bookmark_markers, b.bookmark_markers) && paragraph_fragments_equivalent(a, b);
    EXPECT_EQ(equivalent, c.alike);
  }
}

TEST(ItemSignature, Shapes) {
  oxml::CT_R empty_run;
  EXPECT_EQ(run_signature(empty_run, kSignatureDefaults), "[]:[]:[]");
  EXPECT_EQ(exact_run_signature(empty_run), "[]:[]:[]");
  // An empty string instead of the empty shape "[]:[]:[]" means that the run drops out. This is
  // what makes a paragraph with an extra empty run sign like one without it when headers are
  // ignored.
  EXPECT_EQ(run_signature(empty_run, kSignatureNoHeaders), "");

  oxml::CT_R mixed = signature_test_run("a b");
  mixed.content.emplace_back(oxml::RunText{{"  ", true}});
  mixed.content.emplace_back(oxml::RunTab{});
  mixed.content.emplace_back(Box<oxml::Field>());
  // With whitespace ignored, "a b" and the two blanks merge into the single text "ab", while the
  // tab stays as an item of its own. With fields ignored, the two texts stay apart with their
  // preserve_space flags, and the field leaves a placeholder.
  EXPECT_EQ(run_signature(mixed, kSignatureNoWhitespace), "[text:\"ab\", Tab, field-owner]:[]:[]");
  EXPECT_EQ(run_signature(mixed, kSignatureNoFields),
            "[Text(CT_Text { text: \"a b\", preserve_space: false }), "
            "Text(CT_Text { text: \"  \", preserve_space: true }), Tab, ignored:field]:[]:[]");
  EXPECT_EQ(exact_run_signature(mixed), run_signature(mixed, kSignatureDefaults));

  const oxml::CT_P p = signature_test_paragraph({signature_test_run("q\"")});
  // Each run is written as its byte length, a "#" and then its signature. The length marks where
  // the run ends, so quotes and brackets inside it need no second round of escaping.
  const std::string run_body = exact_run_signature(p.runs[0]);
  EXPECT_EQ(exact_paragraph_signature(p), "None:[" + std::to_string(run_body.size()) + "#" + run_body + "]:[]:[]:[]:[]:[]");
  // Differs from the exact form above in one component, the comment ranges: an empty list is
  // written Some([]) here and [] there.
  EXPECT_EQ(paragraph_signature(p, kSignatureDefaults),
            "None:[" + std::to_string(run_body.size()) + "#" + run_body + "]:[]:Some([]):[]:[]:[]");

  // Kind prefixes; a raw block is its bytes.
  EXPECT_EQ(item_signature(oxml::BodyItem(p), kSignatureDefaults), "p:" + paragraph_signature(p, kSignatureDefaults));
  EXPECT_EQ(exact_item_signature(oxml::BodyItem(oxml::CT_Tbl{})), "t:" + exact_table_signature(oxml::CT_Tbl{}));
  EXPECT_EQ(exact_item_signature(oxml::BodyItem(Box<oxml::CT_Sdt>(oxml::CT_Sdt{}))), "s:None:[]");
  // Raw XML is written as decimal byte values, so the first byte of the block gives 60 and the
  // last 62.
  EXPECT_EQ(item_signature(oxml::BodyItem(oxml::RawXml{"<w:x/>"}), kSignatureDefaults), "x:[60, 119, 58, 120, 47, 62]");
  EXPECT_EQ(exact_table_signature(oxml::CT_Tbl{}), "None:[]:[]:[]");
  EXPECT_EQ(exact_row_signature(oxml::CT_Row{}), "[]:[]:[]");
  EXPECT_EQ(exact_cell_signature(oxml::CT_Tc{}), "[]:[]");

  struct Prefix {
    oxml::ControlContent item;
    std::string_view prefix;
  };
  const Prefix prefixes[] = {
      {oxml::CT_P{}, "p:"},   {oxml::CT_Tbl{}, "t:"}, {oxml::CT_Row{}, "r:"},           {oxml::CT_Tc{}, "c:"},
      {oxml::CT_R{}, "u:"},   {Box<oxml::CT_Sdt>(), "s:"}, {oxml::RawXml{"<a/>"}, "x:"},
  };
  for (const Prefix& c : prefixes) {
    const std::string signature = control_content_signature(c.item, kSignatureDefaults);
    EXPECT_EQ(signature.substr(0, 2), c.prefix);
    // Paragraphs differ between the families in their comment-range component.
    if (c.prefix != "x:" && c.prefix != "p:") {
      // The exact function returns the signature without a kind prefix, so the two characters of
      // the prefix are cut off before comparing.
      EXPECT_EQ(exact_control_content_signature(c.item), signature.substr(2)) << c.prefix;
    }
  }
  // Raw content that is only whitespace gives no signature at all, which is different from an
  // empty one; the caller can leave it out of the list.
  EXPECT_EQ(exact_control_content_signature(oxml::RawXml{" \r\n\t"}), std::nullopt);
  EXPECT_EQ(exact_control_content_signature(oxml::RawXml{"<a/>"}), "[60, 97, 47, 62]");
}

TEST(ItemSignature, ContentControls) {
  // Both controls hold one empty paragraph and differ only in the blank raw pieces around it: one
  // after it in a, one on each side in b. If those counted, indentation would show up as a change.
  oxml::CT_Sdt a;
  a.content.push_back(oxml::CT_P{});
  a.content.push_back(oxml::RawXml{"\n  "});
  oxml::CT_Sdt b;
  b.content.push_back(oxml::RawXml{""});
  b.content.push_back(oxml::CT_P{});
  b.content.push_back(oxml::RawXml{"\t"});
  EXPECT_EQ(content_control_signature(a, kSignatureDefaults), content_control_signature(b, kSignatureDefaults));
  EXPECT_EQ(exact_content_control_signature(a), exact_content_control_signature(b));

  // Five keys count; the other settings do not.
  oxml::CT_Sdt tagged = a;
  tagged.properties.emplace().tag = "t";
  oxml::CT_Sdt tagged_other = tagged;
  // Neither an extra attribute nor the stored source of the tag may change the signature; only the
  // tag value itself is compared.
  tagged_other.properties->extra_attributes.push_back({"w:x", "1"});
  tagged_other.properties->tag_source = oxml::SdtPrChildSource{"t", "<w:tag w:val=\"t\"/>"};
  EXPECT_NE(content_control_signature(a, kSignatureDefaults), content_control_signature(tagged, kSignatureDefaults));
  EXPECT_EQ(content_control_signature(tagged, kSignatureDefaults), content_control_signature(tagged_other, kSignatureDefaults));
  // 34 characters reach exactly to the comma after the fourth key. The tag is the second, and the
  // fifth is left unchecked.
  EXPECT_EQ(exact_content_control_signature(tagged).substr(0, 34), "Some((None, Some(\"t\"), None, None,");

  // A run child is split into units when units are in use, each child prefixed "u:".
  oxml::CT_Sdt inline_control;
  inline_control.content.push_back(signature_test_run("a b"));
  const std::string words = content_control_signature(inline_control, kSignatureWords);
  // Each child is written with its length and a "#", and the text itself contains none, so
  // counting "#" counts children. Split into words, "a b" gives three units, "a", the blank and
  // "b"; unsplit it is one run.
  EXPECT_EQ(std::count(words.begin(), words.end(), '#'), 3) << words;
  const std::string whole = content_control_signature(inline_control, kSignatureDefaults);
  EXPECT_EQ(std::count(whole.begin(), whole.end(), '#'), 1) << whole;
}

TEST(ItemSignature, HyperlinkPositionsCountUnits) {
  // A hyperlink over the second run: its start is the number of units before it, so
  // splitting the first run's text moves it.
  oxml::CT_P p = signature_test_paragraph({signature_test_run("a b"), signature_test_run("c")});
  oxml::HyperlinkSpan span;
  span.anchor = "x";
  // The span covers the runs from 1 up to but not including 2. In words the first run becomes
  // three units, so the same span reads 3 to 4 instead of 1 to 2. The position of the extra
  // fragment, (1, 0), stays the same in both modes.
  span.run_start = 1;
  span.run_end = 2;
  span.extra_xml.push_back(oxml::HyperlinkFragment{1, 0, "<w:k/>"});
  p.hyperlinks.push_back(span);
  const std::string whole = paragraph_signature(p, kSignatureDefaults);
  const std::string words = paragraph_signature(p, kSignatureWords);
  EXPECT_NE(whole.find("(None, Some(\"x\"), None, None, [], [(1, 0, \"<w:k/>\")], None, 1, 2)"), std::string::npos)
      << whole;
  EXPECT_NE(words.find("(None, Some(\"x\"), None, None, [], [(1, 0, \"<w:k/>\")], None, 3, 4)"), std::string::npos)
      << words;
  // The exact family writes the whole span in a form with field names, so only its beginning is
  // checked.
  EXPECT_NE(exact_paragraph_signature(p).find("HyperlinkSpan { rel_id: None, anchor: Some(\"x\")"), std::string::npos);
}

TEST(ItemSignature, RenderingKeepsValuesApart) {
  // Several entries pair a raw character with the text that spells its escape, such as a tab and a
  // backslash followed by t. If both were rendered alike, two different documents could get the
  // same signature.
  const std::string_view texts[] = {"", "a", "a\"", "a\\", "a\\\"", "\t", "\\t", "\x01", "\\u{1}", "\xff", "\\x{ff}", "\xc3\xa9",
                                    "\u200b"};
  std::vector<std::string> rendered;
  for (const std::string_view t : texts) {
    std::string out;
    detail::render_quoted(out, t);
    // Compares each rendering with all earlier ones, so the 13 texts are checked in 78 pairs.
    for (const std::string& earlier : rendered) EXPECT_NE(out, earlier) << t;
    rendered.push_back(out);
  }
  // These indexes are positions in texts, so new entries belong at its end.
  EXPECT_EQ(rendered[2], "\"a\\\"\"");
  EXPECT_EQ(rendered[7], "\"\\u{1}\"");
  EXPECT_EQ(rendered[9], "\"\\x{ff}\"");
}

// Former fault: nested signatures quoted at every level doubled the escapes per level;
// tables nested 30 deep now sign in space linear in the depth.
TEST(ItemSignature, DeepNestingStaysLinear) {
  // Wraps a paragraph in depth tables of one cell each. The text consists of quotes and a
  // backslash, the characters that need escaping, so repeated escaping would show at once. A depth
  // of 0 would measure an empty table without the paragraph.
  const auto nested_tables = [](size_t depth) {
    oxml::CT_Tbl table;
    oxml::CT_Tc innermost;
    innermost.content.push_back(signature_test_paragraph({signature_test_run("\"\\\"")}));
    for (size_t level = 0; level < depth; ++level) {
      oxml::CT_Row row;
      row.cells.push_back(innermost);
      // The table is emptied before it gets its row; otherwise the rows of inner levels would pile
      // up beside the new one.
      table = oxml::CT_Tbl{};
      table.rows.push_back(row);
      innermost = oxml::CT_Tc{};
      innermost.content.push_back(table);
    }
    return exact_table_signature(table).size();
  };
  // The number of bytes that one more level adds, taken from the two smallest depths.
  const size_t step = nested_tables(2) - nested_tables(1);
  // Depth 30 has 29 levels more than depth 1. Each may add the measured step plus 8 bytes, which
  // leaves room for length prefixes that gain digits as the nested text grows. Escapes that
  // doubled per level would go far beyond this limit.
  EXPECT_LE(nested_tables(30), nested_tables(1) + 29 * (step + 8));
}

// The deepest nesting the readers build: tables to their cap, each cell holding a
// content control to its cap that holds the next table.
TEST(ItemSignature, NestingAtTheReaderCaps) {
  oxml::CT_Tbl table;
  {
    oxml::CT_Row row;
    oxml::CT_Tc cell;
    cell.content.push_back(signature_test_paragraph({signature_test_run("core")}));
    row.cells.push_back(cell);
    table.rows.push_back(row);
  }
  // The innermost table built above is the first level, so the loop starts at 1 and adds levels -
  // 1 tables, each with one control around the table before it. Taking the smaller limit keeps
  // both kinds of nesting within what the readers accept.
  const size_t levels = std::min(oxml::kMaxTableDepth + 1, oxml::kMaxContentControlDepth);
  for (size_t level = 1; level < levels; ++level) {
    oxml::CT_Sdt control;
    control.content.push_back(table);
    oxml::CT_Tc cell;
    cell.content.push_back(Box<oxml::CT_Sdt>(std::move(control)));
    oxml::CT_Row row;
    row.cells.push_back(std::move(cell));
    table = oxml::CT_Tbl{};
    table.rows.push_back(std::move(row));
  }
  const std::string exact = exact_table_signature(table);
  const std::string words = table_signature(table, kSignatureWords);
  // The innermost text has to appear in both forms, which shows that nesting this deep is signed
  // to the end and not cut short.
  EXPECT_NE(exact.find("core"), std::string::npos);
  EXPECT_NE(words.find("core"), std::string::npos);
  // A fixed limit on the size catches growth that multiplies from level to level, in the exact
  // form and in the one split into words.
  EXPECT_LT(exact.size(), 8000u);
  EXPECT_LT(words.size(), 8000u);
}

}  // namespace
}  // namespace tavro::document
