// When a second pagination pass runs, and what it leaves out.
#include "layout/float/anchor_pass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace anchor_pass_test {

using namespace tavro;
using namespace tavro::layout;
using oxml::ST_RelFromV;
using oxml::WrapType;

// Builds a paragraph of one line, 12 high. Everything has to be set before the move into the
// shared pointer, since the paragraph is const from then on.
FlowItem anchor_pass_paragraph(std::vector<AnchorRecord> anchored, bool break_before = false) {
  LaidOutParagraph p;
  p.lines.resize(1);
  p.lines[0].height = 12;
  p.anchored = std::move(anchored);
  p.page_break_before = break_before;
  return FlowParagraph{std::make_shared<const LaidOutParagraph>(std::move(p)), false, 0, 0};
}

AnchorRecord anchor_pass_record(ST_RelFromV from, WrapType wrap) {
  AnchorRecord r;
  r.relative_v = from;
  r.wrap = wrap;
  r.width = 20;
  r.height = 20;
  return r;
}

// Two conditions must hold together: the vertical origin is the paragraph or the line, and the
// wrap is something other than None.
TEST(NeedsAnchorPass, OnlyWrappingParagraphRelativeFloats) {
  const std::pair<AnchorRecord, bool> cases[] = {
      {anchor_pass_record(ST_RelFromV::Paragraph, WrapType::Square), true},
      {anchor_pass_record(ST_RelFromV::Line, WrapType::TopAndBottom), true},
      {anchor_pass_record(ST_RelFromV::Paragraph, WrapType::None), false},
      {anchor_pass_record(ST_RelFromV::Page, WrapType::Square), false},
      {anchor_pass_record(ST_RelFromV::Margin, WrapType::Through), false},
  };
  for (const auto& [record, needed] : cases) {
    // The float sits in the second paragraph, so a check that stopped at the first item would
    // fail.
    const std::vector<FlowItem> items{anchor_pass_paragraph({}), anchor_pass_paragraph({record})};
    EXPECT_EQ(needs_anchor_pass(items), needed) << static_cast<int>(record.relative_v);
  }
}

// Restart checkpoints stand only where no float reaches: a pass that places a
// paragraph-relative float, and the second pass after it, record none.
TEST(PaginateWithAnchorPass, CheckpointsOnlyWithoutFloats) {
  // The floats here carry no picture and the text no notes, so empty tables are enough.
  const ImageTable images = build_image_table({});
  const FootnoteCache notes;
  struct Case {
    std::string name;
    std::vector<AnchorRecord> anchored;
    std::size_t checkpoints;
  };
  const Case cases[] = {
      {"no float", {}, 1},
      {"page float", {anchor_pass_record(ST_RelFromV::Page, WrapType::Square)}, 1},
      {"paragraph-relative float", {anchor_pass_record(ST_RelFromV::Paragraph, WrapType::Square)}, 0},
  };
  for (const Case& c : cases) {
    // The second paragraph breaks before itself, which gives two pages and one possible
    // checkpoint. The float belongs to the first paragraph and is therefore placed before that
    // break is reached. A page-relative float leaves the checkpoint standing, while a
    // paragraph-relative one brings the count to 0.
    const std::vector<FlowItem> items{FlowSectionStart{}, anchor_pass_paragraph(c.anchored),
                                      anchor_pass_paragraph({}, true)};
    const PaginationResult result = paginate_with_anchor_pass(items, notes, images);
    EXPECT_EQ(result.pages.size(), 2u) << c.name;
    // The page break's checkpoint, only without a float in the map.
    EXPECT_EQ(result.checkpoints.size(), c.checkpoints) << c.name;
  }
}

}  // namespace anchor_pass_test
