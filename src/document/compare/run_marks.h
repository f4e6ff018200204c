// The runs of a paired paragraph or run-level content control written with their
// differences as run-level revisions: a pair of runs with the same content (formatting
// as a w:rPrChange, a field's result or the whole field replaced), and a whole run
// sequence aligned unit by unit and rewritten segment by segment.
// Tested by tests/cpp/document/compare/run_marks_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string xml,
//                          mark_matched_run_pair(base_run, edited_run, "body/paragraph[2]/run[0]", context, diags));
#ifndef TAVRO_DOCUMENT_COMPARE_RUN_MARKS_H_
#define TAVRO_DOCUMENT_COMPARE_RUN_MARKS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/comparison_unit.h"
#include "document/compare/revision_markup.h"
#include "document/compare/signature_alignment.h"
#include "document/document_error.h"
#include "oxml/body/run.h"

namespace tavro::document {

// A run's properties as a w:rPrChange records them: without the unmodelled language
// attributes, revision markers, change record and retained children; absent when the
// run has none.
std::optional<oxml::CT_RPr> comparable_run_properties(const oxml::CT_R& run);

// Run properties as a rejected w:rPrChange must bring them back: everything the run
// holds, retained children and unmodelled language attributes included, without its
// revision markers and change record; absent when `properties` is null.
std::optional<oxml::CT_RPr> prior_run_properties(const oxml::CT_RPr* properties);

// A new w:rPrChange recording `prior` (an empty w:rPr when absent). Errors: the writer's
// and the revision ids'.
[[nodiscard]] Result<std::string, DocumentError> run_property_change_element(RevisionWriteContext& context,
                                                                           const std::optional<oxml::CT_RPr>& prior);

// The XML for two runs whose signatures are equal: the base run, the edited run with a
// w:rPrChange holding the base formatting, or for two fields the revised result or the
// whole field replaced. A changed run is written as the edited one, retained children
// and all, and its w:rPrChange holds the base's whole properties, so that accepting and
// rejecting both give a side back exactly. Errors: the building blocks' (writers, UTF-8, ids, field slicing), "run
// XML has no start".
[[nodiscard]] Result<std::string, DocumentError> mark_matched_run_pair(const oxml::CT_R& base,
                                                                      const oxml::CT_R& edited,
                                                                      std::string_view location,
                                                                      RevisionWriteContext& context,
                                                                      std::vector<ComparisonDiagnostic>& diagnostics);

enum class RunSegmentKind : std::uint8_t {
  Keep = 0,      // the base unit's run, unchanged
  Matched = 1,   // mark_matched_run_pair of the base and edited run
  Replaced = 2,  // the base run deleted, then the edited run inserted
  Deleted = 3,
  Inserted = 4,
  Dropped = 5,   // nothing: ignored content that appeared
};

// A half-open range of alignment entries that maps to at most one base and one edited run.
struct RunSegment {
  RunSegmentKind kind = RunSegmentKind::Keep;
  size_t start = 0;
  size_t end = 0;
  friend bool operator==(const RunSegment&, const RunSegment&) = default;
};

RunSegmentKind classify_alignment_entry(const AlignmentEntry& entry, std::span<const ComparisonUnit> base_units,
                                        std::span<const ComparisonUnit> edited_units,
                                        std::span<const std::string> base_signatures,
                                        std::span<const std::string> edited_signatures);

// Every entry in order, grouped: Replaced, Deleted and Inserted entries of the same
// sides and the same source runs grow one segment; the other kinds stand alone.
std::vector<RunSegment> segment_alignment(std::span<const AlignmentEntry> entries,
                                          std::span<const ComparisonUnit> base_units,
                                          std::span<const ComparisonUnit> edited_units,
                                          std::span<const std::string> base_signatures,
                                          std::span<const std::string> edited_signatures);

// Whether every lone field stands in an entry that is an equal pair: fields change only
// through matched pairs.
bool modeled_fields_unrevised(std::span<const AlignmentEntry> entries, std::span<const ComparisonUnit> base_units,
                              std::span<const ComparisonUnit> edited_units,
                              std::span<const std::string> base_signatures,
                              std::span<const std::string> edited_signatures);

// Error: "comparison cannot revise a modeled field at {location}" where
// modeled_fields_unrevised does not hold.
[[nodiscard]] Result<void, DocumentError> check_modeled_fields_unrevised(std::span<const AlignmentEntry> entries,
                                                                        std::span<const ComparisonUnit> base_units,
                                                                        std::span<const ComparisonUnit> edited_units,
                                                                        std::span<const std::string> base_signatures,
                                                                        std::span<const std::string> edited_signatures,
                                                                        std::string_view location);

// The units at `indices` as one run (the first unit's properties, or the first a later
// unit brings); nothing for no index.
std::optional<oxml::CT_R> merge_units_into_run(std::span<const ComparisonUnit> units, std::span<const size_t> indices);

// The text of one segment: its base and edited units merged into one run each and
// written by its kind. Errors: the building blocks'.
[[nodiscard]] Result<std::string, DocumentError> write_run_segment(const RunSegment& segment,
                                                                  std::span<const AlignmentEntry> entries,
                                                                  std::span<const ComparisonUnit> base_units,
                                                                  std::span<const ComparisonUnit> edited_units,
                                                                  std::string_view location,
                                                                  RevisionWriteContext& context,
                                                                  std::vector<ComparisonDiagnostic>& diagnostics);

// The runs of a run-level content control marked unit by unit. With the base run
// sequence's stored XML, whatever stands between and around the base runs keeps its
// place. Errors: the guard's, the segments', "comparison XML scan failed: {}",
// "comparison could not correlate inline-control run owners at {location}".
[[nodiscard]] Result<std::string, DocumentError> mark_inline_control_runs(
    std::span<const oxml::CT_R> base_runs, std::span<const oxml::CT_R> edited_runs,
    std::optional<std::string_view> stored_base_xml, std::string_view location, RevisionWriteContext& context,
    std::vector<ComparisonDiagnostic>& diagnostics);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_RUN_MARKS_H_
