/*
 * Checks that a page stream taken from the cache yields the same file, byte for byte, as writing
 * the page afresh, and that its key changes with what the stream depends on. The tests climb from
 * the hash, whole and in pieces, through page_content_key to write_document_pdf with a
 * PageContentCache. The key tests edit copies of one sample page; the cache tests edit a Document,
 * which input() turns into a PdfInput. When serials are wanted, Voucher has to run before input().
 * The last_file() counts describe the latest write through that cache, so they are read before the
 * next one.
 */
#include "pdf/page_content_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <functional>
#include <utility>
#include <vector>

#include "pdf/detail/page_content_key.h"
#include "pdf/document_writer.h"
#include "pdf_test_support.h"

namespace page_content_cache_test {

using namespace tavro;
using namespace pdf_test_support;
using pdf::PageContentCache;
using pdf::PdfInput;
using pdf::detail::DocumentRegistries;
using pdf::detail::page_content_key;
using pdf::detail::SipKey;

TEST(PageContentKey, SipHashGivesTheReferenceDigests) {
  // Key 00 01 .. 0f; messages 00 01 .. (n - 1); digests as the reference lists them.
  const SipKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
  unsigned char message[16];
  for (unsigned i = 0; i < 16; ++i) message[i] = static_cast<unsigned char>(i);
  const pdf::detail::PageContentDigest empty = pdf::detail::siphash128(key, message, 0);
  EXPECT_EQ(empty.low, 0xe6a825ba047f81a3ULL);
  EXPECT_EQ(empty.high, 0x930255c71472f66dULL);
  const pdf::detail::PageContentDigest one = pdf::detail::siphash128(key, message, 1);
  EXPECT_EQ(one.low, 0x44af996bd8c187daULL);
  EXPECT_EQ(one.high, 0x45fc229b11597634ULL);
}

TEST(PageContentKey, SipHashReadsWholeWordsWhereverTheyLie) {
  // The same bytes give the same digest at every alignment, and each byte of a whole
  // word counts in its place (a word read in the wrong order would be the same digest
  // for the message with two of its bytes swapped).
  const SipKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
  // These are one word, a word with seven bytes over, two words, two words and one byte, and eight
  // words, so both the whole-word path and the tail are met.
  for (const std::size_t size : {8, 15, 16, 17, 64}) {
    std::vector<unsigned char> aligned(size);
    // Neighbouring bytes differ by 37 modulo 256 (11, 48, 85 and so on), so each swap below really
    // changes the message. With equal neighbours the swap would be no change and the inequality
    // would fail.
    for (std::size_t i = 0; i < size; ++i) aligned[i] = static_cast<unsigned char>(i * 37 + 11);
    // The furthest copy starts at offset 7 and is 64 bytes long, so it ends at 71, within the 80.
    unsigned char buffer[80];
    const pdf::detail::PageContentDigest digest = pdf::detail::siphash128(key, aligned.data(), size);
    for (std::size_t offset = 1; offset < 8; ++offset) {
      std::memmove(buffer + offset, aligned.data(), size);
      EXPECT_EQ(pdf::detail::siphash128(key, buffer + offset, size), digest) << size << " at " << offset;
    }
    // The swaps stay inside the first eight bytes, from pair 0 and 1 to pair 6 and 7, which each
    // listed size has as a whole word.
    for (std::size_t i = 0; i + 1 < 8; ++i) {
      std::vector<unsigned char> swapped = aligned;
      std::swap(swapped[i], swapped[i + 1]);
      EXPECT_NE(pdf::detail::siphash128(key, swapped.data(), size), digest) << size << " swap " << i;
    }
  }
}

TEST(PageContentKey, SipHashInPiecesIsTheDigestOfThePiecesJoined) {
  // Pieces of one byte, of a word, across the hasher's block and longer than it, empty
  // ones between, and a message ending on a word and off one.
  const SipKey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
  // This must be at least as long as the longest case, since the pieces are read from it one after
  // another. That case is "mixed", whose pieces add up to 599.
  std::vector<unsigned char> message(700);
  // The factor 131 is odd, so any 256 bytes in a row are all different, and a piece hashed from a
  // slightly wrong place shows in the digest.
  for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<unsigned char>(i * 131 + 7);
  const struct {
    const char* name;
    std::vector<std::size_t> pieces;
  } cases[] = {
      {"nothing", {}},
      {"one empty piece", {0}},
      {"bytes", std::vector<std::size_t>(300, 1)},
      {"words", std::vector<std::size_t>(40, 8)},
      {"a byte, then words off the word", {1, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8}},
      {"up to the block and one past", {127, 1, 1}},
      {"the block exactly, twice", {128, 128}},
      {"longer than the block", {3, 517, 5}},
      {"long, with empty pieces between", {0, 250, 0, 0, 251, 7, 0}},
      {"mixed", {1, 8, 3, 200, 1, 1, 16, 64, 5, 300}},
  };
  for (const auto& c : cases) {
    pdf::detail::SipStream stream(key);
    // Both the start of the next piece and, once the loop ends, the length of the joined message
    // that the one-call digest is taken over.
    std::size_t at = 0;
    for (const std::size_t piece : c.pieces) {
      stream.append(message.data() + at, piece);
      at += piece;
    }
    ASSERT_LE(at, message.size()) << c.name;
    EXPECT_EQ(stream.finish(), pdf::detail::siphash128(key, message.data(), at)) << c.name;
  }
}

// One item of every kind a kept page may hold, in a marked group.
std::vector<text::PageItem> every_kind() {
  text::PlainText plain;
  plain.glyph_ids = {3, 4};
  plain.advances = {5.5, 6};
  plain.text = "ab";
  plain.x = 10;
  plain.baseline = 20;
  plain.size = 11;
  plain.font = 1;
  // A source other than 0 ties the run to a paragraph. The range 0 to 2 spans the two characters
  // of "ab", and the rich run below has a different source, so the two start out as runs of
  // separate paragraphs.
  plain.source = 7;
  plain.source_start = 0;
  plain.source_end = 2;
  text::RichText rich;
  rich.glyph_ids = {8};
  rich.x_advances = {4};
  rich.y_advances = {0};
  rich.x_offsets = {0};
  rich.y_offsets = {0};
  rich.clusters = {{0, 1, 0, 1}};
  rich.text = "c";
  rich.x = 30;
  rich.baseline = 20;
  rich.size = 11;
  rich.font = 2;
  rich.source = 9;
  text::Group group;
  // Names node 2 of two_nodes(), so the group's role can be looked up when that tree is
  // registered.
  group.structure_element = 2;
  group.children = {plain, rich};
  std::vector<text::PageItem> items;
  // The positions are fixed: group at 0, line at 1, rectangle at 2, link at 3. plain_of, rich_of
  // and the edits in the tests index by them, so a new kind belongs at the end, and "item removed"
  // then drops that one instead of the link.
  items.push_back(std::move(group));
  items.push_back(text::Line{std::nullopt, {1, 2}, {3, 4}, 0.5, {0, 0, 0, 1}});
  items.push_back(text::FilledRect{{1, 2, 3, 4}, {1, 0, 0, 1}});
  items.push_back(text::Link{"https://example.com/", {5, 6, 7, 8}});
  return items;
}

// Gives a reference into the items, so an edit through it changes the page itself. It holds only
// while item 0 is the group with the plain run first; std::get throws if another kind stands
// there.
text::PlainText& plain_of(std::vector<text::PageItem>& items) {
  return std::get<text::PlainText>(std::get<text::Group>(items[0]).children[0]);
}
text::RichText& rich_of(std::vector<text::PageItem>& items) {
  return std::get<text::RichText>(std::get<text::Group>(items[0]).children[1]);
}

// A root with id 1 and one child with id 2, the node that the group of every_kind() names. The
// registries point at the tree, so the caller keeps it alive as long as they are used.
pdf::StructureTree two_nodes() {
  pdf::StructureTree tree;
  tree.nodes = {{1, 0, 0, {2}, {}}, {2, 1, 0, {}, {}}};
  return tree;
}

// Each case changes one thing in a fresh copy of the sample page and expects a key other than the
// unedited page's. A field added to an item needs a case here, or nothing notices when it is left
// out of the key.
TEST(PageContentKey, EveryFieldOfEveryItemEntersTheKey) {
  using Edit = std::function<void(std::vector<text::PageItem>&)>;
  const struct {
    const char* name;
    Edit edit;
  } cases[] = {
      {"plain glyph", [](auto& i) { plain_of(i).glyph_ids[1] = 5; }},
      {"plain advance", [](auto& i) { plain_of(i).advances[0] = 5.25; }},
      {"plain text", [](auto& i) { plain_of(i).text = "ac"; }},
      {"plain x", [](auto& i) { plain_of(i).x = 10.5; }},
      {"plain baseline", [](auto& i) { plain_of(i).baseline = 21; }},
      {"plain size", [](auto& i) { plain_of(i).size = 12; }},
      {"plain colour", [](auto& i) { plain_of(i).color.g = 0.5; }},
      {"plain alpha", [](auto& i) { plain_of(i).color.a = 0.5; }},
      {"plain font", [](auto& i) { plain_of(i).font = 3; }},
      {"plain source end", [](auto& i) { plain_of(i).source_end = 3; }},
      {"plain source start", [](auto& i) { plain_of(i).source_start = 1; }},
      {"plain untagged", [](auto& i) { plain_of(i).source = 0; }},
      {"plain bold", [](auto& i) { plain_of(i).bold = 1; }},
      {"plain italic", [](auto& i) { plain_of(i).italic = 1; }},
      {"plain note", [](auto& i) { plain_of(i).note_reference = text::NoteReference{1, 0}; }},
      {"plain number", [](auto& i) { plain_of(i).dynamic_number = text::CurrentPage{}; }},
      {"plain number format",
       [](auto& i) { plain_of(i).dynamic_number = text::CurrentPage{{std::nullopt, {"roman"}}}; }},
      {"plain glyph count", [](auto& i) { plain_of(i).glyph_ids.push_back(0); }},
      {"rich glyph", [](auto& i) { rich_of(i).glyph_ids[0] = 9; }},
      {"rich x advance", [](auto& i) { rich_of(i).x_advances[0] = 4.5; }},
      {"rich y advance", [](auto& i) { rich_of(i).y_advances[0] = 1; }},
      {"rich x offset", [](auto& i) { rich_of(i).x_offsets[0] = 1; }},
      {"rich y offset", [](auto& i) { rich_of(i).y_offsets[0] = 1; }},
      {"rich cluster", [](auto& i) { rich_of(i).clusters[0].char_end = 2; }},
      {"rich text", [](auto& i) { rich_of(i).text = "d"; }},
      {"rich language", [](auto& i) { rich_of(i).language = "en"; }},
      {"rich x", [](auto& i) { rich_of(i).x = 31; }},
      {"rich source offset", [](auto& i) { rich_of(i).source_offset = 4; }},
      {"rich same source as plain", [](auto& i) { rich_of(i).source = 7; }},
      {"rich direction", [](auto& i) { rich_of(i).direction = 2; }},
      {"rich bidi level", [](auto& i) { rich_of(i).bidi_level = 1; }},
      {"rich script", [](auto& i) { rich_of(i).script = 1; }},
      {"group structure", [](auto& i) { std::get<text::Group>(i[0]).structure_element = 0; }},
      {"group children", [](auto& i) { std::get<text::Group>(i[0]).children.pop_back(); }},
      {"group around the line",
       [](auto& i) {
         // The line itself is unchanged and merely moves one level down, so only the nesting can
         // tell this page from the base.
         text::Group g;
         g.children.push_back(i[1]);
         i[1] = std::move(g);
       }},
      {"line dash", [](auto& i) { std::get<text::Line>(i[1]).dash = std::pair(1.0, 1.0); }},
      {"line end", [](auto& i) { std::get<text::Line>(i[1]).to.y = 5; }},
      {"line width", [](auto& i) { std::get<text::Line>(i[1]).width = 1; }},
      {"rectangle", [](auto& i) { std::get<text::FilledRect>(i[2]).rect.height = 5; }},
      {"rectangle colour", [](auto& i) { std::get<text::FilledRect>(i[2]).color.r = 0; }},
      {"link target", [](auto& i) { std::get<text::Link>(i[3]).target = "https://example.org/"; }},
      {"link rectangle", [](auto& i) { std::get<text::Link>(i[3]).rect.x = 0; }},
      {"item order", [](auto& i) { std::swap(i[1], i[2]); }},
      {"item removed", [](auto& i) { i.pop_back(); }},
  };
  const pdf::StructureTree tree = two_nodes();
  DocumentRegistries registries;
  registries.structure = &tree;
  const SipKey key{1, 2};
  const std::vector<text::PageItem> base = every_kind();
  const auto base_key = page_content_key({base, 612, 792}, registries, key);
  // Stops the test if the base page has no key, because the inequalities below would then hold for
  // any page that gets one and prove nothing.
  ASSERT_TRUE(base_key);
  for (const auto& c : cases) {
    // Built anew for each case, so that edits do not pile up and a failure points at the one
    // named.
    std::vector<text::PageItem> items = every_kind();
    c.edit(items);
    EXPECT_NE(page_content_key({items, 612, 792}, registries, key), base_key) << c.name;
  }
  // The last three inputs lie outside the items: the page size, the registries and the hash key.
  // Each is varied alone against the same base.
  EXPECT_NE(page_content_key({base, 612, 800}, registries, key), base_key) << "page height";
  EXPECT_NE(page_content_key({base, 612, 792}, DocumentRegistries{}, key), base_key) << "untagged";
  EXPECT_NE(page_content_key({base, 612, 792}, registries, SipKey{1, 3}), base_key) << "hash key";
}

// Ids are reduced to how they relate. Sources 7 and 9 turned into 70 and 90 are still two
// different tagged paragraphs, so the key stays, while 7 and 7 or 7 and 0 are another pattern. A
// structure id counts by the node it leads to, not by its number.
TEST(PageContentKey, IdsCountOnlyAsTheyCompare) {
  const pdf::StructureTree tree = [] {
    pdf::StructureTree t;
    // Nodes 2 and 3 are alike except for their ids, so moving the group from one to the other
    // keeps the key. Node 4 has another kind and level, so moving it there does not.
    t.nodes = {{1, 0, 0, {2, 3, 4}, {}}, {2, 1, 0, {}, {}}, {3, 1, 0, {}, {}}, {4, 2, 1, {}, {}}};
    return t;
  }();
  DocumentRegistries registries;
  registries.structure = &tree;
  const SipKey key{5, 6};
  const std::vector<text::PageItem> base = every_kind();
  const auto base_key = page_content_key({base, 612, 792}, registries, key);
  const auto key_of = [&](const std::function<void(std::vector<text::PageItem>&)>& edit) {
    std::vector<text::PageItem> items = every_kind();
    edit(items);
    return page_content_key({items, 612, 792}, registries, key);
  };
  // Moved by an insertion before the page: the same stream.
  EXPECT_EQ(key_of([](auto& i) {
              plain_of(i).source = 70;
              rich_of(i).source = 90;
              std::get<text::Group>(i[0]).structure_element = 3;
            }),
            base_key);
  // A node of another role, two runs of one paragraph, or a source given to an untagged run.
  EXPECT_NE(key_of([](auto& i) { std::get<text::Group>(i[0]).structure_element = 4; }), base_key);
  EXPECT_NE(key_of([](auto& i) { rich_of(i).source = 7; }), base_key);
  EXPECT_NE(key_of([](auto& i) { rich_of(i).source = 0; }), base_key);
}

// The answers of the registries for the glyphs a page draws: each drawn glyph's CID
// and width in its embedded font, and whether the font is embedded at all.
TEST(PageContentKey, RegistryAnswersForTheGlyphsDrawn) {
  using pdf::detail::EmbeddedFont;
  using pdf::detail::FontObjectNumbers;
  // CIDs follow the order in which glyphs are added, with CID 0 already taken by glyph 0. Hence
  // the leading 0 in the widths: for glyphs {3, 4} and widths {0, 500, 600}, glyph 3 is CID 1 at
  // 500 and glyph 4 is CID 2 at 600.
  const auto embedded = [](std::vector<uint16_t> glyphs, std::vector<double> widths) {
    EmbeddedFont f;
    for (const uint16_t g : glyphs) f.cid_map.add(g);
    f.cid_widths = std::move(widths);
    return f;
  };
  // Fills both maps, the font and its object numbers, under the same font id. Without a second
  // font, id 2 is absent from both, which stands for a font that is not embedded.
  const auto registries_with = [](EmbeddedFont one, std::optional<EmbeddedFont> two) {
    DocumentRegistries r;
    r.fonts.fonts.emplace(1, std::move(one));
    r.fonts.refs.emplace(1, FontObjectNumbers{});
    if (two) {
      r.fonts.fonts.emplace(2, std::move(*two));
      r.fonts.refs.emplace(2, FontObjectNumbers{});
    }
    return r;
  };
  // Page glyphs: 3 and 4 in font 1, 8 in font 2.
  const DocumentRegistries base = registries_with(embedded({3, 4}, {0, 500, 600}), embedded({8}, {0, 700}));
  const SipKey key{7, 8};
  const std::vector<text::PageItem> page = every_kind();
  const auto base_key = page_content_key({page, 612, 792}, base, key);
  ASSERT_TRUE(base_key);
  // In "the other font's glyph", glyph 9 takes CID 1 and pushes glyph 8 to CID 2, while the widths
  // {0, 0, 700} keep glyph 8 at 700, so the CID alone differs. In the last case glyph 99 comes
  // after 3 and 4 and takes CID 3, leaving theirs at 1 and 2.
  const struct {
    const char* name;
    DocumentRegistries registries;
    bool same;
  } cases[] = {
      {"a drawn glyph's CID moves", registries_with(embedded({4, 3}, {0, 500, 600}), embedded({8}, {0, 700})), false},
      {"a drawn glyph's width", registries_with(embedded({3, 4}, {0, 500, 650}), embedded({8}, {0, 700})), false},
      {"the other font's glyph", registries_with(embedded({3, 4}, {0, 500, 600}), embedded({9, 8}, {0, 0, 700})),
       false},
      {"a font left out", registries_with(embedded({3, 4}, {0, 500, 600}), std::nullopt), false},
      // Glyphs that only other pages draw may come and go.
      {"a glyph drawn elsewhere", registries_with(embedded({3, 4, 99}, {0, 500, 600, 800}), embedded({8}, {0, 700})),
       true},
  };
  for (const auto& c : cases) {
    // Compares equality with the expected flag, so one table holds both the changes that must give
    // a new key and those that must not.
    EXPECT_EQ(page_content_key({page, 612, 792}, c.registries, key) == base_key, c.same) << c.name;
  }
  // A page that gets no key halfway through its items leaves nothing behind for the next.
  std::vector<text::PageItem> unkeyed = every_kind();
  // Glyphs 5 and 6 are not the page's 3 and 4, and the picture comes after the other items, so
  // anything remembered from this attempt would alter the key taken next.
  plain_of(unkeyed).glyph_ids = {5, 6};
  unkeyed.push_back(text::Image{});
  EXPECT_FALSE(page_content_key({unkeyed, 612, 792}, base, key));
  EXPECT_EQ(page_content_key({page, 612, 792}, base, key), base_key);
}

TEST(PageContentKey, PagesNamingResourcesByPositionGetNone) {
  DocumentRegistries registries;
  text::TransformedGroup moved;
  // The children are the very items that get a key on their own, so it is the transformed group
  // around them that rules the key out.
  moved.children = every_kind();
  text::Shape shape;
  shape.element.path.commands = {text::MoveTo{{0, 0}}, text::LineTo{{1, 1}}};
  const std::vector<std::vector<text::PageItem>> pages = {
      {text::Image{{1, 2, 3}, "image/png", {0, 0, 10, 10}, 1}}, {shape}, {moved}};
  for (const auto& items : pages) {
    EXPECT_FALSE(page_content_key({items, 612, 792}, registries, SipKey{}));
  }
}

// A document of four pages: text in two faces, rich text, a translucent rectangle,
// under a structure tree; page 4 holds a picture, so it is never kept.
struct Document {
  std::vector<std::vector<text::PageItem>> items;
  std::optional<pdf::StructureTree> structure;
  double height = 792;
  std::vector<uint64_t> serials;  // per page when vouched for (vouch)

