// Comparison units: the run-shaped pieces in which comparison aligns the text of a
// paragraph or a run-level content control. Each holds at most one run content item
// (or one piece of a text split by the granularity), a copy of its run's properties and
// the index of that run, so that aligned units can be merged back into runs.
// Tested by tests/cpp/document/compare/comparison_unit_test.cpp.
//
// Character classes follow Unicode: whitespace is White_Space; word characters are
// Alphabetic, the numbers (Nd, Nl, No) and the low line; everything else is other.
// Linear in the runs' size.
//
//   std::vector<ComparisonUnit> units = build_comparison_units(paragraph.runs, options);
//   std::vector<std::string> signatures = unit_signatures(units);
#ifndef TAVRO_DOCUMENT_COMPARE_COMPARISON_UNIT_H_
#define TAVRO_DOCUMENT_COMPARE_COMPARISON_UNIT_H_

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "core/boxed_optional.h"
#include "core/compact_vector.h"
#include "document/compare/comparison_options.h"
#include "oxml/body/run.h"

namespace tavro::document {

// The first five members have the shape and meaning of the members of a run of the
// same names, so a unit can be written as a run (comparison_unit_run).
struct ComparisonUnit {
  oxml::RunContentList content;                  // zero or one item
  CompactVector<std::string> extra_xml;          // retained fragments attached to the unit
  CompactVector<uint64_t> extra_xml_positions;   // one per fragment, a child position in
                                                 // the unit; bit 63 kept from the run
  CompactVector<oxml::CT_Drawing> alt_drawings;  // the run's, on its first unit only
  BoxedOptional<oxml::CT_RPr> properties;        // a copy of the run's
  size_t run_index = 0;                          // the source run in the list split
  bool ignorable = false;                        // its item is ignored content

  friend bool operator==(const ComparisonUnit&, const ComparisonUnit&) = default;
};

// Whether the unit enters signatures and positions: not ignorable content standing
// alone, and not an empty unit with nothing at all.
bool comparison_unit_survives(const ComparisonUnit& unit);

// The unit as a run: its content, fragments, drawings and properties.
oxml::CT_R comparison_unit_run(const ComparisonUnit& unit);

// The units of every run, in order. Retained fragments go to the unit of the content
// item they follow; text-box host markers become units of their own in place.
std::vector<ComparisonUnit> build_comparison_units(std::span<const oxml::CT_R> runs, const ComparisonOptions& options);

// The pieces of `text` under the granularity (values past Characters act as it); never
// empty (an empty text gives one empty piece), each with the source's preserve flag.
std::vector<oxml::CT_Text> split_text_into_units(const oxml::CT_Text& text, bool ignore_whitespace,
                                                 ComparisonGranularity granularity);

// Whether `item` is ignored content under the options: a field with ignore_fields, a
// comment reference with ignore_comments, whitespace-only (or empty) text with
// ignore_whitespace.
bool is_ignorable_run_content(const oxml::RunContent& item, const ComparisonOptions& options);

std::string unit_signature(const ComparisonUnit& unit);
std::vector<std::string> unit_signatures(std::span<const ComparisonUnit> units);

// The number of surviving units that the runs before `position` produce (all runs for a
// position past the end).
size_t projected_unit_index(std::span<const oxml::CT_R> runs, size_t position, const ComparisonOptions& options);

// projected_unit_index for every position 0 to runs.size() at once, for callers that
// ask for many positions of one run list.
std::vector<size_t> projected_unit_indexes(std::span<const oxml::CT_R> runs, const ComparisonOptions& options);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_COMPARISON_UNIT_H_
