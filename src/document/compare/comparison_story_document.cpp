// Tested by tests/cpp/document/compare/comparison_story_document_test.cpp.
#include "document/compare/comparison_story_document.h"

#include <algorithm>
#include <utility>

#include "core/str_cat.h"
#include "document/compare/body_marks.h"
#include "document/compare/comparison_snapshot.h"
#include "document/compare/item_signature.h"
#include "document/compare/serialized_body.h"
#include "document/compare/story_kinds.h"
#include "document/compare/story_roots.h"
#include "document/compare/text_box_hosts.h"
#include "oxml/common/namespaces.h"
#include "oxml/common/word_prefix_scope.h"

namespace tavro::document {

namespace {

// True only when no story kind is ignored, no ignore flag is set and granularity is WholeRun.
// body_item_signatures takes this as leave to use exact signatures, which receive no options, so
// an option that affects signatures has to be tested here or it would have no effect.
bool story_options_are_default(const ComparisonOptions& o) {
  return o.ignored_stories.empty() && !o.ignore_formatting && !o.ignore_whitespace && !o.ignore_fields &&
         !o.ignore_comments && o.granularity == ComparisonGranularity::WholeRun;
}

// The span is half-open and counts bytes from the start of the very text it was computed on. The
// result is a view, so that text must outlive it.
std::string_view story_span_text(std::string_view text, const XmlSpan& span) {
  return text.substr(span.begin, span.end - span.begin);
}

// Compares two fragments without looking into their text boxes. Each fragment is scanned twice,
// once for the byte spans of its top-level elements and once by the reader for its items, because
// the marker needs both the parsed item and its original text.
Result<std::string, DocumentError> plain_story_comparison(std::string_view base, std::string_view edited,
                                                          std::string_view location, std::string_view prefix,
                                                          RevisionWriteContext& context,
                                                          std::vector<ComparisonDiagnostic>& diagnostics,
                                                          const StoryBodyMarker& marker,
                                                          StoryDeclarations base_declarations,
                                                          StoryDeclarations edited_declarations) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> base_spans, top_level_element_spans(base, prefix));
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> edited_spans, top_level_element_spans(edited, prefix));
  TAVRO_ASSIGN_OR_RETURN(oxml::DocumentBody base_body, read_comparison_fragment(base, base_declarations));
  TAVRO_ASSIGN_OR_RETURN(oxml::DocumentBody edited_body, read_comparison_fragment(edited, edited_declarations));
  // Spans and items are paired by index from here on, so span k must be the text of item k. Three
  // spans against two items would pair an item with a neighbour's text, hence the error instead of
  // a guess.
  if (base_spans.size() != base_body.body.items.size() || edited_spans.size() != edited_body.body.items.size()) {
    return Err(DocumentError::other(str_cat({"comparison could not correlate related-story owners at ", location})));
  }
  auto marked = marker(base_body, edited_body, location, base, base_spans, context, diagnostics);
  // Only failures of the marker get the location wrapped around them; scan and reader errors above
  // pass through unchanged.
  if (!marked) return Err(wrap_comparison_failure(location, marked.error()));
  return std::move(*marked);
}

// Text boxes kept as the base has them: both sides' hosts become markers, the rest is
// compared, and the base's hosts go back in place of the markers.
Result<std::string, DocumentError> compare_with_base_text_boxes(std::string_view base, std::string_view edited,
                                                                std::string_view location, std::string_view prefix,
                                                                RevisionWriteContext& context,
                                                                std::vector<ComparisonDiagnostic>& diagnostics,
                                                                const std::vector<std::string>* hosts_override,
                                                                const StoryBodyMarker& marker,
                                                                StoryDeclarations base_declarations,
                                                                StoryDeclarations edited_declarations) {
  // The name is chosen against both fragments and shared by both sides, so a marker cannot be
  // taken for existing content. The same name finds the markers again when the hosts are restored.
  TAVRO_ASSIGN_OR_RETURN(std::string name, fresh_text_box_marker_name(base, edited, prefix));
  TAVRO_ASSIGN_OR_RETURN(IndexMarkedFragment base_marked, comparison_index_marker(base, prefix, name));
  TAVRO_ASSIGN_OR_RETURN(IndexMarkedFragment edited_marked, comparison_index_marker(edited, prefix, name));
  // The false turns text-box handling off, so this call goes straight to plain_story_comparison
  // and the mutual recursion ends after one step.
  TAVRO_ASSIGN_OR_RETURN(std::string compared,
                         build_comparison_story_document(base_marked.marked, edited_marked.marked, location, prefix,
                                                         context, diagnostics, false, marker, base_declarations,
                                                         edited_declarations));
  // Without an override the base's own hosts return untouched, which is the ignored text-box case.
  // With one, the hosts already hold their marked content. The edited side's hosts are not used
  // here; their differences arrive only through the override.
  const std::vector<std::string>& hosts = hosts_override != nullptr ? *hosts_override : base_marked.hosts;
  TAVRO_TRY(restore_text_box_hosts(compared, hosts, prefix, name, location));
  return compared;
}

}  // namespace

