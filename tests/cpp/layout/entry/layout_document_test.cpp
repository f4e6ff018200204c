/*
 * Checks the cached entry to document layout: what a result holds, when a stored one is handed
 * back, and how much work a new one costs. The layout and output modes keep separate results, and
 * both are dropped by an edit. The output engine stays in the document across edits, so the last
 * test reads its running counters to see which paragraphs were laid out again. The numbering
 * lookup is tried on a hand-made result, without any layout.
 */
#include "layout/entry/layout_document.h"

#include <gtest/gtest.h>

#include "document/edit/body_edits.h"
#include "document/model/commit_document_edit.h"
#include "layout/support/docx_fixture.h"
#include "layout/support/exact_geometry.h"

namespace layout_document_test {

using namespace tavro::layout;
using namespace tavro::layout::testing;

// A failure is recorded with EXPECT, since gtest's ASSERT macros cannot be used in a function that
// returns a value. The caller gets null and has to check it before use.
SharedLayoutResult layout_of(tavro::document::WordDocument& document,
                             LayoutCacheMode mode = LayoutCacheMode::Layout) {
  auto result = layout_document_cached(document, mode);
  EXPECT_TRUE(result) << (result ? "" : tavro::document::error_text(result.error()));
  return result ? *result : nullptr;
}

TEST(LayoutDocumentCached, EmptyBodyGivesOneLetterPage) {
  DocxFixture f;
  auto document = open_fixture(f);
  SharedLayoutResult result = layout_of(document);
  ASSERT_TRUE(result);
  ASSERT_EQ(result->pages.size(), 1u);
  EXPECT_EQ(result->pages[0]->page_number, 1u);
  EXPECT_EQ(result->pages[0]->displayed_page_number, 1u);
  // US Letter in points: 8.5 by 11 inches at 72 to the inch.
  EXPECT_EQ(result->pages[0]->width, 612);
  EXPECT_EQ(result->pages[0]->height, 792);
  EXPECT_TRUE(result->body_fragments.empty());
  // page() counts from 0, unlike page_number, so 1 is already past the only page.
  EXPECT_EQ(result->page(1), nullptr);
}

TEST(LayoutDocumentCached, CachedUntilAnEdit) {
  DocxFixture f;
  f.body_xml = exact_paragraph("a", 2) + exact_section(10);
  auto document = open_fixture(f);
  SharedLayoutResult first = layout_of(document);
  SharedLayoutResult second = layout_of(document);
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);  // the same shared result
  SharedLayoutResult output = layout_of(document, LayoutCacheMode::Output);
  EXPECT_NE(output, first);  // the modes never share a result
  EXPECT_FALSE(document.output_engine.empty());

  invalidate_layout_caches(document);
  SharedLayoutResult third = layout_of(document);
  // `first` is still held, so its address cannot have been reused, and a different pointer does
  // mean a new result.
  EXPECT_NE(third, first);
  EXPECT_EQ(third->pages.size(), first->pages.size());
  EXPECT_FALSE(document.output_engine.empty());  // the engine outlives the edit
}

TEST(LayoutDocumentCached, FragmentsOfEveryBodyItem) {
  DocxFixture f;
  f.body_xml = exact_paragraph("a", 3) + exact_paragraph("b", 2) + exact_section(10);
  auto document = open_fixture(f);
  SharedLayoutResult result = layout_of(document);
  ASSERT_TRUE(result);
  // The outer index is the body item, the inner one its fragments. The section properties at the
  // end of the body add no entry.
  ASSERT_EQ(result->body_fragments.size(), 2u);
  ASSERT_EQ(result->body_fragments[0].size(), 1u);
  const LayoutFragmentRecord& a = result->body_fragments[0][0];
  EXPECT_EQ(a.physical_page, 1u);
  EXPECT_NEAR(a.bounds.x, kLeftMargin, 0.5);
  EXPECT_NEAR(a.bounds.y, kTopMargin, 0.5);
  EXPECT_NEAR(a.bounds.height, 3 * kLineHeight, 0.5);
  EXPECT_NEAR(a.bounds.width, 612 - 2 * kLeftMargin, 0.5);
  const LayoutFragmentRecord& b = result->body_fragments[1][0];
  // Paragraph "b" starts right under the three lines of "a", with no space between them.
  EXPECT_NEAR(b.bounds.y, kTopMargin + 3 * kLineHeight, 0.5);
  EXPECT_FALSE(result->fonts.empty());
  ASSERT_EQ(result->sources.size(), 2u);
}

