// The output engine's reuse against a fresh engine: random edit scripts over generated
// documents (and over corpus documents when the corpus is there), and the counters
// that show what a layout after an edit did again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <variant>

#include "../../../../fuzz/incremental_layout_script.h"
#include "document/edit/body_edits.h"
#include "document/open/load_document.h"
#include "layout/cache/restart_cache.h"
#include "layout/entry/layout_document.h"
#include "layout/input/layout_input.h"
#include "support/corpus.h"
#include "text/font/builtin_fonts.h"

namespace incremental_layout_test {

using namespace tavro;
using namespace tavro::layout;
namespace script = tavro::fuzzing::incremental;

const text::FontDatabase& incremental_fonts() {
  static const text::FontDatabase database = text::load_builtin_fonts();
  return database;
}

std::vector<std::uint8_t> incremental_script_bytes(std::uint32_t seed, std::size_t size) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(IncrementalLayout, KeptEngineLaysOutAsAFreshOneAfterEveryEdit) {
  // Documents with sections, page-number starts, notes and bookmarks restart too: the
  // kept pages of some of their layouts are taken, some with paragraphs left unlaid-out.
  std::uint64_t rich_pages_reused = 0;
  std::uint64_t rich_paragraphs_on_kept_pages = 0;
  for (std::uint32_t seed = 1; seed <= 48; ++seed) {
    const std::vector<std::uint8_t> bytes = incremental_script_bytes(seed, 24 + 4 * (seed % 8));
    CacheStatistics last;
    script::run_script(
        bytes.data(), bytes.size(), incremental_fonts(),
        [&](std::size_t step, const std::string& difference) {
          ADD_FAILURE() << "seed " << seed << ", edit " << step << ": " << difference;
        },
        [&](const LayoutEngine& engine, const LayoutInput& input, std::size_t) {
          if (script::script_is_rich(input)) {
            rich_pages_reused += engine.cache_statistics.pages_reused - last.pages_reused;
            rich_paragraphs_on_kept_pages +=
                engine.cache_statistics.paragraphs_on_kept_pages - last.paragraphs_on_kept_pages;
          }
          last = engine.cache_statistics;
        });
  }
  EXPECT_GT(rich_pages_reused, 0u);
  EXPECT_GT(rich_paragraphs_on_kept_pages, 0u);
}

// A body of `count` one-line paragraphs on small pages.
// A layout input of the main part `xml` alone.
LayoutInput incremental_input_of(const std::string& xml) {
  LayoutInput input;
  auto read = oxml::read_document_part(xml);
  EXPECT_TRUE(read);
  if (read) input.body = std::move(*read);
  return input;
}

LayoutInput incremental_plain_input(std::size_t count) {
  std::string body = std::string("<w:document ") + script::kScriptNamespaces + "><w:body>";
  for (std::size_t i = 0; i < count; ++i) body += "<w:p><w:r><w:t>line " + std::to_string(i) + "</w:t></w:r></w:p>";
  body += "<w:sectPr><w:pgSz w:w=\"6000\" w:h=\"6000\"/><w:pgMar w:top=\"720\" w:right=\"720\" w:bottom=\"720\" "
          "w:left=\"720\" w:header=\"300\" w:footer=\"300\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
  return incremental_input_of(body);
}

LayoutResult incremental_run(LayoutEngine& engine, const LayoutInput& input) {
  auto result = run_document_layout(engine, input);
  EXPECT_TRUE(result) << (result ? "" : document::error_text(result.error()));
  return result ? std::move(*result) : LayoutResult{};
}

// Paragraphs not laid out again: taken from the paragraph cache, or left alone on kept pages.
std::uint64_t incremental_reused(const CacheStatistics& statistics) {
  return statistics.paragraph_hits + statistics.paragraphs_on_kept_pages;
}

std::string incremental_fresh_difference(const LayoutResult& kept, const LayoutInput& input) {
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  return script::script_layout_difference(kept, incremental_run(*engine, input));
}

TEST(IncrementalLayout, RepeatedLayoutLaysNothingOut) {
  LayoutInput input = incremental_plain_input(120);
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  LayoutResult first = incremental_run(*engine, input);
  const CacheStatistics before = engine->cache_statistics;
  EXPECT_EQ(before.paragraph_layouts, 120u);
  EXPECT_EQ(before.pages_paginated, first.pages.size());
  LayoutResult second = incremental_run(*engine, input);
  EXPECT_EQ(engine->cache_statistics.paragraph_layouts, before.paragraph_layouts);
  // Every page is kept, so not even the paragraph cache is asked.
  EXPECT_EQ(engine->cache_statistics.paragraphs_on_kept_pages, 120u);
  EXPECT_EQ(engine->cache_statistics.paragraph_hits, 0u);
  EXPECT_EQ(engine->cache_statistics.pages_paginated, before.pages_paginated);
  EXPECT_EQ(engine->cache_statistics.pages_reused, first.pages.size());
  EXPECT_EQ(script::script_layout_difference(first, second), "");
  // Each page is the same finished page again, and says so by its serial.
  ASSERT_EQ(first.page_serials.size(), first.pages.size());
  EXPECT_EQ(second.page_serials, first.page_serials);
  for (std::size_t i = 0; i < first.page_serials.size(); ++i) {
    EXPECT_NE(first.page_serials[i], 0u) << i;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(first.page_serials[i], first.page_serials[j]) << i << " " << j;
  }
}

TEST(IncrementalLayout, OneParagraphEditLaysOutOnlyUpToTheMeetingCheckpoint) {
  LayoutInput input = incremental_plain_input(400);
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  LayoutResult first = incremental_run(*engine, input);
  ASSERT_GT(first.pages.size(), 20u);
  const CacheStatistics before = engine->cache_statistics;
  auto& paragraph = std::get<oxml::CT_P>(input.body.body.items[200]);
  document::replace_paragraph_text(paragraph, "changed");
  LayoutResult second = incremental_run(*engine, input);
  EXPECT_EQ(engine->cache_statistics.paragraph_layouts - before.paragraph_layouts, 1u);
  EXPECT_EQ(incremental_reused(engine->cache_statistics) - incremental_reused(before), 399u);
  // Only the stretch from the restart page to where pagination meets the kept pages is
  // laid out (from the cache or afresh); the rest is not even looked up.
  EXPECT_GT(engine->cache_statistics.paragraphs_on_kept_pages - before.paragraphs_on_kept_pages, 300u);
  const std::uint64_t paginated = engine->cache_statistics.pages_paginated - before.pages_paginated;
  EXPECT_GE(paginated, 1u);
  EXPECT_LE(paginated, 2u);
  EXPECT_EQ(engine->cache_statistics.pages_reused - before.pages_reused + paginated, second.pages.size());
  EXPECT_EQ(incremental_fresh_difference(second, input), "");
  // The kept pages keep their serials, and only they: a serial met again is the same
  // page again; the pages made anew have serials never given before.
  ASSERT_EQ(second.page_serials.size(), second.pages.size());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < second.pages.size(); ++i) {
    const auto was = std::find(first.page_serials.begin(), first.page_serials.end(), second.page_serials[i]);
    if (was == first.page_serials.end()) continue;
    ++kept;
    EXPECT_EQ(*first.pages[was - first.page_serials.begin()], *second.pages[i]) << i;
  }
  EXPECT_EQ(kept + paginated, second.pages.size());
}

