// Tested by tests/cpp/document/toc/toc_result_paragraphs_test.cpp.
#include "document/toc/toc_result_paragraphs.h"

#include <limits>

#include "core/str_cat.h"
#include "document/ids/id_allocation.h"
#include "document/toc/toc_instruction_reading.h"
#include "xml/writer.h"

namespace tavro::document {
namespace {

// Turns TOC entries into WordprocessingML and hands out the ids and names of new bookmarks. A
// TocBookmarkAllocator carries its counters and taken names from one allocation to the next.
// write_toc_result_paragraphs looks up each entry's bookmark in the plan, emits one paragraph and
// adds a placeholder to the caller's list for each page number shown. build_toc_result_replacement
// then sets those paragraphs between the closed begin paragraph and the re-opened end paragraph.
// Fields of one document should share one placeholder list, since its size numbers the next
// placeholder and its items are checked for clashes.
constexpr std::string_view kPlaceholderPrefix = "__TAVRO_TOC_PAGE_";

// Whether a candidate placeholder occurs in the main XML, in the text written so far or
// among the earlier placeholders. A text without the placeholders' prefix holds no
// candidate, so the XML and the written text are searched only when they may: a search
// per placeholder over the whole part made a long table cost the square of its size.
struct PlaceholderCheck {
  bool xml_may_hold = false;      // the XML holds the prefix somewhere
  bool written_may_hold = false;  // a text of the document written here holds it

