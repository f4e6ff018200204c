// Tests of src/oxml/properties/property_order.cpp.
#include "oxml/properties/property_order.h"

#include <gtest/gtest.h>

#include "oxml/properties/detail/property_slots.h"
#include "property_test_util.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace property_order_test {

using testing::ppr_of;
using testing::rpr_of;

// Merges the children retained in `p` into `modelled`, which stands for what a writer made from
// the model. Passing it in as text tests the ordering without the property writers.
std::string merged(const CT_PPr& p, std::string_view modelled) {
  std::string out;
  xml::Writer w(out);
  auto r = merge_retained_ppr_children(w, modelled, p);
  EXPECT_TRUE(r);
  return out;
}

// The same for runs. On failure the expectation is recorded, and the text written so far is
// returned for the comparison.
std::string merged(const CT_RPr& p, std::string_view modelled) {
  std::string out;
  xml::Writer w(out);
  auto r = merge_retained_rpr_children(w, modelled, p);
  EXPECT_TRUE(r);
  return out;
}

// A slot is an index into the schema order, and a name that is not found gives the size of the
// table: 36 for paragraphs, 41 for runs. Lookup is by exact local name, so "PStyle" and "w:pStyle"
// are both unknown.
TEST(PropertyOrder, SlotTables) {
  EXPECT_EQ(ppr_child_schema_slot("pStyle"), 0);
  EXPECT_EQ(ppr_child_schema_slot("framePr"), 4);
  EXPECT_EQ(ppr_child_schema_slot("pPrChange"), 35);
  EXPECT_EQ(ppr_child_schema_slot("PStyle"), 36);
  EXPECT_EQ(ppr_child_schema_slot("w:pStyle"), 36);
  EXPECT_EQ(rpr_child_schema_slot("rStyle"), 0);
  EXPECT_EQ(rpr_child_schema_slot("oMath"), 38);
  // Both names share slot 39, directly before w:rPrChange at 40.
  EXPECT_EQ(rpr_child_schema_slot("ins"), 39);
  EXPECT_EQ(rpr_child_schema_slot("del"), 39);
  EXPECT_EQ(rpr_child_schema_slot("rPrChange"), 40);
  EXPECT_EQ(rpr_child_schema_slot("foo"), 41);
  // Every name of both tables is found at its own index; names that only share a
  // length and first and last bytes with one are not.
  for (size_t i = 0; i < detail::kPprSlots.size(); ++i) EXPECT_EQ(ppr_child_schema_slot(detail::kPprSlots[i]), i);
  for (size_t i = 0; i < detail::kRprSlots.size(); ++i) EXPECT_EQ(rpr_child_schema_slot(detail::kRprSlots[i]), i);
  // "sHd" has the length and the outer letters of "shd", so a lookup that stopped at those would
  // accept it.
  for (std::string_view near : {"pStyla", "sHd", "numpr", "", "s", "bxCs", "sZ", "rStylf"}) {
    EXPECT_EQ(ppr_child_schema_slot(near), detail::kPprSlots.size()) << near;
    EXPECT_EQ(rpr_child_schema_slot(near), detail::kRprSlots.size()) << near;
  }
}

TEST(PropertyOrder, EqualPositionsKeepReadingOrder) {
  CT_PPr p;
  p.revision_xml = {"<a/>", "<b/>"};
  // With equal positions the index decides, so 0 comes before 1. An entry must not come before
  // itself, as a sort needs a strict order.
  p.revision_xml_positions = {{26, 0}, {26, 0}};
  EXPECT_TRUE(compare_ppr_children_canonical(p, 0, 1));
  EXPECT_FALSE(compare_ppr_children_canonical(p, 1, 0));
  EXPECT_FALSE(compare_ppr_children_canonical(p, 0, 0));
}

