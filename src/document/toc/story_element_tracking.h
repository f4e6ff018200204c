// What every scan of the serialized main part shares so that the paragraphs and runs
// it finds are the ones the body reader builds from the same XML: the record kept per
// open element, the block classification that decides which w:p is a numbered
// paragraph, namespace scopes, the check that a w:sdt really reads as a content
// control, inline containers inside a paragraph and the cap on nested revisions.
// Tested by tests/cpp/document/toc/story_element_tracking_test.cpp.
//
// A scan keeps a stack of OpenStoryElement records. At a start tag it calls, in order:
// apply_revision_nesting_limit (when it prunes what it recorded),
// element_namespace_scopes, classify_block_element, enter_paragraph_context,
// is_inline_container (when it needs it), verify_content_control_element, its own
// work, then pushes. An empty-element tag is classified alike, without scopes or the
// content-control check, and never pushed.
//
// Each content-control check reads the element twice and parses a small document;
// everything else is constant per tag but the scope copy, which is shared when a tag
// declares nothing.
#ifndef TAVRO_DOCUMENT_TOC_STORY_ELEMENT_TRACKING_H_
#define TAVRO_DOCUMENT_TOC_STORY_ELEMENT_TRACKING_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/stories/story_classification.h"
#include "document/toc/story_element_attribute.h"
#include "xml/event.h"

