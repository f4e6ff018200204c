/*
 * Checks the two functions that rewrite the source ids on the runs of a laid out paragraph: one
 * gives all tagged runs a new id, the other shifts ids from a threshold upwards. Both edit the
 * paragraph in place, and 0 means untagged and has to stay 0. The tests build a paragraph with a
 * given id, change it, and compare it with one built from the expected id, so a missed run or a
 * change to any other compared value shows up. A separate walk lists the ids in order as a second
 * check.
 */
#include "layout/cache/block_retag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace block_retag_test {

using namespace tavro;
using namespace tavro::layout;
namespace li = tavro::text::line_item;
namespace ri = tavro::text::rich_item;

// Only the text and the source are set; the other members keep their defaults, so two runs built
// from the same arguments compare equal.
text::ShapedRun retag_run(const std::string& text, std::uint32_t source) {
  text::ShapedRun run;
  run.text = text;
  run.source = source;
  return run;
}

// Every kind of item that holds a run, at the top and nested in links and described
// pictures, some tagged with `source` and some untagged.
LaidOutParagraph retag_paragraph(std::uint32_t source) {
  LaidOutParagraph paragraph;
  text::LayoutLine line;
  line.items.push_back(li::Text{retag_run("plain", source)});
  text::GlyphRun glyphs;
  glyphs.run = retag_run("shaped", source);
  line.items.push_back(li::Shaped{glyphs});
  // A tab may or may not have a leader run. The pair makes the retagging cope with both.
  line.items.push_back(li::Tab{12, retag_run("....", source)});
  line.items.push_back(li::Tab{12, std::nullopt});
  // The label and the text after it are given 0 whatever `source` is, so a tagged paragraph also
  // holds runs that must not be touched.
  line.items.push_back(li::ListLabel{retag_run("1.", 0)});
  line.items.push_back(li::Text{retag_run("untagged", 0)});
  line.items.push_back(li::Link{"https://example.com/", 0, Box<text::LineItem>(li::Text{retag_run("link", source)})});
  // A link inside a description, with an image at the bottom: two levels to descend through and no
  // run to tag at the end.
  text::LineItem image = li::InlineImage{10, 10, 7};
  text::LineItem linked_image = li::Link{"#a", 0, Box<text::LineItem>(image)};
  line.items.push_back(li::Described{Box<text::LineItem>(linked_image), "alt", 4});
  paragraph.lines.push_back(line);
  paragraph.lines.push_back(text::LayoutLine{{li::Text{retag_run("second", source)}}});
  // The rich items are a second list with their own item types, so retagging the lines alone would
  // leave these ids stale. The reference makes the additions below go into the paragraph itself.
  auto& rich = paragraph.line_settings->items;
  rich.push_back(ri::Text{retag_run("plain", source)});
  rich.push_back(ri::Shaped{glyphs});
  rich.push_back(ri::LanguageText{retag_run("hyphenated", source), "en-US"});
  rich.push_back(ri::ListLabel{retag_run("1.", 0)});
  rich.push_back(ri::Link{"#b", 0, Box<text::RichTextItem>(ri::Text{retag_run("link", source)})});
  rich.push_back(ri::Tab{});
  return paragraph;
}

