// The writer of a comments part from its CommentsPartModel.
// Tested by tests/cpp/oxml/comments/comments_part_writer_test.cpp.
//
// The output is fixed: the declaration, w:comments binding w (and w14 when a
// paragraph carries an id) before the root's other attributes as read, then each
// w:comment with w:author, w:date, w:initials (when present), w:id and its other
// attributes, its paragraphs with their w14:paraId, and every retained child back at
// its recorded place. A root declaration of w14 read from the part is kept when the
// writer does not declare w14 itself: the root's mc:Ignorable or a retained child may
// name the prefix. Not indented. Linear in the model.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string xml, write_comments_part(model));
#ifndef TAVRO_OXML_COMMENTS_COMMENTS_PART_WRITER_H_
#define TAVRO_OXML_COMMENTS_COMMENTS_PART_WRITER_H_

#include <string>

#include "core/result.h"
#include "oxml/comments/comments_part.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// The complete part, declaration included. Retained children whose recorded place
// lies past the last comment (paragraph) go after it.
// Errors: those of write_paragraph; InvalidValue when the model holds a character XML
// 1.0 does not allow.
[[nodiscard]] Result<std::string, xml::OxmlError> write_comments_part(const CommentsPartModel& model);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMENTS_COMMENTS_PART_WRITER_H_