// Edits one after another in a long document, each followed by a layout without an
// edit, against a fresh engine every time: edits that let pagination meet the kept
// pages soon, and edits that move every later page (pagination does not meet them
// within the stretch laid out, and the rest is laid out after all). Faces first used
// after the change (a bold paragraph far on, an italic edit) keep the order in which
// a fresh layout meets them.
TEST(IncrementalLayout, SuccessiveEditsOfALongDocument) {
  std::string many_lines;
  for (int i = 0; i < 150; ++i) many_lines += "word ";
  struct Edit {
    const char* name;
    std::size_t at;
    void (*apply)(oxml::CT_P&, const std::string&);
  };
  const Edit edits[] = {
      {"short text", 200, [](oxml::CT_P& p, const std::string&) { document::replace_paragraph_text(p, "short"); }},
      {"pages longer", 120, [](oxml::CT_P& p, const std::string& text) { document::replace_paragraph_text(p, text); }},
      {"italic", 300, [](oxml::CT_P& p, const std::string&) { document::run_properties_for_edit(p.runs[0]).italic = true; }},
      {"keeps with next", 250, [](oxml::CT_P& p, const std::string&) { p.properties.emplace().keep_next = true; }},
      {"back to one line", 120, [](oxml::CT_P& p, const std::string&) { document::replace_paragraph_text(p, "line"); }},
      {"first paragraph", 0, [](oxml::CT_P& p, const std::string& text) { document::replace_paragraph_text(p, text); }},
      {"last paragraph", 399, [](oxml::CT_P& p, const std::string& text) { document::replace_paragraph_text(p, text); }},
  };
  LayoutInput input = incremental_plain_input(400);
  document::run_properties_for_edit(std::get<oxml::CT_P>(input.body.body.items[380]).runs[0]).bold = true;
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  (void)incremental_run(*engine, input);
  for (const Edit& edit : edits) {
    edit.apply(std::get<oxml::CT_P>(input.body.body.items[edit.at]), many_lines);
    LayoutResult edited = incremental_run(*engine, input);
    EXPECT_EQ(incremental_fresh_difference(edited, input), "") << edit.name;
    const CacheStatistics before = engine->cache_statistics;
    EXPECT_EQ(script::script_layout_difference(edited, incremental_run(*engine, input)), "") << edit.name;
    EXPECT_EQ(engine->cache_statistics.paragraph_layouts, before.paragraph_layouts) << edit.name;
    EXPECT_EQ(engine->cache_statistics.pages_paginated, before.pages_paginated) << edit.name;
  }
}

// A body of `count` one-line paragraphs, every tenth beginning a new page: pagination
// meets the kept pages again at the next such paragraph after an edit.
LayoutInput incremental_chapters_input(std::size_t count) {
  LayoutInput input = incremental_plain_input(count);
  for (std::size_t i = 0; i < count; i += 10) {
    std::get<oxml::CT_P>(input.body.body.items[i]).properties.emplace().page_break_before = true;
  }
  return input;
}

// Insertions and removals move the source ids and structure nodes of every later
// paragraph: the kept pages after the change are still reused, as copies carrying the
// new ids, and what a fresh engine lays out is what the kept one gives.
TEST(IncrementalLayout, InsertionsAndRemovalsReuseTheKeptPagesAfterThem) {
  struct Edit {
    const char* name;
    std::size_t at;
    int inserted;  // paragraphs inserted at `at`; negative: removed from `at` on
    bool meets;    // pagination meets the kept pages again after the change
  };
  const Edit edits[] = {
      {"one inserted", 55, 1, true},
      {"three inserted", 201, 3, true},
      {"one removed", 123, -1, true},
      {"a page-beginning paragraph removed", 150, -1, true},
      {"two removed across a page start: the pages close up", 309, -2, false},
      {"one inserted before everything", 0, 1, false},
      {"one appended", 400, 1, false},
      {"eight inserted: the page fills", 75, 8, true},
      {"nine inserted: the page runs over", 75, 9, false},
  };
  for (const Edit& edit : edits) {
    LayoutInput input = incremental_chapters_input(400);
    auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
    LayoutResult first = incremental_run(*engine, input);
    ASSERT_EQ(first.pages.size(), 40u) << edit.name;
    auto& items = input.body.body.items;
    if (edit.inserted > 0) {
      for (int k = 0; k < edit.inserted; ++k) {
        items.insert(items.begin() + static_cast<std::ptrdiff_t>(edit.at),
                     document::new_text_paragraph("inserted " + std::to_string(k)));
      }
    } else {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(edit.at),
                  items.begin() + static_cast<std::ptrdiff_t>(edit.at) - edit.inserted);
    }
    const CacheStatistics before = engine->cache_statistics;
    LayoutResult edited = incremental_run(*engine, input);
    EXPECT_EQ(incremental_fresh_difference(edited, input), "") << edit.name;
    const std::uint64_t paginated = engine->cache_statistics.pages_paginated - before.pages_paginated;
    const std::uint64_t reused = engine->cache_statistics.pages_reused - before.pages_reused;
    const std::uint64_t retagged = engine->cache_statistics.pages_retagged - before.pages_retagged;
    if (edit.meets) {
      EXPECT_LE(paginated, 2u) << edit.name;
      EXPECT_EQ(reused + paginated, edited.pages.size()) << edit.name;
      // The pages after the change show paragraphs whose ids moved; those before do not.
      EXPECT_GT(retagged, 0u) << edit.name;
      EXPECT_LT(retagged, edited.pages.size() - edit.at / 10) << edit.name;
      EXPECT_LE(engine->cache_statistics.paragraph_layouts - before.paragraph_layouts,
                static_cast<std::uint64_t>(std::max(edit.inserted, 0)))
          << edit.name;
    }
    // The pages as retagged are kept for the next layout, which lays nothing out.
    const CacheStatistics settled = engine->cache_statistics;
    EXPECT_EQ(script::script_layout_difference(edited, incremental_run(*engine, input)), "") << edit.name;
    EXPECT_EQ(engine->cache_statistics.paragraph_layouts, settled.paragraph_layouts) << edit.name;
    EXPECT_EQ(engine->cache_statistics.pages_paginated, settled.pages_paginated) << edit.name;
    EXPECT_EQ(engine->cache_statistics.pages_retagged, settled.pages_retagged) << edit.name;
  }
}

