// Which drawings of a paragraph become floating objects, with what content and in
// what order; and the text-box depth bound on a model nested past any reader's.
#include "layout/float/anchored_drawings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "layout/paragraph/laid_out_paragraph.h"
#include "layout/paragraph/paragraph_fixtures.h"

namespace anchored_drawings_test {

using namespace tavro;
using namespace tavro::layout;
using namespace tavro::layout::paragraph_fixtures;

oxml::CT_Drawing anchored(std::string embed, std::optional<std::string> chart, std::optional<oxml::CT_Shape> shape) {
  oxml::CT_Drawing d;
  d.anchor = oxml::CT_Anchor{};
  d.anchor->embed_id = std::move(embed);
  d.anchor->chart_rel_id = std::move(chart);
  d.anchor->shape = std::move(shape);
  return d;
}

oxml::CT_R run_of(std::vector<oxml::CT_Drawing> drawings, std::vector<oxml::CT_Drawing> alternates = {}) {
  oxml::CT_R run;
  for (oxml::CT_Drawing& d : drawings) run.content.push_back(oxml::Drawing{Box<oxml::CT_Drawing>(std::move(d))});
  for (oxml::CT_Drawing& d : alternates) run.alt_drawings.push_back(std::move(d));
  return run;
}

class AnchoredDrawingsTest : public ::testing::Test {
 protected:
  std::vector<AnchorRecord> collect(const oxml::CT_P& p) {
    auto records = collect_anchored_drawings(p, input, objects, fonts, registry, diagnostics);
    EXPECT_TRUE(records) << (records ? "" : records.error().message);
    return records ? std::move(*records) : std::vector<AnchorRecord>{};
  }
  text::FontContext fonts{text::load_builtin_fonts()};
  LayoutInput input = input_with_defaults();
  ObjectLookup objects;
  ParagraphLayoutRegistry registry;
  std::vector<std::string> diagnostics;
};

TEST(ShapeKindOf, PresetNamesCompareExactly) {
  const std::pair<std::optional<std::string>, ShapeKind> cases[] = {
      {"rect", ShapeKind::Rectangle},       {"line", ShapeKind::StraightLine},
      {"straightConnector1", ShapeKind::StraightLine}, {"Rect", ShapeKind::OtherShape},
      {"ellipse", ShapeKind::OtherShape},   {std::nullopt, ShapeKind::OtherShape},
  };
  for (const auto& [preset, kind] : cases) EXPECT_EQ(shape_kind_of(preset), kind) << preset.value_or("(none)");
}

TEST_F(AnchoredDrawingsTest, ContentKindsAndOrder) {
  oxml::CT_Drawing inline_picture;
  inline_picture.inline_ = oxml::CT_Inline{};
  inline_picture.inline_->embed_id = "rIdInline";
  oxml::CT_Drawing picture = anchored("rIdPic", std::nullopt, std::nullopt);
  picture.anchor->pos_h_offset = 12700 * 3;
  picture.anchor->extent_cx = 12700 * 40;
  picture.anchor->dist_l = 12700 * 2;
  picture.anchor->behind_doc = true;
  picture.anchor->wrap = oxml::WrapType::Tight;
  picture.anchor->pos_v_relative_from = oxml::ST_RelFromV::Line;
  oxml::CT_Shape filled;
  filled.preset = "rect";
  filled.solid_fill = "FF0000";
  const oxml::CT_P p = paragraph_of({
      run_of({inline_picture, picture}),
      run_of({anchored("rIdBoth", "rIdChart", std::nullopt), anchored("", std::nullopt, std::nullopt)},
             {anchored("", std::nullopt, filled)}),
  });
  const std::vector<AnchorRecord> records = collect(p);
  ASSERT_EQ(records.size(), 3u);
  // The anchored picture, not the inline one; lengths in points.
  ASSERT_TRUE(std::holds_alternative<AnchoredPicture>(records[0].content));
  EXPECT_EQ(std::get<AnchoredPicture>(records[0].content).image_key, kEmptyImageKey);
  EXPECT_DOUBLE_EQ(records[0].offset_x, 3);
  EXPECT_DOUBLE_EQ(records[0].width, 40);
  EXPECT_DOUBLE_EQ(records[0].dist_left, 2);
  EXPECT_TRUE(records[0].behind_text);
  EXPECT_EQ(records[0].wrap, oxml::WrapType::Tight);
  EXPECT_EQ(records[0].relative_v, oxml::ST_RelFromV::Line);
  EXPECT_EQ(records[0].object_id, 0u);
  // A picture and a chart: the chart; the empty anchor makes nothing; the alternate
  // content's shape follows the run's own drawings.
  EXPECT_TRUE(std::holds_alternative<AnchoredGroup>(records[1].content));
  const auto* box = std::get_if<AnchoredTextBox>(&records[2].content);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->kind, ShapeKind::Rectangle);
  EXPECT_EQ(box->fill, (text::Color{1, 0, 0, 1}));
  EXPECT_TRUE(box->paragraphs.empty());
}

// Text boxes nested 200 deep, as no reader would give: the bound lays out the outer
// ones with their text and reports the first box past it once.
TEST_F(AnchoredDrawingsTest, NestedTextBoxesStopAtTheirBound) {
  oxml::CT_P inner = paragraph_of({text_run("deepest")});
  for (int level = 0; level < 200; ++level) {
    oxml::CT_Shape shape;
    shape.text.emplace_back(std::move(inner));
    oxml::CT_Drawing d = anchored("", std::nullopt, std::move(shape));
    d.anchor->extent_cx = 12700 * 200;
    inner = paragraph_of({run_of({std::move(d)}), text_run("level")});
  }
  const std::vector<AnchorRecord> records = collect(inner);
  EXPECT_EQ(diagnostics, std::vector<std::string>{text_box_depth_diagnostic()});
  EXPECT_EQ(registry.text_box_depth, 0u);
  // Down the chain: kMaxTextBoxDepth boxes hold a laid-out paragraph, the next none.
  const std::vector<AnchorRecord>* level = &records;
  for (std::uint32_t depth = 0; depth <= kMaxTextBoxDepth; ++depth) {
    ASSERT_EQ(level->size(), 1u) << depth;
    const auto& box = std::get<AnchoredTextBox>(level->front().content);
    if (depth == kMaxTextBoxDepth) {
      EXPECT_TRUE(box.paragraphs.empty());
      break;
    }
    ASSERT_EQ(box.paragraphs.size(), 1u) << depth;
    level = &box.paragraphs.front()->anchored;
  }
}

}  // namespace anchored_drawings_test
