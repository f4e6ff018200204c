/*
 * Checks when a laid-out header or footer may be carried over to a later run. The first tests
 * cover what is eligible: which raw fragments count as watermarks, and which parts hold nothing
 * but content that can be kept. The last lays a header out once, stores the story with its cache
 * key in a memo, then lays out edited copies of the input against copies of that memo. Reuse is
 * detected by pointer identity, so a story that was laid out again fails the comparison even if it
 * looks the same.
 */
#include "layout/cache/retained_header_footers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../../fuzz/incremental_layout_script.h"
#include "layout/flow/image_table.h"
#include "layout/flow/page_geometry.h"
#include "layout/flow/source_table.h"
#include "oxml/header_footer/header_footer_part.h"
#include "text/font/builtin_fonts.h"

namespace retained_header_footers_test {

using namespace tavro;
using namespace tavro::layout;

constexpr const char* kMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

TEST(RetainedHeaderFooters, WatermarkFragmentsByTheirNamespace) {
  const oxml::RootAttributeList none;
  // Root attributes stand for the declarations of the part that surrounds a fragment. Here v is
  // bound to the main namespace, which makes v:pict count although v is normally the VML prefix.
  const oxml::RootAttributeList v_is_main{{"xmlns:v", kMain}};
  const oxml::RootAttributeList main_elsewhere{{"xmlns:x", kMain}};
  const std::string main = kMain;
  struct Case {
    const char* name;
    std::string fragment;
    const oxml::RootAttributeList* declarations;
    bool watermark;
  };
  // A declaration on the element itself goes first, then those of the part. With neither, the w
  // prefix is accepted, unless the part binds the main namespace to some other prefix, as
  // main_elsewhere does with x.
  const Case cases[] = {
      {"w prefix, bound by the part", "<w:pict><v:shape/></w:pict>", &none, true},
      {"leading white space", " \r\n\t<w:pict/>", &none, true},
      {"w prefix, the main namespace bound elsewhere too", "<w:pict/>", &main_elsewhere, false},
      {"v prefix, undeclared", "<v:pict/>", &none, false},
      {"v prefix, the part binds it to the main namespace", "<v:pict/>", &v_is_main, true},
      {"v prefix, bound by the element", "<v:pict xmlns:v=\"" + main + "\"/>", &none, true},
      {"w prefix, bound by the element to another namespace", "<w:pict xmlns:w=\"urn:other\"/>", &none, false},
      {"the first declaration decides", "<w:pict xmlns:w=\"" + main + "\" xmlns:w=\"urn:other\">", &none, true},
      {"no prefix, no declaration", "<pict/>", &none, false},
      {"no prefix, declared", "<pict xmlns='" + main + "'/>", &none, true},
      {"another element", "<w:drawing/>", &none, false},
      {"a malformed attribute ends the scan", "<w:pict style=oops xmlns:w=\"urn:other\"/>", &none, true},
      {"a name that never ends", "<w:pict", &none, false},
      {"not an element", "text", &none, false},
      {"empty", "", &none, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_vml_watermark_fragment(c.fragment, *c.declarations), c.watermark) << c.name;
}

// Wraps the body in a header root that declares w and r. If reading fails, the check is recorded
// and an empty part is returned, so the caller's loop goes on to its next case.
oxml::CT_HdrFtr retained_part(const std::string& body) {
  auto part = oxml::read_header_footer_part(
      std::string("<w:hdr xmlns:w=\"") + kMain +
      "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + body + "</w:hdr>");
  EXPECT_TRUE(part);
  return part ? *part : oxml::CT_HdrFtr{};
}

TEST(RetainedHeaderFooters, PartsThatMayBeKept) {
  // The v:textpath inside the shape is what sets this apart from the plain v:rect picture in the
  // table below, which may not be kept.
  const std::string watermark =
      "<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"width:100pt;height:50pt\">"
      "<v:textpath string=\"DRAFT\"/></v:shape></w:pict></w:r>";
  struct Case {
    const char* name;
    std::string body;
    bool retainable;
  };
  // Text and watermarks may be kept in any number. One page field, footnote reference, other
  // picture, table or bookmark is enough to rule the whole part out.
  const Case cases[] = {
      {"plain text", "<w:p><w:r><w:t>head</w:t></w:r></w:p>", true},
      {"a watermark beside the text", "<w:p>" + watermark + "<w:r><w:t>head</w:t></w:r></w:p>", true},
      {"two watermarks", "<w:p>" + watermark + "</w:p><w:p>" + watermark + "</w:p>", true},
      {"a page number", "<w:p><w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>", false},
      {"a footnote reference", "<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>", false},
      {"a picture that is no watermark", "<w:p><w:r><w:pict><v:rect xmlns:v=\"urn:schemas-microsoft-com:vml\"/>"
                                         "</w:pict></w:r></w:p>",
       false},
      {"a table", "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>", false},
      {"a bookmark", "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:bookmarkEnd w:id=\"1\"/></w:p>", false},
  };
  for (const Case& c : cases) {
    const oxml::CT_HdrFtr part = retained_part(c.body);
    EXPECT_EQ(header_footer_part_is_retainable(part), c.retainable) << c.name << ": " << part.watermarks.size();
  }
}

// A story kept from an earlier run is taken for a reference only when the whole key
// holds; otherwise it is laid out again, for that reference and the later ones.
TEST(RetainedHeaderFooters, AKeptStoryIsTakenOnlyUnderItsWholeKey) {
  static const text::FontDatabase database = text::load_builtin_fonts();
  // Builds a new input for each call, so an edit made for one case cannot reach the next. The
  // reference id in the section and the key in headers must be the same for the part to be found.
  const auto base_input = [] {
    LayoutInput input;
    oxml::CT_SectPr& section = input.body.body.section_properties.emplace();
    section.header_refs.push_back({oxml::HdrFtrType::Default, "rIdH", {}});
    input.headers.emplace("rIdH", *fuzzing::incremental::script_story(true, "<w:p><w:r><w:t>head</w:t></w:r></w:p>"));
    return input;
  };
  const ImageTable images = build_image_table({});
  const ObjectLookup objects;
  text::FontContext fonts(database);
  // The set of `input`'s section laid out against `memo`: its default header.
  const auto header_of = [&](const LayoutInput& input, HeaderFooterMemo& memo) {
    const SourceTable sources = build_source_table(input);
    ParagraphLayoutRegistry registry;
    std::vector<std::string> diagnostics;
    layout::detail::BlockContext context{input, objects, fonts, registry, diagnostics, sources};
    const oxml::CT_SectPr& section = *input.body.body.section_properties;
    auto set = lay_out_section_headers_footers(&section, page_geometry_of(&section), false, memo, context, images);
    EXPECT_TRUE(set);
    // A fatal assertion cannot be used in a lambda that returns a value, so a failed layout is
    // recorded above and a null story returned for the caller to assert on.
    if (!set) return std::shared_ptr<const HeaderFooterStory>();
    // The "variant" case turns the default reference into a first-page one, which leaves the
    // default header empty, so the first-page header is used instead.
    return set->default_variant.header ? set->default_variant.header : set->first.header;
  };

  const LayoutInput first = base_input();
  HeaderFooterMemo run;
  const std::shared_ptr<const HeaderFooterStory> laid = header_of(first, run);
  ASSERT_TRUE(laid);
  ASSERT_EQ(run.stories.size(), 1u);
  const HeaderFooterMemo::Key key = run.stories.begin()->first;
  HeaderFooterMemo kept;
  kept.stories.emplace(key, laid);
  // A kept story needs both entries under the same key: the story itself in stories, and in kept
  // the cache key that a later run is compared with.
  kept.kept.emplace(key, header_footer_cache_key(run, key, *first.header("rIdH")));
  ASSERT_TRUE(kept.kept.at(key));
  EXPECT_EQ(kept.kept.at(key)->uses.size(), 1u);

  struct Case {
    const char* name;
    std::function<void(LayoutInput&, HeaderFooterMemo&)> edit;
    bool taken;
  };
  const Case cases[] = {
      {"nothing", [](LayoutInput&, HeaderFooterMemo&) {}, true},
      {"variant", [](LayoutInput& in, HeaderFooterMemo&) {
         in.body.body.section_properties->header_refs[0].hdr_ftr_type = oxml::HdrFtrType::First;
       }, false},
      {"section", [](LayoutInput& in, HeaderFooterMemo&) {
         in.body.body.section_properties->header_distance = oxml::Twips{500};
       }, false},
      {"part", [](LayoutInput& in, HeaderFooterMemo&) {
         // The relationship id stays rIdH while the content changes, so this case shows that the
         // id alone does not identify a part.
         in.headers["rIdH"].paragraphs[0].runs[0].properties.emplace().bold = true;
       }, false},
      {"written bytes", [&](LayoutInput&, HeaderFooterMemo& memo) {
         // Copying the memo copies pointers, not the cache keys they point to. The key is
         // therefore cloned before the edit, or the one held by the shared memo would change too.
         auto changed = std::make_shared<HeaderFooterCacheKey>(*memo.kept.at(key));
         changed->part_xml += " ";
         memo.kept[key] = std::move(changed);
       }, false},
  };
  for (const Case& c : cases) {
    LayoutInput input = base_input();
    // A run removes kept entries that do not match, so each case works on its own copy.
    HeaderFooterMemo memo = kept;
    c.edit(input, memo);
    const std::shared_ptr<const HeaderFooterStory> shown = header_of(input, memo);
    ASSERT_TRUE(shown) << c.name;
    EXPECT_EQ(shown == laid, c.taken) << c.name;
    // A mismatch must also drop the kept entry, so that later references in the run do not take
    // the old story.
    EXPECT_EQ(memo.kept.count(key), c.taken ? 1u : 0u) << c.name;
  }
  // A story shown by more references than are recorded is not kept.
  HeaderFooterMemo crowded = run;
  // One use more than the limit is the smallest number that must be refused.
  crowded.uses[key].resize(kHeaderFooterUsesMax + 1);
  EXPECT_FALSE(header_footer_cache_key(crowded, key, *first.header("rIdH")));
  // The cost counts the written part and the fixed parts of the entry.
  const HeaderFooterCacheKey& cache_key = *kept.kept.at(key);
  // The right side is a lower bound, not the exact cost: a written part of 100 bytes must cost
  // more than 1064.
  EXPECT_GT(header_footer_story_cost(key, cache_key, *laid), 864 + cache_key.part_xml.size() * 2);
}

}  // namespace retained_header_footers_test