// Paragraphs laid out again after an insertion (the stretch from the restart page on)
// come from the paragraph cache with their runs retagged, not shaped again.
TEST(IncrementalLayout, ParagraphsWhoseIdsMovedAreRetaggedNotLaidOut) {
  LayoutInput input = incremental_plain_input(60);
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  (void)incremental_run(*engine, input);
  auto& items = input.body.body.items;
  items.insert(items.begin() + 3, document::new_text_paragraph("inserted"));
  const CacheStatistics before = engine->cache_statistics;
  LayoutResult edited = incremental_run(*engine, input);
  EXPECT_EQ(incremental_fresh_difference(edited, input), "");
  EXPECT_EQ(engine->cache_statistics.paragraph_layouts - before.paragraph_layouts, 1u);
  EXPECT_GE(engine->cache_statistics.paragraph_retags - before.paragraph_retags, 50u);
  items.erase(items.begin() + 10);
  EXPECT_EQ(incremental_fresh_difference(incremental_run(*engine, input), input), "");
}

// Former faults, each edit tried at every position of a small document:
// - a paragraph that began a page because it did not fit was restarted on that page
//   after it shrank, though it now fits on the page before;
// - a heading that moved onto the page where pagination met the old pages again had
//   its outline entry twice;
// - a heading that began a page because the paragraph it keeps with did not fit after
//   it was restarted on that page after that paragraph shrank.
TEST(IncrementalLayout, EditsAtEveryPositionOfASmallDocument) {
  // Two lines: a paragraph of fewer than three lines moves whole rather than split.
  std::string long_text;
  for (int i = 0; i < 12; ++i) long_text += "word ";
  for (std::size_t at = 0; at < 40; ++at) {
    for (int kind = 0; kind < 2; ++kind) {
      LayoutInput input = incremental_plain_input(40);
      auto& items = input.body.body.items;
      if (kind == 1) {
        for (std::size_t k = 0; k < items.size(); k += 5) {
          auto& p = std::get<oxml::CT_P>(items[k]);
          p.properties.emplace().keep_next = true;
          p.properties->outline_lvl = 0;
        }
      }
      document::replace_paragraph_text(std::get<oxml::CT_P>(items[at]), long_text);
      if (kind == 1 && at > 0) std::get<oxml::CT_P>(items[at - 1]).properties.emplace().keep_next = true;
      auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
      (void)incremental_run(*engine, input);
      document::replace_paragraph_text(std::get<oxml::CT_P>(items[at]), "short");
      EXPECT_EQ(incremental_fresh_difference(incremental_run(*engine, input), input), "") << at << " " << kind;
      document::replace_paragraph_text(std::get<oxml::CT_P>(items[at]), long_text);
      EXPECT_EQ(incremental_fresh_difference(incremental_run(*engine, input), input), "") << at << " " << kind;
    }
  }
}

TEST(IncrementalLayout, UnchangedTablesAreShared) {
  std::string body = std::string("<w:document ") + script::kScriptNamespaces + "><w:body>";
  for (int i = 0; i < 6; ++i) {
    body += "<w:p><w:r><w:t>before " + std::to_string(i) + "</w:t></w:r></w:p><w:tbl><w:tblGrid><w:gridCol "
            "w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc><w:p><w:r><w:t>cell " +
            std::to_string(i) + "</w:t></w:r></w:p></w:tc><w:tc><w:tbl><w:tr><w:tc><w:p><w:r><w:t>nested</w:t>"
            "</w:r></w:p></w:tc></w:tr></w:tbl><w:p/></w:tc></w:tr></w:tbl>";
  }
  body += "</w:body></w:document>";
  LayoutInput input;
  input.body = *oxml::read_document_part(body);
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  (void)incremental_run(*engine, input);
  EXPECT_EQ(engine->cache_statistics.table_layouts, 6u);
  (void)incremental_run(*engine, input);
  EXPECT_EQ(engine->cache_statistics.table_layouts, 6u);
  EXPECT_EQ(engine->cache_statistics.table_hits, 6u);
  // A cell edit lays out that table alone; the others are shared.
  auto& table = std::get<oxml::CT_Tbl>(input.body.body.items[5]);
  document::set_cell_text(table.rows[0].cells[0].content, "edited");
  LayoutResult third = incremental_run(*engine, input);
  EXPECT_EQ(engine->cache_statistics.table_layouts, 7u);
  EXPECT_EQ(engine->cache_statistics.table_hits, 11u);
  EXPECT_EQ(incremental_fresh_difference(third, input), "");
  // A paragraph inserted before them gives their cell paragraphs, nested ones too, other
  // source ids: the tables are taken as copies carrying the moved ids.
  input.body.body.items.insert(input.body.body.items.begin(), oxml::BodyItem(document::new_text_paragraph("new")));
  LayoutResult fourth = incremental_run(*engine, input);
  EXPECT_EQ(engine->cache_statistics.table_layouts, 7u);
  EXPECT_EQ(engine->cache_statistics.table_hits, 17u);
  EXPECT_EQ(engine->cache_statistics.table_retags, 6u);
  EXPECT_EQ(incremental_fresh_difference(fourth, input), "");
  // Kept under the moved ids: the next run takes them as they are.
  (void)incremental_run(*engine, input);
  EXPECT_EQ(engine->cache_statistics.table_hits, 23u);
  EXPECT_EQ(engine->cache_statistics.table_retags, 6u);
  // A removal moves them back (to ids they may still be kept under); an edited table
  // among them is laid out.
  input.body.body.items.erase(input.body.body.items.begin());
  document::set_cell_text(std::get<oxml::CT_Tbl>(input.body.body.items[3]).rows[0].cells[0].content, "again");
  LayoutResult sixth = incremental_run(*engine, input);
  EXPECT_EQ(engine->cache_statistics.table_layouts, 8u);
  EXPECT_EQ(engine->cache_statistics.table_hits, 28u);
  EXPECT_EQ(incremental_fresh_difference(sixth, input), "");
}

