// Tested by tests/cpp/oxml/comments/comments_extended_part_test.cpp.
#include "oxml/comments/comments_extended_part.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "oxml/common/detail/next_event.h"
#include "oxml/common/namespaces.h"
#include "oxml/common/property_reading.h"
#include "xml/capture.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

// Reads a commentsExtended part in one forward pass over XML events and builds a model that can be
// written back. Elements are matched by namespace rather than by a fixed prefix: each tag's own
// declarations extend the root's prefix list, and the tag's prefix is looked up there. The main
// loop finds the root, hands entry tags to the attribute reader and keeps the root's other
// children as raw text.
bool is_w15_element(std::string_view qname, std::string_view local, const CommentPrefixList& w15) {
  if (xml::local_name(qname) != local) return false;
  return std::find(w15.begin(), w15.end(), xml::name_prefix(qname)) != w15.end();
}

}  // namespace

Result<CommentsExtendedPartModel, xml::OxmlError> read_comments_extended_part(std::string_view bytes) {
  CommentsExtendedPartModel part;
  CommentPrefixList root_w15;  // empty before the root
  bool root_seen = false;
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) break;
    if (!ev.is_tag()) continue;
    // The root's list is the right base for its children, because each child is consumed whole and
    // the loop does not descend into it.
    TAVRO_ASSIGN_OR_RETURN(const CommentPrefixList w15, extend_w15_prefix_list(ev.content, root_w15));
    if (!root_seen && is_w15_element(ev.name, "commentsEx", w15)) {
      // Empty filters hold nothing back, so namespace declarations are kept too; the writer
      // derives its prefixes from them.
      TAVRO_ASSIGN_OR_RETURN(part.extra_attributes, collect_extra_attributes(ev.content, {}, {}));
      root_w15 = w15;
      root_seen = true;
      continue;
    }
    if (is_w15_element(ev.name, "commentEx", w15)) {
      TAVRO_ASSIGN_OR_RETURN(CommentExEntry entry, read_comment_ex_attributes(ev.content, w15));
      part.entries.push_back(std::move(entry));
      // Only a start tag has content to pass over; after an empty tag, skipping would swallow what
      // follows.
      if (ev.is_start()) TAVRO_TRY(xml::skip_element(reader, ev.name));
      continue;
    }
    if (!root_seen) {
      if (ev.is_start()) TAVRO_TRY(xml::skip_element(reader, ev.name));
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element(reader, ev));
    part.extra_xml.push_back(std::move(raw));
    // For the children entry, other, entry, the other element gets position 1 and goes back after
    // the first entry.
    part.extra_xml_positions.push_back(part.entries.size());
  }
  if (!root_seen) return Err(xml::OxmlError::missing_element("commentsEx root"));
  return part;
}

Result<CommentExEntry, xml::OxmlError> read_comment_ex_attributes(std::string_view tag,
                                                                 const CommentPrefixList& w15_prefixes) {
  CommentExEntry entry;
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> para_id, read_w15_attribute(tag, "paraId", w15_prefixes));
  if (!para_id) return Err(xml::OxmlError::missing_element("commentEx paraId attribute"));
  entry.para_id = std::move(*para_id);
  TAVRO_ASSIGN_OR_RETURN(entry.para_id_parent, read_w15_attribute(tag, "paraIdParent", w15_prefixes));
  TAVRO_ASSIGN_OR_RETURN(const std::optional<std::string> done, read_w15_attribute(tag, "done", w15_prefixes));
  if (done) entry.done = parse_on_off_token(*done);
  // An unrecognised done stays with the other attributes, to be written back as read.
  static constexpr std::array<std::string_view, 3> kModelled = {"paraId", "paraIdParent", "done"};
  // This relies on done being last in kModelled. For done="maybe" nothing is parsed, known is 2
  // and only the two id names are held back, so done lands in the extras. An absent or recognised
  // done gives 3.
  const size_t known = done && !entry.done ? 2 : 3;
  TAVRO_ASSIGN_OR_RETURN(entry.extra_attributes,
                         collect_extra_attributes(tag, std::span(kModelled).first(known), w15_prefixes));
  return entry;
}

Result<std::optional<std::string>, xml::OxmlError> read_w15_attribute(std::string_view tag, std::string_view local,
                                                                      const CommentPrefixList& w15_prefixes) {
  return read_prefixed_attribute(tag, local, w15_prefixes);
}

Result<CommentPrefixList, xml::OxmlError> extend_w15_prefix_list(std::string_view tag, const CommentPrefixList& inherited) {
  return extend_prefix_list(tag, inherited, kWord2012Namespace);
}

}  // namespace tavro::oxml
