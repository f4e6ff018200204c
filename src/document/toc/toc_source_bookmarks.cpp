// Tested by tests/cpp/document/toc/toc_source_bookmarks_test.cpp.
#include "document/toc/toc_source_bookmarks.h"

#include <unordered_map>
#include <utility>

#include "core/str_cat.h"
#include "document/field/bookmark_index.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

// Checks the bookmarks of a document and joins two views of them. Two streaming passes over the
// raw XML give the ids that enclose a whole paragraph and the byte offsets of the markers; the
// parsed body items give names, paragraphs and runs. validate_toc_source_bookmarks runs both
// passes first, then walks the parsed paragraphs, pairs starts with ends by id and looks up their
// offsets. Bookmarks with a marker between blocks are set apart and give no range. Both passes
// rely on a stack of open elements that mirrors the nesting of the XML.
DocumentError bookmark_failure(std::string_view message) { return DocumentError::other(std::string(message)); }
constexpr std::string_view kDuplicate = "table of contents source has ambiguous duplicate bookmarks";

DocumentError reader_error(const xml::Error& e) {
  return DocumentError::other(str_cat({"invalid table of contents XML: ", e.to_string()}));
}

// One element child of an XML paragraph, its w:pPr left out.
struct ChildEntry {
  std::optional<TocBookmarkMarkerElement> marker;  // nothing: content
};

// The ids of bookmarks that start and end in one paragraph with all its content
// between them.
Result<std::set<int32_t>, DocumentError> whole_paragraph_ids(std::string_view xml) {
  std::vector<std::vector<ChildEntry>> children;  // per XML paragraph with a start tag
  OpenStoryStack stack;
  // Pushed and popped together with `stack`, so both tops describe the same element.
  std::vector<std::optional<size_t>> sequence_of;  // per open record: its child sequence
  uint64_t counter = 0;
  xml::Reader reader(xml);
  for (;;) {
    auto event = reader.next();
    if (!event) return Err(reader_error(event.error()));
    const xml::Event& ev = *event;
    if (ev.is_eof()) break;
    if (ev.is_end()) {
      if (!stack.empty()) {
        stack.pop_back();
        sequence_of.pop_back();
      }
      continue;
    }
    if (!ev.is_tag()) continue;
    // Worked out before this element is pushed, while the top of the stack is still its parent.
    const bool parent_is_paragraph = !stack.empty() && stack.back().is_numbered_paragraph && sequence_of.back();
    std::optional<OpenStoryElement> record;
    StoryNamespaceScope empty_scope;
    const StoryNamespaceScope* scope = nullptr;
    bool in_w = false;
    std::string_view local = story_local_name(ev.name);
    if (ev.is_start()) {
      TAVRO_ASSIGN_OR_RETURN(record, open_story_element(ev, xml, stack, counter, false));
      scope = record->scope.get();
      in_w = record->in_w_namespace;
    } else {
      // An empty-element tag gets no end event and so is not pushed; its scope, and its count if
      // it is a paragraph, are handled here.
      TAVRO_ASSIGN_OR_RETURN(const auto scopes, element_namespace_scopes(ev, stack));
      // Copied because `scopes` ends with this branch, while `scope` is still read below it.
      empty_scope = *scopes.first;
      scope = &empty_scope;
      in_w = story_name_in_w_namespace(ev.name, *scope);
      const auto [kind, level] = classify_block_element(in_w, local, stack);
      if (kind == StoryBlockKind::Paragraph) ++counter;
      note_sdt_content(in_w, local, kind, false, stack);
    }
    // w:pPr comes first in a paragraph; counted as content it would lie before each start marker,
    // and no bookmark would enclose the whole.
    if (parent_is_paragraph && !(in_w && local == "pPr")) {
      // A bookmark tag without a readable id gives no marker and is therefore listed as content.
      TAVRO_ASSIGN_OR_RETURN(const auto marker, read_bookmark_marker_element(ev, *scope, in_w, local));
      children[*sequence_of.back()].push_back({marker});
    }
    if (record) {
      std::optional<size_t> own;
      if (record->is_numbered_paragraph) {
        // Stored as an index because `children` grows and may move its elements.
        own = children.size();
        children.emplace_back();
      }
      stack.push_back(std::move(*record));
      sequence_of.push_back(own);
    }
  }
  std::set<int32_t> ids;
  for (const std::vector<ChildEntry>& sequence : children) {
    std::map<int32_t, std::pair<std::optional<size_t>, std::optional<size_t>>> last;  // start, end positions
    size_t first_content = SIZE_MAX;
    size_t last_content = 0;
    bool has_content = false;
    for (size_t i = 0; i < sequence.size(); ++i) {
      const auto& m = sequence[i].marker;
      if (!m) {
        has_content = true;
        first_content = std::min(first_content, i);
        last_content = i;
        continue;
      }
      // A repeated marker overwrites the earlier position; marker_offsets turns down repeats at
      // paragraph level before these ids are used.
      auto& slot = last[m->id];
      (m->kind == TocBookmarkMarkerKind::Start ? slot.first : slot.second) = i;
    }
    for (const auto& [id, positions] : last) {
      if (!positions.first || !positions.second) continue;
      // In a paragraph without content, both markers being present is enough. Otherwise the start
      // must lie before the first content and the end after the last.
      if (!has_content || (*positions.first < first_content && last_content < *positions.second)) ids.insert(id);
    }
  }
  return ids;
}