namespace tavro::document {

enum class StoryBlockKind : uint8_t {
  Document = 0,
  Body = 1,
  Table = 2,
  Row = 3,
  Cell = 4,
  ContentControl = 5,
  ContentControlContent = 6,
  Paragraph = 7,
  None = 255,
};

// Where a block content control stands; InlineControlLevel is one inside a paragraph.
inline constexpr uint8_t kBodyControlLevel = 0;
// kRowControlLevel and kCellControlLevel: those of the story classification.
inline constexpr uint8_t kCellBlockControlLevel = 3;
inline constexpr uint8_t kInlineControlLevel = 255;

// Revision elements open at once beyond which the outermost counted insertion stops
// counting, and the insertion depth below which a w:ins or w:moveTo still counts.
inline constexpr size_t kMaxOpenRevisionElements = 32;
inline constexpr uint64_t kMaxInsertionDepth = 32;

// A run of a paragraph in document order: its container kind, container (none for a
// direct run), ordinal and occurrence number.
struct StoryRunLocator {
  uint64_t container_kind = 0;
  std::optional<uint64_t> container;
  uint64_t run_ordinal = 0;
  uint64_t occurrence = 0;
  friend bool operator==(const StoryRunLocator&, const StoryRunLocator&) = default;
};

// The (kind, container) pairs of a hyperlink's runs, read in turn.
struct StoryHyperlinkLocators {
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
  size_t cursor = 0;
  bool no_direct_runs = false;
};

using SharedStoryScope = std::shared_ptr<const StoryNamespaceScope>;

struct OpenStoryElement {
  uint64_t in_paragraph = 0;  // 0 or 1
  uint64_t paragraph = 0;     // index of the numbered paragraph it lies in
  std::optional<StoryRunLocator> run_locator;
  std::string local_name;      // after the last ':'
  std::string qualified_name;
  std::optional<StoryHyperlinkLocators> hyperlink_locators;
  uint64_t insertion_depth = 0;  // counted w:ins/w:moveTo around it; 0 off inline containers
  SharedStoryScope scope;         // with the tag's own declarations; never null once pushed
  SharedStoryScope parent_scope;  // in force where the start tag stands
  uint64_t start_tag_offset = 0;
  uint64_t content_offset = 0;
  StoryBlockKind block_kind = StoryBlockKind::None;
  uint8_t control_level = kBodyControlLevel;
  bool in_w_namespace = false;
  bool is_numbered_paragraph = false;
  bool inline_container = false;
  bool sdt_content_seen = false;
};

using OpenStoryStack = std::vector<OpenStoryElement>;

// The part of a qualified name after its last ':' (the whole name without one).
std::string_view story_local_name(std::string_view qualified_name);

// Whether the element's prefix is bound, in `scope`, to the WordprocessingML main
// namespace (unprefixed names take the default namespace).
bool story_name_in_w_namespace(std::string_view qualified_name, const StoryNamespaceScope& scope);

// The scope with the tag's own declarations and the scope in force around it (the top
// record's, empty for the root). Fails with Other "invalid XML namespace attribute: {}".
[[nodiscard]] Result<std::pair<SharedStoryScope, SharedStoryScope>, DocumentError> element_namespace_scopes(
    const xml::Event& tag, const OpenStoryStack& stack);

// The block kind and control level of an element whose parent is the top record.
std::pair<StoryBlockKind, uint8_t> classify_block_element(bool in_w_namespace, std::string_view local,
                                                          const OpenStoryStack& stack);

// Fills in_paragraph, paragraph and is_numbered_paragraph: a numbered paragraph takes
// `paragraph_counter` and advances it; anything else copies its parent.
void enter_paragraph_context(OpenStoryElement& record, const OpenStoryStack& stack, uint64_t& paragraph_counter);

// For a w:sdt start tag of kind content control or an inline container: lowers the kind
// to None and clears `inline_container` when the body reader would not model it as a
// content control at that place. Every other element passes unchanged. Fails with
// Other "invalid table of contents XML element: {}", "table of contents XML element has
// an unmatched end", "table of contents XML element is unclosed", "invalid table of
// contents content control: {}" or "table of contents content control has no start tag".
[[nodiscard]] Result<void, DocumentError> verify_content_control_element(
    std::string_view xml, size_t start_tag_offset, bool in_w_namespace, std::string_view local,
    const StoryNamespaceScope& scope, StoryBlockKind& block_kind, uint8_t control_level, bool& inline_container);

// Whether the element (parent: the top record) is a run-holding container inside the
// numbered paragraph `paragraph`. `scope` resolves its attributes. The w:id and w:author
// of every w:ins and w:moveTo in a numbered paragraph are read; their errors return.
[[nodiscard]] Result<bool, DocumentError> is_inline_container(const xml::Event& tag, const StoryNamespaceScope& scope,
                                                              bool in_w_namespace, std::string_view local,
                                                              const OpenStoryStack& stack, bool in_paragraph,
                                                              uint64_t paragraph);

// Opens the record of a start tag: scopes, names, block kind, paragraph context, the
// inline flag (when `inline_containers`; off otherwise), the content-control check, the
// insertion depth and the sdt-content rule, in that order. Not yet pushed.
[[nodiscard]] Result<OpenStoryElement, DocumentError> open_story_element(const xml::Event& tag, std::string_view xml,
                                                                         OpenStoryStack& stack,
                                                                         uint64_t& paragraph_counter,
                                                                         bool inline_containers);

// Appends one declaration attribute (" xmlns:p=\"uri\"", " xmlns=\"uri\"" for the empty
// prefix) for every binding of `scope` but xml and those in `skip`, in prefix order.
template <class Skip>
void append_namespace_declarations(std::string& out, const StoryNamespaceScope& scope, const Skip& skip);
void append_namespace_declaration(std::string& out, std::string_view prefix, std::string_view uri);

template <class Skip>
void append_namespace_declarations(std::string& out, const StoryNamespaceScope& scope, const Skip& skip) {
  for (const auto& [prefix, uri] : scope)
    if (prefix != "xml" && !skip.contains(prefix)) append_namespace_declaration(out, prefix, uri);
}

// The insertion depth of an element with the given inline flag (parent: the top record).
uint64_t story_insertion_depth(std::string_view local, bool inline_container, const OpenStoryStack& stack);

// Marks the parent content control as having had its content, when the element is a
// w:sdtContent that classified as content or counts as an inline container.
void note_sdt_content(bool in_w_namespace, std::string_view local, StoryBlockKind block_kind, bool inline_container,
                      OpenStoryStack& stack);

// When the element would be the 33rd open revision element, the outermost counted w:ins
// or w:moveTo and everything opened inside it stop counting; gives its start-tag offset
// so that the caller forgets what it recorded from there on.
std::optional<uint64_t> apply_revision_nesting_limit(bool in_w_namespace, std::string_view local,
                                                     OpenStoryStack& stack);

// del, ins, moveTo, moveFrom, pPrChange, rPrChange, tblPrChange, sectPrChange.
bool is_revision_element_name(std::string_view local);

// An optional sign and ASCII digits, nothing else, within the signed 32-bit range.
bool attribute_is_int32(std::string_view value);
std::optional<int32_t> parse_attribute_int32(std::string_view value);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_STORY_ELEMENT_TRACKING_H_
