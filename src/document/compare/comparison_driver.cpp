// Tested by tests/cpp/document/compare/comparison_driver_test.cpp.
#include "document/compare/comparison_driver.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "core/str_cat.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/detail/story_attribute_scan.h"
#include "document/compare/item_marks.h"
#include "document/compare/related_story_comparison.h"
#include "document/compare/relationship_carry_over.h"
#include "document/compare/revision_resolution.h"
#include "document/compare/revision_selection.h"
#include "document/compare/revision_timestamp.h"
#include "document/compare/serialized_body.h"
#include "document/compare/snapshot_ids.h"
#include "document/compare/story_kinds.h"
#include "document/compare/story_roots.h"
#include "document/compare/text_box_hosts.h"
#include "document/ids/relationship_types.h"
#include "document/model/commit_document_edit.h"
#include "document/save/reload_document.h"
#include "document/save/serialize_document.h"
#include "opc/package.h"
#include "opc/relationship_set.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/comments/comments_part.h"
#include "oxml/comments/comments_part_writer.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/header_footer/header_footer_part.h"
#include "oxml/header_footer/header_footer_part_writer.h"
#include "oxml/notes/notes_part.h"
#include "oxml/notes/notes_part_writer.h"

namespace tavro::document {

namespace {

// A repeated kind is refused rather than merged. The insert into the set reports whether the kind
// was new, so the first repetition ends the check.
Result<void, DocumentError> check_ignored_stories(const std::vector<ComparisonStoryKind>& ignored) {
  std::set<ComparisonStoryKind> seen;
  for (ComparisonStoryKind k : ignored) {
    if (!seen.insert(k).second) return Err(DocumentError::other("comparison options contain a duplicate ignored story"));
  }
  return {};
}

DocumentError driver_oxml_error(xml::OxmlError e, const std::string& part_name) {
  return DocumentError::oxml_in_part(std::move(e), part_name);
}

// Whether a story part's root is w:{root_name} with w bound there to the Word namespace.
bool story_part_spells_w(std::string_view part, std::string_view root_name) {
  // A root that cannot be found or read gives false rather than an error. The callers answer false
  // by rewriting the part from its model, and fail just when the rewritten text still does not
  // pass.
  auto root = find_story_root(part, root_name);
  if (!root) return false;
  auto prefix = story_root_prefix(part, root_name);
  if (!prefix || *prefix != "w") return false;
  auto declarations = story_scope_declarations(story_root_start_tag(part, *root));
  if (!declarations) return false;
  // The prefix alone is not enough: a root written w:document whose w is bound to another
  // namespace must fail too, so the declared value is compared as well.
  const auto bound = std::find_if(declarations->begin(), declarations->end(),
                                  [](const StoryNamespaceDeclaration& d) { return d.name == "xmlns:w"; });
  return bound != declarations->end() && bound->value == oxml::kWordMainNamespace;
}

// The main story is cut out and marked as text whose Word names are spelled w, and the
// marks themselves are written with w. A part stored with another prefix for the Word
// namespace (or with it as the default) is written afresh from its model, which spells
// every Word name w and declares it on the root.
Result<void, DocumentError> spell_main_part_with_w(WordDocument& copy) {
  TAVRO_ASSIGN_OR_RETURN(std::string_view bytes, main_story_bytes(copy));
  // A part that is already spelled with w keeps its stored bytes; nothing is rewritten or read
  // again.
  if (story_part_spells_w(bytes, "document")) return {};
  auto written = oxml::write_document_part(*copy.body);
  if (!written) return Err(driver_oxml_error(std::move(written).error(), copy.main_part_name));
  if (!story_part_spells_w(*written, "document")) {
    return Err(DocumentError::other("comparison needs the main part's Word names in the w prefix"));
  }
  // The model is read back from the new text, so that model and bytes describe the same document
  // when spans are later matched with items by index.
  auto read = oxml::read_document_part(*written);
  if (!read) return Err(driver_oxml_error(std::move(read).error(), copy.main_part_name));
  SharedBytes stored(std::move(*written));
  // The model takes its reference to the buffer before the buffer is moved into the package. In
  // the other order it would be given a moved-from value.
  copy.body = TrackedPart<oxml::DocumentBody>::as_read(std::move(*read), stored);
  opc::put_part(copy.package, copy.main_part_name, std::move(stored));
  return {};
}

// A related story part written afresh from its model, which spells every Word name w.
Result<std::string, xml::OxmlError> driver_rewritten_story_part(std::string_view bytes, ComparisonStoryKind kind) {
  // There is no default case, so a compiler that checks switches over enumerations can point here
  // when a story kind is added.
  switch (kind) {
    // Headers and footers share one model, which does not settle the root name, so the writer is
    // given it according to the kind.
    case ComparisonStoryKind::Header:
    case ComparisonStoryKind::Footer: {
      TAVRO_ASSIGN_OR_RETURN(oxml::CT_HdrFtr story, oxml::read_header_footer_part(bytes));
      return oxml::write_header_footer_part(story, kind == ComparisonStoryKind::Header ? "w:hdr" : "w:ftr");
    }
    case ComparisonStoryKind::Footnote:
    case ComparisonStoryKind::Endnote: {
      TAVRO_ASSIGN_OR_RETURN(oxml::NotesPart notes, oxml::read_notes_part(bytes));
      return oxml::write_notes_part(notes);
    }
    case ComparisonStoryKind::Comment: {
      TAVRO_ASSIGN_OR_RETURN(oxml::CommentsPartModel comments, oxml::read_comments_part(bytes));
      return oxml::write_comments_part(comments);
    }
    // These two kinds have no rewrite here; the switch is left and the bytes are returned as they
    // came.
    case ComparisonStoryKind::Main:
    case ComparisonStoryKind::TextBox: break;
  }
  return std::string(bytes);
}

// Replaces the part's bytes in the package and leaves the document's models alone, unlike the main
// part's rewrite above, which renews both. The later steps read related stories as part bytes.
Result<void, DocumentError> driver_rewrite_story_part(WordDocument& copy, const RelatedStoryPart& part) {
  TAVRO_ASSIGN_OR_RETURN(std::string_view bytes, story_part_bytes(copy, part));
  auto written = driver_rewritten_story_part(bytes, part.kind);
  if (!written) return Err(driver_oxml_error(std::move(written).error(), part.part_name));
  if (!story_part_spells_w(*written, story_root_name(part.kind))) {
    return Err(DocumentError::other(str_cat({"comparison needs the Word names of ", part.part_name, " in the w prefix"})));
  }
  opc::put_part(copy.package, part.part_name, SharedBytes(std::move(*written)));
  return {};
}

// The related stories are cut and marked as text spelled w, like the main story: a
// part stored under another prefix for the Word namespace is written afresh from its
// model first, and so is the other document's part of the same name, so that the two
// roots and owner shells are written alike. Error: "comparison needs the Word names of
// {part} in the w prefix" when a rewritten part still is not spelled so (its root is
// not the Word one), the reader's and writer's errors.
Result<void, DocumentError> spell_related_parts_with_w(WordDocument& base, WordDocument& edited,
                                                       const std::vector<RelatedStoryPart>& base_parts,
                                                       const std::vector<RelatedStoryPart>& edited_parts) {
  const auto spelled = [](const WordDocument& copy, const RelatedStoryPart& part) -> Result<bool, DocumentError> {
    TAVRO_ASSIGN_OR_RETURN(std::string_view bytes, story_part_bytes(copy, part));
    return story_part_spells_w(bytes, story_root_name(part.kind));
  };
  const auto listed = [](const std::vector<RelatedStoryPart>& list, const RelatedStoryPart& part) {
    return std::find(list.begin(), list.end(), part) != list.end();
  };
  for (const RelatedStoryPart& part : base_parts) {
    TAVRO_ASSIGN_OR_RETURN(const bool base_spelled, spelled(base, part));
    const bool shared = listed(edited_parts, part);
    // Starts as true so that a part the base lists alone is judged by its own spelling.
    bool edited_spelled = true;
    if (shared) {
      TAVRO_ASSIGN_OR_RETURN(edited_spelled, spelled(edited, part));
    }
    // One part spelled otherwise is enough to rewrite both. If the base uses w and the edited part
    // does not, the base part is written afresh too, since two texts from the same writer can be
    // compared while a stored and a rewritten one would differ in form.
    if (base_spelled && edited_spelled) continue;
    TAVRO_TRY(driver_rewrite_story_part(base, part));
    if (shared) TAVRO_TRY(driver_rewrite_story_part(edited, part));
  }
  // Parts listed by the edited document alone have no counterpart to match, so each is rewritten
  // just when its own spelling requires it.
  for (const RelatedStoryPart& part : edited_parts) {
    if (listed(base_parts, part)) continue;
    TAVRO_ASSIGN_OR_RETURN(const bool edited_spelled, spelled(edited, part));
    if (!edited_spelled) TAVRO_TRY(driver_rewrite_story_part(edited, part));
  }
  return {};
}

// Whether any compared story differs byte for byte.
Result<bool, DocumentError> stories_differ(const WordDocument& base, const WordDocument& edited,
                                           const std::vector<RelatedStoryPart>& parts) {
  // The main story is compared first, and the first difference ends the search. The parts must be
  // ones that both documents hold, as each is read from both.
  TAVRO_ASSIGN_OR_RETURN(std::string_view a, main_story_bytes(base));
  TAVRO_ASSIGN_OR_RETURN(std::string_view b, main_story_bytes(edited));
  if (a != b) return true;
  for (const RelatedStoryPart& part : parts) {
    TAVRO_ASSIGN_OR_RETURN(std::string_view x, story_part_bytes(base, part));
    TAVRO_ASSIGN_OR_RETURN(std::string_view y, story_part_bytes(edited, part));
    if (x != y) return true;
  }
  return false;
}

// The related stories both documents list, in the base's order. The lists may differ
// by headers and footers the base lists alone: parts that only the sections of section
// breaks the edited document dropped name. They stay in the result as the base has
// them, named no more once the deletion of those breaks is accepted. Headers and
// footers the edited document lists alone go to `carried`: they are carried over whole
// (carry_story_part), named by the section breaks inserted from the edited document,
// and named no more once those insertions are rejected. Error: "document comparison
// requires identical related-story shells" for any other difference.
Result<std::vector<RelatedStoryPart>, DocumentError> shared_related_stories(const std::vector<RelatedStoryPart>& base,
                                                                           const std::vector<RelatedStoryPart>& edited,
                                                                           std::vector<RelatedStoryPart>& carried) {
  // Equal lists take the short way out: the base list is returned and nothing is added to the
  // carried parts.
  if (base.size() == edited.size() && related_story_shells_equal(base, edited)) return base;
  const auto listed = [](const std::vector<RelatedStoryPart>& list, const RelatedStoryPart& part) {
    return std::find(list.begin(), list.end(), part) != list.end();
  };
  // With a base of header1 and footnotes against an edited list of header1, footnotes and header2,
  // this loop puts header2 into the carried parts, and the next one returns header1 and footnotes.
  // A notes or comments part on one side alone is an error in either loop.
  for (const RelatedStoryPart& part : edited) {
    if (listed(base, part)) continue;
    if (part.kind != ComparisonStoryKind::Header && part.kind != ComparisonStoryKind::Footer) {
      return Err(DocumentError::other("document comparison requires identical related-story shells"));
    }
    carried.push_back(part);
  }
  std::vector<RelatedStoryPart> shared;
  for (const RelatedStoryPart& part : base) {
    if (listed(edited, part)) {
      shared.push_back(part);
    } else if (part.kind != ComparisonStoryKind::Header && part.kind != ComparisonStoryKind::Footer) {
      return Err(DocumentError::other("document comparison requires identical related-story shells"));
    }
  }
  return shared;
}

// Carries each part of `carried` from the edited package into the staged one and maps
// the edited main part's relationships to it onto the new ones. Errors: those of
// carry_story_part.
Result<void, DocumentError> carry_edited_story_parts(WordDocument& staged, const WordDocument& edited,
                                                     const std::vector<RelatedStoryPart>& carried,
                                                     RelationshipRemap& remap) {
  // Without relationships the edited main part names no header or footer, so there is nothing to
  // carry.
  const opc::RelationshipSet* set = opc::part_relationships(edited.package, edited.main_part_name);
  if (set == nullptr) return {};
  for (const RelatedStoryPart& part : carried) {
    const std::string_view type =
        part.kind == ComparisonStoryKind::Header ? kHeaderRelationshipType : kFooterRelationshipType;
    // Holds the new id once the part has been carried. If rId5 and rId9 both lead to the same
    // header, the first carries it and the second is mapped to the same new id, so the part is not
    // added twice.
    std::optional<std::string> carried_id;
    for (const opc::Relationship& r : set->relationships) {
      // A relationship with no target mode counts as internal, which is the default in the package
      // format; external targets are not parts and are skipped.
      if (r.rel_type != type || (r.target_mode && *r.target_mode != "Internal")) continue;
      // Targets may be written relative to the main part, so each is resolved to a part name
      // before it is compared.
      if (opc::resolve_relationship_target(edited.main_part_name, r.target) != part.part_name) continue;
      if (!carried_id) {
        TAVRO_ASSIGN_OR_RETURN(carried_id, carry_story_part(staged.package, staged.main_part_name, edited.package,
                                                            part.part_name, type));
      }
      // Replaces any mapping the remap already holds for this id, so the carried story part takes
      // precedence.
      remap.insert_or_assign(r.id, *carried_id);
    }
  }
  return {};
}

// Gathers the w:id values of both documents, from which the new revision ids must keep clear.
// Parts listed on one side alone are included, because base-only parts stay in the result and
// edited-only headers and footers are carried into it.
Result<std::set<int32_t>, DocumentError> collect_used_ids(const WordDocument& base, const WordDocument& edited,
                                                         const std::vector<RelatedStoryPart>& base_parts,
                                                         const std::vector<RelatedStoryPart>& edited_parts,
                                                         const std::vector<ComparisonStoryKind>& ignored) {
  std::set<int32_t> used;
  // An ignored main story is left out as a whole; the related parts are still read.
  if (!story_kind_ignored(ignored, ComparisonStoryKind::Main)) {
    for (const WordDocument* copy : {&base, &edited}) {
      TAVRO_ASSIGN_OR_RETURN(std::string_view bytes, main_story_bytes(*copy));
      TAVRO_ASSIGN_OR_RETURN(std::set<int32_t> ids, collect_story_word_ids(bytes, ignored));
      merge_word_ids(used, ids);
    }
  }
  // The pairs hold pointers, so neither the documents nor the lists are copied for the loop.
  for (const auto& [copy, parts] : {std::pair{&base, &base_parts}, std::pair{&edited, &edited_parts}}) {
    for (const RelatedStoryPart& part : *parts) {
      TAVRO_ASSIGN_OR_RETURN(std::string_view bytes, story_part_bytes(*copy, part));
      TAVRO_ASSIGN_OR_RETURN(std::set<int32_t> ids, collect_story_word_ids(bytes, ignored));
      merge_word_ids(used, ids);
    }
  }
  return used;
}

// The new content of the main story's body.
Result<std::string, DocumentError> mark_main_story(const WordDocument& base, const WordDocument& edited,
                                                   RevisionWriteContext& context,
                                                   std::vector<ComparisonDiagnostic>& diagnostics,
                                                   const StoryBodyMarker& marker) {
  // Returns the body content for the splice in each case, even when nothing is compared. One path
  // hands the models and spans straight to the marker; the other, used when text boxes are
  // ignored, builds the story from the two body texts. Both renew the pairing ids of inserted
  // content at the end.
  TAVRO_ASSIGN_OR_RETURN(std::string_view base_part, main_story_bytes(base));
  TAVRO_ASSIGN_OR_RETURN(std::string_view base_body, extract_serialized_body(base_part));
  const std::vector<ComparisonStoryKind>& ignored = context.options.ignored_stories;
  // An ignored main story keeps the base body as it is, and the edited body is not even cut out.
  if (story_kind_ignored(ignored, ComparisonStoryKind::Main)) return std::string(base_body);
  TAVRO_ASSIGN_OR_RETURN(std::string_view edited_part, main_story_bytes(edited));
  TAVRO_ASSIGN_OR_RETURN(std::string_view edited_body, extract_serialized_body(edited_part));
  if (story_kind_ignored(ignored, ComparisonStoryKind::TextBox)) {
    // The body texts are cut out of their parts and so lose the namespace declarations of the
    // roots. Those are read from both start tags and passed along with the fragments.
    TAVRO_ASSIGN_OR_RETURN(StoryRootRange base_root, find_story_root(base_part, "document"));
    TAVRO_ASSIGN_OR_RETURN(StoryRootRange edited_root, find_story_root(edited_part, "document"));
    TAVRO_ASSIGN_OR_RETURN(std::vector<StoryNamespaceDeclaration> base_scope,
                           story_scope_declarations(story_root_start_tag(base_part, base_root)));
    TAVRO_ASSIGN_OR_RETURN(std::vector<StoryNamespaceDeclaration> edited_scope,
                           story_scope_declarations(story_root_start_tag(edited_part, edited_root)));
    TAVRO_ASSIGN_OR_RETURN(std::string marked,
                           build_comparison_story_document(base_body, edited_body, "body", "w", context, diagnostics,
                                                           true, marker, base_scope, edited_scope));
    return renew_inserted_pairing_ids(std::move(marked), context);
  }
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> base_spans, top_level_element_spans(base_body, "w"));
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> edited_spans, top_level_element_spans(edited_body, "w"));
  // The marker takes span k to belong to item k. If the text and the model disagree on the number
  // of items, that match is meaningless, so the comparison stops here.
  if (base_spans.size() != base.body->body.items.size() || edited_spans.size() != edited.body->body.items.size()) {
    return Err(DocumentError::other("comparison could not correlate main-story owners"));
  }
  TAVRO_ASSIGN_OR_RETURN(std::string marked,
                         marker(base.body.get(), edited.body.get(), "body", base_body, base_spans, context, diagnostics));
  return renew_inserted_pairing_ids(std::move(marked), context);
}