TEST(PropertyOrder, InterleavingParagraph) {
  struct Case {
    const char* what;
    std::string_view children;  // read with the paragraph reader
    std::string_view modelled;  // what a writer serializes from the model
    std::string_view expected;
  };
  const Case cases[] = {
      {"known child between modelled ones", "<w:pageBreakBefore/><w:framePr/><w:widowControl/>",
       "<w:pPr><w:pageBreakBefore/><w:widowControl/></w:pPr>",
       "<w:pPr><w:pageBreakBefore/><w:framePr/><w:widowControl/></w:pPr>"},
      {"foreign child before the jc it preceded", "<w:keepNext/><x:a xmlns:x=\"u\"/><w:jc w:val=\"left\"/>",
       "<w:pPr><w:keepNext/><w:jc w:val=\"left\"/></w:pPr>",
       "<w:pPr><w:keepNext/><x:a xmlns:x=\"u\"/><w:jc w:val=\"left\"/></w:pPr>"},
      {"trailing child last without a change", "<w:jc w:val=\"left\"/><w:foo/>",
       "<w:pPr><w:jc w:val=\"left\"/></w:pPr>", "<w:pPr><w:jc w:val=\"left\"/><w:foo/></w:pPr>"},
      {"collapse behind the change element",
       "<w:jc w:val=\"left\"/><w:pPrChange w:id=\"1\" w:author=\"A\"/><w:foo/>",
       "<w:pPr><w:jc w:val=\"left\"/><w:pPrChange w:id=\"1\" w:author=\"A\"/></w:pPr>",
       "<w:pPr><w:jc w:val=\"left\"/><w:foo/><w:pPrChange w:id=\"1\" w:author=\"A\"/></w:pPr>"},
      {"demoted change after sectPr, before the modelled change",
       "<w:pPrChange w:id=\"1\" w:author=\"A\"/><w:pPrChange w:id=\"2\" w:author=\"B\"/>",
       "<w:pPr><w:sectPr/><w:pPrChange w:id=\"2\" w:author=\"B\"/></w:pPr>",
       "<w:pPr><w:sectPr/><w:pPrChange w:id=\"1\" w:author=\"A\"/><w:pPrChange w:id=\"2\" w:author=\"B\"/></w:pPr>"},
      {"only unmodelled children", "<w:contextualSpacing/>", "<w:pPr></w:pPr>",
       "<w:pPr><w:contextualSpacing/></w:pPr>"},
      {"no modelled child, empty tag handed over", "<w:contextualSpacing/>", "<w:pPr/>",
       "<w:pPr><w:contextualSpacing/></w:pPr>"},
      {"second of two jc", "<w:jc w:val=\"left\"/><w:foo/><w:jc w:val=\"right\"/>",
       "<w:pPr><w:jc w:val=\"left\"/><w:jc w:val=\"right\"/></w:pPr>",
       "<w:pPr><w:jc w:val=\"left\"/><w:foo/><w:jc w:val=\"right\"/></w:pPr>"},
      {"live bidi copy is replaced by the model",
       "<w:bidi x:a=\"1\" xmlns:x=\"u\"/>", "<w:pPr><w:bidi/></w:pPr>", "<w:pPr><w:bidi/></w:pPr>"},
  };
  for (const Case& c : cases) {
    // The retained children and their positions come from the real reader, so these cases also
    // depend on the positions it records. A failed read ends the test, because `p` is dereferenced
    // next.
    auto p = ppr_of(c.children);
    ASSERT_TRUE(p) << c.what;
    EXPECT_EQ(merged(*p, c.modelled), c.expected) << c.what;
  }
}

TEST(PropertyOrder, SupersededBidiFollowsTheProperty) {
  // The later w:bidi is the live one. The earlier one is retained as source for its extra
  // attribute and is written in front of the modelled element.
  auto p = ppr_of("<w:bidi w:val=\"1\" x:a=\"1\" xmlns:x=\"u\"/><w:bidi/>");
  ASSERT_TRUE(p);
  EXPECT_EQ(merged(*p, "<w:pPr><w:bidi/></w:pPr>"),
            "<w:pPr><w:bidi w:val=\"1\" x:a=\"1\" xmlns:x=\"u\"/><w:bidi/></w:pPr>");
  // Once the property is cleared, the superseded copy must go as well. If it were still written,
  // its w:val="1" would be the only w:bidi left and would turn the property on again.
  CT_PPr cleared = *p;
  cleared.bidi.reset();
  EXPECT_EQ(merged(cleared, "<w:pPr></w:pPr>"), "<w:pPr></w:pPr>");
}

TEST(PropertyOrder, InterleavingRun) {
  // Slots 38, 39 and 40 in a row. The modelled w:b was not in the source, yet it sorts ahead of
  // the retained children, and both of those stay in front of the change.
  auto r = rpr_of("<w:oMath/><w:ins w:id=\"1\"/><w:rPrChange w:id=\"2\" w:author=\"A\"/>");
  ASSERT_TRUE(r);
  EXPECT_EQ(merged(*r, "<w:rPr><w:b/><w:rPrChange w:id=\"2\" w:author=\"A\"/></w:rPr>"),
            "<w:rPr><w:b/><w:oMath/><w:ins w:id=\"1\"/><w:rPrChange w:id=\"2\" w:author=\"A\"/></w:rPr>");
  // Superseded copy before the modelled rtl, a content copy after it, live copy unwritten.
  auto rtl = rpr_of("<w:rtl w:val=\"1\" x:a=\"1\" xmlns:x=\"u\"/><w:rtl x:b=\"1\" xmlns:x=\"u\"/>"
                    "<w:rtl><x:c xmlns:x=\"u\"/></w:rtl>");
  ASSERT_TRUE(rtl);
  EXPECT_EQ(merged(*rtl, "<w:rPr><w:rtl/></w:rPr>"),
            "<w:rPr><w:rtl w:val=\"1\" x:a=\"1\" xmlns:x=\"u\"/><w:rtl/><w:rtl><x:c xmlns:x=\"u\"/></w:rtl></w:rPr>");
}

