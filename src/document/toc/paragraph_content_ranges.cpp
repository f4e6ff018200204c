// Tested by tests/cpp/document/toc/paragraph_content_ranges_test.cpp.
#include "document/toc/paragraph_content_ranges.h"

#include "core/str_cat.h"

#include "document/toc/story_element_tracking.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

// Whether the top record is the numbered paragraph itself: a w:pPr there moves the
// content start.
bool parent_is_numbered_paragraph(const OpenStoryStack& stack) {
  // The answer concerns the parent of the element at hand, so an end tag's own record must be
  // popped before the call.
  return !stack.empty() && stack.back().is_numbered_paragraph;
}

}  // namespace

Result<std::vector<ParagraphContentRange>, DocumentError> collect_paragraph_content_ranges(std::string_view xml) {
  std::vector<ParagraphContentRange> ranges;
  OpenStoryStack stack;
  uint64_t counter = 0;
  xml::Reader reader(xml);
  for (;;) {
    auto event = reader.next();
    if (!event)
      return Err(DocumentError::other(str_cat({"invalid table of contents XML: ", event.error().to_string()})));
    const xml::Event& ev = *event;
    if (ev.is_eof()) return ranges;
    if (ev.is_start()) {
      TAVRO_ASSIGN_OR_RETURN(OpenStoryElement record, open_story_element(ev, xml, stack, counter, false));
      // Provisional range: a w:pPr child later moves start and the end tag moves end. In
      // <w:p><w:pPr/><w:r/></w:p> it begins as {5, 5} and finishes as {13, 19}. Records index into
      // ranges by paragraph number, so each numbered paragraph must add exactly one entry, in
      // order.
      if (record.block_kind == StoryBlockKind::Paragraph) ranges.push_back({ev.end, ev.end});
      stack.push_back(std::move(record));
    } else if (ev.is_empty()) {
      // The tag's own declarations resolve its name, as the body reader resolves it.
      TAVRO_ASSIGN_OR_RETURN(const auto scopes, element_namespace_scopes(ev, stack));
      const bool in_w = story_name_in_w_namespace(ev.name, *scopes.first);
      const std::string_view local = story_local_name(ev.name);
      const auto [kind, level] = classify_block_element(in_w, local, stack);
      note_sdt_content(in_w, local, kind, false, stack);
      if (kind == StoryBlockKind::Paragraph) {
        // An empty element is never pushed and has no end event, so its number is taken and its
        // range completed here.
        ++counter;
        ranges.push_back({ev.begin, ev.begin});
      } else if (in_w && local == "pPr" && parent_is_numbered_paragraph(stack)) {
        ranges[stack.back().paragraph].start = ev.end;
      }
    } else if (ev.is_end()) {
      if (stack.empty()) return Err(DocumentError::other("table of contents XML has an unmatched end element"));
      const OpenStoryElement record = std::move(stack.back());
      // Popping first makes the parent the top record, which the w:pPr test below relies on.
      stack.pop_back();
      if (!record.in_w_namespace || record.in_paragraph == 0) continue;
      // A w:pPr nested deeper, such as the old properties inside a w:pPrChange, has another parent
      // and leaves the start alone.
      if (record.local_name == "pPr" && parent_is_numbered_paragraph(stack) &&
          stack.back().paragraph == record.paragraph) {
        ranges[record.paragraph].start = ev.end;
      } else if (record.local_name == "p") {
        ranges[record.paragraph].end = ev.begin;
      }
    }
  }
}

}  // namespace tavro::document
