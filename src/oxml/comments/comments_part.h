// CommentsPartModel, the model of a comments part (w:comments of w:comment, each
// with its paragraphs), and its reader; the shared attribute and prefix-list readers
// of the comments and commentsExtended parts.
// Tested by tests/cpp/oxml/comments/comments_part_test.cpp.
//
// A comment is its w:id, author, date and initials, its paragraphs and the w14:paraId
// of each paragraph (the first one links the comment to its commentsExtended entry).
// Whatever else the part holds is kept: every attribute of the root and of each
// comment, and every child that is not a comment (or, inside a comment, not a
// paragraph) whole, with the number of comments (paragraphs) before it. Comment ids
// are not checked for uniqueness here; the document's identifier inventory does that.
//
// Plain values: copyable, compared field by field. One pass over the part; the
// paragraph reader walks nesting with its own explicit stack.
//
//   TAVRO_ASSIGN_OR_RETURN(CommentsPartModel comments, read_comments_part(bytes));
#ifndef TAVRO_OXML_COMMENTS_COMMENTS_PART_H_
#define TAVRO_OXML_COMMENTS_COMMENTS_PART_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/body/paragraph.h"
#include "oxml/common/root_attributes.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// (qualified name as written, unescaped value) pairs in attribute order, namespace
// declarations included.
using CommentAttributeList = RootAttributeList;

// The prefixes that are bound to one namespace where an element stands.
using CommentPrefixList = std::vector<std::string>;

struct CommentEntry {
  static constexpr std::string_view kXmlName = "w:comment";

  int32_t id = 0;                                  // w:id
  std::optional<std::string> author;               // w:author
  std::optional<std::string> date;                 // w:date, as written
  std::optional<std::string> initials;             // w:initials
  CommentAttributeList extra_attributes;                  // the other attributes of w:comment
  std::vector<CT_P> paragraphs;                    // in document order
  std::vector<std::optional<std::string>> paragraph_ids;  // w14:paraId of each paragraph;
                                                          // may be shorter when built
  std::vector<std::string> extra_xml;              // other children, whole, in order
  std::vector<size_t> extra_xml_positions;         // parallel: paragraphs before each
  friend bool operator==(const CommentEntry&, const CommentEntry&) = default;
};

struct CommentsPartModel {
  static constexpr std::string_view kXmlName = "w:comments";

  std::vector<CommentEntry> comments;       // in document order
  CommentAttributeList extra_attributes;           // every attribute of the root as read
  std::vector<std::string> extra_xml;       // children that are not comments, whole
  std::vector<size_t> extra_xml_positions;  // parallel: comments before each
  friend bool operator==(const CommentsPartModel&, const CommentsPartModel&) = default;
};

// Reads a comments part. The root is the first Word element named comments; elements
// before it are skipped, and text, comments and end tags at this level are dropped.
// Errors: MissingElement "comments root" when there is no root; those of
// read_comment_attributes; Xml (reader errors, a bad reference), XmlAttr (a malformed
// or repeated attribute), Utf8; the errors of the paragraph reader.
[[nodiscard]] Result<CommentsPartModel, xml::OxmlError> read_comments_part(std::string_view bytes);

// The attributes of a w:comment start tag; `inherited` is the root's Word prefix
// scope. Only prefixed Word attributes are the modelled ones; the others (an
// unprefixed id among them) stay in extra_attributes. The result has no content.
// Errors: MissingElement "comment id attribute"; ParseInt for an id that is not a
// signed 32-bit decimal; XmlAttr, Xml and Utf8 as for read_comments_part.
[[nodiscard]] Result<CommentEntry, xml::OxmlError> read_comment_attributes(std::string_view tag,
                                                                          const WordPrefixScope& inherited);

// Every attribute of `tag` in order, unescaped, except those whose prefix is in
// `prefixes` and whose local name is one of `known`. An empty `known` keeps all.
// Errors: XmlAttr, Xml, Utf8 (a name or value that is not UTF-8).
[[nodiscard]] Result<CommentAttributeList, xml::OxmlError> collect_extra_attributes(
    std::string_view tag, std::span<const std::string_view> known, const CommentPrefixList& prefixes);

// `inherited` with the declarations of `tag` applied in order: each removes its prefix
// ("" for xmlns) from the list and, when it binds the Word 2010 namespace, appends it.
// Errors: XmlAttr, Xml, Utf8 as for extend_namespace_scope.
[[nodiscard]] Result<CommentPrefixList, xml::OxmlError> extend_w14_prefix_list(std::string_view tag,
                                                                        const CommentPrefixList& inherited);

// The same rule for the namespace `uri`, over a tag or over an attribute list already
// read. Errors (the tag form): as for extend_w14_prefix_list.
[[nodiscard]] Result<CommentPrefixList, xml::OxmlError> extend_prefix_list(std::string_view tag, const CommentPrefixList& inherited,
                                                                    std::string_view uri);
CommentPrefixList extend_prefix_list(const CommentAttributeList& attributes, const CommentPrefixList& inherited, std::string_view uri);

// The value of the first attribute named p:paraId with p in `w14_prefixes`.
// Errors: XmlAttr, Xml, Utf8 as for collect_extra_attributes.
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> read_w14_para_id(std::string_view tag,
                                                                                 const CommentPrefixList& w14_prefixes);

// The value of the first attribute named p:`local` with p in `prefixes` (as used for
// the w14 and w15 attributes). Errors as for collect_extra_attributes.
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> read_prefixed_attribute(
    std::string_view tag, std::string_view local, const CommentPrefixList& prefixes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMENTS_COMMENTS_PART_H_
