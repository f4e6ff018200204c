// The writer of a commentsExtended part from its CommentsExtendedPartModel.
// Tested by tests/cpp/oxml/comments/comments_extended_part_test.cpp.
//
// The output is fixed: the declaration, w15:commentsEx declaring w15 first and then
// the root's other attributes as read, and one empty w15:commentEx per entry with
// w15:paraId, w15:paraIdParent and w15:done ("1" or "0") before its other attributes.
// A done attribute read under any w15 prefix gives way to the modelled one. Retained
// children go back at their recorded places. Not indented; cannot fail.
//
//   std::string xml = write_comments_extended_part(model);
#ifndef TAVRO_OXML_COMMENTS_COMMENTS_EXTENDED_PART_WRITER_H_
#define TAVRO_OXML_COMMENTS_COMMENTS_EXTENDED_PART_WRITER_H_

#include <string>

#include "oxml/comments/comments_extended_part.h"

namespace tavro::oxml {

// The complete part, declaration included. Retained children whose recorded place
// lies past the last entry go after it.
std::string write_comments_extended_part(const CommentsExtendedPartModel& model);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMENTS_COMMENTS_EXTENDED_PART_WRITER_H_