Result<std::vector<std::string>, DocumentError> main_snapshot(const WordDocument& document,
                                                              const ComparisonOptions& options,
                                                              const TextBoxHostNames& host_names) {
  // Signs the body in the same steps as the related stories. Relationship ids and pairing ids may
  // be renewed while the result is built, so the text is first brought to a form in which such a
  // change does not count as a difference.
  TAVRO_ASSIGN_OR_RETURN(std::string_view bytes, main_story_bytes(document));
  TAVRO_TRY(require_comparison_utf8(bytes));
  TAVRO_ASSIGN_OR_RETURN(std::string described,
                         describe_relationship_references(bytes, document.package, document.main_part_name));
  TAVRO_ASSIGN_OR_RETURN(std::string text, canonical_pairing_ids(described));
  // With text boxes ignored, the index marker is added after the ids are made canonical, and the
  // marked text then replaces the plain one, so the signatures below are taken from it.
  if (story_kind_ignored(options.ignored_stories, ComparisonStoryKind::TextBox)) {
    TAVRO_ASSIGN_OR_RETURN(IndexMarkedFragment marked, comparison_index_marker(text, "w", host_names.main_marker));
    text = std::move(marked.marked);
  }
  auto body = oxml::read_document_part(text);
  if (!body) return Err(driver_oxml_error(std::move(body).error(), document.main_part_name));
  return body_item_signatures(body->body.items, options, ItemSignatureUse::Snapshot);
}

}  // namespace