TEST(IncrementalLayout, PlainHeadersAndFootersAreKept) {
  for (const bool page_number : {false, true}) {
    LayoutInput input = incremental_plain_input(60);
    input.body.body.section_properties->header_refs.push_back({oxml::HdrFtrType::Default, "rIdH", {}});
    input.body.body.section_properties->footer_refs.push_back({oxml::HdrFtrType::Default, "rIdF", {}});
    input.headers.emplace("rIdH", *script::script_story(true, "<w:p><w:r><w:t>head</w:t></w:r></w:p>"));
    input.footers.emplace("rIdF", *script::script_story(false, page_number ? "<w:p><w:fldSimple w:instr=\"PAGE\">"
                                                                             "<w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>"
                                                                           : "<w:p><w:r><w:t>foot</w:t></w:r></w:p>"));
    auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
    (void)incremental_run(*engine, input);
    EXPECT_EQ(engine->cache_statistics.header_footer_layouts, 2u);
    document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[30]), "edited");
    LayoutResult second = incremental_run(*engine, input);
    // A page number is filled in on every page: such a story is laid out every time,
    // beside the header, which is kept.
    EXPECT_EQ(engine->cache_statistics.header_footer_hits, page_number ? 1u : 2u);
    EXPECT_EQ(engine->cache_statistics.header_footer_layouts, page_number ? 3u : 2u);
    EXPECT_EQ(incremental_fresh_difference(second, input), "");
    input.headers["rIdH"] = *script::script_story(true, "<w:p><w:r><w:t>another head</w:t></w:r></w:p>");
    LayoutResult third = incremental_run(*engine, input);
    EXPECT_EQ(engine->cache_statistics.header_footer_hits, page_number ? 1u : 2u) << "a changed header";
    EXPECT_EQ(incremental_fresh_difference(third, input), "");
    // An insertion or removal in the body moves the stories' ids (they follow the
    // body's): they are kept all the same, carrying the moved ids.
    (void)incremental_run(*engine, input);
    std::uint64_t hits = engine->cache_statistics.header_footer_hits;
    const std::uint64_t layouts = engine->cache_statistics.header_footer_layouts;
    auto& items = input.body.body.items;
    for (const char* edit : {"insert", "insert two", "remove", "remove at the end"}) {
      const std::string_view e = edit;
      if (e == "insert") items.insert(items.begin() + 10, oxml::BodyItem(document::new_text_paragraph("new")));
      if (e == "insert two") {
        items.insert(items.begin(), oxml::BodyItem(document::new_text_paragraph("one")));
        items.insert(items.begin() + 40, oxml::BodyItem(document::new_text_paragraph("two")));
      }
      if (e == "remove") items.erase(items.begin() + 5);
      if (e == "remove at the end") items.erase(items.end() - 1);
      LayoutResult moved = incremental_run(*engine, input);
      hits += page_number ? 1 : 2;
      EXPECT_EQ(engine->cache_statistics.header_footer_hits, hits) << edit;
      if (!page_number) {
        EXPECT_EQ(engine->cache_statistics.header_footer_layouts, layouts) << edit;
      }
      EXPECT_EQ(incremental_fresh_difference(moved, input), "") << edit;
    }
  }
}

// A kept story is taken only under its whole key: a change of its kind, variant,
// section, relationship id or part lays it out again, as a fresh engine would; the run
// after takes it again under its new key.
TEST(IncrementalLayout, AChangedHeaderKeyLaysTheStoryOutAgain) {
  using Edit = std::function<void(LayoutInput&)>;
  const auto section = [](LayoutInput& in) -> oxml::CT_SectPr& { return *in.body.body.section_properties; };
  struct Case {
    const char* name;
    Edit edit;
  };
  const Case cases[] = {
      {"kind", [&](LayoutInput& in) {
         in.footers.emplace("rIdH2", *script::script_story(false, "<w:p><w:r><w:t>head</w:t></w:r></w:p>"));
         section(in).header_refs.clear();
         section(in).footer_refs = {{oxml::HdrFtrType::Default, "rIdH2", {}}};
       }},
      {"variant", [&](LayoutInput& in) {
         section(in).header_refs[0].hdr_ftr_type = oxml::HdrFtrType::First;
         section(in).title_pg = true;
       }},
      {"section", [&](LayoutInput& in) { section(in).header_distance = oxml::Twips{500}; }},
      {"relationship id", [&](LayoutInput& in) {
         in.headers.emplace("rIdH2", in.headers.at("rIdH"));
         in.headers.erase("rIdH");
         section(in).header_refs[0].rel_id = "rIdH2";
       }},
      {"part", [&](LayoutInput& in) {
         in.headers["rIdH"] = *script::script_story(true, "<w:p><w:r><w:t>head, changed</w:t></w:r></w:p>");
       }},
  };
  for (const Case& c : cases) {
    LayoutInput input = incremental_plain_input(60);
    section(input).header_refs.push_back({oxml::HdrFtrType::Default, "rIdH", {}});
    input.headers.emplace("rIdH", *script::script_story(true, "<w:p><w:r><w:t>head</w:t></w:r></w:p>"));
    auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
    (void)incremental_run(*engine, input);
    (void)incremental_run(*engine, input);
    const std::uint64_t hits = engine->cache_statistics.header_footer_hits;
    const std::uint64_t layouts = engine->cache_statistics.header_footer_layouts;
    ASSERT_EQ(hits, 1u) << c.name;
    c.edit(input);
    LayoutResult edited = incremental_run(*engine, input);
    EXPECT_EQ(engine->cache_statistics.header_footer_hits, hits) << c.name;
    EXPECT_EQ(engine->cache_statistics.header_footer_layouts, layouts + 1) << c.name;
    EXPECT_EQ(incremental_fresh_difference(edited, input), "") << c.name;
    LayoutResult again = incremental_run(*engine, input);
    EXPECT_EQ(engine->cache_statistics.header_footer_hits, hits + 1) << c.name;
    EXPECT_EQ(incremental_fresh_difference(again, input), "") << c.name;
  }
}