// Adapts the StoryBodyMarker signature to mark_body_revisions. The spans are offsets into
// base_text, one per base item, and travel together with it as a ComparisonSource.
Result<std::string, DocumentError> mark_story_body(const oxml::DocumentBody& base, const oxml::DocumentBody& edited,
                                                   std::string_view location, std::string_view base_text,
                                                   const std::vector<XmlSpan>& base_spans, RevisionWriteContext& context,
                                                   std::vector<ComparisonDiagnostic>& diagnostics) {
  return mark_body_revisions(base.body, edited.body, location, ComparisonSource{base_text, base_spans}, context,
                             diagnostics);
}

// The wrapper's document and body elements use a private prefix bound to the Word namespace, so
// they are recognised even when the story binds w to something else or not at all. With no
// declarations given, the root carries three: the private one, w and r.
std::string comparison_document_text(std::string_view fragment, StoryDeclarations declarations) {
  constexpr std::string_view kPrivate = "xmlns:tavrocmp";
  std::string out = str_cat({"<tavrocmp:document ", kPrivate, "=\"", oxml::kWordMainNamespace, "\""});
  bool w = false;
  bool r = false;
  for (const StoryNamespaceDeclaration& d : declarations) {
    // The wrapper has already declared this name, and an attribute repeated on one element would
    // make the XML ill-formed.
    if (d.name == kPrivate) continue;
    w = w || d.name == "xmlns:w";
    r = r || d.name == "xmlns:r";
    // The value goes back between the quote character recorded with it and is not escaped here, so
    // it must already be in the form that is valid between those quotes.
    out += str_cat({" ", d.name, "=", std::string_view(&d.quote, 1), d.value, std::string_view(&d.quote, 1)});
  }
  // Defaults are added only for names the story left undeclared. That keeps the story's own
  // binding and avoids declaring the same name twice.
  if (!w) out += str_cat({" xmlns:w=\"", oxml::kWordMainNamespace, "\""});
  if (!r) out += str_cat({" xmlns:r=\"", oxml::kRelationshipsNamespace, "\""});
  out += str_cat({"><tavrocmp:body>", fragment, "</tavrocmp:body></tavrocmp:document>"});
  return out;
}

// Every prefix the fragment uses must be bound by the given declarations or by the wrapper's
// defaults, since the fragment has been cut away from the ancestors that declared them.
Result<oxml::DocumentBody, DocumentError> read_comparison_fragment(std::string_view fragment,
                                                                   StoryDeclarations declarations) {
  auto body = oxml::read_document_part(comparison_document_text(fragment, declarations));
  if (!body) return Err(DocumentError(DocumentError::Oxml{std::move(body).error(), std::nullopt}));
  return std::move(*body);
}

// The original error survives only as text inside an Other error. A marking failure within a text
// box is wrapped once, with that box's location, because the outer levels return it as it is.
DocumentError wrap_comparison_failure(std::string_view location, const DocumentError& error) {
  return DocumentError::other(str_cat({"comparison failed in ", location, ": ", error_text(error)}));
}

// The result can be shorter than the item list, so signature k need not belong to item k: three
// items with a range marker in the middle give two signatures.
std::vector<std::string> body_item_signatures(const std::vector<oxml::BodyItem>& items,
                                              const ComparisonOptions& options, ItemSignatureUse use) {
  std::vector<std::string> out;
  out.reserve(items.size());
  const bool exact = story_options_are_default(options);
  for (const oxml::BodyItem& item : items) {
    // Range markers on one side are kept on both (mark_body_revisions), so the stories
    // are compared without them.
    if (const auto* raw = std::get_if<oxml::RawXml>(&item); raw && is_body_range_marker(*raw)) continue;
    out.push_back(exact ? exact_item_signature(item) : item_signature(item, options));
    // Formatting is appended to the item's own string, not pushed as a separate entry, so both
    // uses yield the same number of signatures in the same order.
    if (use == ItemSignatureUse::Snapshot) out.back() += snapshot_item_formatting(item, options);
  }
  return out;
}