  PdfInput input() const {
    PdfInput in;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // A page beyond the end of serials gets 0, which means not vouched for. Documents that never
      // met a Voucher thus have all their keys walked for.
      in.pages.push_back({items[i], 612, height, i < serials.size() ? serials[i] : 0});
    }
    in.fonts = font_context().collect_loaded_font_handles();
    in.structure = structure;
    in.language = "en";
    return in;
  }
};

// Wraps one run in a group marked with the given node. The id has to match a node in the
// document's tree, as the ids 2 to 6 do in four_pages().
text::PageItem paragraph(uint32_t node, text::PageItem run) {
  text::Group g;
  g.structure_element = node;
  g.children.push_back(std::move(run));
  return g;
}

Document four_pages() {
  const text::FontId sans = font("Liberation Sans");
  const text::FontId serif = font("Liberation Serif");
  Document d;
  d.items.resize(4);
  // The translucent rectangles give page 1 alpha 0.75 and page 3 alpha 0.5, while page 2 has none.
  // The cases on alphas rest on this difference.
  d.items[0] = {paragraph(2, plain_text(sans, "First page of the document", 72, 100)),
                text::FilledRect{{72, 120, 100, 10}, {0, 0, 1, 0.75}}};
  d.items[1] = {paragraph(3, rich_text(serif, "Second page", 72, 100)),
                paragraph(4, plain_text(sans, "more words", 72, 120))};
  d.items[2] = {paragraph(5, plain_text(sans, "Third page: quiz jumbo", 72, 100)),
                text::FilledRect{{72, 120, 100, 10}, {1, 0, 0, 0.5}}};
  d.items[3] = {text::Image{{1, 2, 3}, "image/png", {72, 72, 10, 10}, 1},
                paragraph(6, plain_text(sans, "Picture page", 72, 100))};
  pdf::StructureTree tree;
  // Node 2, on page 1, has a kind and level of its own; nodes 3 to 6 share theirs. Changing the
  // kind of node 2 therefore touches page 1 alone.
  tree.nodes = {{1, 0, 0, {2, 3, 4, 5, 6}, {}}, {2, 2, 1, {}, {}}, {3, 1, 0, {}, {}},
                {4, 1, 0, {}, {}},           {5, 1, 0, {}, {}}, {6, 1, 0, {}, {}}};
  d.structure = std::move(tree);
  return d;
}

