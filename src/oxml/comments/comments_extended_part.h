// CommentsExtendedPartModel, the model of a commentsExtended part (w15:commentsEx of
// w15:commentEx), and its reader. Tested by
// tests/cpp/oxml/comments/comments_extended_part_test.cpp.
//
// An entry names a comment by the paragraph id of the comment's first paragraph, and
// says which comment it answers (the parent's first paragraph id) and whether it is
// resolved. Ids are text compared exactly. The root's attributes, an entry's other
// attributes and the root's other children (whole, with the number of entries before
// them) are kept; the content of an entry is not.
//
// Plain values; one pass over the part.
//
//   TAVRO_ASSIGN_OR_RETURN(CommentsExtendedPartModel ex, read_comments_extended_part(bytes));
#ifndef TAVRO_OXML_COMMENTS_COMMENTS_EXTENDED_PART_H_
#define TAVRO_OXML_COMMENTS_COMMENTS_EXTENDED_PART_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/comments/comments_part.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

struct CommentExEntry {
  static constexpr std::string_view kXmlName = "w15:commentEx";

  std::string para_id;                        // w15:paraId
  std::optional<std::string> para_id_parent;  // w15:paraIdParent
  std::optional<bool> done;                   // w15:done, when its value is recognised
  CommentAttributeList extra_attributes;             // the others, an unrecognised done among them
  friend bool operator==(const CommentExEntry&, const CommentExEntry&) = default;
};

struct CommentsExtendedPartModel {
  static constexpr std::string_view kXmlName = "w15:commentsEx";

  std::vector<CommentExEntry> entries;      // in document order
  CommentAttributeList extra_attributes;           // every attribute of the root as read
  std::vector<std::string> extra_xml;       // children that are not entries, whole
  std::vector<size_t> extra_xml_positions;  // parallel: entries before each
  friend bool operator==(const CommentsExtendedPartModel&, const CommentsExtendedPartModel&) = default;
};

// Reads a commentsExtended part; elements before the root are skipped.
// Errors: MissingElement "commentsEx root" when there is no w15 commentsEx element;
// those of read_comment_ex_attributes; Xml, XmlAttr and Utf8 as for read_comments_part.
[[nodiscard]] Result<CommentsExtendedPartModel, xml::OxmlError> read_comments_extended_part(
    std::string_view bytes);

// The entry of a w15:commentEx tag whose w15 prefixes are `w15_prefixes`. A done
// value of "1", "on", "true" or "0", "off", "false" is modelled; any other stays
// among the extra attributes so that it is written back as read.
// Errors: MissingElement "commentEx paraId attribute"; XmlAttr, Xml, Utf8.
[[nodiscard]] Result<CommentExEntry, xml::OxmlError> read_comment_ex_attributes(std::string_view tag,
                                                                               const CommentPrefixList& w15_prefixes);

// The value of the first attribute p:`local` with p in `w15_prefixes`.
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> read_w15_attribute(
    std::string_view tag, std::string_view local, const CommentPrefixList& w15_prefixes);

// `inherited` with the declarations of `tag` applied, for the Word 2012 namespace
// (the rule of extend_w14_prefix_list). Errors as for it.
[[nodiscard]] Result<CommentPrefixList, xml::OxmlError> extend_w15_prefix_list(std::string_view tag,
                                                                        const CommentPrefixList& inherited);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMENTS_COMMENTS_EXTENDED_PART_H_