// A header with a watermark is kept as well as a plain one, each story on its own.
TEST(IncrementalLayout, HeadersWithWatermarksAreKept) {
  LayoutInput input = incremental_plain_input(60);
  input.body.body.section_properties->header_refs.push_back({oxml::HdrFtrType::Default, "rIdH", {}});
  input.body.body.section_properties->footer_refs.push_back({oxml::HdrFtrType::Default, "rIdF", {}});
  input.headers.emplace("rIdH", *script::script_story(
                                    true, "<w:p><w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                                          "style=\"position:absolute;width:200pt;height:60pt;rotation:315\" "
                                          "fillcolor=\"silver\"><v:textpath string=\"DRAFT\"/></v:shape></w:pict></w:r>"
                                          "<w:r><w:t>head</w:t></w:r></w:p>"));
  input.footers.emplace("rIdF", *script::script_story(false, "<w:p><w:r><w:t>foot</w:t></w:r></w:p>"));
  ASSERT_EQ(input.headers["rIdH"].watermarks.size(), 1u);
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  (void)incremental_run(*engine, input);
  ASSERT_TRUE(engine->header_footers);
  EXPECT_EQ(engine->header_footers->memo.stories.size(), 2u);
  EXPECT_GT(engine->header_footers->cost, 0u);
  document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[30]), "edited");
  LayoutResult second = incremental_run(*engine, input);
  EXPECT_EQ(engine->cache_statistics.header_footer_hits, 2u);
  EXPECT_EQ(engine->cache_statistics.header_footer_layouts, 2u);
  EXPECT_EQ(incremental_fresh_difference(second, input), "");
  // The watermark's shape changed: the snapshot's headers differ, nothing is taken.
  input.headers["rIdH"] = *script::script_story(
      true, "<w:p><w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"position:absolute;"
            "width:100pt;height:60pt\" fillcolor=\"red\"><v:textpath string=\"COPY\"/></v:shape></w:pict></w:r></w:p>");
  LayoutResult third = incremental_run(*engine, input);
  EXPECT_EQ(engine->cache_statistics.header_footer_hits, 2u);
  EXPECT_EQ(incremental_fresh_difference(third, input), "");
}

// A body of `count` one-line paragraphs in sections of 60: section breaks of each
// start kind, page numbers restarting (in roman numerals once) and a first-page
// header, with a footnote or endnote reference in every seventh paragraph.
LayoutInput incremental_sections_input(std::size_t count) {
  static const char* const kSections[] = {
      "<w:type w:val=\"nextPage\"/>",
      "<w:type w:val=\"continuous\"/>",
      "<w:type w:val=\"oddPage\"/><w:pgNumType w:start=\"7\"/>",
      "<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"2\"/><w:titlePg/>",
      "<w:type w:val=\"evenPage\"/>",
  };
  const std::string page = "<w:pgSz w:w=\"6000\" w:h=\"6000\"/><w:pgMar w:top=\"720\" w:right=\"720\" "
                           "w:bottom=\"720\" w:left=\"720\" w:header=\"300\" w:footer=\"300\" w:gutter=\"0\"/>";
  std::string body = std::string("<w:document ") + script::kScriptNamespaces + "><w:body>";
  for (std::size_t i = 0; i < count; ++i) {
    body += "<w:p>";
    if (i % 60 == 59) {
      body += std::string("<w:pPr><w:sectPr><w:headerReference w:type=\"first\" r:id=\"rIdH\"/>") +
              kSections[(i / 60) % 5] + page + "</w:sectPr></w:pPr>";
    }
    body += "<w:r><w:t>line " + std::to_string(i) + "</w:t></w:r>";
    if (i % 7 == 3) {
      body += std::string("<w:r><w:") + (i % 3 == 0 ? "endnote" : "footnote") + "Reference w:id=\"" +
              std::to_string(1 + i % script::kScriptNotes) + "\"/></w:r>";
    }
    body += "</w:p>";
  }
  body += "<w:sectPr><w:pgNumType w:start=\"3\"/>" + page + "</w:sectPr></w:body></w:document>";
  LayoutInput input;
  auto read = oxml::read_document_part(body);
  EXPECT_TRUE(read);
  if (read) input.body = std::move(*read);
  script::ScriptGenerator words(7);
  input.footnotes = script::script_notes(false, words);
  input.endnotes = script::script_notes(true, words);
  input.headers.emplace("rIdH", *script::script_story(true, "<w:p><w:r><w:t>first page</w:t></w:r></w:p>"));
  return input;
}

// Sections, page-number starts and note references no longer stop a restart: an edit
// in a later section paginates a page or two, and the pages before and after are the
// kept ones; moving a section break (the sections stay as they were) or editing the
// paragraph that carries one gives what a fresh engine gives.
TEST(IncrementalLayout, SectionsPageNumberStartsAndNotesRestart) {
  struct Edit {
    const char* name;
    void (*apply)(std::vector<oxml::BodyItem>&);
    bool meets;  // pagination meets the kept pages again a page or two on
  };
  const Edit edits[] = {
      {"text in the third section",
       [](std::vector<oxml::BodyItem>& items) {
         document::replace_paragraph_text(std::get<oxml::CT_P>(items[150]), "edited");
       },
       true},
      {"text in the continuous section",
       [](std::vector<oxml::BodyItem>& items) {
         document::replace_paragraph_text(std::get<oxml::CT_P>(items[100]), "edited");
       },
       true},
      {"a paragraph inserted in the roman section",
       [](std::vector<oxml::BodyItem>& items) {
         items.insert(items.begin() + 200, oxml::BodyItem(document::new_text_paragraph("inserted")));
       },
       false},
      {"text of a section-ending paragraph",
       [](std::vector<oxml::BodyItem>& items) {
         document::set_run_text(std::get<oxml::CT_P>(items[119]).runs[0], "the end of a section");
       },
       false},
      {"a section break moved on by one",
       [](std::vector<oxml::BodyItem>& items) {
         auto& from = std::get<oxml::CT_P>(items[179]);
         auto& to = std::get<oxml::CT_P>(items[180]);
         to.properties.emplace().sect_pr = std::move(from.properties->sect_pr);
         from.properties->sect_pr.reset();
       },
       false},
      {"a note reference removed",
       [](std::vector<oxml::BodyItem>& items) {
         document::replace_paragraph_text(std::get<oxml::CT_P>(items[213]), "no note now");
       },
       false},
  };
  for (const Edit& edit : edits) {
    LayoutInput input = incremental_sections_input(300);
    auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
    LayoutResult first = incremental_run(*engine, input);
    ASSERT_TRUE(engine->restart_cache.has_value()) << edit.name;
    ASSERT_GT(first.pages.size(), 20u);
    edit.apply(input.body.body.items);
    const CacheStatistics before = engine->cache_statistics;
    LayoutResult edited = incremental_run(*engine, input);
    EXPECT_EQ(incremental_fresh_difference(edited, input), "") << edit.name;
    const std::uint64_t paginated = engine->cache_statistics.pages_paginated - before.pages_paginated;
    const std::uint64_t reused = engine->cache_statistics.pages_reused - before.pages_reused;
    EXPECT_GT(reused, 0u) << edit.name;
    if (edit.meets) {
      EXPECT_LE(paginated, 2u) << edit.name;
      EXPECT_GT(engine->cache_statistics.paragraphs_on_kept_pages - before.paragraphs_on_kept_pages, 200u)
          << edit.name;
    }
    // Laid out again with nothing changed: every page is kept.
    const CacheStatistics settled = engine->cache_statistics;
    EXPECT_EQ(script::script_layout_difference(edited, incremental_run(*engine, input)), "") << edit.name;
    EXPECT_EQ(engine->cache_statistics.pages_paginated, settled.pages_paginated) << edit.name;
  }
}