// Serials as a producer would vouch for them: a page equal to one met before, in
// items and height, takes that page's serial; any other a new one.
struct Voucher {
  // Kept across calls, so a page left alone by an edit finds its old serial again. The structure
  // tree and fonts are not compared: a page keeps its serial when only they change, and its key
  // must still come out new.
  std::vector<std::pair<std::pair<std::vector<text::PageItem>, double>, uint64_t>> seen;
  void vouch(Document& d) {
    d.serials.clear();
    for (const auto& page : d.items) {
      uint64_t serial = 0;
      for (const auto& [content, known] : seen) {
        if (content.first == page && content.second == d.height) serial = known;
      }
      if (serial == 0) {
        // Entries are never removed, so the size plus one is always a new number. It starts at 1,
        // which leaves 0 free to mean that no equal page was found.
        serial = seen.size() + 1;
        seen.push_back({{page, d.height}, serial});
      }
      d.serials.push_back(serial);
    }
  }
};

TEST(PageContentCache, FilesAreThoseOfAWriteWithoutIt) {
  const text::FontId sans = font("Liberation Sans");
  using Edit = std::function<void(Document&)>;
  // The counts follow from what each edit moves. "other words" on page 2 brings in only the glyph
  // w beyond those of page 1, just as "more words" did, so page 3 keeps its CIDs and pages 1 and 3
  // are reused. With a new alpha on page 1, page 1 changes and page 3's state is renamed, which
  // leaves page 2. The picture page is never among the reused.
  const struct {
    const char* name;
    Edit edit;
    uint64_t reused;  // of the pages after the edit
    uint64_t known;   // of those, keys not walked for when the pages carry serials
  } cases[] = {
      {"nothing", [](Document&) {}, 3, 3},
      {"text of page 2", [&](Document& d) { d.items[1][1] = paragraph(4, plain_text(sans, "other words", 72, 120)); },
       2, 2},
      // A glyph first used on page 1 moves the CIDs of the glyphs first used after it.
      {"a new glyph on page 1",
       [&](Document& d) { d.items[0][0] = paragraph(2, plain_text(sans, "First page of the document?", 72, 100)); },
       0, 0},
      // A smaller alpha on page 1 takes the first graphics state name from page 3's.
      {"a new alpha on page 1",
       [](Document& d) { d.items[0].push_back(text::FilledRect{{0, 0, 1, 1}, {0, 0, 0, 0.25}}); }, 1, 1},
      {"a heading becomes a paragraph", [](Document& d) { d.structure->nodes[1].kind = 1; }, 2, 2},
      {"untagged", [](Document& d) { d.structure.reset(); }, 0, 0},
      {"a page inserted in front", [&](Document& d) {
         // The new page has the words of the old first page, so glyphs are first met in the same
         // order and no CID moves. That is why the three keyed pages behind it are all still
         // reused.
         d.items.insert(d.items.begin(), {plain_text(sans, "First page of the document", 72, 300)});
       }, 3, 3},
      {"ids moved by an insertion", [](Document& d) {
         // Makes room for a new node 2 by raising each id and each reference to one. The items
         // then differ, so the pages get new serials and their keys are walked for (known 0), yet
         // the keys come out the same and three streams are reused.
         for (auto& node : d.structure->nodes) {
           for (uint32_t& child : node.children) child += 1;
           node.id += 1;
         }
         d.structure->nodes.insert(d.structure->nodes.begin() + 1, pdf::StructureNode{2, 1, 0, {}, {}});
         // The loop raised the root as well, from 1 to 2, so it is set back to 1 here and given
         // the new node 2 as its first child.
         d.structure->nodes[0] = {1, 0, 0, {2, 3, 4, 5, 6, 7}, {}};
         for (auto& page : d.items) {
           for (auto& item : page) {
             // Only top-level groups need raising, as paragraph() does not nest them; rectangles
             // and pictures carry no node.
             if (auto* g = std::get_if<text::Group>(&item)) g->structure_element += 1;
           }
         }
       }, 3, 0},
      {"taller pages", [](Document& d) { d.height = 800; }, 0, 0},
  };
  // Pages vouched for by serials are not walked again while the registries answer
  // them as before; a glyph renumbered, an alpha renamed or a role changed elsewhere
  // makes their keys (and streams) new all the same.
  for (const bool serials : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name + std::string(serials ? ", with serials" : ""));
      Document d = four_pages();
      Voucher voucher;
      if (serials) voucher.vouch(d);
      // Cache, document and voucher are new for each case, so the first write finds nothing to
      // reuse and the counts after the edit come from that edit alone.
      PageContentCache cache;
      const PdfInput before = d.input();
      ASSERT_EQ(pdf::write_document_pdf(before, &cache), pdf::write_document_pdf(before));
      EXPECT_EQ(cache.last_file().reused, 0u);
      EXPECT_EQ(cache.last_file().written, 4u);
      // Four pages are written but three kept, since the picture page has no key.
      EXPECT_EQ(cache.entries(), 3u);
      c.edit(d);
      // Runs after the edit and before input(), which reads the serials. The same voucher is used
      // again, so unedited pages keep their numbers and can be known.
      if (serials) voucher.vouch(d);
      const PdfInput after = d.input();
      EXPECT_EQ(pdf::write_document_pdf(after, &cache), pdf::write_document_pdf(after));
      EXPECT_EQ(cache.last_file().reused, c.reused);
      EXPECT_EQ(cache.last_file().pages, after.pages.size());
      // A page is either taken from the cache or written, so the two counts always add up to the
      // page count.
      EXPECT_EQ(cache.last_file().reused + cache.last_file().written, after.pages.size());
      EXPECT_EQ(cache.last_file().known, serials ? c.known : 0u);
      // Written once more unchanged, every page that has a key is taken.
      EXPECT_EQ(pdf::write_document_pdf(after, &cache), pdf::write_document_pdf(after));
      // The one page written is the picture page. This also holds after the insertion, where four
      // of five pages are taken.
      EXPECT_EQ(cache.last_file().written, 1u);
      EXPECT_EQ(cache.last_file().known, serials ? after.pages.size() - 1 : 0u);  // all but the picture page
    }
  }
}

