// The rules that the walkers of story XML share: which namespace an element belongs
// to, whether it starts a story, whether the model would read it (transparent) or keeps
// it only as retained XML (opaque, with everything inside it), at which level a content
// control stands, whether a note is an ordinary one, and which prefixes are bound to
// WordprocessingML at an element.
// Tested by tests/cpp/document/stories/story_classification_test.cpp.
//
// Transparent means exactly "the model's own readers accept this": w:sdt, the tracked
// changes and w:fldSimple are cut out of the part and handed to those readers. Each
// such test reads the element's bytes once more, so nested tested elements are read
// once per enclosing tested element; every other decision compares short names. A
// content control nested in kMaxContentControlDepth others is opaque without a test,
// as the model keeps it as XML. The verdicts of one part are kept in a
// TestedElementVerdicts that the part-wide walk fills and the walks over one story or
// item read, so that each element is tested once per view however many items enclose
// it, and every walk sees the verdict made with all the element's ancestors in view.
// Every failure is DocumentError Other with the text given at each function.
//
//   TAVRO_ASSIGN_OR_RETURN(StoryFrame frame, classify_story_element(stack, reader, tag, xml));
//   if (!frame.opaque && frame.is_w() && frame.local == "p") ...
#ifndef TAVRO_DOCUMENT_STORIES_STORY_CLASSIFICATION_H_
#define TAVRO_DOCUMENT_STORIES_STORY_CLASSIFICATION_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/story_location_error.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"
#include "xml/ns_reader.h"

namespace tavro::document {

// The namespaces the rules tell apart, by the element's resolved namespace.
enum class StoryNamespace : uint8_t { W = 0, Vml = 1, A = 2, Pic = 3, Wp = 4, Wps = 5, Wpg = 6, Other = 7 };

// Where a content control stands.
inline constexpr uint8_t kBlockControlLevel = 0;
inline constexpr uint8_t kRowControlLevel = 1;
inline constexpr uint8_t kCellControlLevel = 2;
inline constexpr uint8_t kRunControlLevel = 3;
inline constexpr uint8_t kNoControlLevel = 255;

// One open element of a walk. Views point into the part's XML.
struct StoryFrame {
  std::string_view qname;
  std::string_view local;
  oxml::WordPrefixScope w_prefixes;  // prefixes under which W elements may appear inside
  size_t start = 0;                  // offset of the '<' of its start tag
  StoryNamespace ns = StoryNamespace::Other;
  bool opaque = false;
  uint8_t control_level = kNoControlLevel;

  bool is_w() const { return ns == StoryNamespace::W; }
  bool is_w(std::string_view name) const { return ns == StoryNamespace::W && local == name; }
  // A W element the model reads.
  bool is_transparent_w(std::string_view name) const { return !opaque && is_w(name); }
};

// The opacity verdicts of the tested elements of one part, by the part offset of their
// start tag. The first verdict noted for an offset stands.
class TestedElementVerdicts {
 public:
  std::optional<bool> find(size_t part_offset) const {
    const auto it = opaque_.find(part_offset);
    return it == opaque_.end() ? std::nullopt : std::optional<bool>(it->second);
  }
  void note(size_t part_offset, bool opaque) { opaque_.emplace(part_offset, opaque); }

 private:
  std::unordered_map<size_t, bool> opaque_;
};

// The verdicts a walk reads and adds to, and how its offsets map to the part's: a walk
// over a fragment (story_fragment.h) adds the fragment's from - content_start, modulo
// 2**64. Without verdicts every tested element is tested.
struct VerdictScope {
  TestedElementVerdicts* verdicts = nullptr;
  size_t to_part = 0;
};

StoryNamespace classify_story_namespace_uri(std::string_view uri);

// The story kind a W element of this local name starts, when it starts one.
std::optional<StoryKind> classify_story_container_element(std::string_view local);

// The content-control level to store in the frame of a new element under `stack`.
uint8_t find_enclosing_content_control_level(const std::vector<StoryFrame>& stack, StoryNamespace ns,
                                             std::string_view local);

// Whether the new element of tag `tag` (Start or Empty) under `stack` is opaque. The
// element spans `element_start` to `element_end` in `xml`; for a Start tag the end is
// found when a reader test needs it (pass the tag's own end).
// Errors: "story element lies outside its source part", and those of
// extract_story_element_xml and scan_story_namespace_declarations.
[[nodiscard]] Result<bool, DocumentError> classify_story_child_element(const std::vector<StoryFrame>& stack,
                                                                      StoryNamespace ns, std::string_view local,
                                                                      const xml::Event& tag, std::string_view xml,
                                                                      VerdictScope verdicts = {});

// Whether a w:footnote or w:endnote start tag is an ordinary note: a W id that parses
// as a positive signed 32-bit number and no separator or continuation type.
// Errors: "story owner type decode failed: {}", "story owner id decode failed: {}",
// "story owner attribute scan failed: {}".
[[nodiscard]] Result<bool, DocumentError> read_story_owner_attributes(const xml::NsReader& reader,
                                                                    const xml::Event& tag);

// The W prefixes of an element: the parent's, changed by the tag's declarations, with
// the element's own prefix added when `own_prefix` is set.
// Errors: "story namespace prefix is invalid: {}", "story namespace declaration decode
// failed: {}", "story namespace declaration scan failed: {}", "story element prefix is
// invalid: {}".
[[nodiscard]] Result<oxml::WordPrefixScope, DocumentError> scan_story_namespace_declarations(
    std::string_view tag, const oxml::WordPrefixScope& parent, bool own_prefix);

// Whether the content-control reader yields a control from `fragment` at `level`.
bool content_control_source_parses(std::string_view fragment, const oxml::WordPrefixScope& w_prefixes,
                                   uint8_t level);

// The whole classification of one Start or Empty tag under `stack`: namespace, level,
// opacity and W prefixes. With `control_level` given the element is taken as a
// transparent content control standing at that level, unclassified (the root of a
// content-control item's own walk). Errors: those of the functions above.
[[nodiscard]] Result<StoryFrame, DocumentError> classify_story_element(
    const std::vector<StoryFrame>& stack, const xml::NsReader& reader, const xml::Event& tag, std::string_view xml,
    std::optional<uint8_t> control_level = std::nullopt, VerdictScope verdicts = {});

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_STORIES_STORY_CLASSIFICATION_H_
