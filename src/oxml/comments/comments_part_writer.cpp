// Tested by tests/cpp/oxml/comments/comments_part_writer_test.cpp.
#include "oxml/comments/comments_part_writer.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "oxml/body/paragraph_writer.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/positioned_fragments.h"
#include "oxml/common/namespaces.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// Builds the part in one string that every function here appends to through the same writer.
// write_comments_part first asks has_paragraph_id whether w14 is needed, because the root tag is
// finished before any paragraph is written, and then lets write_comment produce each comment
// between the retained fragments. Attributes can be added only between begin_tag and finish_start,
// so that order has to be kept.
bool has_paragraph_id(const CommentsPartModel& model) {
  return std::any_of(model.comments.begin(), model.comments.end(), [](const CommentEntry& c) {
    return std::any_of(c.paragraph_ids.begin(), c.paragraph_ids.end(),
                       [](const std::optional<std::string>& id) { return id.has_value(); });
  });
}

Result<void, xml::OxmlError> write_comment(xml::Writer& writer, const CommentEntry& comment) {
  writer.begin_tag(CommentEntry::kXmlName);
  if (comment.author) writer.attribute("w:author", *comment.author);
  if (comment.date) writer.attribute("w:date", *comment.date);
  if (comment.initials) writer.attribute("w:initials", *comment.initials);
  writer.attribute("w:id", std::to_string(comment.id));
  writer.attributes(comment.extra_attributes);
  writer.finish_start();
  TAVRO_TRY(detail::write_with_positioned_fragments(
      writer, comment.paragraphs.size(), comment.extra_xml, comment.extra_xml_positions, [&](size_t i) {
        const std::optional<std::string> none;
        return write_paragraph(writer, comment.paragraphs[i],
                               i < comment.paragraph_ids.size() ? comment.paragraph_ids[i] : none);
      }));
  writer.end(CommentEntry::kXmlName);
  return Ok{};
}

}  // namespace

Result<std::string, xml::OxmlError> write_comments_part(const CommentsPartModel& model) {
  std::string out;
  xml::Writer writer(out);
  writer.declaration();
  writer.begin_tag(CommentsPartModel::kXmlName);
  writer.attribute("xmlns:w", kWordMainNamespace);
  const bool declares_w14 = has_paragraph_id(model);
  if (declares_w14) writer.attribute("xmlns:w14", kWord2010Namespace);
  for (const auto& [name, value] : model.extra_attributes) {
    // A repeated attribute name would make the XML malformed, so bindings written above are not
    // repeated. Other prefixes bound to the same namespaces are still written.
    if (name == "xmlns:w" || (declares_w14 && name == "xmlns:w14")) continue;
    writer.attribute(name, value);
  }
  writer.finish_start();
  TAVRO_TRY(detail::write_with_positioned_fragments(
      writer, model.comments.size(), model.extra_xml, model.extra_xml_positions,
      [&](size_t i) { return write_comment(writer, model.comments[i]); }));
  writer.end(CommentsPartModel::kXmlName);
  // Checked once, after everything has passed through the writer; on failure the text built so far
  // is discarded.
  TAVRO_TRY(detail::refuse_forbidden_character(writer));
  return out;
}

}  // namespace tavro::oxml
