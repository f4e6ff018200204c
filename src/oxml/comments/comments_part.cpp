// Tested by tests/cpp/oxml/comments/comments_part_test.cpp.
//
// The root level and a comment's content are walked with one event loop each; every
// child below a comment is consumed whole (a paragraph by the paragraph reader,
// anything else by capture), so the first end tag a comment's loop meets is its own.
#include "oxml/comments/comments_part.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/parse_int.h"
#include "core/utf8.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/next_event.h"
#include "oxml/common/namespaces.h"
#include "oxml/common/property_reading.h"
#include "xml/capture.h"
#include "xml/event.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

// Turns the bytes of a comments part into a CommentsPartModel in one forward pass.
// CommentsReader::run finds the root, stores its scope and w14 prefixes in members, and hands each
// comment tag to read_comment, which extends both for the comment and again for each paragraph.
// Both loops pull from the same reader_, so a child has to be consumed to its end before the next
// event is asked for. The free functions below work on tag text or an attribute list alone and do
// not move the reader.
constexpr std::array<std::string_view, 4> kCommentAttributes = {"id", "author", "date", "initials"};

// Erasing comes first so that an inner declaration shadows an outer one: with w14 in the list,
// binding w14 to another namespace leaves it out, while binding it to `uri` again leaves one
// entry, not two.
void apply_declaration(CommentPrefixList& list, std::string_view prefix, std::string_view value, std::string_view uri) {
  std::erase(list, prefix);
  if (value == uri) list.emplace_back(prefix);
}

// For "w:id" the colon is at 1, so "w" is looked up in the list and "id" is compared with `local`.
// A name without a colon never matches, even when the list holds the empty prefix of a default
// namespace, because a default namespace does not apply to attributes.
bool has_prefix_in(std::string_view qname, const CommentPrefixList& prefixes, std::string_view local) {
  const size_t colon = qname.find(':');
  if (colon == std::string_view::npos || qname.substr(colon + 1) != local) return false;
  return std::find(prefixes.begin(), prefixes.end(), qname.substr(0, colon)) != prefixes.end();
}

// Drops the paragraph's own copy of the id that paragraph_ids holds, under whatever
// prefix it was written, so that the writer puts exactly one back.
void drop_para_id_attributes(CT_P& paragraph, const CommentPrefixList& w14_prefixes) {
  erase_if(paragraph.extra_attributes,
                [&](const ExtraAttribute& a) { return has_prefix_in(a.name, w14_prefixes, "paraId"); });
}

class CommentsReader {
 public:
  explicit CommentsReader(std::string_view bytes) : reader_(bytes) {}

  // Runs once per object, since the finished model is moved out of part_ at the end.
  Result<CommentsPartModel, xml::OxmlError> run() {
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader_));
      if (ev.is_eof()) break;
      if (!ev.is_tag()) continue;
      // Until the root is found scope_ is empty, so a candidate root is recognised only by the
      // declarations on its own tag.
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, scope_));
      if (!root_seen_ && is_word_qname(ev.name, "comments", scope)) {
        // With no known names nothing is filtered out, so the namespace declarations stay in the
        // list too and the prefixes used by retained children can still be declared when the part
        // is written.
        TAVRO_ASSIGN_OR_RETURN(part_.extra_attributes, collect_extra_attributes(ev.content, {}, {}));
        TAVRO_ASSIGN_OR_RETURN(w14_, extend_w14_prefix_list(ev.content, {}));
        scope_ = std::move(scope);
        root_seen_ = true;
        continue;
      }
      if (is_word_qname(ev.name, "comment", scope)) {
        TAVRO_ASSIGN_OR_RETURN(CommentEntry comment, read_comment(ev, scope));
        part_.comments.push_back(std::move(comment));
        continue;
      }
      if (!root_seen_) {
        // Skipping the whole subtree keeps a comments element nested inside a foreign one from
        // being taken for the root. An empty-element tag has no content to skip.
        if (ev.is_start()) TAVRO_TRY(xml::skip_element(reader_, ev.name));
        continue;
      }
      TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element(reader_, ev));
      part_.extra_xml.push_back(std::move(raw));
      // The count so far is the position: a child met after two comments gets 2 and is written
      // back before the third. Both vectors must grow together, as they are matched by index.
      part_.extra_xml_positions.push_back(part_.comments.size());
    }
    if (!root_seen_) return Err(xml::OxmlError::missing_element("comments root"));
    return std::move(part_);
  }

 private:
  Result<CommentEntry, xml::OxmlError> read_comment(const xml::Event& start, const WordPrefixScope& scope) {
    // Takes the root's scope, because read_comment_attributes applies the declarations of this tag
    // itself.
    TAVRO_ASSIGN_OR_RETURN(CommentEntry comment, read_comment_attributes(start.content, scope_));
    if (start.is_empty()) return comment;
    TAVRO_ASSIGN_OR_RETURN(const CommentPrefixList w14, extend_w14_prefix_list(start.content, w14_));
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader_));
      if (ev.is_eof() || (ev.is_end() && xml::local_name(ev.name) == "comment")) return comment;
      if (!ev.is_tag()) continue;  // text between the paragraphs, comments, stray end tags
      // Extends the comment's scope, not the root's, so that a Word prefix declared on the comment
      // tag is known for its children.
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, scope));
      if (is_word_qname(ev.name, "p", child)) {
        // The paragraph tag may declare or rebind w14 itself, so the list is extended once more
        // before the id is looked up. The same list is used to drop the attribute, which keeps the
        // lookup and the removal in agreement about which prefixes count.
        TAVRO_ASSIGN_OR_RETURN(const CommentPrefixList p_w14, extend_w14_prefix_list(ev.content, w14));
        TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> id, read_w14_para_id(ev.content, p_w14));
        TAVRO_ASSIGN_OR_RETURN(CT_P p, read_paragraph_element(reader_, ev, child, {}));
        drop_para_id_attributes(p, p_w14);
        comment.paragraphs.push_back(std::move(p));
        // Pushed even when the paragraph has no id, so that paragraph_ids[i] belongs to
        // paragraphs[i].
        comment.paragraph_ids.push_back(std::move(id));
        continue;
      }
      TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element(reader_, ev));
      comment.extra_xml.push_back(std::move(raw));
      comment.extra_xml_positions.push_back(comment.paragraphs.size());
    }
  }

  xml::Reader reader_;
  WordPrefixScope scope_;  // empty above the root, the root's below it
  CommentPrefixList w14_;         // the root's w14 prefixes
  bool root_seen_ = false;
  CommentsPartModel part_;
};

}  // namespace