void merge_word_ids(std::set<int32_t>& into, const std::set<int32_t>& from) { into.insert(from.begin(), from.end()); }

Result<std::set<int32_t>, DocumentError> collect_story_word_ids(std::string_view story,
                                                               const std::vector<ComparisonStoryKind>& ignored) {
  // Declared outside the branch because the story view is pointed at it; a string local to the
  // branch would be gone before the scan reads it.
  std::string stripped;
  if (story_kind_ignored(ignored, ComparisonStoryKind::TextBox)) {
    TAVRO_ASSIGN_OR_RETURN(stripped, remove_text_box_contents(story));
    story = stripped;
  }
  std::set<int32_t> ids;
  TAVRO_TRY(detail::scan_story_attributes(
      story, [&](const xml::NsReader& reader, const xml::Attribute& a) -> std::optional<DocumentError> {
        const xml::ResolvedName n = reader.resolve_attribute(a.name);
        // Names are resolved through the namespaces in scope, so an id under any prefix bound to
        // the Word namespace counts, while r:id, which belongs to the relationships namespace,
        // does not.
        if (n.local != "id" || !n.ns.is(oxml::kWordMainNamespace)) return std::nullopt;
        std::string_view v = a.value;
        // std::from_chars accepts a minus sign but no plus sign, so one leading plus is removed
        // first: "+12" is read as 12.
        if (!v.empty() && v.front() == '+') v.remove_prefix(1);
        int32_t parsed = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
        // The number has to fill the whole value and fit in 32 bits. "12a" stops early and
        // "2147483648" is out of range; both are passed over without an error, and the scan goes
        // on.
        if (ec == std::errc() && end == v.data() + v.size() && !v.empty()) ids.insert(parsed);
        return std::nullopt;
      }));
  return ids;
}

