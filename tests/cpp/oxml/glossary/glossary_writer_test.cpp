// The glossary document writer: unchanged parts come back byte for byte; edits replace
// only the changed values, children, containers and bodies.
#include "oxml/glossary/glossary_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/glossary/glossary.h"

namespace tavro::oxml {
namespace glossary_writer_test {

// The XML declaration and the line break after it belong to the source, so an unchanged write has
// to return them as well.
constexpr std::string_view kRoot =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:glossaryDocument "
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";

// The line breaks and the space around w:docParts lie outside the entries and must survive each
// edit.
std::string part(std::string_view entries) {
  return std::string(kRoot) + "\n <w:docParts>" + std::string(entries) + "</w:docParts>\n</w:glossaryDocument>";
}

// Irregular on purpose: single quotes, an extra attribute, a comment between properties, a foreign
// element between types and loose whitespace. A writer that rebuilt the container from the model
// would lose these, and the comparisons below would fail.
const std::string kEntry =
    "<w:docPart> <w:docPartPr>\n  <w:name w:val='Old' w:x=\"1\"/><!--keep--><w:style w:val=\"S\"/>"
    "<w:types><w:type w:val=\"normal\"/><x:t xmlns:x=\"urn:x\"/><w:type w:val=\"autoExp\"/><w:type w:val=\"toolbar\"/></w:types>"
    "<w:guid w:val=\"{81388791-BFB4-40CA-8C83-747B8CDD571F}\"/>\n </w:docPartPr>"
    "<w:docPartBody><w:p><w:r><w:t>a</w:t></w:r></w:p></w:docPartBody></w:docPart>";
// Has no properties container and a self-closing body, so an edit has to create the first and open
// up the second.
const std::string kBare = "<w:docPart><w:docPartBody/></w:docPart>";

GlossaryDocument read(const std::string& bytes) {
  auto g = read_glossary_document_part(bytes);
  EXPECT_TRUE(g.ok()) << g.error().to_string();
  return g.ok() ? *g : GlossaryDocument{};
}

TEST(GlossaryWriter, EditsReplaceOnlyWhatChanged) {
  const std::string source = part(kEntry + kBare);
  // The edit is a plain function pointer, so the lambdas cannot capture anything. An empty from
  // means that the output must equal the source.
  struct Case {
    std::string_view what;
    void (*edit)(GlossaryDocument&);
    std::string from, to;  // in the source
  };
  // Values are matched to the old w:type children by position. Going from three types to one
  // rewrites the first and removes the other two, while x:t stays; going to four rewrites all
  // three and puts the fourth after the last. New children take their place in the element order:
  // the category before w:types, the description before w:guid. The changed name keeps its single
  // quotes, and the fresh container declares w itself.
  const Case cases[] = {
      {"nothing", [](GlossaryDocument&) {}, "", ""},
      {"name", [](GlossaryDocument& g) { g.doc_parts[0].properties.name = "N\"&"; }, "w:val='Old'",
       "w:val='N&quot;&amp;'"},
      {"style removed", [](GlossaryDocument& g) { g.doc_parts[0].properties.style.reset(); }, "<w:style w:val=\"S\"/>", ""},
      {"description added", [](GlossaryDocument& g) { g.doc_parts[0].properties.description = "D"; },
       "<w:guid", "<w:description w:val=\"D\"/><w:guid"},
      {"fewer types", [](GlossaryDocument& g) { g.doc_parts[0].properties.types = {"none"}; },
       "<w:type w:val=\"normal\"/><x:t xmlns:x=\"urn:x\"/><w:type w:val=\"autoExp\"/><w:type w:val=\"toolbar\"/>",
       "<w:type w:val=\"none\"/><x:t xmlns:x=\"urn:x\"/>"},
      {"more types",
       [](GlossaryDocument& g) { g.doc_parts[0].properties.types = {"a", "b", "c", "d"}; },
       "<w:type w:val=\"normal\"/><x:t xmlns:x=\"urn:x\"/><w:type w:val=\"autoExp\"/><w:type w:val=\"toolbar\"/>",
       "<w:type w:val=\"a\"/><x:t xmlns:x=\"urn:x\"/><w:type w:val=\"b\"/><w:type w:val=\"c\"/><w:type w:val=\"d\"/>"},
      {"category added",
       [](GlossaryDocument& g) {
         // Both halves are set together, because a category with only one of them makes the write
         // fail, as the Failures test shows.
         g.doc_parts[0].properties.category_name = "G";
         g.doc_parts[0].properties.category_gallery = "any";
       },
       "<w:types>", "<w:category><w:name w:val=\"G\"/><w:gallery w:val=\"any\"/></w:category><w:types>"},
      {"fresh container", [](GlossaryDocument& g) { g.doc_parts[1].properties.name = "New"; },
       kBare,
       "<w:docPart><w:docPartPr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
       "<w:name w:val=\"New\"/></w:docPartPr><w:docPartBody/></w:docPart>"},
      {"body", [](GlossaryDocument& g) { g.doc_parts[1].body = g.doc_parts[0].body; }, kBare,
       "<w:docPart><w:docPartBody><w:p><w:r><w:t>a</w:t></w:r></w:p></w:docPartBody></w:docPart>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case reads the source anew, since the edit changes the document it is given.
    GlossaryDocument g = read(source);
    c.edit(g);
    auto out = write_glossary_document_part(g);
    ASSERT_TRUE(out.ok()) << out.error().to_string();
    std::string want = source;
    // Only the first match is replaced, so from has to be text whose first occurrence in the
    // source is the place being edited.
    if (!c.from.empty()) want.replace(want.find(c.from), c.from.size(), c.to);
    EXPECT_EQ(*out, want);
    // Reading the output back shows that the spliced markup gives the edited values again, not
    // merely the expected bytes.
    auto back = read_glossary_document_part(*out);
    ASSERT_TRUE(back.ok()) << back.error().to_string();
    for (size_t i = 0; i < g.doc_parts.size(); ++i) {
      EXPECT_EQ(static_cast<const DocPartPropertyValues&>(back->doc_parts[i].properties),
                static_cast<const DocPartPropertyValues&>(g.doc_parts[i].properties));
    }
  }
}

TEST(GlossaryWriter, ReplacementsOnlyForChangedEntries) {
  // The first and third entries have identical text, so only their spans tell them apart. A search
  // by content would hit the wrong one.
  GlossaryDocument g = read(part(kEntry + kBare + kEntry));
  auto none = collect_glossary_replacements(g.doc_parts);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
  g.doc_parts[2].properties.name = "New";
  auto one = collect_glossary_replacements(g.doc_parts);
  ASSERT_TRUE(one.ok());
  ASSERT_EQ(one->size(), 1u);
  // The replacement covers the whole entry, in offsets of the part, even though only one value
  // inside it changed.
  EXPECT_EQ((*one)[0].start, g.doc_parts[2].source_span.start);
  EXPECT_EQ((*one)[0].end, g.doc_parts[2].source_span.end);
  // Only the value between the quotes is new; the quote style and the w:x attribute after it come
  // from the source.
  EXPECT_NE((*one)[0].bytes.find("<w:name w:val='New' w:x=\"1\"/>"), std::string::npos) << (*one)[0].bytes;

  std::string out;
  xml::Writer w(out);
  // The given prefix is used for both the element and its attribute, and all four special
  // characters in the value come out as entities.
  write_glossary_val_element(w, "w1", "guid", "a&\"<'");
  EXPECT_EQ(out, "<w1:guid w1:val=\"a&amp;&quot;&lt;&apos;\"/>");
}

TEST(GlossaryWriter, ValAddedUnderTheContainersPrefix) {
  // The attribute x is not a Word val, so this w:name gives no value and is kept as raw markup.
  const std::string source =
      part("<w:docPart><w:docPartPr><w:name x=\"1\"/><w:style w:val=\"S\"/></w:docPartPr><w:docPartBody/></w:docPart>");
  GlossaryDocument g = read(source);
  ASSERT_FALSE(g.doc_parts[0].properties.name);  // no Word val: kept unmodelled
  g.doc_parts[0].properties.style = "T";
  auto out = write_glossary_document_part(g);
  ASSERT_TRUE(out.ok());
  // Changing the style next to it must leave the kept w:name as it was, without adding a val to
  // it.
  EXPECT_NE(out->find("<w:name x=\"1\"/><w:style w:val=\"T\"/>"), std::string::npos) << *out;
}

TEST(GlossaryWriter, Failures) {
  GlossaryDocument g = read(part(kEntry));
  // The entry has no category, so setting the gallery alone leaves it without a name. The write
  // fails rather than putting out half a category.
  g.doc_parts[0].properties.category_gallery = "any";
  auto out = write_glossary_document_part(g);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().to_string(), "missing required element: w:category requires both name and gallery values");

  const std::string dup = part(
      "<w:docPart><w:docPartPr><w:category><w:name w:val=\"G\"/><w:gallery w:val=\"any\"/><w:name w:val=\"H\"/>"
      "</w:category></w:docPartPr><w:docPartBody/></w:docPart>");
  GlossaryDocument d = read(dup);
  d.doc_parts[0].properties.category_name = "I";
  d.doc_parts[0].properties.category_gallery = "any";
  // The w:category did not read (a w:name after w:gallery), so it is kept and a new
  // one is written beside it.
  auto written = write_glossary_document_part(d);
  ASSERT_TRUE(written.ok()) << written.error().to_string();

  // The spans are half-open: [1,3) and [2,4) both claim offset 2, so the splice is refused.
  auto spliced = splice_glossary_spans("abcdef", {{1, 3, "X"}, {2, 4, "Y"}});
  ASSERT_FALSE(spliced.ok());
  EXPECT_EQ(spliced.error().to_string(), "invalid value: overlapping or invalid retained glossary source spans");
  // The spans may come in any order and may touch. X replaces "bc", Y replaces "d", and the empty
  // span at 4 inserts "+" before "e", which gives "aXY+ef".
  auto adjacent = splice_glossary_spans("abcdef", {{3, 4, "Y"}, {1, 3, "X"}, {4, 4, "+"}});
  ASSERT_TRUE(adjacent.ok());
  EXPECT_EQ(*adjacent, "aXY+ef");
}

// Former bug: an edited value holding a character XML 1.0 forbids lost it without a
// word (the values are spliced in as escaped text).
TEST(GlossaryWriter, RefusesForbiddenCharacters) {
  GlossaryDocument g = read(part(kEntry));
  g.doc_parts[0].properties.name = "N\x01";
  auto out = write_glossary_document_part(g);
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error().to_string(), "invalid value: text holds U+0001, a character XML 1.0 does not allow");
  GlossaryDocument types = read(part(kEntry));
  // Values in a list are checked like single ones, so a forbidden character in one added type
  // fails the whole write.
  types.doc_parts[0].properties.types.push_back("\x01");
  EXPECT_FALSE(write_glossary_document_part(types).ok());
}

}  // namespace glossary_writer_test
}  // namespace tavro::oxml
