// Tested by tests/cpp/oxml/header_footer/header_footer_part_writer_test.cpp.
#include "oxml/header_footer/header_footer_part_writer.h"

#include <algorithm>
#include <optional>

#include "oxml/body/document_part_writer.h"
#include "oxml/body/paragraph_writer.h"
#include "oxml/common/detail/body_writing.h"
#include "oxml/common/detail/positioned_fragments.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/section/page_setup.h"
#include "oxml/common/detail/oxml_errors.h"
#include "xml/writer.h"

namespace tavro::oxml {

Result<void, xml::OxmlError> write_story_paragraphs(xml::Writer& writer, const std::vector<CT_P>& paragraphs,
                                                    const std::vector<std::string>& extra_xml,
                                                    const std::vector<size_t>& positions) {
  return detail::write_with_positioned_fragments(
      writer, paragraphs.size(), extra_xml, positions,
      [&](size_t i) { return write_paragraph(writer, paragraphs[i], std::nullopt); });
}

Result<std::string, xml::OxmlError> write_header_footer_part(const CT_HdrFtr& story, std::string_view root_name) {
  std::string out;
  xml::Writer writer(out, xml::Indent{' ', 2});
  detail::begin_word_part_root(writer, root_name);
  const bool has_wp = std::any_of(story.extra_namespaces.begin(), story.extra_namespaces.end(),
                                  [](const auto& d) { return d.first == "xmlns:wp"; });
  if (!has_wp) writer.attribute("xmlns:wp", kWordprocessingDrawingNamespace);
  write_root_attributes(writer, story.extra_namespaces, story.root_attributes, {"w", "r", "wp"});
  writer.finish_start();
  TAVRO_TRY(write_story_paragraphs(writer, story.paragraphs, story.extra_xml, story.extra_xml_positions));
  writer.end(root_name);
  TAVRO_TRY(detail::refuse_forbidden_character(writer));
  return out;
}

}  // namespace tavro::oxml
