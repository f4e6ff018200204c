// Tested by tests/cpp/layout/toc/toc_rebuild_test.cpp and tests/python/test_rebuild_toc.py.
#include "layout/toc/toc_rebuild.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/field/bookmark_index.h"
#include "document/model/commit_document_edit.h"
#include "document/save/reload_document.h"
#include "document/save/serialize_document.h"
#include "document/toc/simple_toc_field_count.h"
#include "document/toc/toc_bookmark_staging.h"
#include "document/toc/toc_end_bookmarks.h"
#include "document/toc/toc_entry_collection.h"
#include "document/toc/toc_field_scope.h"
#include "document/toc/toc_instruction_reading.h"
#include "document/toc/toc_page_resolution.h"
#include "document/toc/toc_result_paragraphs.h"
#include "document/toc/toc_source_bookmarks.h"
#include "layout/entry/layout_document.h"
#include "layout/entry/layout_result.h"
#include "layout/toc/toc_numbering_labels.h"
#include "layout/toc/toc_page_numbers.h"
#include "opc/package.h"
#include "oxml/body/document_part.h"
#include "oxml/field/identity_attributes.h"
#include "oxml/numbering/numbering_level.h"

namespace tavro::layout {

namespace {

using document::DocumentError;
using document::TocBookmarkPlan;
using document::TocFieldScope;
using document::TocOptions;
using document::WordDocument;
using NameSet = std::set<std::string, std::less<>>;

Result<std::string, DocumentError> main_xml_of(const WordDocument& copy) {
  std::optional<std::string_view> bytes = opc::part_data(copy.package, copy.main_part_name);
  if (!bytes) return Err(DocumentError::no_document_part());
  return std::string(*bytes);
}

// Stores a rewritten main part in the copy and reads the copy again from its package.
// The part must still read as a main document part.
Result<WordDocument, DocumentError> store_and_reload(WordDocument copy, std::string xml) {
  if (auto checked = oxml::read_document_part(xml); !checked) {
    return Err(DocumentError::oxml_in_part(std::move(checked).error(), copy.main_part_name));
  }
  opc::put_part(copy.package, copy.main_part_name, SharedBytes(std::move(xml)));
  return document::reload_document_via_package(std::move(copy));
}

void register_staged_toc_bookmarks(WordDocument& copy, const TocBookmarkPlan& plan) {
  for (const auto& [paragraph, assignment] : plan) {
    if (!assignment.registered) continue;
    copy.identifier_inventory.toc_bookmark_ids.insert(assignment.id);
    copy.identifier_inventory.toc_bookmark_names.insert(assignment.name);
  }
}

bool is_field_boundary(const std::vector<TocFieldScope>& rebuilt, size_t paragraph) {
  return std::any_of(rebuilt.begin(), rebuilt.end(), [&](const TocFieldScope& s) {
    return s.begin_paragraph == paragraph || s.end_paragraph == paragraph;
  });
}

// The owner of a source paragraph that came from an earlier rebuild and is renamed by
// this one, or null.
const document::TocParagraphOwner* staged_owner(const WordDocument& copy, const document::TocSourceBookmarks& b,
                                                const std::vector<TocFieldScope>& rebuilt, size_t paragraph) {
  if (is_field_boundary(rebuilt, paragraph)) return nullptr;
  auto owner = b.paragraph_owners.find(paragraph);
  if (owner == b.paragraph_owners.end()) return nullptr;
  return copy.identifier_inventory.toc_bookmark_ids.contains(owner->second.id) ? &owner->second : nullptr;
}

std::optional<std::string> label_of(const ListContext* entry) {
  // The label as the paragraph shows it ("1." keeps its full stop, which references drop).
  if (entry == nullptr || entry->shown_label.empty()) return std::nullopt;
  // The suffix is the level's token: a tab, nothing, or else a space.
  if (entry->suffix == oxml::level_suffix_token(oxml::LevelSuffix::Tab)) return entry->shown_label + "\t";
  if (entry->suffix == oxml::level_suffix_token(oxml::LevelSuffix::Nothing)) return entry->shown_label;
  return entry->shown_label + " ";
}

// Where each placeholder's bookmark lies in the reloaded copy, in the document
// paragraph order: the paragraph it owns whole, else the paragraph of its start.
Result<std::map<std::string, size_t, std::less<>>, DocumentError> placeholder_targets(
    const WordDocument& copy, std::string_view xml, const std::vector<document::TocPagePlaceholder>& placeholders) {
  TAVRO_ASSIGN_OR_RETURN(document::TocSourceBookmarks b,
                         document::validate_toc_source_bookmarks(copy.body->body.items, xml));
  std::map<std::string, size_t, std::less<>> owned;
  for (const auto& [paragraph, owner] : b.paragraph_owners) owned.emplace(owner.name, paragraph);
  std::map<std::string, size_t, std::less<>> targets;
  for (const document::TocPagePlaceholder& p : placeholders) {
    if (auto it = owned.find(p.bookmark); it != owned.end()) {
      targets.emplace(p.bookmark, it->second);
    } else if (auto range = b.ranges.find(p.bookmark); range != b.ranges.end()) {
      targets.emplace(p.bookmark, range->second.start_paragraph);
    } else {
      return Err(DocumentError::other("table of contents page target " + p.bookmark + " was not resolved"));
    }
  }
  return targets;
}

enum class RunOutcome { Untouched, Renamed, Rebuilt };

// One run of the rebuild on `copy`. Renamed: the copy now carries new names and must
// be rebuilt again; Untouched: there was nothing to rebuild.
Result<TocRebuildReport, DocumentError> rebuild_once(WordDocument& copy, RunOutcome& outcome) {
  outcome = RunOutcome::Untouched;
  TAVRO_TRY(document::serialize_document_to_package(copy));
  TAVRO_ASSIGN_OR_RETURN(std::string xml, main_xml_of(copy));
  TAVRO_ASSIGN_OR_RETURN(document::TocFieldScopes scoped, document::scope_and_count_toc_fields_in_xml(xml));
  std::vector<TocFieldScope> scopes = std::move(scoped.scopes);
  TAVRO_ASSIGN_OR_RETURN(uint64_t simple, document::count_simple_toc_fields(xml));
  // Fields in simple form and those whose result lies in one paragraph stay as they are.
  TocRebuildReport report{0, 0, simple + scoped.in_one_paragraph};
  if (scopes.empty()) return report;
  TAVRO_ASSIGN_OR_RETURN(document::TocInstructions instructions,
                         document::read_toc_field_instructions(copy, xml, scopes, {}));
  report.diagnostic_count += instructions.left_alone;
  const std::vector<std::optional<TocOptions>>& options = instructions.options;
  if (std::none_of(options.begin(), options.end(), [](const auto& o) { return o.has_value(); })) return report;

  TAVRO_ASSIGN_OR_RETURN(document::TocSourceBookmarks bookmarks,
                         document::validate_toc_source_bookmarks(copy.body->body.items, xml));
  std::vector<std::vector<document::TocEntry>> entries;
  {
    // The numbering labels come from a walk of the list counters, which costs a small
    // part of a layout; only a body whose text boxes hold numbered paragraphs (which the
    // walk does not follow) is laid out for them. A table whose entries are all
    // unnumbered needs neither.
    const document::ParagraphSequence paragraphs = document::build_paragraph_sequence(copy.body->body);
    std::optional<std::optional<std::vector<std::optional<ListContext>>>> walked;
    std::optional<Result<SharedLayoutResult, DocumentError>> laid_out;
    auto labels = [&](size_t paragraph) -> std::optional<std::string> {
      if (paragraph >= paragraphs.size() || !document::toc_paragraph_may_be_numbered(*paragraphs[paragraph], *copy.styles))
        return std::nullopt;
      if (!walked) walked.emplace(walk_body_list_contexts(build_layout_input(copy)));
      if (*walked) {
        const std::vector<std::optional<ListContext>>& contexts = **walked;
        return paragraph < contexts.size() && contexts[paragraph] ? label_of(&*contexts[paragraph]) : std::nullopt;
      }
      if (!laid_out) laid_out.emplace(layout_document_cached(copy, LayoutCacheMode::Output));
      if (!*laid_out) return std::nullopt;
      return label_of(numbering_entry_for_paragraph(***laid_out, paragraph));
    };
    TAVRO_ASSIGN_OR_RETURN(entries, document::collect_toc_entries(copy, scopes, options, bookmarks, labels, {}));
    if (laid_out && !*laid_out) return Err(std::move(*laid_out).error());
  }

  std::vector<TocFieldScope> rebuilt;
  for (size_t j = 0; j < scopes.size(); ++j) {
    if (options[j]) rebuilt.push_back(scopes[j]);
  }
  // A marker of a bookmark the paragraphs show only in part would be lost with the
  // result it stands in, and nothing could carry it across.
  for (const size_t offset : bookmarks.split_marker_offsets) {
    for (const TocFieldScope& s : rebuilt) {
      if (s.result_start <= offset && offset < s.end_marker_start)
        return Err(DocumentError::other("table of contents source has an unmatched bookmark"));
    }
  }
  std::vector<document::CrossingBookmark> crossing = document::find_crossing_bookmarks(bookmarks, scopes, options);
  // The names of the earlier _Toc bookmarks this plan renames are free for it to hand
  // out; every other name stays taken, so no two bookmarks ever share one.
  NameSet released;
  for (const auto& list : entries) {
    for (const document::TocEntry& e : list) {
      if (!e.needs_bookmark) continue;
      if (const auto* owner = staged_owner(copy, bookmarks, rebuilt, e.source_paragraph)) released.insert(owner->name);
    }
  }
  document::TocBookmarkAllocator allocator = document::new_toc_bookmark_allocator(bookmarks, released);

  TocBookmarkPlan plan;
  std::map<std::string, std::string> renames;
  for (const auto& list : entries) {
    for (const document::TocEntry& e : list) {
      const size_t p = e.source_paragraph;
      if (!e.needs_bookmark || plan.contains(p)) continue;
      auto owner = bookmarks.paragraph_owners.find(p);
      if (is_field_boundary(rebuilt, p) || owner == bookmarks.paragraph_owners.end()) {
        TAVRO_ASSIGN_OR_RETURN(document::TocNewBookmark fresh,
                               document::allocate_toc_bookmark_id(allocator, copy.identifier_inventory.bookmark_ids));
        plan.emplace(p, document::TocBookmarkAssignment{fresh.name, fresh.id, true, true});
      } else if (staged_owner(copy, bookmarks, rebuilt, p) != nullptr) {
        TAVRO_ASSIGN_OR_RETURN(std::string name, document::allocate_toc_bookmark_name(allocator));
        if (name != owner->second.name) renames.emplace(owner->second.name, name);
        plan.emplace(p, document::TocBookmarkAssignment{name, owner->second.id, false, true});
      } else {
        plan.emplace(p, document::TocBookmarkAssignment{owner->second.name, owner->second.id, false, false});
      }
    }
  }

  if (!renames.empty()) {
    oxml::IdentityRemap remap;
    remap.bookmark_names = renames;
    auto rewritten = oxml::scan_story_identity_attributes(xml, remap);
    if (!rewritten) return Err(DocumentError::oxml_in_part(std::move(rewritten).error(), copy.main_part_name));
    TAVRO_ASSIGN_OR_RETURN(copy, store_and_reload(std::move(copy), std::move(rewritten).value()));
    register_staged_toc_bookmarks(copy, plan);
    outcome = RunOutcome::Renamed;
    return report;
  }

  for (const auto& [paragraph, assignment] : plan) report.bookmark_count += assignment.staged ? 1 : 0;
  TAVRO_ASSIGN_OR_RETURN(std::string staged, document::stage_toc_bookmarks(xml, plan, crossing, scopes, rebuilt));
  const int32_t tab = document::toc_tab_position(copy.body->body.section_properties);
  TAVRO_ASSIGN_OR_RETURN(copy, store_and_reload(std::move(copy), staged));
  TAVRO_ASSIGN_OR_RETURN(std::vector<TocFieldScope> staged_scopes, document::scope_toc_fields_in_xml(staged));
  if (staged_scopes.size() != options.size()) {
    return Err(DocumentError::other("table of contents ownership changed while staging bookmarks"));
  }
  std::vector<std::string> starts = document::build_end_bookmark_starts(staged_scopes, options, plan, crossing);

  struct Replacement {
    size_t start;
    size_t end;
    std::string text;
  };
  std::vector<Replacement> replacements;
  std::vector<document::TocPagePlaceholder> placeholders;
  for (size_t j = 0; j < options.size(); ++j) {
    if (!options[j]) continue;
    TAVRO_ASSIGN_OR_RETURN(std::string paragraphs, document::write_toc_result_paragraphs(
                                                       j, *options[j], entries[j], plan, staged, tab, placeholders));
    TAVRO_ASSIGN_OR_RETURN(std::string text, document::build_toc_result_replacement(staged, staged_scopes[j],
                                                                                    paragraphs, starts[j]));
    replacements.push_back({static_cast<size_t>(staged_scopes[j].result_start),
                            static_cast<size_t>(staged_scopes[j].end_marker_start), std::move(text)});
    report.entry_count += entries[j].size();
  }
  std::string spliced = std::move(staged);
  for (auto it = replacements.rbegin(); it != replacements.rend(); ++it) {
    spliced.replace(it->start, it->end - it->start, it->text);
  }
  TAVRO_ASSIGN_OR_RETURN(copy, store_and_reload(std::move(copy), std::move(spliced)));

  TAVRO_ASSIGN_OR_RETURN(std::string written, main_xml_of(copy));
  TAVRO_ASSIGN_OR_RETURN(auto targets, placeholder_targets(copy, written, placeholders));
  TAVRO_ASSIGN_OR_RETURN(auto page_texts, resolve_toc_page_numbers(copy, targets));
  TAVRO_ASSIGN_OR_RETURN(std::string numbered, document::substitute_toc_page_numbers(written, options.size(),
                                                                                      placeholders, page_texts));
  TAVRO_ASSIGN_OR_RETURN(std::vector<TocFieldScope> final_scopes, document::scope_toc_fields_in_xml(numbered));
  TAVRO_ASSIGN_OR_RETURN(std::string repaired, document::repair_toc_end_bookmarks(numbered, final_scopes, starts));
  TAVRO_ASSIGN_OR_RETURN(copy, store_and_reload(std::move(copy), std::move(repaired)));
  register_staged_toc_bookmarks(copy, plan);
  invalidate_layout_caches(copy);
  outcome = RunOutcome::Rebuilt;
  return report;
}

}  // namespace

Result<TocRebuildReport, DocumentError> rebuild_table_of_contents(WordDocument& document) {
  WordDocument copy = document;
  // A rename pass gives every renamed bookmark the name the next run hands it again,
  // so the second run renames nothing; the bound only guards against a fault there.
  for (int pass = 0; pass <= kMaxTocRenamePasses; ++pass) {
    RunOutcome outcome = RunOutcome::Untouched;
    TAVRO_ASSIGN_OR_RETURN(TocRebuildReport report, rebuild_once(copy, outcome));
    if (outcome == RunOutcome::Renamed) continue;
    // A run after a rename pass installs the renamed copy even when it rebuilt nothing.
    if (outcome == RunOutcome::Rebuilt || pass > 0) document::commit_document_edit(document, std::move(copy));
    return report;
  }
  return Err(DocumentError::other("table of contents bookmark names did not settle"));
}

}  // namespace tavro::layout
