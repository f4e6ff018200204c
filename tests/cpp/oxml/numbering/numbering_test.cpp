// Tests src/oxml/numbering/numbering_reader.cpp.
#include "oxml/numbering/numbering.h"

#include <gtest/gtest.h>

#include "oxml/properties/detail/property_fragment.h"
#include "support/read_with_and_without.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tavro::oxml {
namespace numbering_test {

const std::string kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

std::string part(std::string_view children) {
  // The root also binds x to a foreign namespace, so that a test can write x: names without
  // declaring them.
  return "<w:numbering " + kW + " xmlns:x=\"urn:x\">" + std::string(children) + "</w:numbering>";
}

CT_Numbering read_ok(const std::string& bytes) {
  auto n = read_numbering_part(bytes);
  EXPECT_TRUE(n.ok()) << n.error().to_string();
  return n.ok() ? *n : CT_Numbering{};
}

TEST(NumberingReader, RootAndItsAttributes) {
  CT_Numbering n = read_ok("<w:numbering " + kW + "/>");
  EXPECT_TRUE(n.abstract_nums.empty() && n.nums.empty() && n.extra_xml.empty() && n.extra_attributes.empty());

  n = read_ok("<w:numbering " + kW +
              " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
              " xmlns:w14=\"urn:w14\" x:y=\"1\"></w:numbering>");
  // The declarations of w and r are not counted as extra; other declarations and attributes are
  // kept in the order written. x has no binding in this root, and x:y is kept all the same.
  ASSERT_EQ(n.extra_attributes.size(), 2u);
  EXPECT_EQ(n.extra_attributes[0], (NumberingAttribute{"xmlns:w14", "urn:w14"}));
  EXPECT_EQ(n.extra_attributes[1], (NumberingAttribute{"x:y", "1"}));

  // w bound elsewhere: not the Word root; the whole element is kept at slot 1.
  n = read_ok("<w:numbering xmlns:w=\"urn:other\"><w:abstractNum/></w:numbering>");
  EXPECT_TRUE(n.abstract_nums.empty());
  // The one fragment is the root element itself, so its w:abstractNum is held inside it and is not
  // read as a record.
  ASSERT_EQ(n.extra_xml.size(), 1u);
  EXPECT_EQ(n.extra_xml[0].position, 1u);
}

TEST(NumberingReader, RootSlots) {
  const CT_Numbering n = read_ok(part(
      "<x:a/><w:abstractNum w:abstractNumId=\"0\"/><x:b/><w:num w:numId=\"1\"/><w:numPicBullet w:numPicBulletId=\"0\"/>"
      "<w:abstractNum xmlns:w=\"urn:other\"/>"));
  ASSERT_EQ(n.abstract_nums.size(), 1u);
  ASSERT_EQ(n.nums.size(), 1u);
  ASSERT_EQ(n.extra_xml.size(), 4u);
  // Slot 1 belongs to the abstract numberings, 2 to the instances and 3 to what follows them. x:a
  // comes before the first record and still gets 1, because 0 is kept for picture bullets; x:b
  // follows an abstract numbering and gets 2.
  EXPECT_EQ(n.extra_xml[0].position, 1u);
  EXPECT_EQ(n.extra_xml[1].position, 2u);
  EXPECT_EQ(n.extra_xml[2].position, 0u);  // the picture bullet, wherever it stood
  EXPECT_EQ(n.extra_xml[3].position, 3u);  // a foreign abstractNum is not read
}

TEST(NumberingReader, IdsAreUncheckedAndMissingOnesReadAsZero) {
  const CT_Numbering n = read_ok(part(
      "<w:abstractNum w:abstractNumId=\"+4\"/><w:abstractNum w:abstractNumId=\"4\"/><w:abstractNum/>"
      "<w:num w:numId=\"2\"/><w:num w:numId=\"3\"><w:abstractNumId w:val=\"99\"/></w:num>"));
  ASSERT_EQ(n.abstract_nums.size(), 3u);
  // The reader does not check ids against each other: "+4" and "4" give two records with the same
  // id, and a record without the attribute gets 0.
  EXPECT_EQ(n.abstract_nums[0].abstract_num_id, 4u);
  EXPECT_EQ(n.abstract_nums[1].abstract_num_id, 4u);
  EXPECT_EQ(n.abstract_nums[2].abstract_num_id, 0u);
  // An instance without a w:abstractNumId child cannot be told from one that names 0 by this field
  // alone. The instance naming 99 reads without error although no record has that id.
  EXPECT_EQ(n.nums[0].abstract_num_id, 0u);
  EXPECT_TRUE(n.nums[0].lvl_overrides.empty());
  EXPECT_EQ(n.nums[1].abstract_num_id, 99u);
  EXPECT_FALSE(n.nums[1].abstract_num_id_source);
  // Of two definitions of one id the later is the one an instance names, as in Word.
  EXPECT_EQ(find_abstract_num(n, 4), &n.abstract_nums[1]);
  EXPECT_EQ(find_abstract_num(n, 0), &n.abstract_nums[2]);
  EXPECT_EQ(find_abstract_num(n, 99), nullptr);
}

TEST(NumberingReader, BadNumbersFailWithTheirReason) {
  struct Case {
    std::string children;
    // Ids and level numbers are strict: a bad one fails the whole part, while a bad w:start inside
    // a level is merely retained. A minus sign is reported as an invalid digit, not as a range
    // error. The repeated w:abstractNumId here has a start and an end tag and is parsed, so its
    // "x" fails; a repeated empty tag with a bad value passes, as AbstractNumIdSourcesAndRepeats
    // shows.
    std::string_view text;
  } cases[] = {
      {"<w:abstractNum w:abstractNumId=\"1a\"/>", "parse int error: invalid digit found in string"},
      {"<w:abstractNum w:abstractNumId=\"\"/>", "parse int error: cannot parse integer from empty string"},
      {"<w:abstractNum w:abstractNumId=\"4294967296\"/>", "parse int error: number too large to fit in target type"},
      {"<w:abstractNum w:abstractNumId=\"-1\"/>", "parse int error: invalid digit found in string"},
      {"<w:num w:numId=\"x\"/>", "parse int error: invalid digit found in string"},
      {"<w:num><w:abstractNumId w:val=\"x\"/></w:num>", "parse int error: invalid digit found in string"},
      {"<w:num><w:abstractNumId w:val=\"1\"/><w:abstractNumId w:val=\"x\"></w:abstractNumId></w:num>",
       "parse int error: invalid digit found in string"},
      {"<w:abstractNum><w:lvl w:ilvl=\"z\"/></w:abstractNum>", "parse int error: invalid digit found in string"},
      {"<w:num><w:lvlOverride w:ilvl=\"z\"/></w:num>", "parse int error: invalid digit found in string"},
      {"<w:abstractNum x=\"1\" x=\"2\"/>", "XML attribute error: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    auto n = read_numbering_part(part(c.children));
    ASSERT_FALSE(n.ok());
    // Just the beginning is compared, since the text after "XML attribute error: " is the parser's
    // own.
    EXPECT_TRUE(n.error().to_string().starts_with(c.text)) << n.error().to_string();
  }
}

TEST(NumberingReader, TypedChildrenOfAnAbstractNumbering) {
  const CT_Numbering n = read_ok(part(
      "<w:abstractNum w:abstractNumId=\"1\" x:k=\"v\"><w:name w:val=\"N\"/><w:nsid w:val=\"0A\"/>"
      "<w:multiLevelType w:val=\"hybridMultilevel\" x:q=\"1\"/><w:tmpl w:val=\"T\"></w:tmpl>"
      "<w:nsid w:val=\"dup\"/><w:styleLink w:val=\"S\"/><w:lvl w:ilvl=\"0\"/><x:z/><w:lvl w:ilvl=\"1\"/>"
      "</w:abstractNum>"));
  const CT_AbstractNum& a = n.abstract_nums.at(0);
  // The first w:nsid is typed although w:name comes before it, so typed children need not follow
  // the schema's order. The later "dup" does not replace it.
  EXPECT_EQ(a.nsid, "0A");
  EXPECT_FALSE(a.nsid_source);
  EXPECT_EQ(a.multi_level_type, "hybridMultilevel");
  // Two different reasons lead to a source here: w:multiLevelType carries the foreign x:q, and
  // w:tmpl is written as a start and end tag pair. The plain w:nsid needs none.
  ASSERT_TRUE(a.multi_level_type_source);
  EXPECT_EQ(a.tmpl, "T");
  ASSERT_TRUE(a.tmpl_source);
  EXPECT_EQ(a.tmpl_source->raw, "<w:tmpl w:val=\"T\"></w:tmpl>");
  ASSERT_EQ(a.levels.size(), 2u);
  EXPECT_EQ(a.levels[1].ilvl, 1u);
  EXPECT_EQ(a.extra_attributes, (std::vector<NumberingAttribute>{{"x:k", "v"}}));
  // name before nsid still goes to 3; the repeated nsid stays at the current slot 3;
  // styleLink at 4; the foreign child after level 0 at 8.
  ASSERT_EQ(a.extra_xml.size(), 4u);
  EXPECT_EQ(a.extra_xml[0].position, 3u);
  EXPECT_EQ(a.extra_xml[1].position, 3u);
  EXPECT_EQ(a.extra_xml[1].xml, "<w:nsid w:val=\"dup\"/>");
  EXPECT_EQ(a.extra_xml[2].position, 4u);
  EXPECT_EQ(a.extra_xml[3].position, 8u);
}

TEST(NumberingReader, LevelStartAttributes) {
  const CT_Numbering n = read_ok(part(
      "<w:abstractNum><w:lvl w:ilvl=\"0\" w:tplc=\"0409000F\" w:tentative=\"on\"/>"
      "<w:lvl w:ilvl=\"1\" w:tplc=\"0409000\" w:tentative=\"maybe\"/><w:lvl w:tentative=\"0\"/></w:abstractNum>"));
  const auto& levels = n.abstract_nums.at(0).levels;
  // The eight-digit w:tplc is typed; the seven-digit one and the "maybe" are not, and fall back to
  // extra_attributes with their names and text as written. An attribute stands in one place or the
  // other, so the first level's extra list is empty.
  EXPECT_EQ(levels[0].tplc, "0409000F");
  EXPECT_EQ(levels[0].tentative, true);
  EXPECT_TRUE(levels[0].extra_attributes.empty());
  EXPECT_FALSE(levels[1].tplc || levels[1].tentative);
  EXPECT_EQ(levels[1].extra_attributes,
            (std::vector<NumberingAttribute>{{"w:tplc", "0409000"}, {"w:tentative", "maybe"}}));
  // An explicit 0 is a typed false, which is not the same as an absent attribute.
  EXPECT_EQ(levels[2].tentative, false);
}

// A level tag whose attributes all stand as written is read in one walk: it gives what
// the walks of each attribute give once another attribute has to be decoded.
TEST(NumberingReader, LevelTagReadInOneWalkAsByEachAttribute) {
  // Besides a plain tag, these cover a foreign x:tplc beside Word's own, a bad w:tplc followed by
  // a good one, Word's namespace under a second prefix, a bad number, a duplicate attribute and an
  // attribute without a value. The last ones test that both ways of reading reach the same outcome
  // on faulty tags too.
  constexpr std::string_view kTags[] = {
      "w:ilvl=\"2\" w:tplc=\"0409000F\" w:tentative=\"1\" x:a=\"b\"",
      "x:tplc=\"1\" w:tplc=\"bad\" w:tplc=\"0409000F\" w:ilvl=\"1\" w:tentative=\"maybe\"",
      "xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" v:ilvl=\"4\" v:tentative=\"off\"",
      "w:ilvl=\"x\"", "w:ilvl=\"1\" w:ilvl=\"2\"", "w:ilvl=\"1\" w:tplc=\"0409000F\" w:tplc"};
  for (std::string_view tag : kTags) {
    // The optional lets the array exist before either part has been read.
    std::optional<Result<CT_Numbering, xml::OxmlError>> got[2];
    for (int decoded = 0; decoded < 2; ++decoded) {
      // The second pass adds x:z, whose value has to be decoded and so forces the walks of each
      // attribute. It stands last, so a fault in the tag proper is met before it.
      const std::string level = "<w:lvl " + std::string(tag) + (decoded ? " x:z=\"&amp;\"" : "") + "/>";
      got[decoded] = read_numbering_part(part("<w:abstractNum>" + level + "</w:abstractNum>"));
    }
    ASSERT_EQ(got[0]->ok(), got[1]->ok()) << tag;
    if (!got[0]->ok()) {
      EXPECT_EQ(got[0]->error().to_string(), got[1]->error().to_string()) << tag;
      continue;
    }
    // A copy, because the added attribute is taken off before the comparison. For the first tag
    // the walked level holds x:a and x:z, and without x:z it must equal the level read in one
    // walk. The assertion on the last entry makes sure that nothing else is removed.
    CT_Lvl walked = (*got[1])->abstract_nums.at(0).levels.at(0);
    ASSERT_EQ(walked.extra_attributes.back(), (NumberingAttribute{"x:z", "&"})) << tag;
    walked.extra_attributes.pop_back();
    EXPECT_EQ((*got[0])->abstract_nums.at(0).levels.at(0), walked) << tag;
  }
}

// A record's tag whose attributes read without fault in one walk gives its id, its
// scope and its kept attributes from that walk; it reads as the same tag with a value
// that must be decoded added, which goes through the walks of each, and fails alike.
TEST(NumberingReader, RecordTagsReadInOneWalkAsByEachAttribute) {
  const std::string main = "\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
  // ID is a placeholder that becomes abstractNumId or numId. The tags include a foreign attribute
  // with the same local name, Word's namespace under two prefixes at once, a tag with nine
  // attributes, a bad number, a duplicate, a name holding the byte 0xFF and an attribute without a
  // value.
  const std::string tags[] = {
      "w:ID=\"2\" x:restartNumberingAfterBreak=\"0\"",
      "x:ID=\"1\" w:ID=\"3\" y=\"a b\"",
      "xmlns:v=" + main + " v:ID=\"5\" w:ID=\"6\"",
      "a1=\"1\" a2=\"2\" a3=\"3\" a4=\"4\" a5=\"5\" a6=\"6\" a7=\"7\" a8=\"8\" w:ID=\"9\"",
      "w:ID=\"x\"",
      "w:ID=\"1\" w:ID=\"2\"",
      "w:ID=\"1\" x:\xFF=\"2\"",
      "w:ID=\"1\" x:q",
  };
  for (const std::string_view record : {"abstractNum", "num"}) {
    const std::string id = record == "num" ? "numId" : "abstractNumId";
    // The tag is taken by value: the loop below writes the real attribute name into it, and the
    // list must keep its placeholders for the second kind of record.
    for (std::string tag : tags) {
      // The search is case-sensitive, and each step moves past the name just written. For an
      // instance "v:ID w:ID" becomes "v:numId w:numId".
      for (size_t at = tag.find("ID"); at != std::string::npos; at = tag.find("ID", at + id.size()))
        tag.replace(at, 2, id);
      SCOPED_TRACE(tag);
      std::optional<Result<CT_Numbering, xml::OxmlError>> got[2];
      for (int decoded = 0; decoded < 2; ++decoded) {
        // The foreign child x:k has to be recognised under the scope that came from the tag, so a
        // scope lost in the single walk would show up in the comparison as well.
        const std::string element = "<w:" + std::string(record) + " " + tag + (decoded ? " x:z=\"&amp;\"" : "") +
                                    "><x:k/></w:" + std::string(record) + ">";
        got[decoded] = read_numbering_part(part(element));
      }
      ASSERT_EQ(got[0]->ok(), got[1]->ok());
      if (!got[0]->ok()) {
        EXPECT_EQ(got[0]->error().to_string(), got[1]->error().to_string());
        continue;
      }
      CT_Numbering walked = std::move(**got[1]);
      // A reference into walked, so that removing the added attribute changes the model that is
      // compared below.
      std::vector<NumberingAttribute>& attributes =
          record == "num" ? walked.nums.at(0).extra_attributes : walked.abstract_nums.at(0).extra_attributes;
      ASSERT_EQ(attributes.back(), (NumberingAttribute{"x:z", "&"}));
      attributes.pop_back();
      // The whole part is compared, so the id, the kept attributes and the retained child must all
      // agree.
      EXPECT_EQ(**got[0], walked);
    }
  }
}

// An instance's w:abstractNumId in the usual forms reads as the same child with a tab
// before its attribute, which goes through the attribute walks, with w as Word's
// prefix and with w naming something else.
TEST(NumberingReader, UsualAbstractNumIdFormsReadAsTheWalkedForm) {
  // P marks the prefix of the element; the attribute keeps its literal w, which is foreign when m
  // is Word's prefix. The last entry holds two elements, so the rewriting below has to treat every
  // match and not just the first.
  constexpr std::string_view kChildren[] = {"<P:abstractNumId w:val=\"3\"/>", "<P:abstractNumId/>",
                                            "<P:abstractNumId w:val=\"7\" />",
                                            "<P:abstractNumId w:val=\"4\"/><P:abstractNumId w:val=\"x\"/>"};
  for (const bool w_is_word : {true, false}) {
    const std::string p = w_is_word ? "w" : "m";
    const std::string root = "<" + p + ":numbering xmlns:" + p +
                             "=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"" +
                             (w_is_word ? "" : " xmlns:w=\"urn:x\"") + "><" + p + ":num " + p + ":numId=\"1\">";
    const std::string end = "</" + p + ":num></" + p + ":numbering>";
    for (std::string_view child : kChildren) {
      std::string usual(child);
      // The search may resume at the same place, because the rewritten text no longer contains the
      // placeholder there; the same holds for the blanks turned into tabs below.
      for (size_t at = usual.find("<P:"); at != std::string::npos; at = usual.find("<P:", at)) usual.replace(at + 1, 1, p);
      std::string walked = usual;
      for (size_t at = walked.find(" w:val"); at != std::string::npos; at = walked.find(" w:val", at)) walked[at] = '\t';
      // Unchanged text means there was no attribute to put a tab before, as in the bare tag; the
      // tab then goes in ahead of the closing "/>".
      if (walked == usual) walked.insert(walked.size() - 2, "\t");
      const CT_Num a = read_ok(root + usual + end).nums.at(0);
      const CT_Num b = read_ok(root + walked + end).nums.at(0);
      // Only the presence of a source is compared: its raw text would differ by the tab even when
      // both reads agree.
      EXPECT_EQ(std::tuple(a.abstract_num_id, a.abstract_num_id_source.has_value(), a.extra_xml.size()),
                std::tuple(b.abstract_num_id, b.abstract_num_id_source.has_value(), b.extra_xml.size()))
          << usual << (w_is_word ? "" : " (w not Word's)");
    }
  }
}

// The text children of an abstract numbering in the usual forms (<x/>, <x w:val="V"/>) read
// as the same children with a tab before the attribute, which go through the attribute
// walks: with w as Word's prefix, and with m as Word's and w naming something else.
TEST(NumberingReader, UsualTextChildFormsReadAsTheWalkedForm) {
  // The bare w:tmpl has no value at all, the w:multiLevelType has a blank before its slash, and
  // the last w:nsid holds a reference, so its value is not the bytes as written.
  constexpr std::string_view kChildren[] = {"<P:nsid w:val=\"1A2B3C4D\"/>", "<P:tmpl/>",
                                            "<P:multiLevelType w:val=\"hybridMultilevel\" />",
                                            "<P:nsid w:val=\"a&amp;b\"/>"};
  for (const bool w_is_word : {true, false}) {
    const std::string p = w_is_word ? "w" : "m";
    const std::string root = "<" + p + ":numbering xmlns:" + p +
                             "=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"" +
                             (w_is_word ? "" : " xmlns:w=\"urn:x\"") + "><" + p + ":abstractNum>";
    const std::string end = "</" + p + ":abstractNum></" + p + ":numbering>";
    for (std::string_view child : kChildren) {
      std::string usual(child);
      usual.replace(1, 1, p);
      std::string walked = usual;
      // Just the first blank changes, the one after the element name; the blank before the slash
      // in "hybridMultilevel" stays in both forms.
      if (const size_t blank = walked.find(' '); blank != std::string::npos) walked[blank] = '\t';
      else walked.insert(walked.size() - 2, "\t");
      const CT_AbstractNum a = read_ok(root + usual + end).abstract_nums.at(0);
      const CT_AbstractNum b = read_ok(root + walked + end).abstract_nums.at(0);
      // The three values are compared in full, the sources by presence and the retained children
      // by count, since raw text differs by the tab.
      EXPECT_EQ(std::tuple(a.nsid, a.tmpl, a.multi_level_type, a.nsid_source.has_value(), a.tmpl_source.has_value(),
                           a.multi_level_type_source.has_value(), a.extra_xml.size()),
                std::tuple(b.nsid, b.tmpl, b.multi_level_type, b.nsid_source.has_value(), b.tmpl_source.has_value(),
                           b.multi_level_type_source.has_value(), b.extra_xml.size()))
          << usual << (w_is_word ? "" : " (w not Word's)");
    }
  }
}

TEST(NumberingReader, AbstractNumIdSourcesAndRepeats) {
  const CT_Numbering n = read_ok(part(
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"3\" x:a=\"1\"/><w:abstractNumId w:val=\"bad\"/></w:num>"));
  const CT_Num& num = n.nums.at(0);
  // The first child is typed and needs a source for its foreign x:a. The repeat goes to slot 1,
  // just after the typed child.
  EXPECT_EQ(num.abstract_num_id, 3u);
  ASSERT_TRUE(num.abstract_num_id_source);
  EXPECT_EQ(num.abstract_num_id_source->as_read, 3u);
  ASSERT_EQ(num.extra_xml.size(), 1u);  // a repeated empty tag is never parsed
  EXPECT_EQ(num.extra_xml[0].position, 1u);
}

// Former bug: a part cut off inside a record read as a complete part, and the
// record was written back as if nothing was missing.
TEST(NumberingReader, InputEndingInsideARecordFails) {
  struct Case {
    std::string bytes;
    std::string_view text;
  };
  const std::string root = "<w:numbering " + kW + ">";
  // Each input stops after a complete tag, so there is no broken markup to report, and the failure
  // has to come from noticing that an element is still open. The innermost open record is the one
  // named: a cut inside w:lvl reports w:lvl and not the w:abstractNum around it. An empty text
  // means that just the failure is checked.
  const Case cases[] = {
      {root + "<w:abstractNum w:abstractNumId=\"2\"><w:nsid w:val=\"A\"/>", "end of w:abstractNum"},
      {root + "<w:abstractNum><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>", "end of w:lvl"},
      {root + "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"4\"/>", "end of w:num"},
      {root + "<w:num w:numId=\"1\"><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"2\"/>", ""},
      {root + "<x:a xmlns:x=\"urn:x\"><x:b/>", ""},
      {root + "<w:num w:numId=\"1\"/>", "end of w:numbering"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto n = read_numbering_part(c.bytes);
    ASSERT_FALSE(n.ok());
    if (!c.text.empty()) {
      EXPECT_EQ(n.error().to_string(), "missing required element: " + std::string(c.text));
    }
  }
  // The control: the same root with its end tag reads well, so the failures above come from the
  // cut and not from the root.
  EXPECT_TRUE(read_numbering_part(root + "</w:numbering>").ok());
}

TEST(NumberingReader, MalformedXmlFails) {
  // w:nsid is still open when the end tag of w:abstractNum arrives. That is a mismatch for the XML
  // parser, so the kind is Xml and not a missing element.
  auto n = read_numbering_part(part("<w:abstractNum><w:nsid></w:abstractNum>"));
  ASSERT_FALSE(n.ok());
  EXPECT_EQ(n.error().kind(), xml::OxmlError::Kind::Xml);
}

// The override reader, through the part and directly.
TEST(LevelOverrideReader, EmptyOverride) {
  const CT_Numbering n = read_ok(part("<w:num w:numId=\"1\"><w:lvlOverride w:ilvl=\"2\"/></w:num>"));
  const CT_NumLvl& o = n.nums.at(0).lvl_overrides.at(0);
  EXPECT_EQ(o.ilvl, 2u);
  EXPECT_FALSE(o.start_override || o.lvl);
  // An override keeps its source even in its plainest form, unlike a w:abstractNumId in its usual
  // form.
  ASSERT_TRUE(o.as_read);
  EXPECT_EQ(o.as_read->raw, "<w:lvlOverride w:ilvl=\"2\"/>");
}

TEST(LevelOverrideReader, StartOverridesAndLevels) {
  const WordPrefixScope scope{"w"};
  struct Case {
    std::string_view children;
    std::optional<uint32_t> start;
    std::vector<uint64_t> positions;
    bool has_level;
  } cases[] = {
      {"<w:startOverride w:val=\"-1\"/><w:startOverride w:val=\"4\"/>", 4, {0}, false},
      {"<w:startOverride/>", std::nullopt, {0}, false},
      {"<w:startOverride w:val=\"x\"></w:startOverride>", std::nullopt, {0}, false},
      {"<w:startOverride w:val=\"2\"/><w:startOverride w:val=\"3\"/>", 2, {1}, false},
      {"<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/></w:lvl><w:lvl w:ilvl=\"bad\"><w:start/></w:lvl>", std::nullopt,
       {2}, true},
      {"<w:lvl w:ilvl=\"0\"/><w:lvl w:ilvl=\"1\"/>", std::nullopt, {2}, true},
      {"<x:a/><w:startOverride w:val=\"1\"/><w:lvl/><x:b/>", 1, {0, 2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.children);
    // The text is read without a part around it, so x is declared on the override itself. That is
    // why xmlns:x appears among the extra attributes below, while w:ilvl, which has its own field,
    // does not.
    const std::string text = "<w:lvlOverride xmlns:x=\"urn:x\" w:ilvl=\"1\">" + std::string(c.children) + "</w:lvlOverride>";
    auto o = read_level_override(text, scope);
    ASSERT_TRUE(o.ok()) << o.error().to_string();
    EXPECT_EQ(o->start_override, c.start);
    EXPECT_EQ(o->lvl.has_value(), c.has_level);
    std::vector<uint64_t> positions;
    for (const auto& f : o->extra_xml) positions.push_back(f.position);
    EXPECT_EQ(positions, c.positions);
    EXPECT_EQ(o->as_read->raw, text);
    EXPECT_EQ(o->as_read->extra_attributes, (std::vector<NumberingAttribute>{{"xmlns:x", "urn:x"}}));
  }
}

TEST(LevelOverrideReader, Errors) {
  // The scope lists w alone as Word's prefix, so an element with the right local name under x is
  // not accepted as the override.
  auto none = read_level_override("<x:lvlOverride/>", {"w"});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().to_string(), "invalid value: numbering level override has no root element");
  // A bad w:ilvl fails the override, whereas a bad start number inside it is retained.
  auto bad = read_level_override("<w:lvlOverride w:ilvl=\"q\"/>", {"w"});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().kind(), xml::OxmlError::Kind::ParseInt);
  // An empty repeated level is read (and may fail) even though it is retained.
  auto repeat = read_level_override("<w:lvlOverride><w:lvl/><w:lvl w:ilvl=\"q\"/></w:lvlOverride>", {"w"});
  ASSERT_FALSE(repeat.ok());
}

// An override in the part is read straight from the part's reader; the switch reads it
// from its copy, as read_level_override does. Both give the same part, or the same first
// fault, over forms where the copy is the bytes and where it is not.
TEST(LevelOverrideReader, InPartReadsAsItsCopy) {
  const std::string root = "<w:numbering " + kW + " xmlns:x=\"urn:x\">";
  const std::string w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
  // The forms fall into groups: plain overrides and repeats, namespace declarations, end tags with
  // blanks in them, mixed content, and faults. Some carry two faults, such as a bad w:ilvl before
  // a mismatched end tag; there the two routes agree only if they report the same one.
  const std::string overrides[] = {
      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"/></w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"1\"><w:startOverride w:val=\"2\"/><w:startOverride w:val=\"3\"/>"
      "<w:startOverride w:val=\"x\"></w:startOverride></w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"1\"><w:lvl w:ilvl=\"1\" w:tplc=\"04090019\"><w:start w:val=\"3\"/>"
      "<w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%2.\"/><w:pPr><w:ind w:left=\"1440\" w:hanging=\"360\"/>"
      "</w:pPr><w:rPr><w:b/></w:rPr></w:lvl><w:lvl w:ilvl=\"2\"/></w:lvlOverride>",
      // Declarations on the override and inside it, a rebound Word prefix among them.
      "<w:lvlOverride xmlns:v=\"urn:v\" v:a=\"1\" w:ilvl=\"2\"><v:x><v:y/></v:x></w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"0\" xmlns:q=\"" + w + "\"><q:startOverride q:val=\"4\"/><x:a xmlns:x=\"urn:y\"/>"
      "</w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride xmlns:w=\"urn:other\" w:val=\"5\"/></w:lvlOverride>",
      // Blanks before an end tag's '>': the copy is not the bytes.
      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\"></w:startOverride ></w:lvlOverride >",
      "<w:lvlOverride w:ilvl=\"0\"><x:a>t</x:a ><w:lvl w:ilvl=\"0\"><w:start w:val=\"2\" ></w:start\n></w:lvl>"
      "</w:lvlOverride>",
      // Text, comments, instructions, references and CDATA between and inside children.
      "<w:lvlOverride w:ilvl=\"0\">text<!-- c --><?pi x?><w:startOverride w:val=\"&#49;\"/> <![CDATA[a]]>"
      "</w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"0\" x:y=\"&amp;&lt;\"><x:a>&amp;<![CDATA[<w:lvl/>]]><!-- </x:a> --></x:a>"
      "</w:lvlOverride>",
      "<w:lvlOverride><w:startOverride w:val=\"7\">\n  </w:startOverride>\n</w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"3\"></w:lvlOverride>",
      // Faults: the reader's come first, wherever they stand in the override.
      "<w:lvlOverride w:ilvl=\"q\"><w:startOverride w:val=\"1\"/></w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"q\"><w:startOverride w:val=\"1\"></w:x></w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"z\"/><x:a>&bogus;</x:a></w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"z\"/></w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"1\" w:val=\"2\"/></w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"0\"><w:lvl><w:pPr><w:ind w:left=\"x\"/></w:pPr></w:lvl><w:a></w:b></w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"0\"><x:a xmlns:\xff=\"urn:x\"/></w:lvlOverride>",
      "<w:lvlOverride w:ilvl=\"0\"><x:a>\xff</x:a></w:lvlOverride>",
  };
  std::vector<std::string> parts;
  // Each override gets an instance and a root around it, because only a read of the whole part
  // takes the direct route; read_level_override is handed a copy to begin with.
  for (const std::string& o : overrides) parts.push_back(root + "<w:num w:numId=\"1\">" + o + "</w:num></w:numbering>");
  // Cut off inside an override, and past it.
  parts.push_back(root + "<w:num w:numId=\"1\"><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"2\"/>");
  parts.push_back(root + "<w:num w:numId=\"1\"><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"2\"/>");
  parts.push_back(root + "<w:num w:numId=\"1\"><w:lvlOverride w:ilvl=\"0\"></w:lvlOverride>");
  for (const std::string& bytes : parts) {
    SCOPED_TRACE(bytes);
    // The template argument is the switch between the two routes, and both read the same bytes.
    // The lambda compares two successful reads as whole models, so sources and slots have to match
    // as well as typed values.
    tavro::testing::expect_read_alike<detail::ReadAsCapturedOff>(
        bytes, read_numbering_part, [](const CT_Numbering& a, const CT_Numbering& b) { EXPECT_EQ(a, b); });
  }
}

}  // namespace numbering_test
}  // namespace tavro::oxml
