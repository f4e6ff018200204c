// Tests of src/oxml/properties/run_property_overlay.cpp.
#include "oxml/properties/run_property_overlay.h"

#include <gtest/gtest.h>

namespace tavro::oxml {
namespace run_property_overlay_test {

// Sets one field of several different kinds (flag, string, struct, list, retained XML, tracked
// change), so a field the overlay wrongly clears, merges or copies shows up when the whole record
// is compared.
CT_RPr base() {
  CT_RPr t;
  t.bold = true;
  t.color = "FF0000";
  t.color_theme = "accent1";
  t.shading = CT_Shd{"clear", "auto", "EEEEEE", {}};
  t.language_extra_attributes = {{"x:a", "1"}};
  t.revision_xml = {"<w:kern/>"};
  t.revision_xml_positions = {{21, 0}};
  t.change = CT_Revision{RevisionKind::RunPropertyChange, 1, "A", std::nullopt, "<w:rPrChange/>"};
  return t;
}

TEST(RunPropertyOverlay, Table) {
  struct Case {
    const char* what;
    CT_RPr source;
    CT_RPr expected;
  };
  std::vector<Case> cases;
  cases.push_back({"fresh source changes nothing", CT_RPr{}, base()});
  {
    CT_RPr s;
    // Presence decides, not truth: an optional holding false is a value and turns off the bold
    // that base() sets.
    s.bold = false;
    CT_RPr e = base();
    e.bold = false;
    cases.push_back({"explicit false is set", s, e});
  }
  {
    CT_RPr s;
    s.shading = CT_Shd{};
    // An empty CT_Shd still counts as present. It replaces the struct as a unit, so the "EEEEEE"
    // fill of base() does not survive beside it.
    CT_RPr e = base();
    e.shading = CT_Shd{};
    cases.push_back({"shading replaced whole", s, e});
  }
  {
    CT_RPr s;
    s.color_theme = "accent2";
    CT_RPr e = base();
    e.color_theme = "accent2";
    cases.push_back({"theme colour alone leaves colour", s, e});
  }
  {
    CT_RPr s;
    s.language_extra_attributes = {{"y:b", "2"}};
    s.revision_xml = {"<w:foo/>"};
    s.revision_xml_positions = {{41, 0}};
    s.change.reset();
    s.underline_token = "wavyHeavy";
    // Only the attribute list differs from base(). The source's retained XML, its positions and
    // its lone underline_token are not expected in the result, and the tracked change of base()
    // stays although the source has none.
    CT_RPr e = base();
    e.language_extra_attributes = {{"y:b", "2"}};
    cases.push_back({"extra list replaced, retained XML never copied", s, e});
  }
  {
    CT_RPr s;
    s.sz = HalfPoint{0};
    s.kern = HalfPoint{0};
    s.style_id = "";
    CT_RPr e = base();
    e.sz = HalfPoint{0};
    e.kern = HalfPoint{0};
    e.style_id = "";
    cases.push_back({"zero and empty are set", s, e});
  }
  for (const Case& c : cases) {
    CT_RPr t = base();
    overlay_run_properties(t, c.source);
    EXPECT_EQ(t, c.expected) << c.what;
  }
}

TEST(CarryRunPropertyEdits, OnlyWhatTheEditChanged) {
  CT_RPr before;
  before.bold = true;
  before.sz = HalfPoint{20};
  before.underline_token = "dashLong";
  // Starting from a copy makes every later line a deliberate difference. The size, 20 in both
  // records, is no edit, so the target below keeps its own 28.
  CT_RPr after = before;
  after.bold.reset();               // cleared
  after.italic = true;              // set
  after.kern = HalfPoint{28};       // set
  after.underline = ST_Underline::Single;  // set, with its kept token dropped
  after.underline_token.reset();
  after.revision_xml = {"<w:kern/>"};  // not a property the edit carries
  after.revision_xml_positions = {{21, 0}};

  CT_RPr other = base();
  other.sz = HalfPoint{28};
  other.underline_token = "thick";
  CT_RPr expected = other;
  expected.bold.reset();
  expected.italic = true;
  expected.kern = HalfPoint{28};
  expected.underline = ST_Underline::Single;
  expected.underline_token.reset();
  EXPECT_TRUE(carry_run_property_edits(other, before, after));
  EXPECT_EQ(other, expected);  // its own size and retained XML stay
  // The first call reported true because it altered the target. Repeating it finds the values
  // already in place and reports false.
  EXPECT_FALSE(carry_run_property_edits(other, before, after));  // already edited
  CT_RPr same = base();
  // With equal before and after records there is nothing to carry, whatever the target holds.
  EXPECT_FALSE(carry_run_property_edits(same, before, before));
  EXPECT_EQ(same, base());
}

}  // namespace run_property_overlay_test
}  // namespace tavro::oxml
