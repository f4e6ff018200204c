// The glossary document reader: the structure of the part, entries and their spans,
// modelled properties with their slots, values kept as written, and errors.
#include "oxml/glossary/glossary.h"

#include <gtest/gtest.h>

#include <string>

namespace tavro::oxml {
namespace glossary_test {

// Opens the root element without closing it, so each user has to append the end tag: part() does
// so, and the cases in Errors that bypass part() add root_end.
constexpr std::string_view kRoot =
    "<w:glossaryDocument xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";

// Adds no whitespace of its own, so the entries stand in the part exactly as passed in and spans
// can be compared with them directly. An empty argument gives a w:docParts with start and end tags
// but no children, which the reader refuses like the self-closing form.
std::string part(std::string_view doc_parts) {
  return std::string(kRoot) + "<w:docParts>" + std::string(doc_parts) + "</w:docParts></w:glossaryDocument>";
}

// The properties argument is the whole w:docPartPr element, not its children, and it goes before
// the body because the reader refuses the reverse order. An empty string gives an entry with no
// properties container at all.
std::string entry(std::string_view properties, std::string_view body = "<w:p/>") {
  return "<w:docPart>" + std::string(properties) + "<w:docPartBody>" + std::string(body) + "</w:docPartBody></w:docPart>";
}

// The fatal ASSERT macros cannot be used in a function that returns a value, so a failed read is
// recorded with EXPECT and a default entry comes back. Callers therefore assert that the container
// is there before they dereference it.
CT_DocPart only_entry(std::string_view properties) {
  auto g = read_glossary_document_part(part(entry(properties)));
  EXPECT_TRUE(g.ok()) << g.error().to_string();
  if (!g.ok() || g->doc_parts.size() != 1) return {};
  return g->doc_parts[0];
}

TEST(GlossaryReader, EntriesAndSpans) {
  const std::string first = entry("<w:docPartPr><w:name w:val=\"A\"/></w:docPartPr>");
  const std::string second = entry("", "<w:p><w:r><w:t>x</w:t></w:r></w:p>");
  // The foreign element between the entries is not counted as an entry, yet it moves the second
  // one along, so spans have to come from real offsets in the part.
  const std::string bytes = part(first + "<x:other xmlns:x=\"urn:x\"/>" + second);
  auto g = read_glossary_document_part(bytes);
  ASSERT_TRUE(g.ok()) << g.error().to_string();
  ASSERT_EQ(g->doc_parts.size(), 2u);
  EXPECT_EQ(g->source, bytes);
  const CT_DocPart& a = g->doc_parts[0];
  // source_span counts from the start of the whole part, and its end is exclusive, so end minus
  // start is the length.
  EXPECT_EQ(bytes.substr(a.source_span.start, a.source_span.end - a.source_span.start), first);
  EXPECT_EQ(a.source, first);
  EXPECT_TRUE(a.has_properties);
  // The inner spans have another base: properties_span and body_span count from the start of the
  // entry's own source, not of the part.
  EXPECT_EQ(a.source.substr(a.properties_span.start, a.properties_span.end - a.properties_span.start),
            "<w:docPartPr><w:name w:val=\"A\"/></w:docPartPr>");
  EXPECT_EQ(a.properties.name, "A");
  EXPECT_EQ(a.body.items.size(), 1u);
  const CT_DocPart& b = g->doc_parts[1];
  EXPECT_FALSE(b.has_properties);
  // Without a w:docPartPr there is no container to edit in place. The values are still there as a
  // plain model, so a caller can set them on such an entry.
  EXPECT_FALSE(b.properties.container);
  EXPECT_EQ(b.source.substr(b.body_span.start, b.body_span.end - b.body_span.start), b.body_xml);
  // Right after a read the as-read copy equals the live body; the two differ only once a caller
  // edits one of them.
  EXPECT_EQ(b.as_read_body, b.body);
}

TEST(GlossaryReader, Properties) {
  // Seven children here are modelled: name, style, category, types, behaviors, description and
  // guid. The comment, the foreign element and the blank before the end tag are the three pieces
  // that must be kept beside them.
  const CT_DocPart p = only_entry(
      "<w:docPartPr><w:name w:val=\"N &amp; M\"/><!--c--><x:e xmlns:x=\"urn:x\"/><w:style w:val=\"S\"/>"
      "<w:category><w:name w:val=\"General\"/><w:gallery w:val=\"custom5\"/></w:category>"
      "<w:types><w:type w:val=\"normal\"/><w:type w:val=\"normal\"/></w:types>"
      "<w:behaviors><w:behavior w:val=\"content\"/></w:behaviors><w:description w:val=\"D\"/>"
      "<w:guid w:val=\"{81388791-BFB4-40CA-8C83-747B8CDD571F}\"/> </w:docPartPr>");
  const CT_DocPartPr& pr = p.properties;
  EXPECT_EQ(pr.name, "N & M");
  EXPECT_EQ(pr.style, "S");
  EXPECT_EQ(pr.category_name, "General");
  EXPECT_EQ(pr.category_gallery, "custom5");
  // Repeated values stay in document order and are not merged, so two equal w:type children give
  // two equal strings.
  EXPECT_EQ(pr.types, (std::vector<std::string>{"normal", "normal"}));
  EXPECT_EQ(pr.behaviors, (std::vector<std::string>{"content"}));
  EXPECT_EQ(pr.description, "D");
  EXPECT_EQ(pr.guid, "{81388791-BFB4-40CA-8C83-747B8CDD571F}");
  ASSERT_TRUE(pr.container);
  const GlossaryPropertyContainer& c = *pr.container;
  // Each unmodelled piece is paired with the number of modelled children before it. The comment
  // and x:e both follow w:name alone, so both have 1, and their order in the list settles which
  // comes first; the blank follows all seven children, so it has 7.
  ASSERT_EQ(c.unmodeled.size(), 3u);
  EXPECT_EQ(c.unmodeled[0], (std::pair<size_t, std::string>{1, "<!--c-->"}));
  EXPECT_EQ(c.unmodeled[1].first, 1u);
  EXPECT_EQ(c.unmodeled[2], (std::pair<size_t, std::string>{7, " "}));
  EXPECT_TRUE(c.has_unmodeled);
  EXPECT_EQ(c.prefix, "w");
  // No declaration is needed, because w is already bound to the Word namespace at this point.
  // DefaultNamespaceRoot shows the opposite case.
  EXPECT_FALSE(c.declare_prefix);
  // The slot holds the child as raw markup with its entity still escaped, while pr.name above
  // holds the unescaped text.
  EXPECT_EQ(c.slots[0], "<w:name w:val=\"N &amp; M\"/>");
  // The cast compares the values only and leaves the container out of the comparison.
  EXPECT_EQ(static_cast<const DocPartPropertyValues&>(pr), p.as_read_properties);

  // A self-closing container is read as a separate start and end tag, which gives later children a
  // place to go between them.
  const CT_DocPart empty = only_entry("<w:docPartPr/>");
  ASSERT_TRUE(empty.properties.container);
  EXPECT_EQ(empty.properties.container->start_tag, "<w:docPartPr>");
  EXPECT_EQ(empty.properties.container->close_tag, "</w:docPartPr>");
}

// Former bugs: each of these values failed the opening of the whole document.
TEST(GlossaryReader, ValuesThatDoNotReadAreKept) {
  struct Case {
    std::string_view properties;
    bool typed;  // the value reached the model
  };
  // The first five values are odd but have the expected structure, so they are modelled as
  // written. The others break the structure: a val without prefix, children out of order, an
  // incomplete category, an empty list or a repeated name.
  const Case cases[] = {
      {"<w:guid w:val=\"{81388791-bfb4-40ca-8c83-747b8cdd571f}\"/>", true},  // lower case, as written
      {"<w:guid w:val=\"81388791\"/>", true},
      {"<w:category><w:name w:val=\"G\"/><w:gallery w:val=\"Placeholder\"/></w:category>", true},
      {"<w:types><w:type w:val=\"unknown\"/></w:types>", true},
      {"<w:behaviors><w:behavior w:val=\"PG\"/></w:behaviors>", true},
      {"<w:name val=\"unprefixed\"/>", false},
      {"<w:category><w:gallery w:val=\"any\"/><w:name w:val=\"G\"/></w:category>", false},
      {"<w:category><w:name w:val=\"G\"/></w:category>", false},
      {"<w:types/>", false},
      {"<w:style w:val=\"S\"/><w:name w:val=\"late\"/>", false},
      {"<w:name w:val=\"a\"/><w:name w:val=\"b\"/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    const CT_DocPart p = only_entry("<w:docPartPr>" + std::string(c.properties) + "</w:docPartPr>");
    ASSERT_TRUE(p.properties.container);
    const DocPartPropertyValues& v = p.properties;
    // True when a value under test reached the model. Neighbours that may read normally do not
    // count: in the case with names a and b only "b" would set it, and in the late name case the
    // style "S" is ignored.
    const bool any = v.guid || v.category_gallery || !v.types.empty() || !v.behaviors.empty() ||
                     (v.name && *v.name == "late") || (v.name && *v.name == "b") || (v.name && *v.name == "unprefixed");
    EXPECT_EQ(any, c.typed);
    // The two outcomes exclude each other: a child is either modelled or kept as raw markup, so a
    // value that does not read is never dropped without trace.
    EXPECT_EQ(p.properties.container->has_unmodeled, !c.typed);
  }
}

TEST(GlossaryReader, DefaultNamespaceRoot) {
  // The Word namespace is the default one here, and w is bound to something else on the container
  // itself. A default namespace does not apply to attributes, so writing a Word val needs a real
  // prefix, and w is taken.
  auto g = read_glossary_document_part(
      "<glossaryDocument xmlns=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><docParts><docPart>"
      "<docPartPr xmlns:w=\"urn:other\"><name val=\"x\"/></docPartPr><docPartBody/></docPart></docParts></glossaryDocument>");
  ASSERT_TRUE(g.ok()) << g.error().to_string();
  const GlossaryPropertyContainer& c = *g->doc_parts[0].properties.container;
  EXPECT_TRUE(c.declare_prefix);
  // With w in use for urn:other the container gets w1 instead, and declare_prefix says that this
  // prefix still has to be declared.
  EXPECT_EQ(c.prefix, "w1");
  EXPECT_FALSE(g->doc_parts[0].properties.name);  // an unprefixed val is no Word val
}

TEST(GlossaryReader, Errors) {
  struct Case {
    std::string bytes, text;
  };
  const std::string root_end = "</w:glossaryDocument>";
  // The form of the markup matters in some cases: a self-closing wrong root is reported as an
  // empty root, the same root with an end tag as a missing one. Content after the root's end tag
  // is checked as well, so a second element or a stray letter there fails the read.
  const Case cases[] = {
      {std::string(kRoot) + "<w:docParts/>" + root_end,
       "missing required element: w:glossaryDocument root with one direct w:docParts"},
      {part(""), "missing required element: w:glossaryDocument root with one direct w:docParts"},
      {part("<w:docPart/>"), "missing required element: w:docPartBody"},
      {std::string(kRoot) + "<w:docParts>" + entry("") + "</w:docParts><w:docParts/>" + root_end,
       "invalid value: multiple direct w:docParts containers"},
      {part("<w:docPart><w:docPartBody/><w:docPartPr/></w:docPart>"),
       "invalid value: w:docPartPr must precede w:docPartBody"},
      {part("<w:docPart><w:docPartPr/><w:docPartPr/><w:docPartBody/></w:docPart>"),
       "invalid value: multiple direct w:docPartPr children"},
      {part("<w:docPart><w:docPartBody/><w:docPartBody/></w:docPart>"),
       "invalid value: multiple direct w:docPartBody children"},
      {"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>",
       "missing required element: nonempty w:glossaryDocument root"},
      {"<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"></w:document>",
       "missing required element: w:glossaryDocument root"},
      {part(entry("")) + "<w:x xmlns:w=\"urn:w\"/>", "invalid value: multiple top-level glossary roots"},
      {part(entry("")) + "x", "invalid value: non-whitespace text in glossary element-only content"},
      {"<!DOCTYPE x>" + part(entry("")), "invalid value: glossary XML cannot contain a document type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto g = read_glossary_document_part(c.bytes);
    ASSERT_FALSE(g.ok());
    // The full message is compared, so any change to its wording has to be made here too.
    EXPECT_EQ(g.error().to_string(), c.text);
  }
}

}  // namespace glossary_test
}  // namespace tavro::oxml