// A bookmark marker between blocks (a child of the body, a cell or a block content
// control), which the body model keeps in no paragraph.
struct BlockLevelMarker {
  int32_t id = 0;
  bool start = false;
  size_t offset = 0;
  std::optional<std::string> name;  // of a start
};

struct MarkerScan {
  std::map<std::pair<int32_t, bool>, size_t> offsets;  // paragraph-level markers, by (id, is start)
  std::vector<BlockLevelMarker> block_level;
};

// The offsets of the paragraph-level bookmark markers, and the markers between blocks.
Result<MarkerScan, DocumentError> marker_offsets(std::string_view xml) {
  MarkerScan scan;
  auto& offsets = scan.offsets;
  OpenStoryStack stack;
  uint64_t counter = 0;
  xml::Reader reader(xml);
  for (;;) {
    auto event = reader.next();
    if (!event) return Err(reader_error(event.error()));
    const xml::Event& ev = *event;
    if (ev.is_eof()) return scan;
    if (ev.is_end()) {
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    if (!ev.is_tag()) continue;
    const std::string_view local = story_local_name(ev.name);
    std::optional<OpenStoryElement> record;
    bool in_w = false;
    bool in_paragraph = false;
    uint64_t paragraph = 0;
    SharedStoryScope scope;
    if (ev.is_start()) {
      const StoryNamespaceScope empty;
      // The tag has not been opened yet, so its name is resolved in the enclosing scope. The
      // nesting limit has to act on the stack before open_story_element reads it.
      const bool outer_w = story_name_in_w_namespace(ev.name, stack.empty() ? empty : *stack.back().scope);
      apply_revision_nesting_limit(outer_w, local, stack);  // nothing recorded is forgotten
      TAVRO_ASSIGN_OR_RETURN(record, open_story_element(ev, xml, stack, counter, true));
      in_w = record->in_w_namespace;
      in_paragraph = record->in_paragraph != 0;
      paragraph = record->paragraph;
      scope = record->scope;
    } else {
      TAVRO_ASSIGN_OR_RETURN(const auto scopes, element_namespace_scopes(ev, stack));
      scope = scopes.first;
      in_w = story_name_in_w_namespace(ev.name, *scope);
      apply_revision_nesting_limit(in_w, local, stack);
      const auto [kind, level] = classify_block_element(in_w, local, stack);
      if (kind == StoryBlockKind::Paragraph) ++counter;
      // An empty-element tag has no record of its own, so its paragraph is that of its parent.
      in_paragraph = !stack.empty() && stack.back().in_paragraph != 0;
      paragraph = stack.empty() ? 0 : stack.back().paragraph;
      bool inline_flag = false;
      if (in_paragraph) {
        TAVRO_ASSIGN_OR_RETURN(inline_flag, is_inline_container(ev, *scope, in_w, local, stack, true, paragraph));
      }
      note_sdt_content(in_w, local, kind, inline_flag, stack);
    }
    // The stack still ends at the marker's parent here, because the push comes at the end of the
    // loop.
    if (in_w && (local == "bookmarkStart" || local == "bookmarkEnd") &&
        is_paragraph_level_parent(stack, in_paragraph, paragraph)) {
      TAVRO_ASSIGN_OR_RETURN(const auto marker, read_bookmark_marker_element(ev, *scope, in_w, local));
      if (marker) {
        const auto key = std::pair(marker->id, marker->kind == TocBookmarkMarkerKind::Start);
        // An id may have one start and one end: (7, true) and (7, false) are separate keys, and a
        // second (7, true) fails.
        if (!offsets.emplace(key, ev.begin).second) return Err(bookmark_failure(kDuplicate));
      }
    } else if (in_w && (local == "bookmarkStart" || local == "bookmarkEnd") && !in_paragraph) {
      // Reached only outside a paragraph. A marker in a paragraph but under another kind of
      // container takes neither branch and gets no offset; if the parsed paragraphs list it,
      // validation fails with "was not retained", unless its id is split.
      TAVRO_ASSIGN_OR_RETURN(const auto marker, read_bookmark_marker_element(ev, *scope, in_w, local));
      if (marker) {
        BlockLevelMarker m{marker->id, marker->kind == TocBookmarkMarkerKind::Start, ev.begin, std::nullopt};
        if (m.start) {
          TAVRO_ASSIGN_OR_RETURN(const auto name,
                                 read_story_element_attribute(ev, *scope, "name", StoryAttributeNamespace::Main));
          if (name) m.name = name->value;
        }
        scan.block_level.push_back(std::move(m));
      }
    }
    if (record) stack.push_back(std::move(*record));
  }
}

struct StartEntry {
  std::string name;
  size_t paragraph = 0;
  size_t run = 0;
};

}  // namespace

