// Tests of src/oxml/common/property_values.cpp.
#include "oxml/common/property_values.h"

#include <gtest/gtest.h>

#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/tricky_start_tags.h"

namespace tavro::oxml {
namespace property_values_test {

// Reads border edges, shading, justification tokens and theme colour slots and checks the
// resulting values, the tokens and attributes kept beside them, and the errors. Tags are given as
// bare text without angle brackets, along with the Word prefixes in scope and the namespace
// bindings inherited from outside. Border edges are also written back, which shows that nothing
// read is lost. For borders and shading, slower reference readers fill the typed fields in one
// pass and collect the remaining attributes in a second, and the real readers are compared with
// them.
TEST(BorderEdge, Reading) {
  struct Case {
    std::string_view tag;
    ST_Border val;
    std::optional<uint32_t> sz;
    std::optional<std::string> token;
  };
  // Both nil and none read as ST_Border::None, so nil also keeps its token; without it a write
  // could not tell the two apart. A leading plus is accepted in a size: "+4" reads as 4.
  const Case cases[] = {
      {"w:top w:val=\"nil\"", ST_Border::None, std::nullopt, "nil"},
      {"w:top w:val=\"none\" w:sz=\"+4\"", ST_Border::None, 4u, std::nullopt},
      {"w:top w:val=\"threeDEngrave\"", ST_Border::ThreeDEngrave, std::nullopt, std::nullopt},
      // An art border: val keeps its earlier value, the token is kept for writing back.
      {"w:top w:val=\"single\" w:val2=\"x\" w:sz=\"8\"", ST_Border::Single, 8u, std::nullopt},
      {"w:top w:val=\"apples\" w:sz=\"8\"", ST_Border::None, 8u, "apples"},
      // Unprefixed attributes never count.
      {"w:top val=\"single\" sz=\"4\"", ST_Border::None, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto e = read_border_edge(c.tag, {"w"}, {});
    ASSERT_TRUE(e) << c.tag;
    EXPECT_EQ(e->val, c.val) << c.tag;
    EXPECT_EQ(e->sz, c.sz) << c.tag;
    EXPECT_EQ(e->val_token, c.token) << c.tag;
  }
  // A minus sign fails the whole reading; the size is not quietly left unset.
  auto minus = read_border_edge("w:top w:sz=\"-4\"", {"w"}, {});
  ASSERT_FALSE(minus);
  EXPECT_EQ(minus.error().to_string(), "parse int error: invalid digit found in string");
  // The faulty attribute is not a border property, yet its unknown reference still fails the edge,
  // and as an XML error, not a number error.
  auto undecodable = read_border_edge("w:top x=\"&bogus;\"", {"w"}, {});
  ASSERT_FALSE(undecodable);
  EXPECT_EQ(undecodable.error().kind(), xml::OxmlError::Kind::Xml);
}

// The element name is fixed, so an edge read under any Word prefix comes out as w:top and can be
// compared as text.
std::string written_edge(const CT_BorderEdge& e) {
  std::string out;
  xml::Writer w(out);
  w.begin_tag("w:top");
  write_border_edge_attributes(e, w);
  w.finish_empty();
  return out;
}

// Values with references are decoded before they are typed or kept; values without are
// taken as they stand.
TEST(BorderEdge, DecodedValues) {
  // Matching has to use the decoded text: sin&#x67;le must become single before the lookup, and
  // n&#x69;l must be recognised as nil so that its token is kept. The unknown a&amp;b is held as
  // a&b and escaped again on writing.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"w:top w:val=\"sin&#x67;le\" w:sz=\"&#x34;\" w:space=\"1\" w:color=\"&#x41;uto\"",
       "<w:top w:val=\"single\" w:sz=\"4\" w:space=\"1\" w:color=\"Auto\"/>"},
      {"w:top w:val=\"n&#x69;l\" w:themeColor=\"accent&#x31;\" w:shadow=\"1\"",
       "<w:top w:val=\"nil\" w:themeColor=\"accent1\" w:shadow=\"1\"/>"},
      {"w:top w:val=\"a&amp;b\" w:color=\"auto\"", "<w:top w:val=\"a&amp;b\" w:color=\"auto\"/>"},
  };
  for (const auto& [tag, written] : cases) {
    SCOPED_TRACE(std::string(tag));
    auto e = read_border_edge(tag, {"w"}, {});
    ASSERT_TRUE(e);
    EXPECT_EQ(written_edge(*e), written);
  }
  // &#x2D; is a minus sign, so the size decodes to -4 and gives the same error as a literal one.
  auto bad_size = read_border_edge("w:top w:color=\"&#x41;\" w:sz=\"&#x2D;4\"", {"w"}, {});
  ASSERT_FALSE(bad_size);
  EXPECT_EQ(bad_size.error().to_string(), "parse int error: invalid digit found in string");
}

TEST(BorderEdge, WritingKeepsTokensAndExtras) {
  auto e = read_border_edge("w:top w:val=\"nil\" w:sz=\"4\" w:space=\"1\" w:color=\"auto\" w:shadow=\"1\"", {"w"}, {});
  ASSERT_TRUE(e);
  EXPECT_EQ(written_edge(*e), "<w:top w:val=\"nil\" w:sz=\"4\" w:space=\"1\" w:color=\"auto\" w:shadow=\"1\"/>");
  // Here v is the Word prefix in scope, so v:val and v:frame count as Word attributes and are
  // written under w. The size, space and color that were not read are not written either.
  auto art = read_border_edge("v:top v:val=\"apples\" v:frame=\"1\"", {"v"}, {});
  ASSERT_TRUE(art);
  EXPECT_EQ(written_edge(*art), "<w:top w:val=\"apples\" w:frame=\"1\"/>");
}

// The attributes an edge keeps are what collecting the tag's extra attributes gives,
// whichever of them are Word's, foreign or declarations, in any order.
TEST(BorderEdge, KeptAttributesAreTheCollection) {
  // The prefix x is bound outside the tags, while y is declared by the tag that uses it, so both
  // sources of a binding are covered.
  const std::vector<NamespaceBinding> bindings = {{"x", "urn:x"}};
  const std::string_view tags[] = {
      "w:top w:val=\"single\" w:sz=\"4\" w:themeColor=\"accent1\" w:themeShade=\"BF\"",
      "w:top w:themeColor=\"a &amp; b\" w:val=\"single\" w:frame=\"1\"",
      "w:top w:val=\"single\" x:a=\"1\" w:themeColor=\"accent1\"",
      "w:top w:themeColor=\"accent1\" x:a=\"1\"",
      "w:top w:themeColor=\"accent1\" xmlns:y=\"urn:y\" y:b=\"2\"",
      "w:top w:a:val=\"single\" w:=\"3\" plain=\"4\" w:sz=\"8\"",
  };
  for (std::string_view tag : tags) {
    SCOPED_TRACE(tag);
    auto e = read_border_edge(tag, {"w"}, bindings);
    ASSERT_TRUE(e) << e.error().to_string();
    // These four names are the ones the edge holds in fields of its own. The collection has to
    // leave out exactly the same ones for the lists to match.
    auto collected = collect_extra_attributes(tag, {"w"}, bindings, {"val", "sz", "space", "color"});
    ASSERT_TRUE(collected);
    EXPECT_EQ(e->extra_attributes, *collected);
  }
}

TEST(Justification, Tokens) {
  // Several tokens share one value, so the spelling read is not recoverable: justify comes back
  // from st_jc_token as both.
  EXPECT_EQ(*parse_st_jc("justify"), ST_Jc::Both);
  EXPECT_EQ(*parse_st_jc("mediumKashida"), ST_Jc::Both);
  EXPECT_EQ(*parse_st_jc("distribute"), ST_Jc::Distribute);
  // An unknown justification is an error, unlike an unknown border val, which is kept as a token.
  auto bad = parse_st_jc("Left");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "invalid value: invalid ST_Jc: Left");
  EXPECT_EQ(st_jc_token(ST_Jc::Both), "both");
}

