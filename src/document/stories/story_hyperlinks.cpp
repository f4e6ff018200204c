// Tested by tests/cpp/document/stories/story_hyperlinks_test.cpp.
#include "document/stories/story_hyperlinks.h"

#include <algorithm>

#include "core/str_cat.h"
#include "document/stories/story_classification.h"
#include "opc/package.h"
#include "oxml/common/namespaces.h"
#include "xml/attributes.h"
#include "xml/unescape.h"

namespace tavro::document {
namespace {

// Collects the hyperlink elements of one story item and turns each into its shown text, address
// and anchor. The scan walks the item's markup once and yields records that hold offsets into the
// part's XML, so a record is only good with the bytes it was scanned from. Resolving rereads the
// text between those offsets and consults the package's relationships only when the record has a
// relationship id. The by-value entry points build a story around the caller's bytes and hand it
// to the same resolver.
constexpr std::string_view kHyperlinkRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
constexpr std::string_view kExternalTargetMode = "External";

DocumentError hyperlink_error(std::string_view message, std::string_view detail) {
  return DocumentError::other(str_cat({message, detail}));
}

// Keeps what the start tag gave until the end tag completes the record. `start` is still a
// fragment offset here; it becomes a part offset when the record is made.
struct OpenHyperlink {
  std::optional<std::string> relationship_id;
  std::optional<std::string> anchor;
  size_t start = 0;
  SharedBindings scope;
};

}  // namespace

Result<std::pair<std::optional<std::string>, std::optional<std::string>>, DocumentError>
read_story_hyperlink_attributes(const xml::NsReader& reader, const xml::Event& start) {
  std::pair<std::optional<std::string>, std::optional<std::string>> out;
  xml::Attributes attributes(start, /*check_duplicates=*/false);
  TAVRO_TRY(xml::for_each_attribute(
      attributes,
      [&](const xml::Attribute& a) -> Result<void, DocumentError> {
        // Matching goes by namespace, not prefix, so `rel:id` fills the first slot when `rel` is
        // bound to the relationships namespace, while an unprefixed `id` has no namespace and is
        // passed over.
        const xml::ResolvedName name = reader.resolve_attribute(a.name);
        std::optional<std::string>* slot = nullptr;
        if (name.ns.is(oxml::kRelationshipsNamespace) && name.local == "id") slot = &out.first;
        if (name.ns.is(oxml::kWordMainNamespace) && name.local == "anchor") slot = &out.second;
        // Leaving before the unescape means a bad entity in some other attribute does not fail the
        // read.
        if (slot == nullptr) return Ok{};
        auto value = xml::unescape(a.value);
        if (!value) return Err(hyperlink_error("story hyperlink attribute decode failed: ", value.error().to_string()));
        *slot = std::move(*value);
        return Ok{};
      },
      [](xml::Error e) { return hyperlink_error("story hyperlink attribute scan failed: ", e.to_string()); }));
  return out;
}

Result<std::vector<HyperlinkRecord>, DocumentError> scan_story_hyperlinks(std::string_view xml,
                                                                        const StoryItemRecord& item) {
  TAVRO_ASSIGN_OR_RETURN(const StoryFragment fragment,
                         story_fragment_in_scope(xml, item.outer_start, item.outer_end, item.scope));
  // Event offsets count from the fragment's start, so the item's end is converted once for the
  // comparison that stops the walk.
  const size_t outer_end = fragment.to_fragment(item.outer_end);
  FragmentReader events(fragment, "story hyperlink scan failed: ");
  const xml::NsReader& reader = events.reader();
  ScopeTracker scopes(fragment.scope);
  std::vector<StoryFrame> frames;
  // Runs parallel to `frames`: both are pushed and popped together, and `nesting` counts the true
  // entries.
  std::vector<bool> nested;
  size_t nesting = 0;
  std::vector<OpenHyperlink> open;
  std::vector<HyperlinkRecord> records;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, events.next());
    if (ev.is_eof()) break;
    if (ev.is_tag()) {
      TAVRO_ASSIGN_OR_RETURN(StoryFrame frame, classify_item_walk_element(frames, reader, ev, fragment, item));
      // The item's own element is exempt. For a content control item the outer w:sdt leaves
      // `nesting` at 0, so its links are found; a w:sdt inside it raises `nesting` to 1 and hides
      // the links below.
      const bool is_nested = !frames.empty() && (frame.is_transparent_w("tc") || frame.is_transparent_w("sdt") ||
                                                 frame.is_transparent_w("txbxContent"));
      // An empty w:hyperlink is opaque, so only a start tag opens one.
      if (ev.is_start()) {
        if (nesting == 0 && frame.is_transparent_w("hyperlink")) {
          TAVRO_ASSIGN_OR_RETURN(auto attributes, read_story_hyperlink_attributes(reader, ev));
          // The bindings are taken before `scopes.enter`, so they are those around the link. Its
          // own declarations are read again from its start tag when the text is resolved.
          open.push_back({std::move(attributes.first), std::move(attributes.second), ev.begin, scopes.current()});
        }
        if (is_nested) ++nesting;
        TAVRO_TRY(scopes.enter(ev));
        frames.push_back(std::move(frame));
        nested.push_back(is_nested);
      }
    } else if (ev.is_end()) {
      if (frames.empty()) return Err(DocumentError::other("story hyperlink XML contains an unmatched closing element"));
      const StoryFrame frame = std::move(frames.back());
      const bool was_nested = nested.back();
      frames.pop_back();
      nested.pop_back();
      scopes.leave();
      if (was_nested && nesting > 0) --nesting;
      // `nesting` is back to its value at the start tag by now, so exactly the links that were
      // pushed are popped.
      if (frame.is_transparent_w("hyperlink") && nesting == 0) {
        if (open.empty()) return Err(DocumentError::other("story hyperlink has no matching start"));
        OpenHyperlink link = std::move(open.back());
        open.pop_back();
        records.push_back({std::move(link.relationship_id), std::move(link.anchor), fragment.to_part(link.start),
                           fragment.to_part(ev.end), std::move(link.scope)});
      }
    }
    // Tested after tags as well as end tags, because an item that is a single empty-element tag
    // has no end event.
    if (ev.end == outer_end) break;
  }
  if (!open.empty()) return Err(DocumentError::other("story hyperlink has no matching end"));
  return records;
}