// Describes a document as lists of item signatures, one list for each given part in the given
// order and one for the main story. Two snapshots that are to be compared should be built from the
// same part list, options and host names.
Result<ComparisonSnapshot, DocumentError> build_comparison_snapshot(const WordDocument& document,
                                                                    const std::vector<RelatedStoryPart>& parts,
                                                                    const ComparisonOptions& options,
                                                                    const TextBoxHostNames& host_names) {
  ComparisonSnapshot snapshot;
  for (const RelatedStoryPart& part : parts) {
    TAVRO_ASSIGN_OR_RETURN(std::string_view bytes, story_part_bytes(document, part));
    TAVRO_TRY(require_comparison_utf8(bytes));
    TAVRO_ASSIGN_OR_RETURN(std::string described,
                           describe_relationship_references(bytes, document.package, part.part_name));
    TAVRO_ASSIGN_OR_RETURN(std::string text, canonical_pairing_ids(described));
    // Stays empty when no host marker was prepared for this part, and the signatures are then
    // taken without one.
    std::optional<std::string_view> marker;
    if (!host_names.part_markers.empty()) {
      auto found = host_names.part_markers.find(part.part_name);
      if (found != host_names.part_markers.end()) marker = found->second;
    }
    TAVRO_ASSIGN_OR_RETURN(std::vector<std::string> signatures,
                           story_item_signatures(text, part.kind, options, marker, ItemSignatureUse::Snapshot));
    snapshot.related.push_back({part.part_name, part.kind, std::move(signatures)});
  }
  TAVRO_ASSIGN_OR_RETURN(snapshot.main, main_snapshot(document, options, host_names));
  return snapshot;
}