TEST(PageContentCache, KeepsWithinItsLimits) {
  const Document d = four_pages();
  const PdfInput input = d.input();
  const std::string plain = pdf::write_document_pdf(input);
  {
    // The first argument limits the bytes and the second the number of entries. With room for two,
    // the file is still complete and the third keyed page is simply written each time.
    PageContentCache two(pdf::kPageContentCacheMaxBytes, 2);
    EXPECT_EQ(pdf::write_document_pdf(input, &two), plain);
    EXPECT_EQ(two.entries(), 2u);
    EXPECT_EQ(pdf::write_document_pdf(input, &two), plain);
    EXPECT_EQ(two.last_file().reused, 2u);  // the first two pages, in page order
  }
  {
    // None of the streams fits into 64 bytes, so nothing is kept, and the output must not suffer
    // from that.
    PageContentCache tiny(64);
    EXPECT_EQ(pdf::write_document_pdf(input, &tiny), plain);
    EXPECT_EQ(tiny.entries(), 0u);
    EXPECT_EQ(tiny.bytes(), 0u);
  }
  {
    PageContentCache roomy;
    EXPECT_EQ(pdf::write_document_pdf(input, &roomy), plain);
    const uint64_t bytes = roomy.bytes();
    // The byte limit is inclusive: a cache allowed exactly what the three entries take keeps all
    // three, and one byte less costs one entry.
    PageContentCache exact(bytes);
    EXPECT_EQ(pdf::write_document_pdf(input, &exact), plain);
    EXPECT_EQ(exact.entries(), 3u);
    PageContentCache short_by_one(bytes - 1);
    EXPECT_EQ(pdf::write_document_pdf(input, &short_by_one), plain);
    EXPECT_EQ(short_by_one.entries(), 2u);
    EXPECT_LE(short_by_one.bytes(), bytes - 1);
  }
}

TEST(PageContentCache, KeepsOnlyTheLastFilesPagesAndEachStreamOnce) {
  const text::FontId sans = font("Liberation Sans");
  Document d = four_pages();
  d.items[1] = d.items[0];  // two pages of one stream
  PageContentCache cache;
  pdf::write_document_pdf(d.input(), &cache);
  EXPECT_EQ(cache.entries(), 2u);
  // The second of the twin pages counts as written, not reused, though both share one entry. The
  // other entry is page 3's.
  EXPECT_EQ(cache.last_file().written, 4u);
  d.items.resize(1);
  d.items[0] = {plain_text(sans, "alone", 72, 100)};
  d.structure.reset();
  const PdfInput one = d.input();
  EXPECT_EQ(pdf::write_document_pdf(one, &cache), pdf::write_document_pdf(one));
  // The two streams of the earlier file are gone because this file did not use them; only its own
  // page is left.
  EXPECT_EQ(cache.entries(), 1u);
  // A file without pages keeps nothing, so the cache ends up empty and its byte count returns to
  // 0.
  EXPECT_EQ(pdf::write_document_pdf(PdfInput{}, &cache), pdf::write_document_pdf(PdfInput{}));
  EXPECT_EQ(cache.entries(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace page_content_cache_test