Result<ResolvedHyperlink, DocumentError> resolve_located_hyperlink(const WordDocument& document,
                                                                 const ResolvedStory& story,
                                                                 const HyperlinkRecord& record) {
  // Poses the link as an item so that the item text walk can read it. Paragraph is a kind that
  // needs no content control level, and the inner and outer offsets agree because there are no
  // field markers to trim to.
  StoryItemRecord span;
  span.kind = StoryItemKind::Paragraph;
  span.start = span.outer_start = record.start;
  span.end = span.outer_end = record.end;
  span.scope = record.scope;
  span.verdicts = story.verdicts;
  ResolvedHyperlink out;
  TAVRO_ASSIGN_OR_RETURN(out.text, story_item_text(story.xml(), span));
  out.anchor = record.anchor;
  out.relationship_id = record.relationship_id;
  // A link with only an anchor ends here with its text and no url, and needs no relationships.
  if (!record.relationship_id) return out;
  const opc::RelationshipSet* rels = opc::part_relationships(document.package, story.part_name);
  if (rels == nullptr) return Err(DocumentError::other(str_cat({"story owner ", story.part_name, " has no relationship scope"})));
  const auto it = std::find_if(rels->relationships.begin(), rels->relationships.end(),
                               [&](const opc::Relationship& r) { return r.id == *record.relationship_id; });
  if (it == rels->relationships.end()) {
    return Err(DocumentError::other(
        str_cat({"story owner ", story.part_name, " has no relationship ", *record.relationship_id})));
  }
  // Both must match exactly; a hyperlink relationship with any other target mode is an error, not
  // a link without a url.
  if (it->rel_type != kHyperlinkRelationshipType || it->target_mode != kExternalTargetMode) {
    return Err(DocumentError::other(
        str_cat({"story relationship ", *record.relationship_id, " is not an external hyperlink"})));
  }
  out.url = it->target;
  return out;
}

Result<ResolvedHyperlink, DocumentError> resolve_story_hyperlink(const WordDocument& document, const StoryId& story,
                                                               std::string_view xml, const HyperlinkRecord& record) {
  ResolvedStory located;
  // An anchor-only link skips the lookup, so it resolves without checking that the story still
  // exists.
  if (record.relationship_id) {
    TAVRO_ASSIGN_OR_RETURN(located, resolve_story_source(document, story));
  }
  // The text is read from the bytes the caller scanned; the located story only proves
  // that the story is still there and names the part whose relationships count.
  located.part_name = story.part_name;
  // Replaces whatever bytes the lookup loaded, since the record's offsets index `xml`. The whole
  // text is copied on each call.
  located.bytes = std::make_shared<const std::string>(xml);
  return resolve_located_hyperlink(document, located, record);
}

Result<ResolvedHyperlink, DocumentError> list_document_hyperlinks(const WordDocument& document, const StoryId& story,
                                                                std::string_view xml, const HyperlinkRecord& record) {
  TAVRO_ASSIGN_OR_RETURN(ResolvedHyperlink link, resolve_story_hyperlink(document, story, xml, record));
  // After this a link with no text, tab or break looks the same as one holding an empty w:t.
  if (!link.text) link.text = std::string();
  return link;
}

}  // namespace tavro::document
