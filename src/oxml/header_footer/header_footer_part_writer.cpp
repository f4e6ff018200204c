// Tested by tests/cpp/oxml/header_footer/header_footer_part_writer_test.cpp.
#include "oxml/header_footer/header_footer_part_writer.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "oxml/body/document_part_writer.h"
#include "oxml/body/paragraph_writer.h"
#include "oxml/common/detail/body_writing.h"
#include "oxml/common/detail/positioned_fragments.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/section/page_setup.h"
#include "oxml/content_control/content_control_writer.h"
#include "oxml/table/table_writer.h"
#include "oxml/common/detail/oxml_errors.h"
#include "xml/writer.h"

namespace tavro::oxml {

// The shared helper decides where each retained child goes and calls back with a paragraph index
// whenever a paragraph is due, so this function only supplies the paragraph writing.
Result<void, xml::OxmlError> write_story_paragraphs(xml::Writer& writer, const std::vector<CT_P>& paragraphs,
                                                    const std::vector<std::string>& extra_xml,
                                                    const std::vector<size_t>& positions) {
  return detail::write_with_positioned_fragments(
      writer, paragraphs.size(), extra_xml, positions,
      [&](size_t i) { return write_paragraph(writer, paragraphs[i], std::nullopt); });
}

namespace {

// The paragraphs with the tables, controls and retained children in their places: at
// each place, the retained children in order with each block after as many of them as
// it counts.
Result<void, xml::OxmlError> write_story_blocks(xml::Writer& writer, const CT_HdrFtr& story) {
  // Without blocks there is nothing to interleave beyond paragraphs and retained children, so the
  // shared routine does the work.
  if (story.blocks.empty()) {
    return write_story_paragraphs(writer, story.paragraphs, story.extra_xml, story.extra_xml_positions);
  }
  const size_t count = story.paragraphs.size();
  const bool placed = story.extra_xml_positions.size() == story.extra_xml.size();
  const auto fragment_position = [&](size_t i) {
    // A position beyond the last paragraph is pulled back to the end, so the child is still
    // written: with 2 paragraphs, position 5 becomes 2.
    return placed ? std::min(story.extra_xml_positions[i], count) : count;
  };
  std::vector<size_t> fragments(story.extra_xml.size());
  for (size_t i = 0; i < fragments.size(); ++i) fragments[i] = i;
  // Indices are sorted instead of the strings themselves, as the story is const. The sort must be
  // stable to keep the list order among children at one place.
  std::stable_sort(fragments.begin(), fragments.end(),
                   [&](size_t a, size_t b) { return fragment_position(a) < fragment_position(b); });
  std::vector<size_t> blocks(story.blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) blocks[i] = i;
  const auto block_position = [&](size_t i) { return std::min(story.blocks[i].position, count); };
  std::stable_sort(blocks.begin(), blocks.end(),
                   [&](size_t a, size_t b) { return block_position(a) < block_position(b); });
  size_t next_fragment = 0;
  size_t next_block = 0;
  // One more round than there are paragraphs, since the last round handles what stands after the
  // final one.
  for (size_t item = 0; item <= count; ++item) {
    // Counts from the start of this place and is not reset between blocks, because retained_before
    // counts that way. With retained children A and B here and two blocks holding 0 and 1, the
    // order is first block, A, second block, B.
    size_t written_here = 0;
    for (; next_block < blocks.size() && block_position(blocks[next_block]) == item; ++next_block) {
      const StoryBlock& block = story.blocks[blocks[next_block]];
      for (; written_here < block.retained_before && next_fragment < fragments.size() &&
             fragment_position(fragments[next_fragment]) == item;
           ++next_fragment, ++written_here) {
        writer.append_raw(story.extra_xml[fragments[next_fragment]]);
      }
      if (const auto* table = std::get_if<CT_Tbl>(&block.content)) {
        TAVRO_TRY(write_table(writer, *table));
      } else {
        TAVRO_TRY(write_content_control(writer, std::get<CT_Sdt>(block.content)));
      }
    }
    // Empties this place before moving on. The loops test for an equal position, so a child left
    // behind would hold up all that come after it.
    for (; next_fragment < fragments.size() && fragment_position(fragments[next_fragment]) == item; ++next_fragment) {
      writer.append_raw(story.extra_xml[fragments[next_fragment]]);
    }
    if (item < count) TAVRO_TRY(write_paragraph(writer, story.paragraphs[item], std::nullopt));
  }
  return Ok{};
}

}  // namespace

// Builds the root start tag, then the content, then the end tag, in one string. An error at any
// step returns without it.
Result<std::string, xml::OxmlError> write_header_footer_part(const CT_HdrFtr& story, std::string_view root_name) {
  std::string out;
  xml::Writer writer(out, xml::Indent{' ', 2});
  detail::begin_word_part_root(writer, root_name);
  // XML forbids the same attribute twice on one tag, so the default wp declaration is added only
  // when the story carries none.
  const bool has_wp = std::any_of(story.extra_namespaces.begin(), story.extra_namespaces.end(),
                                  [](const auto& d) { return d.first == "xmlns:wp"; });
  if (!has_wp) writer.attribute("xmlns:wp", kWordprocessingDrawingNamespace);
  write_root_attributes(writer, story.extra_namespaces, story.root_attributes, {"w", "r", "wp"});
  writer.finish_start();
  TAVRO_TRY(write_story_blocks(writer, story));
  writer.end(root_name);
  // Asked once after the root is closed, so that it covers the whole output.
  TAVRO_TRY(detail::refuse_forbidden_character(writer));
  return out;
}

}  // namespace tavro::oxml