// Works on copies and touches the caller's base in the last step alone, after the marked result
// has been resolved both ways and compared with the inputs. A failure at any earlier step leaves
// the base as it was.
Result<std::vector<ComparisonDiagnostic>, DocumentError> compare_documents(WordDocument& base,
                                                                          const WordDocument& edited,
                                                                          std::string_view author,
                                                                          std::string_view timestamp,
                                                                          const ComparisonOptions& options,
                                                                          const StoryBodyMarker& marker) {
  // The timestamp and the options are checked before the documents are copied and serialized, so a
  // bad argument fails early.
  TAVRO_ASSIGN_OR_RETURN(RevisionTimestamp at, parse_revision_timestamp(timestamp));
  TAVRO_TRY(check_ignored_stories(options.ignored_stories));

  WordDocument base_copy = base;
  // The comparison reads part bytes, so edits that exist just in the models have to be written to
  // the package first.
  TAVRO_TRY(serialize_document_to_package(base_copy));
  TAVRO_TRY(spell_main_part_with_w(base_copy));
  WordDocument edited_copy = edited;
  TAVRO_TRY(serialize_document_to_package(edited_copy));
  TAVRO_TRY(spell_main_part_with_w(edited_copy));

  TAVRO_ASSIGN_OR_RETURN(std::vector<RelatedStoryPart> parts, collect_related_story_parts(base_copy, options));
  // Each document is asked for its own list, so a header or footer that just one of them has is
  // noticed.
  TAVRO_ASSIGN_OR_RETURN(std::vector<RelatedStoryPart> edited_parts, collect_related_story_parts(edited_copy, options));
  std::vector<RelatedStoryPart> carried;
  TAVRO_ASSIGN_OR_RETURN(const std::vector<RelatedStoryPart> shared,
                         shared_related_stories(parts, edited_parts, carried));
  // This must come before the byte comparison and the marking, as both rely on the two texts being
  // spelled alike. It takes the full lists, so base-only and carried parts are covered too.
  TAVRO_TRY(spell_related_parts_with_w(base_copy, edited_copy, parts, edited_parts));
  // The checks at the end accept or reject every revision at once. Marks already present in an
  // input would be resolved together with the new ones, and neither input could be reproduced.
  // Ignored stories are exempt.
  TAVRO_ASSIGN_OR_RETURN(bool base_revised, find_modeled_revisions(base_copy, parts, options.ignored_stories));
  if (base_revised) {
    return Err(DocumentError::other("document comparison requires inputs without existing modeled revisions"));
  }
  TAVRO_ASSIGN_OR_RETURN(bool edited_revised, find_modeled_revisions(edited_copy, edited_parts, options.ignored_stories));
  if (edited_revised) {
    return Err(DocumentError::other("document comparison requires inputs without existing modeled revisions"));
  }
  TAVRO_TRY(correlate_comparison_stories(base_copy, edited_copy, shared, options));
  TAVRO_ASSIGN_OR_RETURN(bool differ, stories_differ(base_copy, edited_copy, shared));
  // Equal bytes mean no marks: the base stays unchanged and the diagnostics are empty. The size
  // test sends the comparison on when the base lists a header or footer that the edited document
  // does not.
  if (!differ && shared.size() == parts.size()) return std::vector<ComparisonDiagnostic>{};

  // Prepared once and passed to each snapshot below, so that text box hosts are named the same way
  // on both sides of a comparison.
  TAVRO_ASSIGN_OR_RETURN(TextBoxHostNames host_names,
                         prepare_text_box_host_names(base_copy, edited_copy, shared, options.ignored_stories));
  RevisionWriteContext context = make_revision_write_context(std::string(author), at, options);
  // The ids in use have to be known before the first mark is written, because new ones are drawn
  // while the stories are marked.
  TAVRO_ASSIGN_OR_RETURN(context.revision_ids.used_ids,
                         collect_used_ids(base_copy, edited_copy, parts, edited_parts, options.ignored_stories));
  std::vector<ComparisonDiagnostic> diagnostics;

  // The staged clone takes the marks; the pictures and links that edited content
  // refers to are carried into its package first, so their new ids are known when the
  // edited-side XML is written.
  WordDocument staged = base_copy;
  TAVRO_ASSIGN_OR_RETURN(RelationshipRemap main_remap,
                         carry_edited_relationships(staged.package, staged.main_part_name, edited_copy.package,
                                                    edited_copy.main_part_name));
  // Adds to the remap made just before, so that section breaks inserted from the edited document
  // name the headers and footers under their new ids.
  TAVRO_TRY(carry_edited_story_parts(staged, edited_copy, carried, main_remap));
  context.relationship_id_remap = std::move(main_remap);
  // The main story's body first, then each related story part in the base's order; a
  // part the edited document no longer names is kept as the base has it.
  std::vector<std::string> stories;
  // Slot 0 is the main story and slot k + 1 is parts[k]; the loop that stores the parts below
  // depends on this.
  stories.reserve(parts.size() + 1);
  TAVRO_ASSIGN_OR_RETURN(std::string body_text, mark_main_story(base_copy, edited_copy, context, diagnostics, marker));
  stories.push_back(std::move(body_text));
  for (const RelatedStoryPart& part : parts) {
    TAVRO_ASSIGN_OR_RETURN(std::string_view a, story_part_bytes(base_copy, part));
    // A base-only part still takes its slot, with unchanged bytes, so that the later ones do not
    // shift.
    if (std::find(shared.begin(), shared.end(), part) == shared.end()) {
      stories.emplace_back(a);
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(std::string_view b, story_part_bytes(edited_copy, part));
    TAVRO_ASSIGN_OR_RETURN(RelationshipRemap remap,
                           carry_edited_relationships(staged.package, part.part_name, edited_copy.package,
                                                      part.part_name));
    // Relationship ids belong to one part: rId1 in a header is not the rId1 of the main part. The
    // context holds one remap at a time, so it is exchanged before each story is marked.
    context.relationship_id_remap = std::move(remap);
    TAVRO_ASSIGN_OR_RETURN(std::string revised, compare_related_story(a, b, part, context, diagnostics, marker));
    stories.push_back(std::move(revised));
  }
  // Runs once the texts of the stories are complete, since a pairing id used in two of them can be
  // seen just by looking at them together.
  TAVRO_TRY(renew_pairing_ids_across_stories(stories, context));

  TAVRO_ASSIGN_OR_RETURN(std::string_view base_main, main_story_bytes(base_copy));
  TAVRO_ASSIGN_OR_RETURN(std::string spliced, splice_serialized_body(base_main, stories.front()));
  // The spliced text is read into a model and written out again, so markup the reader cannot take
  // fails here, and the stored bytes come from the writer.
  auto read = oxml::read_document_part(spliced);
  if (!read) return Err(driver_oxml_error(std::move(read).error(), base_copy.main_part_name));
  auto written = oxml::write_document_part(*read);
  if (!written) return Err(driver_oxml_error(std::move(written).error(), base_copy.main_part_name));
  {
    // The model and the stored bytes share one buffer, so the reload's save finds the
    // part unchanged and keeps the marked text as it is.
    SharedBytes stored(std::move(*written));
    staged.body = TrackedPart<oxml::DocumentBody>::as_read(std::move(*read), stored);
    opc::put_part(staged.package, staged.main_part_name, std::move(stored));
  }

  // The main story in slot 0 has already been stored, hence the offset of one.
  for (size_t k = 0; k < parts.size(); ++k) {
    opc::put_part(staged.package, parts[k].part_name, SharedBytes(std::move(stories[k + 1])));
  }

  // Saves and loads the staged document, so the checks below see the result as it would be opened
  // from a package. The staged copy is used up by this.
  TAVRO_ASSIGN_OR_RETURN(WordDocument revised, reload_document_via_package(std::move(staged)));

  // Serves twice: as the expected result of rejecting the revisions, and as the expected main
  // story when that story is ignored.
  TAVRO_ASSIGN_OR_RETURN(ComparisonSnapshot base_snapshot,
                         build_comparison_snapshot(base_copy, parts, options, host_names));
  {
    WordDocument accepted = revised;
    // The flag chooses the direction: false accepts the revisions here, and true rejects them in
    // the next check. Each check resolves its own copy, so the marked document itself stays
    // unresolved.
    TAVRO_TRY(resolve_document_revisions(accepted, false, RevisionSelection::all()));
    // Acceptance is compared over the shared parts, because the edited document does not have the
    // base-only ones.
    TAVRO_ASSIGN_OR_RETURN(ComparisonSnapshot got, build_comparison_snapshot(accepted, shared, options, host_names));
    TAVRO_ASSIGN_OR_RETURN(ComparisonSnapshot expected,
                           build_comparison_snapshot(edited_copy, shared, options, host_names));
    // An ignored main story was taken from the base without marks, so accepting the revisions
    // cannot yield the edited one; the base's signatures are expected instead.
    if (story_kind_ignored(options.ignored_stories, ComparisonStoryKind::Main)) expected.main = base_snapshot.main;
    if (!comparison_snapshots_equal(got, expected)) {
      return Err(DocumentError::other(str_cat({"comparison acceptance does not reproduce the edited stories at ",
                                               comparison_snapshot_difference(got, expected)})));
    }
  }
  {
    WordDocument rejected = revised;
    TAVRO_TRY(resolve_document_revisions(rejected, true, RevisionSelection::all()));
    // Rejection is compared over the full base list: headers and footers that the edited document
    // dropped must still be there unchanged.
    TAVRO_ASSIGN_OR_RETURN(ComparisonSnapshot got, build_comparison_snapshot(rejected, parts, options, host_names));
    if (!comparison_snapshots_equal(got, base_snapshot)) {
      return Err(DocumentError::other(str_cat({"comparison rejection does not reproduce the original stories at ",
                                               comparison_snapshot_difference(got, base_snapshot)})));
    }
  }
  // Reached when both directions have been reproduced; the marked document then replaces the
  // caller's base.
  commit_document_edit(base, std::move(revised));
  return diagnostics;
}

}  // namespace tavro::document
