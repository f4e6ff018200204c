// The typed property writer of numbering levels: records written alone, and edited
// records merged with their sources child by child.
#include "oxml/numbering/property_container_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "numbering_test_util.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace property_container_writer_test {

using Kind = PropertyContainerKind;

const std::string kDeclare = " xmlns:tavroPreserve=\"urn:tavro:preserved-property\" "
                             "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
                             "mc:Ignorable=\"tavroPreserve\"";

// Bundles the raw text with the record read from it and the scope used for reading. The three must
// belong together, because the writer takes unchanged children from the text and finds edits
// against the record.
RetainedSource<CT_PPr> paragraph_source(const std::string& raw) {
  auto read = read_level_paragraph_properties(raw, level_scope_with_x());
  EXPECT_TRUE(read.ok()) << raw << ": " << read.error().to_string();
  return RetainedSource<CT_PPr>{raw, read.ok() ? read->record : CT_PPr{}, level_scope_with_x()};
}

// A null source has the record written alone; otherwise its children are merged with those of the
// source. A failure is recorded here, and the text written so far is still returned for the
// comparison.
template <class Record>
std::string write(Kind kind, const Record& typed, const RetainedSource<Record>* source, std::string_view w = "w") {
  std::string out;
  xml::Writer writer(out);
  auto r = write_property_container(writer, kind, typed, source, w, PreserveContext{});
  EXPECT_TRUE(r.ok()) << r.error().to_string();
  return out;
}

TEST(PropertyContainerWriter, WithoutSource) {
  CT_PPr p;
  // The cast is needed because Record is also deduced from the source parameter, and a plain
  // nullptr would make that deduction fail.
  EXPECT_EQ(write(Kind::Paragraph, p, static_cast<const RetainedSource<CT_PPr>*>(nullptr)), "<w:pPr/>");
  p.ind_left = Twips{360};
  EXPECT_EQ(write(Kind::Paragraph, p, static_cast<const RetainedSource<CT_PPr>*>(nullptr), "w1"),
            "<w1:pPr><w1:ind w1:left=\"360\"/></w1:pPr>");
  // Only the exact prefix w is replaced. The names xml:space and w14:a must come through
  // unchanged, although w14 starts with the same letter.
  auto renamed = apply_word_prefix("<w:t xml:space=\"preserve\" w14:a=\"1\">x</w:t>", "w1");
  ASSERT_TRUE(renamed.ok());
  EXPECT_EQ(*renamed, "<w1:t xml:space=\"preserve\" w14:a=\"1\">x</w1:t>");
}

