// Item signatures: the text comparison reduces a block item, a row, a cell, a run or
// an item of a content control to. Two items get equal signatures exactly when
// comparison treats their content as the same; formatting (run, paragraph, table, row
// and cell properties, content-control settings but five keys) is left out and
// surfaces later as property changes. Signatures drive the alignment of item
// sequences, the test whether two aligned items are identical, and the story
// snapshots of the round-trip check.
// Tested by tests/cpp/document/compare/item_signature_test.cpp.
//
// Two families build the same shapes: the option-aware one (item_signature and the
// functions taking ComparisonOptions), which applies ignored content, granularity and
// ignored formatting and works on comparison units inside paragraphs; and the exact
// one (exact_*), which applies no option and works on whole runs. Never compare a
// signature of one family with one of the other.
//
// Model values are written in the structural text form of detail/signature_text.h; a
// signature nested in another is length-prefixed rather than quoted, so a signature is
// linear in the size of its item however deep the nesting. Pure functions.
//
//   const std::string a = item_signature(base_item, options);
//   const std::string b = item_signature(edited_item, options);
//   if (a == b) ...  // the same content under the options
#ifndef TAVRO_DOCUMENT_COMPARE_ITEM_SIGNATURE_H_
#define TAVRO_DOCUMENT_COMPARE_ITEM_SIGNATURE_H_

#include <optional>
#include <span>
#include <string>

#include "document/compare/comparison_options.h"
#include "oxml/body/document_part.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/content_control/content_control.h"
#include "oxml/table/table.h"

namespace tavro::document {

// Whether paragraphs are compared in comparison units under `options`: any ignore flag,
// a granularity other than WholeRun, or ignored text boxes.
bool comparison_uses_units(const ComparisonOptions& options);

// Block items with their kind prefix: "p:" paragraph, "t:" table, "s:" content control,
// "x:" a retained block (its XML as a byte list).
std::string item_signature(const oxml::BodyItem& item, const ComparisonOptions& options);
std::string exact_item_signature(const oxml::BodyItem& item);

// An item inside a content control with its kind prefix: "p:", "t:", "s:", "r:" row,
// "c:" cell, "u:" run, "x:" raw XML.
std::string control_content_signature(const oxml::ControlContent& item, const ComparisonOptions& options);
// The exact body without prefix; nothing for a raw item that is only XML whitespace.
std::optional<std::string> exact_control_content_signature(const oxml::ControlContent& item);

// The bodies without prefix. run_signature may be empty: a run whose every item is
// ignored and which retains nothing leaves the signature of its paragraph.
std::string paragraph_signature(const oxml::CT_P& paragraph, const ComparisonOptions& options);
std::string table_signature(const oxml::CT_Tbl& table, const ComparisonOptions& options);
std::string row_signature(const oxml::CT_Row& row, const ComparisonOptions& options);
std::string cell_signature(const oxml::CT_Tc& cell, const ComparisonOptions& options);
std::string content_control_signature(const oxml::CT_Sdt& control, const ComparisonOptions& options);
std::string run_signature(const oxml::CT_R& run, const ComparisonOptions& options);

// One hyperlink as the option-aware paragraph signature renders it; `unit_positions`
// holds the projected unit index of every run position of its paragraph
// (projected_unit_indexes).
std::string hyperlink_unit_signature(const oxml::HyperlinkSpan& span, std::span<const size_t> unit_positions);

// Whether two paragraphs' bookmark markers mark the same places with the same ids and
// names. The namespace scope each was read in does not count: a document written again
// may declare its prefixes elsewhere and still mean the same.
bool bookmark_markers_equivalent(std::span<const oxml::BookmarkMarker> a, std::span<const oxml::BookmarkMarker> b);

// Whether two paragraphs retain the same fragments at the same places, equations
// compared by their models rather than by the declarations they were written with.
bool paragraph_fragments_equivalent(const oxml::CT_P& a, const oxml::CT_P& b);

std::string exact_paragraph_signature(const oxml::CT_P& paragraph);
std::string exact_table_signature(const oxml::CT_Tbl& table);
std::string exact_row_signature(const oxml::CT_Row& row);
std::string exact_cell_signature(const oxml::CT_Tc& cell);
std::string exact_content_control_signature(const oxml::CT_Sdt& control);
std::string exact_run_signature(const oxml::CT_R& run);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_ITEM_SIGNATURE_H_