TEST(Shading, Reading) {
  // Without a val attribute the field still reads as clear.
  auto none = read_shading("w:shd", {"w"}, {});
  ASSERT_TRUE(none);
  EXPECT_EQ(none->val, "clear");
  // Shading goes by local name alone, so the foreign x:fill and the unprefixed color both fill
  // their fields, which border edges would not allow. The val is free text and is not checked
  // against a list.
  auto any = read_shading("w:shd w:val=\"weird\" x:fill=\"FF0000\" color=\"auto\" w:themeFill=\"bg1\"", {"w"}, {});
  ASSERT_TRUE(any);
  EXPECT_EQ(any->val, "weird");
  EXPECT_EQ(any->fill, "FF0000");
  EXPECT_EQ(any->color, "auto");
  EXPECT_EQ(any->extra_attributes, (std::vector<ExtraAttribute>{{"w:themeFill", "bg1", true}}));
}

// The readers in two walks, as they once were: every value decoded and the typed ones
// taken, then the rest collected from the tag again. The single walks must read alike.
Result<CT_BorderEdge, xml::OxmlError> border_edge_in_two_walks(std::string_view tag, const WordPrefixScope& prefixes,
                                                              const std::vector<NamespaceBinding>& bindings) {
  CT_BorderEdge edge;
  // Cleared by the first Word val, so a missing val stays distinct from one that says none.
  edge.val_absent = true;
  TAVRO_TRY(detail::for_each_decoded_attribute(tag, [&](const xml::Attribute& a, std::string value) -> detail::AttributeStep {
    if (is_word_attribute(a.name, "val", prefixes)) {
      edge.val_absent = false;
      // Should a second val follow, a token from the first must not outlive it: apples and then
      // single leaves Single with no token.
      edge.val_token.reset();
      if (std::optional<ST_Border> v = st_border_from_token(value)) edge.val = *v;
      // Three outcomes: single sets val and keeps no token, nil does both, and apples leaves val
      // alone and keeps only the token.
      if (!st_border_from_token(value) || value == "nil") edge.val_token = value;
    } else if (is_word_attribute(a.name, "sz", prefixes)) {
      // A bad number leaves the lambda as its error, which TAVRO_TRY hands on to the caller.
      TAVRO_ASSIGN_OR_RETURN(edge.sz, parse_u32_value(value));
    } else if (is_word_attribute(a.name, "space", prefixes)) {
      TAVRO_ASSIGN_OR_RETURN(edge.space, parse_u32_value(value));
    } else if (is_word_attribute(a.name, "color", prefixes)) {
      edge.color = std::move(value);
    }
    return Ok{};
  }));
  // Reached only when the first pass found no fault, so a bad size is reported ahead of anything
  // the collection might object to.
  TAVRO_ASSIGN_OR_RETURN(edge.extra_attributes,
                         collect_extra_attributes(tag, prefixes, bindings, {"val", "sz", "space", "color"}));
  return edge;
}

