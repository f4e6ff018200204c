// Tested by tests/cpp/document/stories/stories_test.cpp.
//
// The element scan keeps one classified frame per open element and the story kind the
// element starts, if any; a story is recorded when its element closes. Inside a story
// only blocks are looked into, so the only stories found below one are the cells and
// text boxes that the blocks carry.
#include "document/stories/stories.h"

#include <algorithm>
#include <array>
#include <optional>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include "core/fnv1a.h"
#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/integrity/embedded_inventory.h"
#include "document/save/notes_and_comments_parts.h"
#include "document/save/story_relationships.h"
#include "document/stories/story_classification.h"
#include "opc/package.h"
#include "opc/relationship_set.h"
#include "oxml/body/document_part_writer.h"

namespace tavro::document {
namespace {

// Pushed for an element with a separate end tag and popped at that tag, when `frame.start` and
// `scope` complete the story's record.
struct ElementFrame {
  StoryFrame frame;
  std::optional<StoryKind> story;
  SharedBindings scope;  // in force around the element
};

// A container of another kind than the part's own starts no story: in a part scanned as Header, an
// element classified as Footer is dropped, while cells and text boxes are kept in every part.
bool kept_story_kind(StoryKind kind, StoryKind part_kind) {
  return kind == part_kind || kind == StoryKind::TableCell || kind == StoryKind::TextBox;
}

// The notes and comments relationship types with the kind of the owners their parts hold.
std::optional<StoryKind> owner_part_kind(std::string_view rel_type) {
  if (rel_type == kFootnotesRelationshipType) return StoryKind::Footnote;
  if (rel_type == kEndnotesRelationshipType) return StoryKind::Endnote;
  if (rel_type == kCommentsRelationshipType) return StoryKind::Comment;
  return std::nullopt;
}

// Both paths return an owned copy, so offsets into it stay valid whatever later happens to the
// package.
Result<std::shared_ptr<const std::string>, DocumentError> stored_part(const WordDocument& document, StoryKind kind,
                                               const std::string& part_name) {
  // Comment edits leave the part to the next save: until then it is what that writes.
  if (document.comments_modified && document.comments && document.comments_part_name == part_name) {
    TAVRO_ASSIGN_OR_RETURN(std::string written, serialize_comments_part(*document.comments));
    return std::make_shared<const std::string>(std::move(written));
  }
  const std::optional<std::string_view> bytes = opc::part_data(document.package, part_name);
  if (!bytes) return Err(DocumentError::other(str_cat({story_kind_name(kind), " story targets missing part ", part_name})));
  return std::make_shared<const std::string>(*bytes);
}

}  // namespace

// Both the scan and the stored ids rely on this value, so changing the hash would make ids taken
// earlier resolve as stale.
uint64_t story_fingerprint(std::string_view bytes) { return fnv1a_64(bytes); }

Result<std::vector<StoryElement>, DocumentError> scan_story_elements(std::string_view xml, StoryKind part_kind,
                                                                   TestedElementVerdicts* verdicts) {
  xml::NsReader reader(xml, story_reader_settings());
  ScopeTracker scopes;
  std::vector<ElementFrame> open;
  // It must be pushed and popped together with `open`, or elements would be classified against the
  // wrong ancestors.
  std::vector<StoryFrame> frames;  // the classification's view of `open`
  std::vector<StoryElement> found;
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(DocumentError::other(str_cat({"story XML scan failed: ", next.error().to_string()})));
    const xml::Event& ev = *next;
    if (ev.is_eof()) break;
    if (ev.is_end()) {
      if (open.empty()) return Err(DocumentError::other("story XML contains an unmatched closing element"));
      // Moved out before the pop destroys it, as the story is recorded afterwards.
      const ElementFrame top = std::move(open.back());
      open.pop_back();
      frames.pop_back();
      scopes.leave();
      // The index and fingerprint stay 0 until all stories are known and sorted.
      if (top.story) found.push_back({*top.story, 0, top.frame.start, ev.end, 0, top.scope});
      continue;
    }
    if (!ev.is_tag()) continue;
    // The element is not yet in `frames`, so classification sees its ancestors only.
    TAVRO_ASSIGN_OR_RETURN(StoryFrame frame,
                           classify_story_element(frames, reader, ev, xml, std::nullopt, VerdictScope{verdicts, 0}));
    const bool parent_starts_story = !open.empty() && open.back().story.has_value();
    // Among a story's direct children only paragraphs, tables and w:sdt stay transparent; a w:tcPr
    // directly under a cell becomes opaque and starts no story.
    if (parent_starts_story && !frame.opaque && !(frame.is_w("p") || frame.is_w("tbl") || frame.is_w("sdt"))) {
      frame.opaque = true;
    }
    std::optional<StoryKind> story;
    if (!frame.opaque && frame.is_w() && !parent_starts_story) {
      const std::optional<StoryKind> kind = classify_story_container_element(frame.local);
      if (kind && kept_story_kind(*kind, part_kind)) {
        bool ordinary = true;
        if (*kind == StoryKind::Footnote || *kind == StoryKind::Endnote) {
          TAVRO_ASSIGN_OR_RETURN(ordinary, read_story_owner_attributes(reader, ev));
        }
        if (ordinary) {
          story = kind;
        } else {
          // A note that is not ordinary is not recorded and so takes no ordinal: the notes after
          // it are numbered as if it were absent.
          frame.opaque = true;
        }
      }
    }
    // An empty element has no end event to pop it, so it is recorded at once and never pushed.
    if (ev.is_empty()) {
      if (story) found.push_back({*story, 0, ev.begin, ev.end, 0, scopes.current()});
      continue;
    }
    // Taken before `enter`, so the element's own namespace declarations are not in it; `enter`
    // then applies them for its children.
    SharedBindings scope = scopes.current();
    TAVRO_TRY(scopes.enter(ev));
    // The copy must come before the move on the next line, which gives up `frame`.
    frames.push_back(frame);
    open.push_back({std::move(frame), story, std::move(scope)});
  }
  // Stories are found in closing order, inner before outer. A cell at 100..500 holding one at
  // 200..300 is found second but gets the lower index after the sort.
  std::stable_sort(found.begin(), found.end(),
                   [](const StoryElement& a, const StoryElement& b) { return a.start < b.start; });
  // Indexed by the numeric value of the kind, so each StoryKind must stay below 8.
  std::array<uint64_t, 8> ordinals{};
  for (StoryElement& e : found) {
    e.owner_index = ordinals[static_cast<size_t>(e.kind)]++;
    // The span includes nested stories, so an edit in an inner cell also changes the fingerprint
    // of the stories around it.
    e.fingerprint = story_fingerprint(xml.substr(e.start, e.end - e.start));
  }
  return found;
}