  bool taken(std::string_view candidate, std::string_view xml, std::string_view written,
             const std::vector<TocPagePlaceholder>& placeholders) const {
    if (xml_may_hold && xml.find(candidate) != std::string_view::npos) return true;
    if (written_may_hold && written.find(candidate) != std::string_view::npos) return true;
    // This search has no flag to skip it: it is what catches our own placeholders when
    // written_may_hold is false.
    for (const TocPagePlaceholder& p : placeholders)
      if (p.placeholder == candidate) return true;
    return false;
  }
};

bool holds_placeholder_prefix(std::string_view text) { return text.find(kPlaceholderPrefix) != std::string_view::npos; }

}  // namespace

TocBookmarkAllocator new_toc_bookmark_allocator(const TocSourceBookmarks& source,
                                                const std::set<std::string, std::less<>>& released) {
  TocBookmarkAllocator a;
  for (const std::string& name : source.names)
    if (!released.contains(name)) a.taken_names.insert(name);
  // Adding one to the largest int32 would overflow, so the flag marks the range as used up and
  // next_id is then not read.
  a.has_next_id = source.max_id != std::numeric_limits<int32_t>::max();
  a.next_id = a.has_next_id ? source.max_id + 1 : source.max_id;
  return a;
}

Result<std::string, DocumentError> allocate_toc_bookmark_name(TocBookmarkAllocator& a) {
  while (a.has_next_name) {
    std::string name = str_cat({kTocBookmarkPrefix, std::to_string(a.name_counter)});
    // The largest number is still tried once; the flag then ends the loop instead of letting the
    // counter wrap to 0.
    if (a.name_counter == std::numeric_limits<uint32_t>::max()) a.has_next_name = false;
    else ++a.name_counter;
    // insert both tests and reserves the name. With _Toc1 and _Toc2 taken and the counter at 1,
    // this returns _Toc3 and leaves the counter at 4.
    if (a.taken_names.insert(name).second) return name;
  }
  return Err(DocumentError::other("table of contents exhausted the bookmark name range"));
}

Result<TocNewBookmark, DocumentError> allocate_toc_bookmark_id(TocBookmarkAllocator& a, IdSet32& used) {
  if (!a.has_next_id) return Err(DocumentError::other("table of contents exhausted the bookmark ID range"));
  int32_t id = a.next_id;
  if (id < 0 || used.contains(id)) {
    TAVRO_ASSIGN_OR_RETURN(id, allocate_bookmark_id(used));
  } else {
    used.insert(id);
  }
  TAVRO_ASSIGN_OR_RETURN(std::string name, allocate_toc_bookmark_name(a));
  // Counting goes on from the id really given, even a fallback one: if 8 was used and the fallback
  // gave 3, the next try is 4.
  if (id == std::numeric_limits<int32_t>::max()) a.has_next_id = false;
  else a.next_id = id + 1;
  return TocNewBookmark{id, std::move(name)};
}

int32_t toc_tab_position(const std::optional<oxml::CT_SectPr>& section) {
  if (!section || !section->page_width) return kDefaultTocTabPosition;
  // A missing margin counts as zero; only a missing page width gives the default outright.
  const int64_t left = section->margin_left ? section->margin_left->value : 0;
  const int64_t right = section->margin_right ? section->margin_right->value : 0;
  // Computed in 64 bits because margins of extreme or negative size could leave the int32 range. A
  // width of 11906 with margins of 1440 gives 9026.
  const int64_t width = int64_t{section->page_width->value} - left - right;
  if (width <= 0 || width > std::numeric_limits<int32_t>::max()) return kDefaultTocTabPosition;
  return static_cast<int32_t>(width);
}

Result<std::string, DocumentError> write_toc_result_paragraphs(size_t field_index, const TocOptions& options,
                                                               const std::vector<TocEntry>& entries,
                                                               const TocBookmarkPlan& plan, std::string_view xml,
                                                               int32_t tab_position,
                                                               std::vector<TocPagePlaceholder>& placeholders) {
  std::string out;
  const std::string tab = std::to_string(tab_position);
  PlaceholderCheck check;
  check.xml_may_hold = holds_placeholder_prefix(xml);
  // Our own placeholders in the written text are among `placeholders`; only the texts
  // that come from the document can bring the prefix in.
  check.written_may_hold =
      (options.page_separator && holds_placeholder_prefix(*options.page_separator)) ||
      (options.sequence_separator && holds_placeholder_prefix(*options.sequence_separator));
  for (const TocEntry& e : entries) {
    const auto assigned = plan.find(e.source_paragraph);
    // An entry that does not need a bookmark may lack one; it is then written without link and
    // page number.
    if (assigned == plan.end() && e.needs_bookmark)
      return Err(DocumentError::other("table of contents source bookmark was not allocated"));
    const std::string* bookmark = assigned == plan.end() ? nullptr : &assigned->second.name;
    // The flag stays set once raised, because `out` keeps the text of earlier entries. It is
    // updated before this entry's text is written and its candidate tested.
    check.written_may_hold = check.written_may_hold || holds_placeholder_prefix(e.text) ||
                             (e.label && holds_placeholder_prefix(*e.label)) ||
                             (e.page_prefix && holds_placeholder_prefix(*e.page_prefix)) ||
                             (bookmark && holds_placeholder_prefix(*bookmark));
    const bool page_shown = !e.omit_page_number && bookmark;
    const bool link = options.hyperlinks && bookmark;
    out += "<w:p><w:pPr><w:pStyle w:val=\"TOC";
    out += std::to_string(e.level);
    out += "\"/>";
    if (page_shown && !options.page_separator)
      out += str_cat({"<w:tabs><w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"", tab, "\"/></w:tabs>"});
    out += "</w:pPr>";
    if (link) {
      out += "<w:hyperlink w:anchor=\"";
      xml::append_escaped_attribute(out, *bookmark);
      out += "\">";
    }
    out += "<w:r><w:t>";
    if (e.label) xml::append_escaped(out, *e.label);
    xml::append_escaped(out, e.text);
    out += "</w:t></w:r>";
    if (link) out += "</w:hyperlink>";
    if (page_shown) {
      if (options.page_separator) {
        out += "<w:r><w:t xml:space=\"preserve\">";
        xml::append_escaped(out, *options.page_separator);
        out += "</w:t></w:r>";
      } else {
        out += "<w:r><w:tab/></w:r>";
      }
      // Prefix and separator get runs of their own outside the PAGEREF field, so only the page
      // itself is replaced later. Prefix "2", no separator given and page "5" read "2-5".
      if (e.page_prefix) {
        out += "<w:r><w:t>";
        xml::append_escaped(out, *e.page_prefix);
        out += "</w:t></w:r><w:r><w:t>";
        xml::append_escaped(out, options.sequence_separator ? *options.sequence_separator : "-");
        out += "</w:t></w:r>";
      }
      std::string placeholder;
      // With four placeholders so far the first candidate is "__TAVRO_TOC_PAGE_4_0__", and a clash
      // moves on to "__TAVRO_TOC_PAGE_4_1__". The attempt number rises until a text is free.
      for (size_t attempt = 0;; ++attempt) {
        placeholder = str_cat({"__TAVRO_TOC_PAGE_", std::to_string(placeholders.size()), "_",
                               std::to_string(attempt), "__"});
        if (!check.taken(placeholder, xml, out, placeholders)) break;
      }
      out += "<w:fldSimple w:instr=\" PAGEREF ";
      xml::append_escaped_attribute(out, *bookmark);
      out += " \\h \" w:dirty=\"0\"><w:r><w:t>";
      // Goes in unescaped, since it holds only letters, digits and underscores. It must be
      // appended before the push_back below moves it away.
      out += placeholder;
      out += "</w:t></w:r></w:fldSimple>";
      placeholders.push_back({std::move(placeholder), *bookmark, field_index});
    }
    out += "</w:p>";
  }
  return out;
}

Result<std::string, DocumentError> build_toc_result_replacement(std::string_view xml, const TocFieldScope& scope,
                                                                std::string_view paragraphs,
                                                                std::string_view bookmark_starts) {
  // The offsets are subtracted and passed to substr below; out of order they would wrap around as
  // unsigned values or throw.
  if (!(scope.result_start <= scope.end_paragraph_offset &&
        scope.end_paragraph_offset <= scope.end_paragraph_content_start &&
        scope.end_paragraph_content_start <= scope.end_marker_start && scope.end_marker_start <= xml.size()))
    return Err(DocumentError::other("table of contents result paragraph boundaries are invalid"));
  uint64_t previous_end = scope.end_paragraph_content_start;
  for (const auto& [start, end] : scope.end_marker_wrappers) {
    // Wrappers must be non-empty, ascending and disjoint. With content from 100 and the end marker
    // at 160, (100,120) and (120,140) pass, but (110,130) after (100,120) fails.
    if (start < previous_end || end <= start || end > scope.end_marker_start)
      return Err(DocumentError::other("table of contents end-marker wrappers are invalid"));
    previous_end = end;
  }
  std::string out;
  // Containers still open at the result's start must close before their paragraph does, or the XML
  // would not nest.
  append_closing_tags(out, scope.open_containers);
  out += str_cat({"</", scope.paragraph_element_name, ">"});
  out.append(paragraphs);
  out.append(xml.substr(scope.end_paragraph_offset, scope.end_paragraph_content_start - scope.end_paragraph_offset));
  // Placed after the copied properties, as w:pPr must be the first child of its paragraph, and
  // before the wrappers, so that the starts are direct children of the paragraph.
  out.append(bookmark_starts);
  for (const auto& [start, end] : scope.end_marker_wrappers) out.append(xml.substr(start, end - start));
  // The end paragraph is left open on purpose: the XML kept from end_marker_start on closes it.
  return out;
}

}  // namespace tavro::document