Result<CommentsPartModel, xml::OxmlError> read_comments_part(std::string_view bytes) {
  return CommentsReader(bytes).run();
}

Result<CommentEntry, xml::OxmlError> read_comment_attributes(std::string_view tag, const WordPrefixScope& inherited) {
  TAVRO_ASSIGN_OR_RETURN(const WordPrefixScope scope, extend_namespace_scope(tag, inherited));
  CommentEntry comment;
  TAVRO_ASSIGN_OR_RETURN(const std::optional<std::string> id, detail::read_first_word_attribute(tag, "id", scope));
  // The id is the one mandatory attribute; author, date and initials stay empty optionals when
  // missing, which differs from being present with an empty value.
  if (!id) return Err(xml::OxmlError::missing_element("comment id attribute"));
  TAVRO_ASSIGN_OR_RETURN(comment.id, parse_int<int32_t>(*id));
  TAVRO_ASSIGN_OR_RETURN(comment.author, detail::read_first_word_attribute(tag, "author", scope));
  TAVRO_ASSIGN_OR_RETURN(comment.date, detail::read_first_word_attribute(tag, "date", scope));
  TAVRO_ASSIGN_OR_RETURN(comment.initials, detail::read_first_word_attribute(tag, "initials", scope));
  // A scope mixes plain prefixes with binding records. Only the plain ones go into the list,
  // because has_prefix_in compares whole entries with the text before the colon.
  CommentPrefixList word_prefixes;
  for (const std::string& entry : scope)
    if (!is_binding_record(entry)) word_prefixes.push_back(entry);
  TAVRO_ASSIGN_OR_RETURN(comment.extra_attributes, collect_extra_attributes(tag, kCommentAttributes, word_prefixes));
  return comment;
}

Result<CommentAttributeList, xml::OxmlError> collect_extra_attributes(std::string_view tag,
                                                               std::span<const std::string_view> known,
                                                               const CommentPrefixList& prefixes) {
  CommentAttributeList out;
  TAVRO_TRY(detail::for_each_decoded_attribute(
      tag, [&](const xml::Attribute& a, std::string value) -> detail::AttributeStep {
        TAVRO_TRY(validate_utf8(a.name));
        // Returning from the callback ends the work on this attribute only; the walk goes on with
        // the next one.
        for (std::string_view local : known)
          if (has_prefix_in(a.name, prefixes, local)) return Ok{};
        out.emplace_back(std::string(a.name), std::move(value));
        return Ok{};
      }));
  return out;
}

Result<CommentPrefixList, xml::OxmlError> extend_w14_prefix_list(std::string_view tag, const CommentPrefixList& inherited) {
  return extend_prefix_list(tag, inherited, kWord2010Namespace);
}

Result<CommentPrefixList, xml::OxmlError> extend_prefix_list(std::string_view tag, const CommentPrefixList& inherited,
                                                      std::string_view uri) {
  TAVRO_ASSIGN_OR_RETURN(const std::vector<NamespaceBinding> declarations, collect_tag_namespace_declarations(tag));
  CommentPrefixList list = inherited;
  for (const NamespaceBinding& d : declarations) apply_declaration(list, d.prefix, d.namespace_uri, uri);
  return list;
}

// Cannot fail, unlike the tag form: the names and values were parsed and unescaped when the list
// was collected, so each value can be compared with `uri` directly. Entries that are not namespace
// declarations are passed over.
CommentPrefixList extend_prefix_list(const CommentAttributeList& attributes, const CommentPrefixList& inherited, std::string_view uri) {
  CommentPrefixList list = inherited;
  for (const auto& [name, value] : attributes) {
    std::string_view prefix;
    if (xml::is_namespace_declaration(name, &prefix)) apply_declaration(list, prefix, value, uri);
  }
  return list;
}

Result<std::optional<std::string>, xml::OxmlError> read_w14_para_id(std::string_view tag,
                                                                    const CommentPrefixList& w14_prefixes) {
  return read_prefixed_attribute(tag, "paraId", w14_prefixes);
}

Result<std::optional<std::string>, xml::OxmlError> read_prefixed_attribute(std::string_view tag,
                                                                           std::string_view local,
                                                                           const CommentPrefixList& prefixes) {
  // A prefix list is a Word prefix scope without binding records, and the Word
  // attribute test over it is exactly "prefix in the list, local name equal".
  return detail::read_first_word_attribute(tag, local, prefixes);
}

}  // namespace tavro::oxml