// Works from the inside out: the content of each text box is compared first, then the surrounding
// story with markers in place of the hosts, and finally the rebuilt hosts replace the markers. The
// context and diagnostics are shared by all levels, so entries for text boxes are added before
// those of the story around them.
Result<std::string, DocumentError> build_comparison_story_document(std::string_view base, std::string_view edited,
                                                                   std::string_view location, std::string_view prefix,
                                                                   RevisionWriteContext& context,
                                                                   std::vector<ComparisonDiagnostic>& diagnostics,
                                                                   bool handle_text_boxes,
                                                                   const StoryBodyMarker& marker,
                                                                   StoryDeclarations base_declarations,
                                                                   StoryDeclarations edited_declarations) {
  if (!handle_text_boxes) {
    return plain_story_comparison(base, edited, location, prefix, context, diagnostics, marker, base_declarations,
                                  edited_declarations);
  }
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> base_boxes, text_box_content_spans(base, prefix));
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> edited_boxes, text_box_content_spans(edited, prefix));
  // With no text box on either side there is nothing to hide behind markers. If only one side has
  // some, control goes on to the checks below.
  if (base_boxes.empty() && edited_boxes.empty()) {
    return plain_story_comparison(base, edited, location, prefix, context, diagnostics, marker, base_declarations,
                                  edited_declarations);
  }

  TAVRO_ASSIGN_OR_RETURN(std::vector<std::string> base_shells, text_box_host_shells(base, base_boxes));
  TAVRO_ASSIGN_OR_RETURN(std::vector<std::string> edited_shells, text_box_host_shells(edited, edited_boxes));
  // This check stands before the ignore test, so differing shells are an error even when text
  // boxes are ignored.
  if (base_shells != edited_shells) {
    return Err(DocumentError::other(str_cat({"comparison cannot change nested text-box host shells at ", location})));
  }

  // The null override keeps the base's hosts, and no text-box content is compared.
  if (story_kind_ignored(context.options.ignored_stories, ComparisonStoryKind::TextBox)) {
    return compare_with_base_text_boxes(base, edited, location, prefix, context, diagnostics, nullptr, marker,
                                        base_declarations, edited_declarations);
  }

  // The loop below indexes edited_boxes with positions of base_boxes, so the counts must match.
  if (base_boxes.size() != edited_boxes.size()) {
    return Err(DocumentError::other(str_cat({"comparison cannot change nested text-box hosts at ", location})));
  }
  TAVRO_ASSIGN_OR_RETURN(auto labels, text_box_labels(base, base_boxes));
  std::vector<std::string> replacements;
  replacements.reserve(base_boxes.size());
  for (size_t k = 0; k < base_boxes.size(); ++k) {
    const std::string_view base_box = story_span_text(base, base_boxes[k]);
    const std::string_view edited_box = story_span_text(edited, edited_boxes[k]);
    // Inner ranges are relative to the box's text, not to the whole fragment. They must therefore
    // be applied to base_box or a copy of it, never to base.
    TAVRO_ASSIGN_OR_RETURN(XmlSpan base_inner, owner_inner_range(base_box, "txbxContent"));
    TAVRO_ASSIGN_OR_RETURN(XmlSpan edited_inner, owner_inner_range(edited_box, "txbxContent"));
    // With location "body" and label (2, 1) this gives "body/text-box[2:1]". A box nested inside
    // that one appends its own segment to the path.
    const std::string box_location = str_cat({location, "/text-box[", std::to_string(labels[k].first), ":",
                                              std::to_string(labels[k].second), "]"});
    // Text-box handling stays on, so boxes within this box are compared as stories too.
    TAVRO_ASSIGN_OR_RETURN(std::string inner,
                           build_comparison_story_document(story_span_text(base_box, base_inner),
                                                           story_span_text(edited_box, edited_inner), box_location, prefix,
                                                           context, diagnostics, true, marker, base_declarations,
                                                           edited_declarations));
    // The copy keeps the base box's own tags, and only the inner range is exchanged. For an inner
    // range of 10 to 14, four bytes at offset 10 give way to the marked text, whatever its length.
    std::string rebuilt(base_box);
    rebuilt.replace(base_inner.begin, base_inner.end - base_inner.begin, inner);
    replacements.push_back(std::move(rebuilt));
  }
  TAVRO_ASSIGN_OR_RETURN(std::vector<std::string> hosts,
                         rebuild_text_box_hosts(base, base_boxes, replacements, prefix));
  return compare_with_base_text_boxes(base, edited, location, prefix, context, diagnostics, &hosts, marker,
                                      base_declarations, edited_declarations);
}