// Another element, or a bookmark whose id is missing or not an int32, gives an empty value and not
// an error. Errors come from reading the attribute.
Result<std::optional<TocBookmarkMarkerElement>, DocumentError> read_bookmark_marker_element(
    const xml::Event& tag, const StoryNamespaceScope& scope, bool in_w_namespace, std::string_view local) {
  if (!in_w_namespace || (local != "bookmarkStart" && local != "bookmarkEnd"))
    return std::optional<TocBookmarkMarkerElement>();
  TAVRO_ASSIGN_OR_RETURN(const auto id, read_story_element_attribute(tag, scope, "id", StoryAttributeNamespace::Main));
  const std::optional<int32_t> value = id ? parse_attribute_int32(id->value) : std::nullopt;
  if (!value) return std::optional<TocBookmarkMarkerElement>();
  return std::optional<TocBookmarkMarkerElement>(TocBookmarkMarkerElement{
      local == "bookmarkStart" ? TocBookmarkMarkerKind::Start : TocBookmarkMarkerKind::End, *value});
}

// True when the innermost open element is the paragraph itself or one of four inline containers
// within it. Under a w:r, for example, the answer is false.
bool is_paragraph_level_parent(const OpenStoryStack& stack, bool in_paragraph, uint64_t paragraph) {
  if (!in_paragraph || stack.empty()) return false;
  const OpenStoryElement& e = stack.back();
  // The paragraph numbers must agree, so a parent that belongs to a different paragraph does not
  // count.
  if (e.in_paragraph == 0 || e.paragraph != paragraph) return false;
  if (e.is_numbered_paragraph) return true;
  return e.inline_container && (e.local_name == "ins" || e.local_name == "moveTo" || e.local_name == "hyperlink" ||
                                e.local_name == "sdtContent");
}