// A heading that moves to the next page with the paragraph it keeps with has its
// outline entry on the page where it is drawn (it was on the page before), in a fresh
// layout as in a restarted one.
TEST(IncrementalLayout, MovedHeadingsKeepTheirOutlinePage) {
  for (std::size_t at = 5; at < 30; ++at) {
    LayoutInput input = incremental_plain_input(40);
    input.styles = *oxml::read_styles_part(
        std::string("<w:styles ") + script::kScriptNamespaces +
        "><w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:pPr><w:keepNext/>"
        "<w:outlineLvl w:val=\"0\"/></w:pPr></w:style></w:styles>");
    auto& heading = std::get<oxml::CT_P>(input.body.body.items[at]);
    heading.properties.emplace().style_id = "Heading1";
    document::replace_paragraph_text(heading, "heading");
    document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[at + 1]),
                                     "a paragraph long enough to take two lines of the narrow page");
    auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
    LayoutResult result = incremental_run(*engine, input);
    ASSERT_EQ(result.heading_outline.size(), 1u);
    ASSERT_FALSE(result.body_fragments[at].empty());
    EXPECT_EQ(result.heading_outline[0].page_index + 1, result.body_fragments[at][0].physical_page) << at;
    EXPECT_NEAR(result.heading_outline[0].y, result.body_fragments[at][0].bounds.y, 40.0) << at;
  }
}

// The fingerprint sees no property values: a bold-only or colour-only edit must still
// reach the pages.
TEST(IncrementalLayout, PropertyOnlyEditsChangeThePages) {
  struct Case {
    const char* name;
    void (*edit)(oxml::CT_RPr&);
  };
  const Case cases[] = {
      {"bold", [](oxml::CT_RPr& p) { p.bold = true; }},
      {"colour", [](oxml::CT_RPr& p) { p.color = "FF0000"; }},
      {"size", [](oxml::CT_RPr& p) { p.sz = oxml::HalfPoint{40}; }},
  };
  for (const Case& c : cases) {
    LayoutInput input = incremental_plain_input(60);
    auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
    LayoutResult first = incremental_run(*engine, input);
    auto& paragraph = std::get<oxml::CT_P>(input.body.body.items[30]);
    c.edit(document::run_properties_for_edit(paragraph.runs[0]));
    LayoutResult second = incremental_run(*engine, input);
    EXPECT_NE(script::script_layout_difference(first, second), "") << c.name;
    EXPECT_EQ(incremental_fresh_difference(second, input), "") << c.name;
  }
}

TEST(IncrementalLayout, ChangedDocumentWideInputsReuseNothing) {
  LayoutInput input = incremental_plain_input(50);
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  (void)incremental_run(*engine, input);
  const std::uint64_t hits = incremental_reused(engine->cache_statistics);
  input.auto_hyphenation = true;
  LayoutResult second = incremental_run(*engine, input);
  EXPECT_EQ(incremental_reused(engine->cache_statistics), hits);
  EXPECT_EQ(incremental_fresh_difference(second, input), "");
  (void)incremental_run(*engine, input);
  EXPECT_EQ(incremental_reused(engine->cache_statistics), hits + 50);  // the new snapshot holds
}

// A floating picture that wraps: once one is in the body, the kept paragraphs must be
// broken again around it, which a layout kept from a body without one cannot be.
TEST(IncrementalLayout, AWrappingFloatAddedToTheBodyReusesNoParagraph) {
  LayoutInput input = incremental_plain_input(40);
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  (void)incremental_run(*engine, input);
  const std::string anchored =
      std::string("<w:document ") + script::kScriptNamespaces +
      " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body><w:p><w:r><w:drawing>"
      "<wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" behindDoc=\"0\" relativeHeight=\"1\">"
      "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"margin\"><wp:posOffset>0</wp:posOffset>"
      "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
      "<wp:extent cx=\"1270000\" cy=\"1270000\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
      "<wp:docPr id=\"7\" name=\"F\"/><a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:blipFill>"
      "<a:blip r:embed=\"rIdPic\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:anchor>"
      "</w:drawing></w:r><w:r><w:t>float</w:t></w:r></w:p></w:body></w:document>";
  auto read = oxml::read_document_part(anchored);
  ASSERT_TRUE(read);
  input.body.body.items.insert(input.body.body.items.begin() + 2, read->body.items[0]);
  LayoutResult second = incremental_run(*engine, input);
  EXPECT_EQ(incremental_fresh_difference(second, input), "");
}

// The text pairs a run records are the bookmarks its REF fields read, each once, in
// order of first reading; the snapshot keeps them after every run that succeeds.
TEST(IncrementalLayout, TheSnapshotKeepsTheBookmarkTextsTheRunRead) {
  const auto input_with = [](const std::string& target) {
    const std::string xml = std::string("<w:document ") + script::kScriptNamespaces +
                            "><w:body><w:p><w:bookmarkStart w:id=\"1\" w:name=\"Second\"/><w:r><w:t>" + target +
                            "</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p><w:p><w:bookmarkStart w:id=\"2\" "
                            "w:name=\"First\"/><w:r><w:t>one</w:t></w:r><w:bookmarkEnd w:id=\"2\"/></w:p><w:p>"
                            "<w:fldSimple w:instr=\" REF First \"><w:r><w:t>x</w:t></w:r></w:fldSimple>"
                            "<w:fldSimple w:instr=\" REF Second \"><w:r><w:t>x</w:t></w:r></w:fldSimple>"
                            "<w:fldSimple w:instr=\" REF First \"><w:r><w:t>x</w:t></w:r></w:fldSimple></w:p>"
                            "</w:body></w:document>";
    return incremental_input_of(xml);
  };
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  (void)incremental_run(*engine, input_with("two"));
  ASSERT_TRUE(engine->snapshot);
  const std::vector<TextPair> read{{"First", "one"}, {"Second", "two"}};
  EXPECT_EQ(engine->text_pairs, read);
  EXPECT_EQ(engine->snapshot->retained_pairs, read);
  // The document-wide inputs are unchanged, so the snapshot stays; its pairs follow the run.
  (void)incremental_run(*engine, input_with("three"));
  const std::vector<TextPair> again{{"First", "one"}, {"Second", "three"}};
  EXPECT_EQ(engine->snapshot->retained_pairs, again);
}

