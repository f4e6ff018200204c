// One story of a comparison as text: the inner XML of a base and an edited story (the
// main body, a header or footer, one comment or note, a text box's content) read as
// document bodies through a private wrapper and handed to the body marking, with the
// text boxes inside compared as stories of their own or kept as the base has them.
// Also the signatures of serialized stories that the cross-story check and the round
// trip of the driver share.
// Tested by tests/cpp/document/compare/comparison_story_document_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string marked,
//                          build_comparison_story_document(base, edited, "body", "w", context, diagnostics, true));
#ifndef TAVRO_DOCUMENT_COMPARE_COMPARISON_STORY_DOCUMENT_H_
#define TAVRO_DOCUMENT_COMPARE_COMPARISON_STORY_DOCUMENT_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/comparison_options.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/revision_markup.h"
#include "document/compare/story_roots.h"
#include "document/document_error.h"
#include "oxml/body/document_part.h"

namespace tavro::document {

// Marks one story body: the base and edited bodies, the story's location, the base
// body text with one span per base item, the context and the diagnostics; the result
// is the base body text with the differences as tracked revisions. The comparison
// marks with mark_story_body; tests hand in their own to reach the failure paths.
using StoryBodyMarker = std::function<Result<std::string, DocumentError>(
    const oxml::DocumentBody& base, const oxml::DocumentBody& edited, std::string_view location,
    std::string_view base_text, const std::vector<XmlSpan>& base_spans, RevisionWriteContext& context,
    std::vector<ComparisonDiagnostic>& diagnostics)>;

// The body marking every comparison uses.
[[nodiscard]] Result<std::string, DocumentError> mark_story_body(const oxml::DocumentBody& base,
                                                                 const oxml::DocumentBody& edited,
                                                                 std::string_view location, std::string_view base_text,
                                                                 const std::vector<XmlSpan>& base_spans,
                                                                 RevisionWriteContext& context,
                                                                 std::vector<ComparisonDiagnostic>& diagnostics);

// The declarations in scope at a story cut out of its part (story_scope_declarations).
using StoryDeclarations = std::span<const StoryNamespaceDeclaration>;

// The fragment inside the private wrapper that makes the main-part reader see a
// document body whose children are the story's blocks. The wrapper carries the
// declarations in scope where the fragment stood, and binds w and r where those leave
// them out.
std::string comparison_document_text(std::string_view fragment, StoryDeclarations declarations = {});

// The fragment read as a body. Error: the reader's, as Oxml.
[[nodiscard]] Result<oxml::DocumentBody, DocumentError> read_comparison_fragment(std::string_view fragment,
                                                                                 StoryDeclarations declarations = {});

// The base fragment with the differences to the edited one marked. `prefix` is the
// story's prefix for the Word namespace. With `handle_text_boxes` set, text boxes are
// compared as stories of their own ("{location}/text-box[{run}:{box}]"), or kept as the
// base has them when the text-box kind is ignored. Errors: "comparison cannot change
// nested text-box host shells at {}", "comparison cannot change nested text-box hosts at
// {}", "comparison could not correlate related-story owners at {}", "comparison failed in
// {}: {}" around a failure of the marking, the reader's (Oxml), the scans'. The two
// fragments are read with the declarations in scope where each stood in its part.
[[nodiscard]] Result<std::string, DocumentError> build_comparison_story_document(
    std::string_view base, std::string_view edited, std::string_view location, std::string_view prefix,
    RevisionWriteContext& context, std::vector<ComparisonDiagnostic>& diagnostics, bool handle_text_boxes,
    const StoryBodyMarker& marker = mark_story_body, StoryDeclarations base_declarations = {},
    StoryDeclarations edited_declarations = {});

// What item signatures are for: lining items up (content only), or the round-trip
// check's snapshots, which also hold each item's formatting (snapshot_item_formatting).
enum class ItemSignatureUse : uint8_t { Alignment, Snapshot };

// The signature texts of a serialized story part's block items (every regular owner's,
// in order, for comments and notes). With text boxes ignored the hosts are first
// replaced by markers named `marker_name`. Errors: "comparison XML is not UTF-8: {}",
// "missing shared comparison text-box marker", the root and owner scans', the
// reader's (Oxml).
[[nodiscard]] Result<std::vector<std::string>, DocumentError> story_item_signatures(
    std::string_view part, ComparisonStoryKind kind, const ComparisonOptions& options,
    std::optional<std::string_view> marker_name, ItemSignatureUse use = ItemSignatureUse::Alignment);

// One signature per item: exact ones under default options, option-aware ones else.
// Range markers (is_body_range_marker) have none.
std::vector<std::string> body_item_signatures(const std::vector<oxml::BodyItem>& items,
                                              const ComparisonOptions& options,
                                              ItemSignatureUse use = ItemSignatureUse::Alignment);

// Other "comparison failed in {location}: {error's text}".
DocumentError wrap_comparison_failure(std::string_view location, const DocumentError& error);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_COMPARISON_STORY_DOCUMENT_H_
