/*
 * Tests the decisions behind tagged PDF output. They cover which role name a structure node gets,
 * whether a document's structure tree is sound enough to be tagged at all, and which neighbouring
 * text pieces are joined under one replacement text. The tests call these functions directly on
 * small hand-made trees and item lists, without writing a file.
 */
#include "pdf/detail/marked_content.h"

#include <gtest/gtest.h>

#include "pdf_test_support.h"

namespace marked_content_test {

using namespace tavro;
using namespace tavro::pdf::detail;

TEST(MarkedContent, Roles) {
  EXPECT_EQ(role_name(2, 1), "H1");
  EXPECT_EQ(role_name(2, 5), "H5");
  // Heading levels outside the range end up as H6, both above it (7) and at 0.
  EXPECT_EQ(role_name(2, 7), "H6");
  EXPECT_EQ(role_name(2, 0), "H6");
  EXPECT_EQ(role_name(7, 0), "TH");
  EXPECT_EQ(role_name(9, 0), "Figure");
}

TEST(MarkedContent, TaggingChecks) {
  using Nodes = std::vector<pdf::StructureNode>;
  // In each node the first number is its id, the second its kind and the first list the ids of its
  // children. Ids must run from 1 without a gap, the root must be of kind 0, and every other node
  // must be reached from it through exactly one parent.
  const struct {
    const char* what;
    Nodes nodes;
    uint32_t root;
    uint32_t group_id;
    bool tagged;
  } cases[] = {
      {"well formed", {{1, 0, 0, {2}, {}}, {2, 1, 0, {}, {}}}, 1, 2, true},
      {"ids with a gap", {{1, 0, 0, {2}, {}}, {2, 1, 0, {}, {}}, {4, 1, 0, {}, {}}}, 1, 0, false},
      {"root not a document", {{1, 1, 0, {}, {}}}, 1, 0, false},
      {"root out of range", {{1, 0, 0, {}, {}}}, 2, 0, false},
      {"unknown child", {{1, 0, 0, {3}, {}}, {2, 1, 0, {}, {}}}, 1, 0, false},
      {"two parents", {{1, 0, 0, {2, 3}, {}}, {2, 1, 0, {3}, {}}, {3, 1, 0, {}, {}}}, 1, 0, false},
      {"an orphan", {{1, 0, 0, {}, {}}, {2, 1, 0, {}, {}}}, 1, 0, false},
      {"a cycle below the root", {{1, 0, 0, {}, {}}, {2, 1, 0, {3}, {}}, {3, 1, 0, {2}, {}}}, 1, 0, false},
      {"a group naming no node", {{1, 0, 0, {}, {}}}, 1, 5, false},
  };
  for (const auto& c : cases) {
    // The group sits inside a transformed group, so its id is found only if the check descends
    // into nested items.
    std::vector<text::PageItem> items = {text::TransformedGroup{{}, {text::Group{{}, c.group_id}}, {}, {}, 1}};
    pdf::PdfInput input;
    input.pages = {{items, 10, 10}};
    input.structure = pdf::StructureTree{c.nodes, c.root};
    EXPECT_EQ(document_is_tagged(input), c.tagged) << c.what;
  }
  // Without a structure tree there is nothing to tag.
  EXPECT_FALSE(document_is_tagged(pdf::PdfInput{}));
}

// The source range ends at the start plus the length in bytes: "ab" at 0 ends at 2, where "cd" can
// continue it.
text::RichText piece(std::string text, uint32_t source, uint32_t start, double baseline = 10) {
  text::RichText r = pdf_test_support::rich_text(pdf_test_support::font("Liberation Sans"), text, 0, baseline);
  r.source = source;
  r.source_start = start;
  r.source_end = start + static_cast<uint32_t>(text.size());
  r.source_offset = start;
  return r;
}

// Prints each group as its text and the first and last item index, both inclusive.
std::string dump(const std::vector<ActualTextGroup>& groups) {
  std::string out;
  for (const ActualTextGroup& g : groups) out += "[" + g.text + " " + std::to_string(g.first) + "-" + std::to_string(g.last) + "]";
  return out;
}

TEST(MarkedContent, ReplacementTextGroups) {
  const text::PageItem line = text::Line{};
  // Pieces join when they share source, baseline and node and their source ranges meet. The text
  // follows source order even if the items are reversed. A drawn line between two pieces falls
  // inside the range (0-2), but a lone piece forms no group.
  const struct {
    const char* what;
    std::vector<text::PageItem> items;
    const char* groups;
  } cases[] = {
      {"adjacent pieces", {piece("ab", 1, 0), piece("cd", 1, 2)}, "[abcd 0-1]"},
      {"visual order reversed", {piece("cd", 1, 2), piece("ab", 1, 0)}, "[abcd 0-1]"},
      {"a line between", {piece("ab", 1, 0), line, piece("cd", 1, 2)}, "[abcd 0-2]"},
      {"a trailing line ends it", {piece("ab", 1, 0), line}, ""},
      {"a gap in the source", {piece("ab", 1, 0), piece("cd", 1, 3)}, ""},
      {"another baseline", {piece("ab", 1, 0), piece("cd", 1, 2, 20)}, ""},
      {"another source", {piece("ab", 1, 0), piece("cd", 2, 2)}, ""},
      {"grouped pieces of one node", {text::Group{{piece("ab", 1, 0)}, 3}, text::Group{{piece("cd", 1, 2)}, 3}}, "[abcd 0-1]"},
      {"pieces of two nodes", {text::Group{{piece("ab", 1, 0)}, 3}, text::Group{{piece("cd", 1, 2)}, 4}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(collect_actual_text_groups(c.items)), c.groups) << c.what;
}

}  // namespace marked_content_test