Result<TocSourceBookmarks, DocumentError> validate_toc_source_bookmarks(const std::vector<oxml::BodyItem>& items,
                                                                        std::string_view xml) {
  TAVRO_ASSIGN_OR_RETURN(const std::set<int32_t> whole, whole_paragraph_ids(xml));
  TAVRO_ASSIGN_OR_RETURN(const MarkerScan scan, marker_offsets(xml));
  const auto& offsets = scan.offsets;

  TocSourceBookmarks out;
  // A bookmark with a marker between blocks has a side the paragraphs do not show: it
  // is no source bookmark, but its name stays taken and its markers must stay where
  // they are (the driver refuses to replace a result that holds one).
  std::set<int32_t> split_ids;
  for (const BlockLevelMarker& m : scan.block_level) {
    // All split ids are known before the paragraphs are walked, so the other half is recognized
    // whether it comes before or after the marker between blocks.
    split_ids.insert(m.id);
    if (m.id > out.max_id) out.max_id = m.id;
    if (m.name && !out.names.insert(*m.name).second) return Err(bookmark_failure(kDuplicate));
    out.split_marker_offsets.push_back(m.offset);
  }
  std::unordered_map<int32_t, StartEntry> starts;
  std::unordered_map<int32_t, std::pair<size_t, size_t>> ends;
  std::vector<int32_t> order;
  // Flattens body, tables and block controls into one sequence; a position in it is the paragraph
  // number used in the ranges and owners.
  ParagraphSequence paragraphs;
  for (const oxml::BodyItem& item : items) {
    if (const auto* p = std::get_if<oxml::CT_P>(&item)) paragraphs.push_back(p);
    else if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) collect_table_paragraphs(*t, paragraphs);
    else if (const auto* c = oxml::body_item_control(item)) collect_control_paragraphs(*c, ControlLevel::Block, paragraphs);
  }
  for (size_t index = 0; index < paragraphs.size(); ++index) {
    for (const oxml::BookmarkMarker& m : paragraphs[index]->bookmark_markers) {
      if (!m.id) return Err(bookmark_failure("table of contents source has a bookmark without an ID"));
      // Taken before the split check, so that max_id covers these markers too and ids counted up
      // from it stay clear of them.
      if (*m.id > out.max_id) out.max_id = *m.id;
      // The half inside a paragraph keeps its name taken and adds its offset, but enters neither
      // `starts` nor `ends`. Otherwise it would be reported as unmatched below.
      if (split_ids.contains(*m.id)) {
        if (m.start && m.name && !out.names.insert(*m.name).second) return Err(bookmark_failure(kDuplicate));
        if (auto at = offsets.find({*m.id, m.start}); at != offsets.end()) out.split_marker_offsets.push_back(at->second);
        continue;
      }
      // An end may come before its start in this walk; pairing waits until all markers are in.
      if (!m.start) {
        if (!ends.emplace(*m.id, std::pair(index, m.projected_run_index)).second) return Err(bookmark_failure(kDuplicate));
        continue;
      }
      if (!m.name) return Err(bookmark_failure("table of contents source has a bookmark without a name"));
      if (!out.names.insert(*m.name).second || starts.contains(*m.id)) return Err(bookmark_failure(kDuplicate));
      starts.emplace(*m.id, StartEntry{*m.name, index, m.projected_run_index});
      // `starts` is unordered, so this list keeps the order in which the starts were met.
      order.push_back(*m.id);
    }
  }
  // Equal sizes and an end for each start together prove that no end is left over. Starts {1, 2}
  // and ends {2, 3} pass the size test, but 1 then has no end.
  if (starts.size() != ends.size()) return Err(bookmark_failure("table of contents source has an unmatched bookmark"));
  for (const auto& [id, start] : starts)
    if (!ends.contains(id)) return Err(bookmark_failure("table of contents source has an unmatched bookmark"));
  for (const int32_t id : order) {
    const StartEntry& start = starts.at(id);
    const auto& end = ends.at(id);
    const auto start_offset = offsets.find({id, true});
    // The parsed paragraphs may list a marker that the raw pass did not accept at paragraph level;
    // without an offset its place in the XML is unknown.
    if (start_offset == offsets.end()) return Err(bookmark_failure("table of contents bookmark start offset was not retained"));
    const auto end_offset = offsets.find({id, false});
    if (end_offset == offsets.end()) return Err(bookmark_failure("table of contents bookmark end offset was not retained"));
    // Byte offsets decide the order, which also catches an end before its start within one
    // paragraph.
    if (start_offset->second > end_offset->second) return Err(bookmark_failure("table of contents source has a reversed bookmark"));
    out.ranges.insert_or_assign(start.name, TocBookmarkRange{start.paragraph, start.run, end.first, end.second});
    out.bookmarks.push_back({start.name, start_offset->second, end_offset->second, id});
    // Needs both views to agree: one paragraph in the parsed body and enclosed content in the XML.
    // try_emplace keeps the first such bookmark when several enclose the same paragraph.
    if (start.paragraph == end.first && whole.contains(id))
      out.paragraph_owners.try_emplace(start.paragraph, TocParagraphOwner{id, start.name});
  }
  return out;
}

}  // namespace tavro::document
