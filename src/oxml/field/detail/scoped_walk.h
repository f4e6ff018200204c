// The event walk over a field's source XML that the field readers and writers share:
// every event in order, with the Word prefix scope of each open element kept on an
// explicit stack (no recursion over the depth of the source). Internal to src/oxml;
// tested through tests/cpp/oxml/field/field_writer_test.cpp and
// legacy_form_field_test.cpp.
//
// What a walk does with each event stays with its caller; the walk only answers how
// deep a tag stands, which scope it opens and its Word local name.
//
//   ScopedWalk walk(reader, outer_scope);
//   for (;;) {
//     TAVRO_ASSIGN_OR_RETURN(xml::Event ev, walk.next());
//     if (ev.is_eof()) break;
//     if (!ev.is_tag()) continue;
//     TAVRO_ASSIGN_OR_RETURN(ScopedWalk::Tag tag, walk.tag(ev));
//     ...                       // walk.depth() is the tag's depth
//     walk.enter(ev, std::move(tag));
//   }
//
// Each step is linear in the tag and the scope; the stack holds one scope per open
// element.
#ifndef TAVRO_OXML_FIELD_DETAIL_SCOPED_WALK_H_
#define TAVRO_OXML_FIELD_DETAIL_SCOPED_WALK_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/detail/next_event.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/field/detail/form_element.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

class ScopedWalk {
 public:
  // A tag's own scope (the open element's with the tag's declarations) and its Word
  // local name (see word_local_name), a view into the event's name.
  struct Tag {
    WordPrefixScope scope;
    std::optional<std::string_view> local;
  };

  // `outer` is the scope in force around the source.
  ScopedWalk(xml::Reader& reader, WordPrefixScope outer) : reader_(reader) { scopes_.push_back(std::move(outer)); }

  // The next event. An end tag first closes the innermost entered element, so that
  // depth() is then that element's depth; an end tag with none entered closes nothing.
  // Fails with Xml for the reader's error.
  [[nodiscard]] Result<xml::Event, xml::OxmlError> next() {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, next_event(reader_));
    closed_ = ev.is_end() && scopes_.size() > 1;
    if (closed_) scopes_.pop_back();
    return ev;
  }

  // The elements entered and not closed: the depth of a tag just read, or of the
  // element an end tag just closed.
  size_t depth() const { return scopes_.size() - 1; }
  // The scope of the innermost entered element (the outer scope at depth 0).
  const WordPrefixScope& scope() const { return scopes_.back(); }
  // Whether the last event was an end tag that closed an entered element.
  bool closed() const { return closed_; }

  // The scope and Word local name of the tag `ev` just read.
  // Errors: those of extend_namespace_scope.
  [[nodiscard]] Result<Tag, xml::OxmlError> tag(const xml::Event& ev) const {
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope own, extend_namespace_scope(ev.content, scopes_.back()));
    const std::optional<std::string_view> local = word_local_name(ev.name, own);
    return Tag{std::move(own), local};
  }

  // Enters the element of `ev` when it is a start tag. A caller that consumed the
  // element's subtree itself (a capture) does not call this.
  void enter(const xml::Event& ev, Tag&& tag) {
    if (ev.is_start()) scopes_.push_back(std::move(tag.scope));
  }

 private:
  xml::Reader& reader_;
  std::vector<WordPrefixScope> scopes_;  // outer scope first, one per entered element
  bool closed_ = false;                  // the last event closed an entered element
};

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_FIELD_DETAIL_SCOPED_WALK_H_