Result<std::vector<StorySource>, DocumentError> collect_story_sources(const WordDocument& document) {
  std::vector<StorySource> sources;
  auto main_xml = oxml::write_document_part(*document.body);
  if (!main_xml) return Err(DocumentError(std::move(main_xml).error()));
  sources.push_back(
      {document.main_part_name, std::make_shared<const std::string>(std::move(*main_xml)), StoryKind::Body});
  // Keyed by kind as well as part, so a part referenced both as header and as footer becomes two
  // sources.
  std::set<std::pair<StoryKind, std::string>> seen{{StoryKind::Body, document.main_part_name}};

  for (const HeaderFooterId& ref : collect_section_header_footer_ids(document)) {
    const StoryKind kind = ref.is_header ? StoryKind::Header : StoryKind::Footer;
    std::optional<std::string> part = resolve_header_footer_part(document, ref.rel_id, ref.is_header);
    if (!part) {
      return Err(DocumentError::other(
          str_cat({story_kind_name(kind), " reference ", ref.rel_id, " has no valid internal relationship"})));
    }
    // Sections may share a header or footer part, so a repeat is skipped, whereas a repeated notes
    // or comments part below is an error.
    if (!seen.insert({kind, *part}).second) continue;
    TAVRO_ASSIGN_OR_RETURN(std::shared_ptr<const std::string> bytes, stored_part(document, kind, *part));
    sources.push_back({std::move(*part), std::move(bytes), kind});
  }

  if (const opc::RelationshipSet* rels = opc::part_relationships(document.package, document.main_part_name)) {
    for (const opc::Relationship& r : rels->relationships) {
      const std::optional<StoryKind> kind = owner_part_kind(r.rel_type);
      // Relationships of other types and external targets are passed over without error.
      if (!kind || !is_internal_relationship(r)) continue;
      std::string part = opc::resolve_relationship_target(document.main_part_name, r.target);
      if (!seen.insert({*kind, part}).second) {
        return Err(DocumentError::other(
            str_cat({story_kind_name(*kind), " story part ", part, " is referenced more than once"})));
      }
      TAVRO_ASSIGN_OR_RETURN(std::shared_ptr<const std::string> bytes, stored_part(document, *kind, part));
      sources.push_back({std::move(part), std::move(bytes), *kind});
    }
  }
  return sources;
}

