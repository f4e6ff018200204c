// Tested by tests/cpp/layout/toc/toc_page_numbers_test.cpp.
#include "layout/toc/toc_page_numbers.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "layout/entry/layout_document.h"
#include "text/page_item.h"

namespace tavro::layout {

namespace {

// Gives 0 for an item that is neither plain nor rich text, which the caller skips as having no
// source paragraph.
std::uint32_t source_of(const text::PageItem& item) {
  if (const auto* plain = std::get_if<text::PlainText>(&item)) return plain->source;
  if (const auto* rich = std::get_if<text::RichText>(&item)) return rich->source;
  return 0;
}

}  // namespace

Result<std::map<std::string, std::string, std::less<>>, document::DocumentError> resolve_toc_page_numbers(
    document::WordDocument& document, const std::map<std::string, std::size_t, std::less<>>& targets) {
  TAVRO_ASSIGN_OR_RETURN(SharedLayoutResult layout, layout_document_cached(document, LayoutCacheMode::Output));
  // Body paragraphs come first among the sources, in the document paragraph order.
  std::size_t body_sources = 0;
  // Counts only the leading run of body sources, stopping at the first other story, so the count
  // doubles as the highest source id that can name a body paragraph.
  while (body_sources < layout->sources.size() &&
         layout->sources[body_sources].story.kind == SourceStoryKind::Body) {
    ++body_sources;
  }
  std::unordered_map<std::size_t, const LayoutPageRecord*> wanted;  // paragraph -> its first page, nullptr = not seen
  // Bookmarks on the same paragraph share one entry, so `open` counts distinct paragraphs, not
  // targets.
  for (const auto& [name, paragraph] : targets) wanted.emplace(paragraph, nullptr);
  std::size_t open = wanted.size();
  std::vector<const std::vector<text::PageItem>*> stack;
  for (const SharedPage& page : layout->pages) {
    if (open == 0) break;
    // Nested item lists go on the stack and are read after the current one. The order within a
    // page does not matter, since only the page is recorded.
    stack.assign(1, &page->items);
    while (!stack.empty()) {
      const std::vector<text::PageItem>* list = stack.back();
      stack.pop_back();
      for (const text::PageItem& item : *list) {
        if (const auto* children = text::children_of(item)) stack.push_back(children);
        const std::uint32_t source = source_of(item);
        // Ids are one-based: with 5 body sources, id 5 is paragraph 4, while id 6 belongs to
        // another story and is skipped.
        if (source == 0 || source > body_sources) continue;
        auto it = wanted.find(source - 1);
        // Pages are walked in order and a filled entry is never overwritten, so a paragraph
        // running over several pages keeps its first.
        if (it == wanted.end() || it->second != nullptr) continue;
        it->second = page.get();
        --open;
      }
    }
  }
  std::map<std::string, std::string, std::less<>> texts;
  for (const auto& [name, paragraph] : targets) {
    const LayoutPageRecord* page = wanted.at(paragraph);
    if (page == nullptr) {
      return Err(document::DocumentError::other("table of contents page target " + name + " was not resolved"));
    }
    // The number as the page shows it, in its section's form ("iv", "100").
    texts.emplace(name, page->displayed_page_text.empty() ? std::to_string(page->displayed_page_number)
                                                          : page->displayed_page_text);
  }
  return texts;
}

}  // namespace tavro::layout