// A paragraph whose properties hold an empty-element w:sectPr (kept as written, ending
// no section) no longer keeps the whole body from restarting.
TEST(IncrementalLayout, AnEmptySectionElementInAParagraphRestarts) {
  LayoutInput input = incremental_plain_input(400);
  auto read = oxml::read_document_part(std::string("<w:document ") + script::kScriptNamespaces +
                                       "><w:body><w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>empty section</w:t></w:r>"
                                       "</w:p></w:body></w:document>");
  ASSERT_TRUE(read);
  input.body.body.items[100] = read->body.items[0];
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  LayoutResult first = incremental_run(*engine, input);
  const CacheStatistics before = engine->cache_statistics;
  document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[300]), "changed");
  LayoutResult second = incremental_run(*engine, input);
  EXPECT_GT(engine->cache_statistics.pages_reused - before.pages_reused, first.pages.size() / 2);
  EXPECT_EQ(incremental_fresh_difference(second, input), "");
  document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[100]), "edited, still no section");
  LayoutResult third = incremental_run(*engine, input);
  EXPECT_EQ(incremental_fresh_difference(third, input), "");
}

// More paragraphs than the cache keeps: the document lays out as a fresh engine lays it
// out, and the cache stays within its budget.
TEST(IncrementalLayout, DocumentOverTheBudgetLaysOutWithoutStalePages) {
  LayoutInput input = incremental_plain_input(kParagraphCacheBudget.most_entries + 40);
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  (void)incremental_run(*engine, input);
  EXPECT_LE(engine->paragraph_cache.size(), kParagraphCacheBudget.most_entries);
  EXPECT_LE(engine->paragraph_cache.total(), kParagraphCacheBudget.total);
  document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[10]), "edited");
  LayoutResult second = incremental_run(*engine, input);
  EXPECT_LE(engine->paragraph_cache.size(), kParagraphCacheBudget.most_entries);
  EXPECT_EQ(incremental_fresh_difference(second, input), "");
  // The engine's whole budget in entries holds too, with the restart cache's pages.
  ASSERT_TRUE(engine->restart_cache);
  EXPECT_LE(engine->paragraph_cache.size() + engine->table_cache.size() +
                std::max(engine->restart_cache->pages.size(), engine->restart_cache->checkpoints.size()),
            kRestartMaxEntries);
}

// The cache keeps a page that packs in its packed form only, so that finishing the
// result changes the page in place rather than copying it; a page kept as it was
// shares its packed form with the cache before instead of holding a copy of it.
TEST(IncrementalLayout, KeptPagesShareTheirPackedFormAndHoldNoRecord) {
  LayoutInput input = incremental_chapters_input(200);
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  (void)incremental_run(*engine, input);
  ASSERT_TRUE(engine->restart_cache.has_value());
  std::vector<std::shared_ptr<const CompactPage>> before;
  for (const KeptPage& page : engine->restart_cache->pages) {
    EXPECT_TRUE(page.packed != nullptr);
    EXPECT_TRUE(page.held == nullptr);
    before.push_back(page.packed);
  }
  document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[105]), "edited");
  LayoutResult edited = incremental_run(*engine, input);
  EXPECT_EQ(incremental_fresh_difference(edited, input), "");
  ASSERT_TRUE(engine->restart_cache.has_value());
  const std::vector<KeptPage>& after = engine->restart_cache->pages;
  ASSERT_EQ(after.size(), before.size());
  std::size_t shared = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_TRUE(after[i].packed != nullptr) << i;
    EXPECT_TRUE(after[i].held == nullptr) << i;
    if (after[i].packed == before[i]) ++shared;
  }
  // Every page but the edited chapter's, and the one before it where pagination restarts.
  EXPECT_GE(shared, after.size() - 2);
  EXPECT_LT(shared, after.size());
  // The kept pages still give a fresh engine's result after the next edit.
  document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[12]), "edited again");
  EXPECT_EQ(incremental_fresh_difference(incremental_run(*engine, input), input), "");
}

std::size_t incremental_deferred(const LayoutResult& result) {
  return static_cast<std::size_t>(
      std::count_if(result.pages.begin(), result.pages.end(), [](const ResultPage& page) { return page.deferred(); }));
}

// A kept page that finishing needs nothing of stays packed in the result until its
// items are asked for, and is then the page an eager pass makes. After an insertion
// the kept pages' ids move, so they are unpacked (and retagged) in the pass.
TEST(IncrementalLayout, KeptPagesStayPackedUntilAskedFor) {
  LayoutInput input = incremental_chapters_input(300);
  auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
  LayoutResult first = incremental_run(*engine, input);
  EXPECT_EQ(incremental_deferred(first), 0u);
  document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[155]), "edited");
  LayoutResult edited = incremental_run(*engine, input);
  ASSERT_EQ(edited.pages.size(), first.pages.size());
  EXPECT_GE(incremental_deferred(edited), edited.pages.size() - 2);
  for (std::size_t i = 0; i < edited.pages.size(); ++i) {
    if (!edited.pages[i].deferred()) continue;
    EXPECT_EQ(edited.pages[i].header()->page_number, i + 1);
    EXPECT_TRUE(edited.pages[i].header()->items.empty());
  }
  // A run without an edit leaves every page packed, the last result's included.
  LayoutResult repeat = incremental_run(*engine, input);
  EXPECT_EQ(incremental_deferred(repeat), repeat.pages.size());
  EXPECT_EQ(incremental_fresh_difference(edited, input), "");
  EXPECT_EQ(incremental_deferred(edited), 0u) << "every page was asked for";
  EXPECT_EQ(script::script_layout_difference(repeat, edited), "");
  auto& items = input.body.body.items;
  items.insert(items.begin() + 5, oxml::BodyItem(document::new_text_paragraph("inserted")));
  LayoutResult inserted = incremental_run(*engine, input);
  EXPECT_EQ(incremental_deferred(inserted), 0u);
  EXPECT_EQ(incremental_fresh_difference(inserted, input), "");
  // The next edit after it finds its pages packed again.
  document::replace_paragraph_text(std::get<oxml::CT_P>(items[200]), "edited again");
  LayoutResult again = incremental_run(*engine, input);
  EXPECT_GE(incremental_deferred(again), again.pages.size() - 2);
  EXPECT_EQ(incremental_fresh_difference(again, input), "");
}