TEST(PropertyOrder, LengthMismatchFallsBackToListOrder) {
  CT_PPr p;
  p.revision_xml = {"<w:foo/>", "<w:framePr/>"};
  // One position for two fragments cannot be paired up, so positions are ignored altogether.
  // Otherwise w:framePr, whose schema slot is 4, would stand before w:jc; instead both follow in
  // list order, in front of the change if there is one.
  p.revision_xml_positions = {{4, 0}};
  EXPECT_EQ(merged(p, "<w:pPr><w:pStyle w:val=\"A\"/><w:jc w:val=\"left\"/><w:pPrChange/></w:pPr>"),
            "<w:pPr><w:pStyle w:val=\"A\"/><w:jc w:val=\"left\"/><w:foo/><w:framePr/><w:pPrChange/></w:pPr>");
  EXPECT_EQ(merged(p, "<w:pPr><w:jc w:val=\"left\"/></w:pPr>"),
            "<w:pPr><w:jc w:val=\"left\"/><w:foo/><w:framePr/></w:pPr>");
}

// SourceChildOrder holds its first slots in place and the rest in a list: fed the same
// children, it gives what a plain list of every slot gives, on both sides of the switch.
TEST(PropertyOrder, SourceOrderAlikeInPlaceAndPastIt) {
  struct Plain {  // the order as one growing list
    std::vector<uint8_t> slots;
    bool keep = false;
    void add(uint8_t slot) {
      // The mask takes the repeat mark off so that bare slots are compared. Only a falling slot
      // counts as out of order: 5 then 5 does not, 5 then 0 does.
      if (!slots.empty() && slot < (slots.back() & ~kSourceRepeatBit)) keep = true;
      slots.push_back(slot);
    }
    void mark_last_as_repeat() {
      // Marks the slot added last, so an add must come first. A repeat makes the order worth
      // keeping even when the slots never fall.
      slots.back() |= kSourceRepeatBit;
      keep = true;
    }
    // An empty list means that the children were already in slot order and there is nothing to
    // record.
    std::vector<uint8_t> take() { return keep ? slots : std::vector<uint8_t>{}; }
  };
  constexpr size_t k = SourceChildOrder::kInline;
  enum class Twist { None, OutOfOrder, Repeat };
  // Sizes on both sides of the switch: up to k the slots fit in place, and from k + 1 on the list
  // is in use as well.
  for (size_t n : {size_t{0}, size_t{1}, size_t{2}, k - 1, k, k + 1, k + 2, 3 * k}) {
    for (Twist twist : {Twist::None, Twist::OutOfOrder, Twist::Repeat}) {
      // The twist falls at the start, around the switch and on the last child. The test for n == 0
      // keeps n - 1 from wrapping around to a huge index.
      for (size_t at : {size_t{0}, size_t{1}, k - 1, k, k + 1, n == 0 ? 0 : n - 1}) {
        // A twist past the last child would never happen and would only repeat the untwisted run.
        if (twist != Twist::None && at >= n) continue;
        SourceChildOrder order;
        Plain plain;
        for (size_t i = 0; i < n; ++i) {
          // Rising slots (a repeat of the slot before keeps it), below the repeat bit.
          uint8_t slot = static_cast<uint8_t>(i < 100 ? i : 100);
          // The first child has nothing before it to fall below. At index 1 the slot before is 0
          // too, so the order still counts as rising; from index 2 on, the 0 is a real step back.
          if (twist == Twist::OutOfOrder && i == at && i > 0) slot = 0;
          order.add(slot);
          plain.add(slot);
          if (twist == Twist::Repeat && i == at) {
            order.mark_last_as_repeat();
            plain.mark_last_as_repeat();
          }
        }
        // take() is compared for each combination, so the two must agree both on the slots and on
        // when nothing is kept.
        EXPECT_EQ(order.take(), plain.take()) << "n " << n << " twist " << static_cast<int>(twist) << " at " << at;
      }
    }
  }
}

}  // namespace property_order_test
}  // namespace tavro::oxml