// The source of every run of the paragraph, in order, lines first.
std::vector<std::uint32_t> retag_sources(const LaidOutParagraph& paragraph) {
  // For retag_paragraph(5) this gives 5, 5, 5, 0, 0, 5, 5 from the lines and 5, 5, 5, 0, 5 from
  // the rich items. Tabs without a leader and images add nothing.
  std::vector<std::uint32_t> out;
  for (const text::LayoutLine& line : paragraph.lines) {
    for (const text::LineItem& top : line.items) {
      const text::LineItem* item = &top;
      // An item holds one alternative at a time, so at most one of the tests below matches in a
      // round. Links and descriptions set `inner` and the walk goes one level down; anything else
      // leaves it null and ends the loop.
      while (item != nullptr) {
        const text::LineItem* inner = nullptr;
        if (const auto* t = std::get_if<li::Text>(item)) out.push_back(t->run.source);
        if (const auto* s = std::get_if<li::Shaped>(item)) out.push_back(s->glyphs.run.source);
        if (const auto* tab = std::get_if<li::Tab>(item); tab != nullptr && tab->leader) {
          out.push_back(tab->leader->source);
        }
        if (const auto* label = std::get_if<li::ListLabel>(item)) out.push_back(label->run.source);
        if (const auto* link = std::get_if<li::Link>(item)) inner = &*link->item;
        if (const auto* described = std::get_if<li::Described>(item)) inner = &*described->item;
        item = inner;
      }
    }
  }
  // The same walk over the rich items, where a link is the only wrapper followed.
  for (const text::RichTextItem& top : paragraph.line_settings->items) {
    const text::RichTextItem* item = &top;
    while (item != nullptr) {
      const text::RichTextItem* inner = nullptr;
      if (const auto* t = std::get_if<ri::Text>(item)) out.push_back(t->run.source);
      if (const auto* s = std::get_if<ri::Shaped>(item)) out.push_back(s->glyphs.run.source);
      if (const auto* l = std::get_if<ri::LanguageText>(item)) out.push_back(l->run.source);
      if (const auto* label = std::get_if<ri::ListLabel>(item)) out.push_back(label->run.source);
      if (const auto* link = std::get_if<ri::Link>(item)) inner = &*link->item;
      item = inner;
    }
  }
  return out;
}

TEST(BlockRetag, TaggedRunsTakeTheNewIdAndUntaggedOnesStayUntagged) {
  struct Case {
    const char* name;
    std::uint32_t tagged_with;  // the paragraph's runs before
    std::uint32_t retag_to;
  };
  // The third case shows that retagging to 0 cannot be undone by a later call: once untagged, a
  // run is skipped, as the fourth case shows.
  const Case cases[] = {
      {"a moved id", 5, 9},
      {"the same id", 5, 5},
      {"an id of 0 untags", 5, 0},
      {"an untagged paragraph stays untagged", 0, 9},
  };
  for (const Case& c : cases) {
    LaidOutParagraph paragraph = retag_paragraph(c.tagged_with);
    // Taken before the call, because the paragraph is changed in place and the expected ids depend
    // on the old ones.
    const std::vector<std::uint32_t> was = retag_sources(paragraph);
    assign_block_item_tags(paragraph, c.retag_to);
    std::vector<std::uint32_t> expected = was;
    // With 5 before and 9 after, the list 5, 0, 5 becomes 9, 0, 9.
    for (std::uint32_t& id : expected) id = id != 0 ? c.retag_to : 0;
    EXPECT_EQ(retag_sources(paragraph), expected) << c.name;
    // Only the tags change: the paragraph equals one built with the new id.
    EXPECT_EQ(paragraph, retag_paragraph(c.tagged_with != 0 ? c.retag_to : 0)) << c.name;
    // Retagging again with the same id changes nothing more.
    LaidOutParagraph again = paragraph;
    // Here tagged runs already carry the new id, or 0 if they were untagged, so the second call
    // must find nothing to alter.
    assign_block_item_tags(again, c.retag_to);
    EXPECT_EQ(again, paragraph) << c.name;
  }
}

TEST(BlockRetag, MovedIdsAreOnlyThoseFromTheFirstMoved) {
  struct Case {
    const char* name;
    std::uint32_t tagged_with;
    std::uint32_t first_moved;
    // Signed and wider than the ids, so it can express a move down as well as up.
    std::int64_t by;
    std::uint32_t expected;  // the tagged runs' id after
  };
  // The threshold is compared with the old id and includes it: 11 moves to 12, and 12 moved by -2
  // becomes 10 even though that lies below 11. In the last case the threshold is 0, which an
  // untagged run would meet by comparison alone, so 0 has to be excluded separately or it would
  // turn into 4.
  const Case cases[] = {
      {"after the body: moved up", 12, 11, 3, 15},
      {"after the body: moved down", 12, 11, -2, 10},
      {"the first moved id itself", 11, 11, 1, 12},
      {"an id before the moved ones stays", 10, 11, 3, 10},
      {"untagged stays untagged", 0, 0, 4, 0},
  };
  for (const Case& c : cases) {
    LaidOutParagraph paragraph = retag_paragraph(c.tagged_with);
    move_block_item_tags(paragraph, c.first_moved, c.by);
    // The label and the untagged text are 0 in both paragraphs, so this also catches a shift
    // applied to them.
    EXPECT_EQ(paragraph, retag_paragraph(c.expected)) << c.name;
  }
}

}  // namespace block_retag_test
