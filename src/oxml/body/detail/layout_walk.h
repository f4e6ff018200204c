// The child walk of the body's containers (the body, a paragraph, a run), for readers
// that drop the text between their children: detail::walk_children, with the layout
// between tags passed over inside the reader (xml::Reader::next_past_layout_into) and
// each event written into one Event instead of a Result per event. A body is mostly
// tags and the blank lines between them, and each of those blanks cost an event handed
// up and dropped.
// Exercised by tests/cpp/oxml/body/paragraph_test.cpp, run_test.cpp and
// body_corpus_test.cpp.
//
// The same walk as walk_children for such a reader: `on_other` never sees blank text
// that runs to markup or to the end of input, and everything else (events, errors, their
// order) is the same.
#ifndef TAVRO_OXML_BODY_DETAIL_LAYOUT_WALK_H_
#define TAVRO_OXML_BODY_DETAIL_LAYOUT_WALK_H_

#include "core/result.h"
#include "oxml/common/detail/child_walk.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// The reader's error as the walks report it; out of line, as it is rare.
[[gnu::cold, gnu::noinline]] inline xml::OxmlError layout_walk_reader_error(const xml::Error& e) {
  return xml::OxmlError::xml(e);
}

// walk_children (oxml/common/detail/child_walk.h) past the layout between tags.
template <typename IsEnd, typename ScopeOf, typename OnChild, typename OnOther>
[[nodiscard]] Result<ChildWalkEnd, xml::OxmlError> walk_children_past_layout(xml::Reader& reader, IsEnd&& is_end,
                                                                             ScopeOf&& scope_of, OnChild&& on_child,
                                                                             OnOther&& on_other) {
  xml::Event ev;
  for (;;) {
    if (const xml::Error* e = reader.next_past_layout_into(ev)) [[unlikely]]
      return Err(layout_walk_reader_error(*e));
    if (ev.is_eof()) return ChildWalkEnd::Eof;
    if (ev.is_end()) {
      if (is_end(ev)) return ChildWalkEnd::EndTag;
      continue;
    }
    if (!ev.is_tag()) {
      TAVRO_TRY(on_other(ev));
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, scope_of(ev.content));
    TAVRO_TRY(on_child(ev, std::move(child)));
  }
}

// The same with every event other than a tag passed over.
template <typename IsEnd, typename ScopeOf, typename OnChild>
[[nodiscard]] Result<ChildWalkEnd, xml::OxmlError> walk_children_past_layout(xml::Reader& reader, IsEnd&& is_end,
                                                                             ScopeOf&& scope_of, OnChild&& on_child) {
  return walk_children_past_layout(reader, std::forward<IsEnd>(is_end), std::forward<ScopeOf>(scope_of),
                                   std::forward<OnChild>(on_child),
                                   [](const xml::Event&) -> Result<void, xml::OxmlError> { return Ok{}; });
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_BODY_DETAIL_LAYOUT_WALK_H_
