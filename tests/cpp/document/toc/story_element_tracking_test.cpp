// Tests of src/document/toc/story_element_tracking.cpp and story_element_attribute.cpp.
#include "document/toc/story_element_tracking.h"

#include <gtest/gtest.h>

#include "toc_test_xml.h"

#include <string>

#include "xml/reader.h"

namespace tavro::document {
namespace {

using toc_test::kW;

// Builds an element as it would lie on the stack of open elements. It is in the main namespace
// with the given block kind; tests that need paragraph numbers or inline flags set those fields
// afterwards.
OpenStoryElement open_element(std::string_view local, StoryBlockKind kind, uint8_t level = kBodyControlLevel) {
  OpenStoryElement e;
  e.local_name = std::string(local);
  e.qualified_name = "w:" + std::string(local);
  e.in_w_namespace = true;
  e.block_kind = kind;
  e.control_level = level;
  return e;
}

// One event is read and no more, so a start tag without its end tag is enough as input.
xml::Event first_tag(std::string_view xml) {
  xml::Reader reader(xml);
  auto ev = reader.next();
  EXPECT_TRUE(ev);
  return *ev;
}

// The last stack entry is the parent, and the same local name gets a different kind under
// different parents.
TEST(StoryElementTracking, BlockClassificationFollowsTheParent) {
  using K = StoryBlockKind;
  struct Case {
    std::string_view what;
    OpenStoryStack stack;
    std::string_view local;
    K kind;
    uint8_t level;
  };
  // This control has already had one w:sdtContent. The flag is what makes the next one
  // unclassified, so that a second content adds no paragraphs.
  auto seen_control = open_element("sdt", K::ContentControl, kRowControlLevel);
  seen_control.sdt_content_seen = true;
  // Only controls and their content report a level that depends on the place: a control in a row
  // is at cell level, one in a cell at cell block level. The level then decides what the content
  // may hold. Row-level content accepts tr but not p, and cell block content accepts p. None is
  // passed down, so a paragraph under an unclassified element is None too.
  const Case cases[] = {
      {"root document", {}, "document", K::Document, kBodyControlLevel},
      {"body under document", {open_element("document", K::Document)}, "body", K::Body, kBodyControlLevel},
      {"paragraph in a cell", {open_element("tc", K::Cell)}, "p", K::Paragraph, kBodyControlLevel},
      {"paragraph in control content of a cell block",
       {open_element("sdtContent", K::ContentControlContent, kCellBlockControlLevel)}, "p", K::Paragraph,
       kBodyControlLevel},
      {"paragraph in row-level control content", {open_element("sdtContent", K::ContentControlContent, kRowControlLevel)},
       "p", K::None, kBodyControlLevel},
      {"row in row-level control content", {open_element("sdtContent", K::ContentControlContent, kRowControlLevel)},
       "tr", K::Row, kBodyControlLevel},
      {"control in a row", {open_element("tr", K::Row)}, "sdt", K::ContentControl, kCellControlLevel},
      {"control in a cell", {open_element("tc", K::Cell)}, "sdt", K::ContentControl, kCellBlockControlLevel},
      {"content takes its control's level", {open_element("sdt", K::ContentControl, kRowControlLevel)}, "sdtContent",
       K::ContentControlContent, kRowControlLevel},
      {"a second content", {seen_control}, "sdtContent", K::None, kBodyControlLevel},
      {"paragraph in a paragraph", {open_element("p", K::Paragraph)}, "p", K::None, kBodyControlLevel},
      {"paragraph below an unclassified element", {open_element("txbxContent", K::None)}, "p", K::None,
       kBodyControlLevel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(classify_block_element(true, c.local, c.stack), std::pair(c.kind, c.level));
  }
  // The same name under the body is None when the element is not in the main namespace.
  EXPECT_EQ(classify_block_element(false, "p", {open_element("body", K::Body)}).first, K::None);
}

TEST(StoryElementTracking, InlineContainersOfAParagraph) {
  using K = StoryBlockKind;
  // The parent stands for open paragraph number 4. The calls below pass 4 as the current
  // paragraph, and the two must agree for anything to count.
  auto paragraph = open_element("p", K::Paragraph);
  paragraph.in_paragraph = 1;
  paragraph.paragraph = 4;
  paragraph.is_numbered_paragraph = true;
  // Makes a parent inside paragraph 4 that is itself a counted container. `depth` is the number of
  // insertions already open down to it.
  auto counted = [](std::string_view local, uint64_t depth = 0) {
    auto e = open_element(local, K::None);
    e.in_paragraph = 1;
    e.paragraph = 4;
    e.inline_container = true;
    e.insertion_depth = depth;
    return e;
  };
  // A deletion lies in the same paragraph but is not a counted container, and that alone keeps the
  // runs inside it from counting.
  auto uncounted_del = counted("del");
  uncounted_del.inline_container = false;
  // The scope binds w to the main namespace. Without it the w:id and w:author attributes of an
  // insertion could not be resolved.
  const StoryNamespaceScope scope = {{"w", std::string(kW)}};
  struct Case {
    std::string_view what;
    OpenStoryElement parent;
    std::string_view tag;
    bool expected;
  };
  // A run counts in the paragraph itself or in a counted container, but a hyperlink does not count
  // inside another hyperlink. Insertions need a readable id and an author. A parent at insertion
  // depth 31 still admits one more, here a w:moveTo, and a parent at depth 32 does not.
  const Case cases[] = {
      {"run in the paragraph", paragraph, "<w:r>", true},
      {"run in a hyperlink", counted("hyperlink"), "<w:r>", true},
      {"run in a deletion", uncounted_del, "<w:r>", false},
      {"hyperlink in a hyperlink", counted("hyperlink"), "<w:hyperlink>", false},
      {"insertion with id and author", paragraph, "<w:ins w:id=\"-5\" w:author=\"a\">", true},
      {"insertion without author", paragraph, "<w:ins w:id=\"1\">", false},
      {"insertion with a bad id", paragraph, "<w:ins w:id=\"12a\" w:author=\"a\">", false},
      {"insertion 32 deep", counted("ins", 32), "<w:ins w:id=\"1\" w:author=\"a\">", false},
      {"insertion 31 deep", counted("ins", 31), "<w:moveTo w:id=\"1\" w:author=\"a\">", true},
      {"content of a counted control", counted("sdt"), "<w:sdtContent>", true},
      {"bookmark start", paragraph, "<w:bookmarkStart/>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const xml::Event tag = first_tag(c.tag);
    const auto got =
        is_inline_container(tag, scope, true, story_local_name(tag.name), OpenStoryStack{c.parent}, true, 4);
    // The outer result tells whether the tag could be read, the inner value whether it counts. An
    // insertion with a bad id is a plain false and not an error.
    ASSERT_TRUE(got) << got.error().other_message();
    EXPECT_EQ(*got, c.expected);
  }
  // Another paragraph's containers do not count, and neither does anything outside one.
  const xml::Event run = first_tag("<w:r>");
  // The parent belongs to paragraph 4 but 5 is asked for, so even a plain run does not count.
  EXPECT_FALSE(*is_inline_container(run, scope, true, "r", OpenStoryStack{paragraph}, true, 5));
  EXPECT_FALSE(*is_inline_container(run, scope, true, "r", OpenStoryStack{paragraph}, false, 4));
  // An unreadable attribute of an insertion is an error.
  const xml::Event bad = first_tag("<w:ins w:id=\"&x;\" w:author=\"a\">");
  const auto failed = is_inline_container(bad, scope, true, "ins", OpenStoryStack{paragraph}, true, 4);
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.error().other_message().starts_with("invalid XML attribute entity: "));
}

TEST(StoryElementTracking, RevisionNestingLimit) {
  using K = StoryBlockKind;
  // Deletions alone do not trigger the limit, even 40 of them: with no counted insertion open
  // there is nothing to take back.
  OpenStoryStack only_deletions;
  for (size_t i = 0; i < 40; ++i) only_deletions.push_back(open_element("del", K::None));
  EXPECT_EQ(apply_revision_nesting_limit(true, "del", only_deletions), std::nullopt);

  OpenStoryStack stack{open_element("p", K::Paragraph)};
  auto insertion = open_element("ins", K::None);
  insertion.inline_container = true;
  // An arbitrary offset that can be recognised in the result below.
  insertion.start_tag_offset = 77;
  stack.push_back(insertion);
  // The insertion and 30 deletions make 31 open revision elements, one short of the limit. The
  // paragraph at the bottom of the stack is not a revision and does not add to the number.
  for (size_t i = 0; i < 30; ++i) stack.push_back(open_element("del", K::None));
  EXPECT_EQ(apply_revision_nesting_limit(true, "del", stack), std::nullopt);  // 31 open
  auto inner_run = open_element("r", K::None);
  inner_run.inline_container = true;
  // The 31st deletion brings the open revisions to 32. The run pushed after it adds nothing to
  // that number, but it lies inside the insertion and so must lose its inline flag as well.
  stack.push_back(open_element("del", K::None));
  stack.push_back(inner_run);
  EXPECT_EQ(apply_revision_nesting_limit(false, "del", stack), std::nullopt);  // not Word's
  // The result is the start tag offset of the insertion that stops counting, so a caller can drop
  // what it collected from that offset on. This call changes the stack, which is why the checks
  // that must leave it alone come first.
  EXPECT_EQ(apply_revision_nesting_limit(true, "ins", stack), 77u);            // 32 open
  // Index 1 is the insertion, above the paragraph at index 0. It and the run at the top both stop
  // being inline containers.
  EXPECT_FALSE(stack[1].inline_container);
  EXPECT_FALSE(stack.back().inline_container);
}

TEST(StoryElementTracking, Int32Attributes) {
  struct Case {
    std::string_view value;
    std::optional<int32_t> parsed;
  };
  // A plus sign and leading zeros are accepted; a leading space, trailing letters, a lone sign and
  // the empty string are not. Both ends of the 32-bit range parse, and one above the maximum does
  // not. The last value is too large even for 64 bits, so overflow must be noticed while parsing
  // and must not wrap into the range.
  const Case cases[] = {{"0", 0},           {"+7", 7},       {"-5", -5},        {"007", 7},
                        {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt},
                        {"", std::nullopt}, {"-", std::nullopt}, {"12a", std::nullopt}, {" 1", std::nullopt},
                        {"99999999999999999999", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(parse_attribute_int32(c.value), c.parsed);
    // The yes-or-no form must agree with the parser on every value, as otherwise an id could be
    // accepted in one place and refused in another.
    EXPECT_EQ(attribute_is_int32(c.value), c.parsed.has_value());
  }
}

TEST(StoryElementTracking, NamespaceScopesAndAttributes) {
  // The main namespace has the prefix a here, and the default namespace is another one. The two id
  // attributes differ only in having a prefix or not.
  const xml::Event root = first_tag("<a:document xmlns:a=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                                    "xmlns=\"urn:d&amp;\" a:id=\"3\" id=\"4\">");
  const auto scopes = element_namespace_scopes(root, {});
  ASSERT_TRUE(scopes) << scopes.error().other_message();
  // Declarations are stored with their entities decoded, so urn:d&amp; becomes urn:d&. The default
  // namespace is kept under the empty prefix.
  EXPECT_EQ(*scopes->first, (StoryNamespaceScope{{"", "urn:d&"}, {"a", std::string(kW)}}));
  EXPECT_TRUE(scopes->second->empty());
  EXPECT_TRUE(story_name_in_w_namespace(root.name, *scopes->first));
  // Without a prefix the name falls into the default namespace, which is not the main one here.
  EXPECT_FALSE(story_name_in_w_namespace("document", *scopes->first));

  // The lookup goes by namespace, so asking for the main one finds a:id with 3 although the prefix
  // is not w.
  const auto main = read_story_element_attribute(root, *scopes->first, "id", StoryAttributeNamespace::Main);
  ASSERT_TRUE(main && *main);
  EXPECT_EQ((*main)->value, "3");
  // An attribute without a prefix is in no namespace, whatever the default is, so this finds the
  // plain id with 4.
  const auto plain = read_story_element_attribute(root, *scopes->first, "id", StoryAttributeNamespace::None);
  ASSERT_TRUE(plain && *plain);
  EXPECT_EQ((*plain)->value, "4");
  // A missing attribute is a success that holds an empty optional. Callers have to test both
  // layers, since only an unreadable attribute is an error.
  const auto absent = read_story_element_attribute(root, *scopes->first, "author", StoryAttributeNamespace::Main);
  ASSERT_TRUE(absent);
  EXPECT_FALSE(*absent);

  const auto bad = element_namespace_scopes(first_tag("<w:document xmlns:w=\"&nope;\">"), {});
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().other_message().starts_with("invalid XML namespace attribute: "));
}

TEST(StoryElementTracking, ContentControlCheck) {
  const StoryNamespaceScope scope = {{"v", std::string(kW)}};
  // The prefix comes from an ancestor; the check copies its declaration into the tag.
  {
    // The fragment uses v without declaring it and could not be resolved on its own.
    const std::string xml = "<v:sdt><v:sdtContent><v:p/></v:sdtContent></v:sdt>";
    // The kind and the inline flag go in as the classification so far and come back corrected. A
    // control that can be read keeps its kind.
    StoryBlockKind kind = StoryBlockKind::ContentControl;
    bool inline_flag = false;
    ASSERT_TRUE(verify_content_control_element(xml, 0, true, "sdt", scope, kind, kBodyControlLevel, inline_flag));
    EXPECT_EQ(kind, StoryBlockKind::ContentControl);
  }
  // A control the body reader cannot read is not modelled.
  struct Unmodelled {
    std::string_view what;
    std::string_view xml;
    uint8_t level;
  };
  // The id value is not a number, so the body reader would not model this control.
  const Unmodelled unmodelled[] = {
      {"an unreadable id", "<v:sdt><v:sdtPr><v:id v:val=\"x\"/></v:sdtPr><v:sdtContent><v:p/></v:sdtContent></v:sdt>",
       kBodyControlLevel},
  };
  for (const Unmodelled& u : unmodelled) {
    SCOPED_TRACE(u.what);
    // At inline level a control is carried by the flag and at the other levels by its kind, so the
    // start values follow the level under test.
    const bool inline_control = u.level == kInlineControlLevel;
    StoryBlockKind kind = inline_control ? StoryBlockKind::None : StoryBlockKind::ContentControl;
    bool inline_flag = inline_control;
    // The call succeeds although the control is refused: it is downgraded to an ordinary element,
    // which shows in the cleared kind and flag.
    ASSERT_TRUE(verify_content_control_element(u.xml, 0, true, "sdt", scope, kind, u.level, inline_flag));
    EXPECT_EQ(kind, StoryBlockKind::None);
    EXPECT_FALSE(inline_flag);
  }
  struct Failure {
    std::string_view xml;
    std::string_view message;
  };
  // The first text ends cleanly between tags with elements still open; the second breaks off
  // inside a comment, where the reader itself fails. They give different messages, and the second
  // goes on with details, so only its start is compared.
  const Failure failures[] = {
      {"<v:sdt><v:sdtContent>", "table of contents XML element is unclosed"},
      {"<v:sdt><!-- ", "invalid table of contents XML element: "},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.xml);
    StoryBlockKind kind = StoryBlockKind::ContentControl;
    bool inline_flag = false;
    const auto r = verify_content_control_element(f.xml, 0, true, "sdt", scope, kind, kBodyControlLevel, inline_flag);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().other_message().starts_with(f.message)) << r.error().other_message();
  }
}

}  // namespace
}  // namespace tavro::document