TEST(LayoutResult, NumberingEntryOfTheNthBodyParagraph) {
  LayoutResult result;
  // Source ids run 0, 1, 2 for a body, a header and a body paragraph, and list_contexts is indexed
  // by them. Body paragraph 1 is therefore source 2, whose entry is "2."; counting the header
  // would give source 1 and no entry. Body paragraph 0 has no context, and paragraph 2 does not
  // exist, so both give null.
  result.sources = {{{0}, SourceStory::body()}, {{0}, {SourceStoryKind::Header, "rId1", 0}}, {{1}, SourceStory::body()}};
  result.list_contexts.resize(3);
  result.list_contexts[2] = ListContext{};
  result.list_contexts[2]->full_number = "2.";
  EXPECT_EQ(numbering_entry_for_paragraph(result, 0), nullptr);
  ASSERT_NE(numbering_entry_for_paragraph(result, 1), nullptr);
  EXPECT_EQ(numbering_entry_for_paragraph(result, 1)->full_number, "2.");
  EXPECT_EQ(numbering_entry_for_paragraph(result, 2), nullptr);
}

}  // namespace layout_document_test

namespace layout_document_engine_test {

using namespace tavro::layout;
using namespace tavro::layout::testing;

// The reference points into the engine held by the document, so it is good only while that engine
// stays in its slot.
const CacheStatistics& output_statistics(tavro::document::WordDocument& document) {
  auto slot = document.output_engine.lock();
  return static_cast<LayoutEngine*>(slot.value.get())->cache_statistics;
}

// Paragraphs not laid out again: taken from the paragraph cache, or left alone on kept pages.
std::uint64_t paragraphs_reused(const CacheStatistics& statistics) {
  return statistics.paragraph_hits + statistics.paragraphs_on_kept_pages;
}

// The output engine stays in the document across edits and replacement by an edited
// copy, so the layout after an edit reuses the paragraphs the edit left alone; a clone
// starts without one.
TEST(LayoutDocumentCached, OutputEngineReusesAcrossEdits) {
  DocxFixture f;
  for (int i = 0; i < 6; ++i) f.body_xml += exact_paragraph(std::string(1, static_cast<char>('a' + i)), 2);
  f.body_xml += exact_section(5);
  auto document = open_fixture(f);
  auto first = layout_document_cached(document, LayoutCacheMode::Output);
  ASSERT_TRUE(first);
  EXPECT_EQ(output_statistics(document).paragraph_layouts, 6u);
  EXPECT_EQ(paragraphs_reused(output_statistics(document)), 0u);

  tavro::oxml::CT_P* p = tavro::document::paragraph_mut_invalidating_layout(document, 3);
  ASSERT_NE(p, nullptr);
  tavro::document::replace_paragraph_text(*p, "changed");
  auto second = layout_document_cached(document, LayoutCacheMode::Output);
  ASSERT_TRUE(second);
  // The counters run on from the first layout: 6 + 1 for the changed paragraph, with the other
  // five reused.
  EXPECT_EQ(output_statistics(document).paragraph_layouts, 7u);
  EXPECT_EQ(paragraphs_reused(output_statistics(document)), 5u);

  // A copy starts with an empty engine slot, so the commit below must keep the engine `document`
  // already has instead of taking over the copy's.
  tavro::document::WordDocument copy = document;
  EXPECT_TRUE(copy.output_engine.empty());
  tavro::document::commit_document_edit(document, std::move(copy));
  ASSERT_FALSE(document.output_engine.empty());
  auto third = layout_document_cached(document, LayoutCacheMode::Output);
  ASSERT_TRUE(third);
  EXPECT_NE(*third, *second);  // the replacement emptied the result slots
  EXPECT_EQ(output_statistics(document).paragraph_layouts, 7u);
  // 5 + 6 = 11: the result is new, but all six paragraphs have unchanged content and none is laid
  // out again.
  EXPECT_EQ(paragraphs_reused(output_statistics(document)), 11u);
  EXPECT_EQ((*third)->pages.size(), (*second)->pages.size());
}

}  // namespace layout_document_engine_test
