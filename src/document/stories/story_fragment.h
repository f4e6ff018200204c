// Fragments of a story part's XML made readable on their own, so that a walk over one
// story or one item reads that fragment only instead of the part from its beginning.
// Tested by tests/cpp/document/stories/story_items_test.cpp.
//
// A fragment is wrapped in a start tag that declares the namespace bindings in force
// where the fragment stands; its own tags then resolve exactly as they do in the part.
// The tracker keeps those bindings while a walk reads a part, sharing one map between
// elements that declare nothing, so it costs a map copy only per declaring tag.
//
//   ScopeTracker scopes;
//   TAVRO_TRY(scopes.enter(tag));           // after recording scopes.current()
//   TAVRO_ASSIGN_OR_RETURN(StoryFragment fragment, story_fragment_in_scope(xml, start, end, scope));
//   FragmentReader events(fragment, "story text scan failed: ");
#ifndef TAVRO_DOCUMENT_STORIES_STORY_FRAGMENT_H_
#define TAVRO_DOCUMENT_STORIES_STORY_FRAGMENT_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/scan/story_element_xml.h"
#include "xml/event.h"
#include "xml/ns_reader.h"

namespace tavro::document {

using SharedBindings = std::shared_ptr<const NamespaceBindings>;

// The bindings in force at each open element of a forward read.
class ScopeTracker {
 public:
  ScopeTracker();
  // Starting inside a part, with the bindings in force there.
  explicit ScopeTracker(SharedBindings initial);
  // The bindings in force for the next tag's parent (that tag's own declarations not
  // yet applied).
  const SharedBindings& current() const { return stack_.back(); }
  // A Start tag: its declarations come into force until the matching end.
  // Errors: those of read_scope_namespace_declarations.
  [[nodiscard]] Result<void, DocumentError> enter(const xml::Event& start);
  void leave() {
    if (stack_.size() > 1) stack_.pop_back();
  }

 private:
  std::vector<SharedBindings> stack_;
};

// The bytes from..to of a part behind a wrapper tag. An offset o of the part is
// o - from + content_start in `xml`.
struct StoryFragment {
  std::string xml;
  size_t content_start = 0;
  size_t from = 0;
  SharedBindings scope;  // what the wrapper declares
  size_t to_fragment(size_t part_offset) const { return part_offset - from + content_start; }
  size_t to_part(size_t fragment_offset) const { return fragment_offset - content_start + from; }
};

StoryFragment make_story_fragment(std::string_view part_xml, size_t from, size_t to, SharedBindings bindings);

// The fragment of from..to with the bindings `scope` (found by reading the part up to
// `from` when the caller has none). Errors: "story element lies outside its source
// part" (not from <= to <= size), and those of story_item_namespace_scope.
[[nodiscard]] Result<StoryFragment, DocumentError> story_fragment_in_scope(std::string_view part_xml, size_t from,
                                                                          size_t to, SharedBindings scope);

// The reader settings of the story walks: end tags are matched by the walks' own
// stacks, which begin inside a part.
xml::ReaderSettings story_reader_settings();

// The events of a fragment's content, the wrapper tag passed over; Eof at the end.
// A reader failure is DocumentError Other: `failure` followed by the reader's text.
class FragmentReader {
 public:
  FragmentReader(const StoryFragment& fragment, std::string_view failure);
  [[nodiscard]] Result<xml::Event, DocumentError> next();
  const xml::NsReader& reader() const { return reader_; }

 private:
  xml::NsReader reader_;
  size_t content_start_;
  bool started_ = false;
  std::string_view failure_;
};

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_STORIES_STORY_FRAGMENT_H_
