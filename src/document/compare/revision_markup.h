// The building blocks every marking step of a comparison writes with: the revision
// wrapper, runs serialized as they are, as deleted and as inserted, a fragment replaced
// by a deletion and an insertion, serialized fields cut into pieces, content put into a
// serialized property container, and the comparison's diagnostics.
// Tested by tests/cpp/document/compare/revision_markup_test.cpp.
//
//   RevisionWriteContext context = make_revision_write_context("Ann", at);
//   TAVRO_ASSIGN_OR_RETURN(std::string ins, wrap_with_new_revision(context, "ins", run_xml));
#ifndef TAVRO_DOCUMENT_COMPARE_REVISION_MARKUP_H_
#define TAVRO_DOCUMENT_COMPARE_REVISION_MARKUP_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/comparison_options.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/revision_marks.h"
#include "document/compare/revision_timestamp.h"
#include "document/document_error.h"
#include "oxml/body/run.h"

namespace tavro::document {

// Handed to every marking step of one comparison; the id allocator is shared by all
// its stories.
struct RevisionWriteContext {
  std::string author;  // every revision's w:author
  std::string date;    // every revision's w:date: the validated timestamp's text
  ComparisonOptions options;
  RevisionIdAllocator revision_ids;
  // Relationship ids of the edited package and the ids they have in the result. Content
  // copied from the edited side keeps its package's ids otherwise, which may name other
  // parts in the base; empty leaves every id as written.
  std::map<std::string, std::string, std::less<>> relationship_id_remap;
};

// The context for a validated timestamp: w:date gets its upper-cased text, never the
// caller's spelling.
RevisionWriteContext make_revision_write_context(std::string author, const RevisionTimestamp& date,
                                                 ComparisonOptions options = {});

// Something the marking could not show exactly, at a node path.
struct ComparisonDiagnostic {
  std::string location;
  std::string message;
  friend bool operator==(const ComparisonDiagnostic&, const ComparisonDiagnostic&) = default;
};

// "<w:{name} w:id=.. w:author=.. w:date=..>{content}</w:{name}>", the content as given.
std::string write_revision_wrapper(std::string_view name, std::string_view author, std::string_view date,
                                   std::string_view content, int32_t id);

// The wrapper with the next free id. Error: "comparison revision ids are exhausted".
[[nodiscard]] Result<std::string, DocumentError> wrap_with_new_revision(RevisionWriteContext& context,
                                                                       std::string_view name,
                                                                       std::string_view content);

// The base (its w:t elements renamed w:delText) in a w:del, then the edited fragment in a
// w:ins; the deletion's id is taken first. Error: the allocator's.
[[nodiscard]] Result<std::string, DocumentError> replace_with_revisions(std::string_view base,
                                                                       std::string_view edited,
                                                                       RevisionWriteContext& context);

// `fragment` with every w:t start, empty-element and end tag renamed w:delText.
std::string rename_text_to_deleted_text(std::string_view fragment);

// The run as the comparison writer writes it. Errors: Oxml, "comparison XML is not
// UTF-8: {}".
[[nodiscard]] Result<std::string, DocumentError> serialize_run_xml(const oxml::CT_R& run);

// The run, or for a run holding exactly one field the field's own runs (or simple-field
// element) as the paragraph writer produces them. Errors: serialize_run_xml's,
// "serialized paragraph has no start", "serialized paragraph has no end".
[[nodiscard]] Result<std::string, DocumentError> serialize_unit_run(const oxml::CT_R& run);

// The run with every text item written as deleted text. Errors: serialize_run_xml's.
[[nodiscard]] Result<std::string, DocumentError> serialize_deleted_run(const oxml::CT_R& run);

// The edited run, with the base run's properties (or none) in place of its own when
// `keep_base_properties` is set. Errors: serialize_unit_run's.
[[nodiscard]] Result<std::string, DocumentError> serialize_inserted_run(const oxml::CT_R& edited,
                                                                       const oxml::CT_R& base,
                                                                       bool keep_base_properties);

// A run without properties that holds only `item`. Errors: serialize_unit_run's.
[[nodiscard]] Result<std::string, DocumentError> serialize_single_content(const oxml::RunContent& item);

// After the first '>' to the last "</w:fldSimple>". Errors: "fldSimple source has no
// start tag", "fldSimple source has no end tag".
[[nodiscard]] Result<XmlSpan, DocumentError> simple_field_inner_range(std::string_view field_xml);

struct ComplexFieldPieces {
  std::string head;    // up to the end of the run holding the field's own separator
  std::string result;  // between that run and the run holding the field's own end
  std::string tail;    // from that run to the end
  friend bool operator==(const ComplexFieldPieces&, const ComplexFieldPieces&) = default;
};

// The serialized runs of one complex field cut at its own separator and end marks:
// marks of fields nested in the instruction or the result are passed over by nesting
// depth. Errors: "complex field source has no separate boundary", "complex field
// source has no end boundary", "complex field XML is unbalanced", "complex field
// boundary has no owning run", "comparison XML scan failed: {}".
[[nodiscard]] Result<ComplexFieldPieces, DocumentError> split_complex_field_source(std::string_view runs_xml);

// The container element (local name `name`, prefix w) with `content` as its last child;
// a self-closing container gets a start and an end tag. Error: "serialized w:{name} has
// no closing boundary".
[[nodiscard]] Result<std::string, DocumentError> insert_into_property_container(std::string_view container_xml,
                                                                               std::string_view name,
                                                                               std::string_view content);

// `content` placed before the last `closing_tag`. Error: "serialized XML has no
// {closing_tag}".
[[nodiscard]] Result<std::string, DocumentError> insert_before_closing_tag(std::string_view element_xml,
                                                                          std::string_view closing_tag,
                                                                          std::string_view content);

// `xml` with the value of every attribute in the officeDocument relationships namespace
// (r:id, r:embed, r:link, r:pict, r:href and the like) that `remap` names replaced by
// its new id. A prefix the fragment does not declare itself counts as declared the way
// the comparison writer's parts declare it ("r"). Error: "comparison XML scan failed:
// {}".
[[nodiscard]] Result<std::string, DocumentError> remap_relationship_ids(
    std::string_view xml, const std::map<std::string, std::string, std::less<>>& remap);

// remap_relationship_ids with the context's remap: every text serialized from the
// edited side goes through it before it joins the result.
[[nodiscard]] Result<std::string, DocumentError> edited_side_xml(const RevisionWriteContext& context,
                                                                std::string xml);

// Appends {location, "formatting differs and the original formatting was retained"}.
void push_formatting_retained_diagnostic(std::vector<ComparisonDiagnostic>& diagnostics, std::string_view location);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_REVISION_MARKUP_H_
