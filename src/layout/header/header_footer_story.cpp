// Tested by tests/cpp/layout/header/header_footer_pages_test.cpp.
//
// The watermark comes first, so that its diagnostic precedes those of the paragraphs;
// then the blocks in part order: the tables and controls recorded before paragraph i,
// then paragraph i, and those recorded past the last paragraph at the end.
#include "layout/header/header_footer_story.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "layout/header/detail/story_table.h"
#include "layout/header/vml_watermark.h"

namespace tavro::layout {

// Lays out one header or footer part as a flat list of blocks and measures their total height.
// lay_out_header_footer_story interleaves two lists of the part, its paragraphs and its positioned
// blocks, using a cursor that only moves forward. Tables go to lay_out_story_table and content
// controls to lay_out_control, which appends to the same story, so the order of the calls is the
// order on the page. The first error returns at once and the partly built story is dropped.
double HeaderFooterStory::height() const {
  double height = 0;
  for (const HeaderFooterBlock& block : blocks) {
    if (block.paragraph) {
      height += block.paragraph->extra_height;
      for (const text::LayoutLine& line : block.paragraph->lines) height += line.height;
    } else if (block.table) {
      for (const TableRowLayout& row : block.table->layout->rows) height += row.height;
    }
  }
  return height;
}

namespace {

// The paragraphs and tables of a content control in order, nested controls opened
// with an explicit stack. Their paragraphs carry no source ids.
Result<void, document::TextLayoutError> lay_out_control(const oxml::CT_Sdt& control, double width,
                                                        detail::BlockContext& context, HeaderFooterStory& story) {
  std::vector<const oxml::ControlContent*> work;
  // Pushed last to first so that item 0 is popped first; empty content pushes nothing.
  for (std::size_t k = control.content.size(); k-- > 0;) work.push_back(&control.content[k]);
  while (!work.empty()) {
    const oxml::ControlContent* item = work.back();
    work.pop_back();
    if (const auto* p = std::get_if<oxml::CT_P>(item)) {
      std::uint8_t direction = 0;
      // The 0 after the width is the source id, meaning none.
      auto laid = layout_paragraph(*p, context.input, context.objects, context.fonts, context.registry,
                                   context.diagnostics, width, 0, nullptr, &direction);
      if (!laid) return Err(laid.error());
      story.blocks.push_back(
          HeaderFooterBlock{std::make_shared<const LaidOutParagraph>(std::move(*laid)), std::nullopt, direction});
    } else if (const auto* t = std::get_if<oxml::CT_Tbl>(item)) {
      TAVRO_ASSIGN_OR_RETURN(FlowTable laid, detail::lay_out_story_table(*t, width, context));
      story.blocks.push_back(HeaderFooterBlock{nullptr, std::move(laid), 0});
    } else if (const auto* nested = std::get_if<Box<oxml::CT_Sdt>>(item)) {
      // Nested items land on top of the stack, so they are finished before the outer control goes
      // on: P1, a control holding P2 and P3, then P4 come out as P1, P2, P3, P4.
      for (std::size_t k = (*nested)->content.size(); k-- > 0;) work.push_back(&(*nested)->content[k]);
    }
  }
  return Ok();
}

}  // namespace

Result<HeaderFooterStory, document::TextLayoutError> lay_out_header_footer_story(const oxml::CT_HdrFtr& part,
                                                                                const StoryPlacement& placement,
                                                                                detail::BlockContext& context,
                                                                                const ImageTable& images) {
  HeaderFooterStory story;
  if (placement.header && !part.watermarks.empty()) {
    TAVRO_ASSIGN_OR_RETURN(story.watermark, draw_vml_watermark(part.watermarks.front(), placement.rel_id,
                                                               placement.geometry, context.fonts, images,
                                                               context.diagnostics));
  }
  // Changed on a copy, so the caller's context keeps its own story_rel_id. Both the direct
  // paragraphs and, through story_context, the tables and controls use this copy.
  ObjectLookup objects = context.objects;
  objects.story_rel_id = placement.rel_id;
  detail::BlockContext story_context{context.input, objects, context.fonts, context.registry, context.diagnostics,
                                     context.sources};
  // Must equal the story build_source_table used for this part, with the same kind and
  // relationship id and a note id of 0; otherwise the lookups below return 0 and the paragraphs
  // lose their ids.
  const SourceStory key{placement.header ? SourceStoryKind::Header : SourceStoryKind::Footer,
                        std::string(placement.rel_id), 0};
  const double width = std::max(placement.width, 0.0);
  std::size_t next_block = 0;
  // next_block is captured by reference and carries over between calls, so a block is laid out
  // once. The loop stops at the first block positioned after the paragraph, so it counts on blocks
  // being sorted by position. With two paragraphs and blocks at 0, 2 and 2, the first block
  // precedes paragraph 0 and the others wait for the final call.
  auto blocks_before = [&](std::size_t paragraph) -> Result<void, document::TextLayoutError> {
    for (; next_block < part.blocks.size() && part.blocks[next_block].position <= paragraph; ++next_block) {
      const oxml::StoryBlock& block = part.blocks[next_block];
      if (const auto* table = std::get_if<oxml::CT_Tbl>(&block.content)) {
        TAVRO_ASSIGN_OR_RETURN(FlowTable laid, detail::lay_out_story_table(*table, width, story_context));
        story.blocks.push_back(HeaderFooterBlock{nullptr, std::move(laid), 0});
      } else {
        TAVRO_TRY(lay_out_control(std::get<oxml::CT_Sdt>(block.content), width, story_context, story));
      }
    }
    return Ok();
  };
  for (std::uint64_t i = 0; i < part.paragraphs.size(); ++i) {
    TAVRO_TRY(blocks_before(i));
    std::uint8_t direction = 0;
    auto laid = layout_paragraph(part.paragraphs[i], context.input, objects, context.fonts, context.registry,
                                 context.diagnostics, width, lookup_source_id(context.sources, key, {i}), nullptr,
                                 &direction);
    if (!laid) return Err(laid.error());
    story.blocks.push_back(
        HeaderFooterBlock{std::make_shared<const LaidOutParagraph>(std::move(*laid)), std::nullopt, direction});
  }
  // The largest position lets through all blocks still waiting, including those of a part with no
  // paragraphs, for which the loop above never runs.
  TAVRO_TRY(blocks_before(std::numeric_limits<std::size_t>::max()));
  return story;
}

}  // namespace tavro::layout