TEST(PropertyContainerWriter, MergesEditsIntoTheSource) {
  struct Case {
    std::string_view what;
    std::string source;
    void (*edit)(CT_PPr&);
    std::string want;
  };
  // The double space and single quotes in the first row show that an untouched child is copied
  // from the source and not written anew. The added w:ind still lands in schema order, between
  // w:framePr and w:jc. In the reordered row the foreign children keep the order s0, s1, s2, and
  // s1 still stands ahead of the tab at position 2. In the last row the dropped tab takes its x:a
  // along and leaves no preservedProperty.
  const Case cases[] = {
      {"new child between kept ones",
       "<w:pPr><w:framePr w:w=\"5\"/><w:jc  w:val='left'/></w:pPr>",
       [](CT_PPr& p) { p.ind_left = Twips{720}; },
       "<w:pPr><w:framePr w:w=\"5\"/><w:ind w:left=\"720\"/><w:jc  w:val='left'/></w:pPr>"},
      {"changed value keeps the foreign attribute",
       "<w:pPr><w:jc w:val=\"left\" x:a=\"1\"/></w:pPr>",
       [](CT_PPr& p) { p.jc = ST_Jc::Center; },
       "<w:pPr><w:jc w:val=\"center\" x:a=\"1\"/></w:pPr>"},
      {"removed child leaves its residual",
       "<w:pPr><w:ind w:left=\"720\" x:a=\"1\"/><w:jc w:val=\"left\"/></w:pPr>",
       [](CT_PPr& p) {
         // Without its one modelled value w:ind is no longer written, so x:a moves into a
         // preservedProperty at the same place. That is why w:pPr gains the declarations here and
         // not in the row above, where w:jc itself still carries x:a.
         p.ind_left.reset();
         p.extra_attributes.clear();  // the record's copy of the foreign attribute goes too
       },
       "<w:pPr" + kDeclare + "><tavroPreserve:preservedProperty x:a=\"1\"/><w:jc w:val=\"left\"/></w:pPr>"},
      {"merged run properties",
       "<w:pPr><w:rPr><w:spacing w:val=\"20\" x:a=\"1\"/></w:rPr></w:pPr>",
       [](CT_PPr& p) { p.rpr->spacing = Twips{40}; },
       "<w:pPr><w:rPr><w:spacing w:val=\"40\" x:a=\"1\"/></w:rPr></w:pPr>"},
      {"start tag as read", "<w:pPr x:a=\"1\"/>", [](CT_PPr& p) { p.keep_next = true; },
       "<w:pPr x:a=\"1\"><w:keepNext/></w:pPr>"},
      {"unchanged child with unmodelled content",
       "<w:pPr><w:ind w:left=\"720\" x:a=\"1\"/></w:pPr>",
       [](CT_PPr& p) { p.keep_next = true; },
       "<w:pPr><w:keepNext/><w:ind w:left=\"720\" x:a=\"1\"/></w:pPr>"},
      {"reordered tabs",
       "<w:pPr><w:tabs><x:s0/><w:tab w:val=\"left\" w:pos=\"1\"/><x:s1/><w:tab w:val=\"left\" w:pos=\"2\"/>"
       "<x:s2/></w:tabs></w:pPr>",
       [](CT_PPr& p) { std::swap(p.tabs->tabs[0], p.tabs->tabs[1]); },
       "<w:pPr><w:tabs><x:s0/><x:s1/><w:tab w:val=\"left\" w:pos=\"2\"/><w:tab w:val=\"left\" w:pos=\"1\"/>"
       "<x:s2/></w:tabs></w:pPr>"},
      {"a tab no stop points to",
       "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1\"/><w:tab w:val=\"left\" w:pos=\"2\" x:a=\"1\"/>"
       "</w:tabs></w:pPr>",
       [](CT_PPr& p) { p.tabs->tabs.pop_back(); },
       "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1\"/></w:tabs></w:pPr>"},
  };
  for (const Case& c : cases) {
    // Names the row in failures raised inside paragraph_source and write too, which do not know
    // it.
    SCOPED_TRACE(c.what);
    const RetainedSource<CT_PPr> source = paragraph_source(c.source);
    // The edit starts from a copy of the record as read, so what it changes is the only difference
    // the writer can find.
    CT_PPr typed = source.as_read;
    c.edit(typed);
    EXPECT_EQ(write(Kind::Paragraph, typed, &source), c.want);
  }
}

TEST(PropertyContainerWriter, Runs) {
  // The children are deliberately out of schema order, with w:emboss ahead of w:b, and w:hint is
  // an attribute the typed record has to leave to the source.
  const std::string raw = "<w:rPr><w:rFonts w:ascii=\"A\" w:hint=\"eastAsia\"/><w:emboss/><w:b/></w:rPr>";
  auto read = read_level_run_properties(raw, level_scope_with_x());
  ASSERT_TRUE(read.ok());
  const RetainedSource<CT_RPr> source{raw, read->record, level_scope_with_x()};
  CT_RPr typed = read->record;
  typed.font_ascii = "B";
  typed.bold.reset();
  typed.italic = true;
  // The new font name is merged into the existing w:rFonts, so w:hint survives. The removed w:b
  // carried nothing else and vanishes without a preservedProperty, hence no declarations. The new
  // w:i goes ahead of w:emboss, its place in the schema.
  EXPECT_EQ(write(Kind::Run, typed, &source),
            "<w:rPr><w:rFonts w:ascii=\"B\" w:hint=\"eastAsia\"/><w:i/><w:emboss/></w:rPr>");
}

}  // namespace property_container_writer_test
}  // namespace tavro::oxml