Result<std::vector<ResolvedStory>, DocumentError> locate_stories(const WordDocument& document) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<StorySource> sources, collect_story_sources(document));
  std::vector<ResolvedStory> stories;
  // The views point into the part names in `sources`, which must not change while this set is in
  // use.
  std::set<std::tuple<StoryKind, std::string_view, uint64_t>> listed;
  for (const StorySource& source : sources) {
    auto verdicts = std::make_shared<TestedElementVerdicts>();
    TAVRO_ASSIGN_OR_RETURN(std::vector<StoryElement> elements,
                           scan_story_elements(source.xml(), source.kind, verdicts.get()));
    for (StoryElement& e : elements) {
      // A part scanned as both header and footer can yield the same table cell twice, with equal
      // kind, part and index; the first is kept.
      if (!listed.insert({e.kind, source.part_name, e.owner_index}).second) continue;
      // Sharing the bytes and verdicts lets each story outlive `sources`.
      stories.push_back({source.part_name, source.bytes, source.kind,
                         StoryId{e.kind, source.part_name, e.owner_index, e.fingerprint}, e.start, e.end,
                         std::move(e.scope), verdicts});
    }
  }
  return stories;
}

Result<std::vector<StoryId>, DocumentError> list_stories(const WordDocument& document) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<ResolvedStory> located, locate_stories(document));
  std::vector<StoryId> stories;
  stories.reserve(located.size());
  for (ResolvedStory& s : located) stories.push_back(std::move(s.story));
  return stories;
}

Result<ResolvedStory, DocumentError> resolve_story_source(const WordDocument& document, const StoryId& story) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<StorySource> sources, collect_story_sources(document));
  // A cell or text box id does not tell the kind of its part, so the first source with the part
  // name is taken.
  const bool nested = story.kind == StoryKind::TableCell || story.kind == StoryKind::TextBox;
  const StorySource* chosen = nullptr;
  const StorySource* same_part = nullptr;
  for (const StorySource& s : sources) {
    if (s.part_name != story.part_name) continue;
    // Kept only for the error: it separates a part of another kind (WrongOwner) from a part not
    // among the sources (OwnerNotFound).
    if (same_part == nullptr) same_part = &s;
    if (nested || s.kind == story.kind) {
      chosen = &s;
      break;
    }
  }
  if (chosen == nullptr) {
    if (same_part != nullptr) return Err(DocumentError(StoryLocationError::wrong_owner(story.kind, same_part->kind)));
    return Err(DocumentError(StoryLocationError::owner_not_found(story)));
  }
  auto verdicts = std::make_shared<TestedElementVerdicts>();
  TAVRO_ASSIGN_OR_RETURN(std::vector<StoryElement> elements,
                         scan_story_elements(chosen->xml(), chosen->kind, verdicts.get()));
  const auto it = std::find_if(elements.begin(), elements.end(), [&](const StoryElement& e) {
    return e.kind == story.kind && e.owner_index == story.owner_index;
  });
  if (it == elements.end()) return Err(DocumentError(StoryLocationError::owner_not_found(story)));
  // The index alone may now name another element: if a cell was inserted before cell 2, index 2
  // finds the former cell 1, and differing bytes report the id as stale.
  if (it->fingerprint != story.fingerprint) return Err(DocumentError(StoryLocationError::stale(story)));
  return ResolvedStory{chosen->part_name, chosen->bytes, chosen->kind, story, it->start, it->end, it->scope,
                       std::move(verdicts)};
}

}  // namespace tavro::document