// What finishing fills on a page keeps it from being left packed: a footer's page
// number and page count, which an edit that adds pages changes on every page, kept or
// not; a page-reference target that an edit moves to a later page; a page background.
TEST(IncrementalLayout, PagesThatFinishingFillsAreNotLeftPacked) {
  struct Case {
    const char* name;
    const char* footer;
    bool background;
  };
  const Case cases[] = {
      {"page and count", "<w:p><w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple><w:r><w:t xml:space="
                         "\"preserve\"> of </w:t></w:r><w:fldSimple w:instr=\"NUMPAGES\"><w:r><w:t>1</w:t></w:r>"
                         "</w:fldSimple></w:p>", false},
      {"page reference", "<w:p><w:fldSimple w:instr=\"PAGEREF target\"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>",
       false},
      {"background", "<w:p><w:r><w:t>foot</w:t></w:r></w:p>", true},
  };
  std::string many_lines;
  for (int i = 0; i < 200; ++i) many_lines += "word ";
  const std::string target = std::string("<w:document ") + script::kScriptNamespaces +
                             "><w:body><w:p><w:bookmarkStart w:id=\"1\" w:name=\"target\"/><w:r><w:t>target</w:t>"
                             "</w:r><w:bookmarkEnd w:id=\"1\"/></w:p></w:body></w:document>";
  for (const Case& c : cases) {
    LayoutInput input = incremental_plain_input(300);
    input.body.body.section_properties->footer_refs.push_back({oxml::HdrFtrType::Default, "rIdF", {}});
    input.footers.emplace("rIdF", *script::script_story(false, c.footer));
    input.body.body.items[150] = std::move(oxml::read_document_part(target)->body.items.front());
    if (c.background) input.body.background = "<w:background w:color=\"FFFF00\"/>";
    auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
    LayoutResult first = incremental_run(*engine, input);
    for (const std::string& text : {std::string("edited"), many_lines, std::string("short again")}) {
      document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[40]), text);
      LayoutResult edited = incremental_run(*engine, input);
      if (c.background || std::string_view(c.name) == "page and count") {
        EXPECT_EQ(incremental_deferred(edited), 0u) << c.name;
      }
      EXPECT_EQ(incremental_fresh_difference(edited, input), "") << c.name << ": " << text.substr(0, 10);
    }
  }
}

TEST(IncrementalLayout, RestartCacheKeepsAtMostItsPageLimit) {
  for (const std::size_t pages : {kRestartMaxPages, kRestartMaxPages + 1}) {
    std::string body = std::string("<w:document ") + script::kScriptNamespaces + "><w:body>";
    for (std::size_t i = 0; i < pages; ++i) {
      body += "<w:p><w:pPr><w:pageBreakBefore/></w:pPr><w:r><w:t>page</w:t></w:r></w:p>";
    }
    body += "</w:body></w:document>";
    LayoutInput input;
    input.body = *oxml::read_document_part(body);
    auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
    EXPECT_EQ(incremental_run(*engine, input).pages.size(), pages);
    EXPECT_EQ(engine->restart_cache.has_value(), pages <= kRestartMaxPages) << pages;
    const CacheStatistics before = engine->cache_statistics;
    document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[pages / 2]), "edited");
    LayoutResult second = incremental_run(*engine, input);
    EXPECT_EQ(incremental_fresh_difference(second, input), "") << pages;
    EXPECT_EQ(engine->cache_statistics.paragraph_layouts - before.paragraph_layouts, 1u) << pages;
    const std::uint64_t paginated = engine->cache_statistics.pages_paginated - before.pages_paginated;
    if (pages <= kRestartMaxPages) {
      // A thousand pages: from the page before the edit to the next checkpoint.
      EXPECT_LE(paginated, 2u);
      EXPECT_EQ(engine->cache_statistics.pages_reused - before.pages_reused, pages - paginated);
    } else {
      EXPECT_EQ(paginated, pages);  // nothing kept: paginated from the start
    }
  }
}

// A layout that fails (no face for any text: the engine's own database is empty and
// the document carries no font) leaves the engine usable: the next one, with the
// document's font back and an edit, gives a fresh engine's result. The fonts were
// numbered anew in between, so nothing kept from before may be taken.
TEST(IncrementalLayout, AFailedLayoutLeavesTheEngineUsable) {
  const std::string_view face = text::builtin_font_bytes(0);
  const EmbeddedFont font{"Embedded", SharedBytes(face)};
  LayoutInput input = incremental_plain_input(80);
  input.embedded_fonts = {font};
  auto engine = new_layout_engine(text::FontContext(text::FontDatabase{}));
  LayoutResult first = incremental_run(*engine, input);
  ASSERT_FALSE(first.pages.empty());
  input.embedded_fonts.clear();
  EXPECT_FALSE(run_document_layout(*engine, input));
  input.embedded_fonts = {font};
  document::replace_paragraph_text(std::get<oxml::CT_P>(input.body.body.items[40]), "edited");
  LayoutResult third = incremental_run(*engine, input);
  auto fresh_engine = new_layout_engine(text::FontContext(text::FontDatabase{}));
  EXPECT_EQ(script::script_layout_difference(third, incremental_run(*fresh_engine, input)), "");
}

// Corpus documents: a few edits each, the kept engine against a fresh one.
TEST(IncrementalLayout, CorpusDocumentsAfterEdits) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(*tavro::testing::corpus_dir())) {
    if (entry.path().extension() == ".docx") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::uint32_t tried = 0;
  // Every seventh document keeps the run time small while the set spans the corpus.
  for (std::size_t k = 0; k < paths.size(); k += 7) {
    auto document = document::open_document_from_path(paths[k].string());
    if (!document) continue;
    ++tried;
    LayoutInput input = build_layout_input(*document);
    auto engine = new_layout_engine(text::FontContext(incremental_fonts()));
    if (!run_document_layout(*engine, input)) continue;
    std::mt19937 random(tried);
    for (int step = 0; step < 3; ++step) {
      auto& items = input.body.body.items;
      if (items.empty()) break;
      const std::size_t at = random() % items.size();
      if (auto* p = std::get_if<oxml::CT_P>(&items[at])) {
        if (step == 1 && !p->runs.empty()) {
          document::run_properties_for_edit(p->runs[0]).bold = true;
        } else {
          document::replace_paragraph_text(*p, "edited " + std::to_string(step));
        }
      } else if (step == 2) {
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
      }
      auto kept = run_document_layout(*engine, input);
      auto fresh_engine = new_layout_engine(text::FontContext(incremental_fonts()));
      auto fresh = run_document_layout(*fresh_engine, input);
      ASSERT_EQ(static_cast<bool>(kept), static_cast<bool>(fresh)) << paths[k];
      if (kept) {
        EXPECT_EQ(script::script_layout_difference(*kept, *fresh), "") << paths[k] << " edit " << step;
      }
    }
  }
  EXPECT_GT(tried, 0u);
}

}  // namespace incremental_layout_test
