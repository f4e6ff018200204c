/*
 * Checks how single elements are classified while a part is read: whether the model reads them or
 * keeps them opaque, at which content-control level they stand, and which prefixes mean the Word
 * namespace there. classify_all() runs a reader over the text and maintains the stack of open
 * frames, because the class of an element depends on its ancestors. The second test asks whether
 * the attributes of a note make it an ordinary one.
 */
#include "document/stories/story_classification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/str_cat.h"
#include "document/stories/story_test_documents.h"

namespace tavro::document {
namespace story_classification_test {

using namespace testing;

// Reads `xml` and classifies every element: "local" per element, "(o)" when opaque,
// "@level" for a content-control level; W prefixes of the last element after "|".
std::string classify_all(std::string_view xml) {
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  xml::NsReader reader(xml, settings);
  // Holds the frames of the open ancestors only, outermost first. Through it a rejected w:ins
  // makes the run and the text below it opaque as well.
  std::vector<StoryFrame> stack;
  std::string out;
  oxml::WordPrefixScope last;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return "read failed";
    if (ev->is_eof()) break;
    if (ev->is_end()) {
      stack.pop_back();
      continue;
    }
    if (!ev->is_tag()) continue;
    auto frame = classify_story_element(stack, reader, *ev, xml);
    if (!frame) return error_text(frame.error());
    if (!out.empty()) out += " ";
    out += std::string(frame->local);
    if (frame->opaque) out += "(o)";
    if (frame->control_level != kNoControlLevel) out += "@" + std::to_string(frame->control_level);
    // Must be copied before the frame is moved onto the stack below.
    last = frame->w_prefixes;
    // A self-closing element gets no end event, so pushing it would leave a frame that is never
    // popped, and its later siblings would be classified as its children.
    if (ev->is_start()) stack.push_back(std::move(*frame));
  }
  out += " |";
  for (const std::string& p : last) out += " " + p;
  return out;
}

std::string in_body(std::string_view content) {
  return str_cat({"<w:body xmlns:w=\"", kW, "\">", content, "</w:body>"});
}

TEST(ClassifyStoryElement, TransparentIsWhatTheModelReads) {
  // Elements appear in the order of their start tags. In the control case @2 passes from sdt to
  // sdtContent and stops at the cell. In the last case x:p still reads as p; then w:r binds x to
  // urn:other, so x:t is opaque and only w is left after the bar.
  const struct {
    std::string xml;
    std::string expected;
  } cases[] = {
      {in_body("<w:customXml><w:p/></w:customXml><w:tbl/>"), "body customXml(o) p(o) tbl | w"},
      {in_body("<w:p><w:hyperlink/><w:hyperlink><w:r/></w:hyperlink></w:p>"),
       "body p hyperlink(o) hyperlink r | w"},
      // A row-level... cell-level control inside w:tr holds cells only.
      {in_body("<w:tbl><w:tr><w:sdt><w:sdtContent><w:tc><w:p/></w:tc><w:p/></w:sdtContent></w:sdt></w:tr></w:tbl>"),
       "body tbl tr sdt@2 sdtContent@2 tc p p(o) | w"},
      // A tracked insertion the reader rejects (no author) hides its runs.
      {in_body("<w:p><w:ins w:id=\"1\"><w:r><w:t>x</w:t></w:r></w:ins></w:p>"), "body p ins(o) r(o) t(o) | w"},
      {in_body("<w:p><w:ins w:id=\"1\" w:author=\"a\"><w:r><w:t>x</w:t></w:r></w:ins></w:p>"), "body p ins r t | w"},
      // x is W only until a nearer declaration binds it elsewhere.
      {str_cat({"<w:body xmlns:w=\"", kW, "\" xmlns:x=\"", kW, "\"><x:p><w:r xmlns:x=\"urn:other\"><x:t/></w:r></x:p>",
                "</w:body>"}),
       "body p r t(o) | w"},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_all(c.xml), c.expected) << c.xml;
}

TEST(ReadStoryOwnerAttributes, OrdinaryNotesHaveAPositiveIdAndNoSpecialType) {
  // An ordinary id is a whole number from 1 up, with a plus sign allowed. 2147483648 is one more
  // than a signed 32-bit integer can hold and is refused.
  const struct {
    std::string attributes;
    bool ordinary;
  } cases[] = {
      {"w:id=\"1\"", true},
      {"w:id=\"+7\"", true},
      {"w:id=\"3\" w:type=\"normal\"", true},
      {"w:id=\"2\" w:type=\"separator\"", false},
      {"w:id=\"2\" w:type=\"continuationNotice\"", false},
      {"w:id=\"0\"", false},
      {"w:id=\"-1\"", false},
      {"w:id=\"\"", false},
      {"w:id=\"2147483648\"", false},
      {"", false},
      // Only Word attributes count.
      {"id=\"4\"", false},
  };
  for (const auto& c : cases) {
    const std::string xml = str_cat({"<w:footnote xmlns:w=\"", kW, "\" ", c.attributes, "/>"});
    xml::NsReader reader(xml);
    // No declaration stands in front, so the first event is the footnote tag, and its attributes
    // are read while the reader is still on it.
    auto ev = reader.next();
    ASSERT_TRUE(ev);
    auto ordinary = read_story_owner_attributes(reader, *ev);
    // An unusable or absent id is a plain answer of false and not an error, so the call has to
    // succeed in every case.
    ASSERT_TRUE(ordinary) << error_text(ordinary.error());
    EXPECT_EQ(*ordinary, c.ordinary) << c.attributes;
  }
}

}  // namespace story_classification_test
}  // namespace tavro::document
