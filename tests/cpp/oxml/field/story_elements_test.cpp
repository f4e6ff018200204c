/*
 * Checks the scan that finds stories, such as a body, header or footnote, and table cells in raw
 * XML. The dump helper runs the scan and flattens its spans, or its error, into one string, so
 * that a single comparison covers kind, ordinal, offsets and order. Expected offsets are computed
 * from the test strings themselves, and hashes are compared separately because the dump leaves
 * them out.
 */
#include "oxml/field/story_elements.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/str_cat.h"

namespace tavro::oxml {
namespace story_elements_test {

// Goes into the root tag of the test strings, so its length is part of the offsets that follow.
constexpr std::string_view kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// kind:ordinal@start-end per span.
std::string dump(std::string_view xml, uint8_t kind) {
  auto spans = scan_story_xml_elements(xml, kind);
  // Span lists start with a digit, so this prefix can't be mistaken for one.
  if (!spans) return "error: " + spans.error().to_string();
  std::string out;
  for (const StoryElementSpan& s : *spans)
    out += str_cat({std::to_string(s.kind), ":", std::to_string(s.ordinal), "@", std::to_string(s.start), "-",
                    std::to_string(s.end), " "});
  return out;
}

TEST(ScanStoryXmlElements, FindsStoriesOfTheKindAndEveryCell) {
  const std::string cell = "<w:tc><w:p/></w:tc>";
  const std::string hdr = str_cat({"<w:hdr ", kW, "><w:p/><w:tbl><w:tr>", cell, cell, "<w:tc/></w:tr></w:tbl></w:hdr>"});
  const size_t first = hdr.find("<w:tc>");
  // Spans come in order of their start, and ordinals run separately for each kind. The end is one
  // past the closing bracket; the 7 is the length of <w:tc/>.
  EXPECT_EQ(dump(hdr, kStoryHeader),
            str_cat({"2:0@0-", std::to_string(hdr.size()), " 1:0@", std::to_string(first), "-",
                     std::to_string(first + cell.size()), " 1:1@", std::to_string(first + cell.size()), "-",
                     std::to_string(first + 2 * cell.size()), " 1:2@", std::to_string(first + 2 * cell.size()), "-",
                     std::to_string(first + 2 * cell.size() + 7), " "}));
  const std::string notes = str_cat({"<w:footnotes ", kW, "><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p/></w:footnote>",
                                     "<w:footnote w:id=\"0\" w:type=\"continuationSeparator\"/>",
                                     "<w:footnote w:id=\"2\"><w:p/></w:footnote></w:footnotes>"});
  const size_t regular = notes.find("<w:footnote w:id=\"2\">");
  // The separator notes are left out and use up no ordinal, so the regular note is number 0
  // despite its id 2. The 14 takes off </w:footnotes>.
  EXPECT_EQ(dump(notes, kStoryFootnote),
            str_cat({"4:0@", std::to_string(regular), "-", std::to_string(notes.size() - 14), " "}));
  // Nothing under the properties of a cell or the section of the body is searched.
  const std::string body = str_cat({"<w:body ", kW,
                                    "><w:tbl><w:tr><w:tc><w:tcPr><w:tc/></w:tcPr></w:tc></w:tr></w:tbl>"
                                    "<w:sectPr><w:tc/></w:sectPr></w:body>"});
  // Both finds hit the outer cell, because the skipped cells are self-closed and come later.
  const size_t cell_at = body.find("<w:tc>");
  EXPECT_EQ(dump(body, kStoryBody), str_cat({"0:0@0-", std::to_string(body.size()), " 1:0@", std::to_string(cell_at),
                                             "-", std::to_string(body.find("</w:tc>") + 7), " "}));
  // Nested cells are stories of their own.
  const std::string nested = str_cat({"<w:tc ", kW, "><w:tbl><w:tr><w:tc/></w:tr></w:tbl></w:tc>"});
  // The outer cell takes ordinal 0 although it closes last.
  EXPECT_EQ(dump(nested, kStoryBody), str_cat({"1:0@0-", std::to_string(nested.size()), " 1:1@", std::to_string(nested.find("<w:tc/>")),
                                               "-", std::to_string(nested.find("<w:tc/>") + 7), " "}));
}

TEST(ScanStoryXmlElements, HashesAndErrors) {
  const std::string xml = str_cat({"<w:tbl ", kW, "><w:tr><w:tc><w:p/></w:tc><w:tc><w:p/></w:tc><w:tc><w:p></w:p></w:tc></w:tr></w:tbl>"});
  auto spans = scan_story_xml_elements(xml, kStoryBody);
  ASSERT_TRUE(spans.ok());
  ASSERT_EQ(spans->size(), 3u);
  EXPECT_EQ((*spans)[0].hash, (*spans)[1].hash);
  // The hash follows the spelling: <w:p/> and <w:p></w:p> mean the same XML but hash differently.
  EXPECT_NE((*spans)[0].hash, (*spans)[2].hash);
  EXPECT_EQ(dump("<w:body></w:body></x>", kStoryBody), "error: invalid value: story XML contains an unmatched closing element");
  // Still open at the end: no body span, the empty cell's only.
  EXPECT_EQ(dump(str_cat({"<w:body ", kW, "><w:tbl><w:tr><w:tc/>"}), kStoryBody), "1:0@92-99 ");
}

}  // namespace story_elements_test
}  // namespace tavro::oxml