// Hides text boxes if they are ignored, locates the root, then reads either the whole root content
// as one body or each owner's content separately. UTF-8 is checked before any scan of the part.
Result<std::vector<std::string>, DocumentError> story_item_signatures(std::string_view part, ComparisonStoryKind kind,
                                                                      const ComparisonOptions& options,
                                                                      std::optional<std::string_view> marker_name,
                                                                      ItemSignatureUse use) {
  TAVRO_TRY(require_comparison_utf8(part));
  const std::string_view root_name = story_root_name(kind);
  // Declared out here because text may view it until the function returns; inside the block below
  // it would be destroyed while still in use.
  std::string marked;
  std::string_view text = part;
  if (story_kind_ignored(options.ignored_stories, ComparisonStoryKind::TextBox)) {
    // Signatures of two parts can only be compared when their markers have the same name, so the
    // caller must supply it and none is made up here.
    if (!marker_name) return Err(DocumentError::other("missing shared comparison text-box marker"));
    TAVRO_ASSIGN_OR_RETURN(std::string prefix, story_root_prefix(part, root_name));
    TAVRO_ASSIGN_OR_RETURN(IndexMarkedFragment m, comparison_index_marker(part, prefix, *marker_name));
    marked = std::move(m.marked);
    text = marked;
  }
  // The root is searched after the markers are in, because replacing hosts shifts the offsets.
  TAVRO_ASSIGN_OR_RETURN(StoryRootRange root, find_story_root(text, root_name));
  TAVRO_ASSIGN_OR_RETURN(std::vector<StoryNamespaceDeclaration> declarations,
                         story_scope_declarations(story_root_start_tag(text, root)));
  const std::optional<std::string_view> owner = story_owner_name(kind);
  // A kind without owner elements has its blocks directly under the root.
  if (!owner) {
    TAVRO_ASSIGN_OR_RETURN(oxml::DocumentBody body,
                           read_comparison_fragment(text.substr(root.begin, root.end - root.begin), declarations));
    return body_item_signatures(body.body.items, options, use);
  }
  TAVRO_ASSIGN_OR_RETURN(std::vector<OwnerRange> owners, find_owner_ranges(text, *owner));
  // One flat list over the owners in their order: two comments with one and two items give three
  // signatures.
  std::vector<std::string> out;
  for (const OwnerRange& range : owners) {
    const std::string_view owner_text = text.substr(range.begin, range.end - range.begin);
    if (kind == ComparisonStoryKind::Footnote || kind == ComparisonStoryKind::Endnote) {
      // The second argument is all text before the root's content, including the root's start tag.
      // Notes found not regular contribute no signatures.
      TAVRO_ASSIGN_OR_RETURN(bool regular, is_regular_note(owner_text, text.substr(0, root.begin)));
      if (!regular) continue;
    }
    TAVRO_ASSIGN_OR_RETURN(XmlSpan inner, owner_inner_range(owner_text, *owner));
    // The owner's start tag ends where its inner range begins. Its declarations are resolved on
    // top of the root's, so a prefix bound on the owner itself is known when its content is read.
    TAVRO_ASSIGN_OR_RETURN(std::vector<StoryNamespaceDeclaration> in_owner,
                           story_scope_declarations(owner_text.substr(0, inner.begin), declarations));
    TAVRO_ASSIGN_OR_RETURN(oxml::DocumentBody body,
                           read_comparison_fragment(story_span_text(owner_text, inner), in_owner));
    std::vector<std::string> signatures = body_item_signatures(body.body.items, options, use);
    out.insert(out.end(), std::make_move_iterator(signatures.begin()), std::make_move_iterator(signatures.end()));
  }
  return out;
}

}  // namespace tavro::document
