// What the round-trip check of a comparison holds side by side: the signature texts of
// every story of a document, and how a message shows them.
// Tested by tests/cpp/document/compare/comparison_snapshot_test.cpp.
//
// Building a snapshot belongs to the comparison driver; this is the data and its text.
//
//   ComparisonSnapshot s{{"p:a"}, {{"/word/footer1.xml", ComparisonStoryKind::Footer, {"p:b"}}}};
//   render_comparison_snapshot(s) == R"((["p:a"], [(Footer, "/word/footer1.xml", ["p:b"])]))"
#ifndef TAVRO_DOCUMENT_COMPARE_COMPARISON_SNAPSHOT_H_
#define TAVRO_DOCUMENT_COMPARE_COMPARISON_SNAPSHOT_H_

#include <string>
#include <vector>

#include "document/compare/comparison_options.h"
#include "oxml/body/document_part.h"

namespace tavro::document {

// One related story part: its name, kind and the signatures of its block items.
struct StorySnapshot {
  std::string part_name;
  ComparisonStoryKind kind = ComparisonStoryKind::Main;
  std::vector<std::string> signatures;
  friend bool operator==(const StorySnapshot&, const StorySnapshot&) = default;
};

// The main story's signatures in item order, and one entry per related story part in
// the order of the related story list.
struct ComparisonSnapshot {
  std::vector<std::string> main;
  std::vector<StorySnapshot> related;
  friend bool operator==(const ComparisonSnapshot&, const ComparisonSnapshot&) = default;
};

// The formatting of one block item as the round-trip check sees it, to follow its
// signature: the comparable properties of every paragraph in it (cells and content
// controls included), the section properties of a paragraph that ends a section, and
// the run formatting along each paragraph's and each inline control's content, in
// document order; empty when formatting is ignored. Signatures leave formatting out,
// so without it a marking that dropped a run's bold, moved a paragraph's properties
// onto its neighbour or lost a section break would pass the check.
std::string snapshot_item_formatting(const oxml::BodyItem& item, const ComparisonOptions& options);

// Equal lengths and equal members position by position, throughout.
inline bool comparison_snapshots_equal(const ComparisonSnapshot& a, const ComparisonSnapshot& b) { return a == b; }

// The pair (main, related): main as a list of quoted texts, each related story as the
// triple (kind's variant name, quoted part name, list of quoted signatures). Distinct
// snapshots render distinctly (quoting escapes what would be ambiguous).
std::string render_comparison_snapshot(const ComparisonSnapshot& snapshot);

// Where two snapshots first differ, in a few words: "the main story, item {n}" (the
// first position whose signatures differ, or the shorter list's length), "{part}, item
// {n}" for a related story, or "the related-story list" when the lists name other
// parts. Empty when they are equal. A message names the place; the signatures
// themselves can run to many kilobytes.
std::string comparison_snapshot_difference(const ComparisonSnapshot& got, const ComparisonSnapshot& expected);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_COMPARISON_SNAPSHOT_H_