Result<CT_Shd, xml::OxmlError> shading_in_two_walks(std::string_view tag, const WordPrefixScope& prefixes,
                                                   const std::vector<NamespaceBinding>& bindings) {
  CT_Shd shd;
  shd.val_absent = true;
  TAVRO_TRY(detail::for_each_decoded_attribute(tag, [&](const xml::Attribute& a, std::string value) -> detail::AttributeStep {
    const std::string_view local = xml::local_name(a.name);
    if (local == "val") {
      shd.val = std::move(value);
      shd.val_absent = false;
    } else if (local == "color") {
      shd.color = std::move(value);
    } else if (local == "fill") {
      shd.fill = std::move(value);
    }
    return Ok{};
  }));
  TAVRO_ASSIGN_OR_RETURN(shd.extra_attributes, collect_all_attributes(tag, prefixes, bindings));
  // The fields were filled by local name, so the same test removes their attributes here: x:fill
  // goes. A declaration such as xmlns:fill has that local name too, but it binds a prefix and must
  // stay.
  std::erase_if(shd.extra_attributes, [](const ExtraAttribute& e) {
    const std::string_view local = xml::local_name(e.name);
    return !is_namespace_declaration(e.name) && (local == "val" || local == "color" || local == "fill");
  });
  return shd;
}

// The tricky tags and the typed attribute tags, read by the single walks and by the two
// walks they replaced: the same model, or the same first error.
TEST(SingleWalkReaders, ReadAsTheirTwoWalks) {
  // A change to what a reader keeps has to be made in its two-pass counterpart as well, or the two
  // models part.
  tavro::testing::expect_tricky_readings_alike(read_border_edge, border_edge_in_two_walks);
  tavro::testing::expect_tricky_readings_alike(read_shading, shading_in_two_walks);
}

TEST(ThemeColors, Slots) {
  ThemeColorTable table;
  table[ThemeColorSlot::Lt1] = "FFFFFF";
  table[ThemeColorSlot::Dk2] = "44546A";
  // bg1 and background1 are two names for the Lt1 slot, and text2 leads to Dk2.
  EXPECT_EQ(theme_color_slot_value(table, "bg1"), "FFFFFF");
  EXPECT_EQ(theme_color_slot_value(table, "background1"), "FFFFFF");
  EXPECT_EQ(theme_color_slot_value(table, "text2"), "44546A");
  // Neither tx1 nor accent3 names a filled slot; the lookup then gives nullopt, not an empty
  // string.
  EXPECT_EQ(theme_color_slot_value(table, "tx1"), std::nullopt);
  EXPECT_EQ(theme_color_slot_value(table, "accent3"), std::nullopt);
  EXPECT_EQ(theme_color_slot_from_name("followedHyperlink"), ThemeColorSlot::FolHlink);
  // The table's order is dk1, dk2, lt1, lt2 (not the scheme's dk1, lt1, dk2, lt2).
  EXPECT_EQ(static_cast<int>(ThemeColorSlot::Dk2), 1);
  EXPECT_EQ(static_cast<int>(ThemeColorSlot::Lt1), 2);
}

}  // namespace property_values_test
}  // namespace tavro::oxml
