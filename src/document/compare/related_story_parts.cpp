// Tested by tests/cpp/document/revision/related_story_parts_test.cpp.
#include "document/compare/related_story_parts.h"

#include <algorithm>
#include <optional>

#include "core/str_cat.h"
#include "core/utf8.h"
#include "document/compare/revision_scan.h"
#include "document/compare/story_kinds.h"
#include "document/compare/text_box_hosts.h"
#include "document/ids/relationship_types.h"
#include "opc/package.h"
#include "opc/relationship_set.h"

namespace tavro::document {

namespace {

// Finds the header, footer, comments, footnotes and endnotes parts that a document's main part
// points to, and tells whether the main part or those parts hold revision elements.
// collect_related_story_parts walks the section references first and the main part's own
// relationships after them, appending to one vector. The order of that vector matters, since
// related_story_shells_equal compares two such lists position by position. find_modeled_revisions
// then looks the listed names up in the package of the copy and counts revisions part by part,
// with text-box contents cut out first when text boxes are ignored.
bool related_kind_ignored(const std::vector<ComparisonStoryKind>& ignored, ComparisonStoryKind kind) {
  return std::find(ignored.begin(), ignored.end(), kind) != ignored.end();
}

// An absent target mode means internal, the default of the package format. With any other mode the
// target is not a part name, so it must not be resolved as one.
bool related_usable(const opc::Relationship& r) { return !r.target_mode || *r.target_mode == "Internal"; }

// Kind and name must both match, so a part referenced as a header and as a footer is listed twice,
// once for each kind.
bool related_listed(const std::vector<RelatedStoryPart>& parts, ComparisonStoryKind kind, std::string_view name) {
  return std::any_of(parts.begin(), parts.end(),
                     [&](const RelatedStoryPart& p) { return p.kind == kind && p.part_name == name; });
}

Result<void, DocumentError> related_add_section_references(const WordDocument& copy, const opc::RelationshipSet* set,
                                                   const std::vector<oxml::HdrFtrRef>& refs, ComparisonStoryKind kind,
                                                   std::string_view type, std::vector<RelatedStoryPart>& parts) {
  const std::string_view kind_name = kind == ComparisonStoryKind::Header ? "header" : "footer";
  for (const oxml::HdrFtrRef& ref : refs) {
    // Checked inside the loop, so a main part without relationships fails only when a section
    // really has a reference.
    if (set == nullptr) {
      return Err(DocumentError::other(str_cat({kind_name, " reference ", ref.rel_id, " has no relationship set"})));
    }
    const opc::Relationship* found = nullptr;
    size_t count = 0;
    // Runs through the whole set instead of stopping at the first hit, because a duplicated id
    // must be counted to be refused. The pointer ends on the last match, which is used only when
    // the count is exactly one.
    for (const opc::Relationship& r : set->relationships) {
      if (r.id != ref.rel_id) continue;
      found = &r;
      ++count;
    }
    if (count != 1) {
      return Err(DocumentError::other(
          str_cat({kind_name, " reference ", ref.rel_id, " has ", std::to_string(count), " relationships"})));
    }
    // A relationship of another type or with an external target is passed over, while a missing or
    // duplicated one above is an error.
    if (found->rel_type != type || !related_usable(*found)) continue;
    std::string name = opc::resolve_relationship_target(copy.main_part_name, found->target);
    if (!opc::part_data(copy.package, name)) {
      return Err(DocumentError::other(
          str_cat({kind_name, " relationship ", found->id, " targets missing part ", name})));
    }
    // Several sections may share one header or footer, so a repeat is dropped quietly here; for
    // comments and notes parts below a repeat is an error.
    if (!related_listed(parts, kind, name)) parts.push_back({std::move(name), kind});
  }
  return Ok{};
}

}  // namespace

Result<std::vector<RelatedStoryPart>, DocumentError> collect_related_story_parts(const WordDocument& copy,
                                                                                  const ComparisonOptions& options) {
  const opc::RelationshipSet* set = opc::part_relationships(copy.package, copy.main_part_name);
  // These pointers look into the model of the copy, which must stay unchanged while they are in
  // use.
  std::vector<const oxml::CT_SectPr*> sections;
  for (const oxml::BodyItem& item : copy.body->body.items) {
    const oxml::CT_P* paragraph = std::get_if<oxml::CT_P>(&item);
    if (paragraph != nullptr && paragraph->properties && paragraph->properties->sect_pr)
      sections.push_back(&*paragraph->properties->sect_pr);
  }
  // The final section's properties sit on the body itself and go last, which keeps the sections in
  // document order.
  if (copy.body->body.section_properties) sections.push_back(&*copy.body->body.section_properties);

  std::vector<RelatedStoryPart> parts;
  const bool headers = !related_kind_ignored(options.ignored_stories, ComparisonStoryKind::Header);
  const bool footers = !related_kind_ignored(options.ignored_stories, ComparisonStoryKind::Footer);
  for (const oxml::CT_SectPr* section : sections) {
    if (headers) {
      TAVRO_TRY(related_add_section_references(copy, set, section->header_refs, ComparisonStoryKind::Header,
                                       kHeaderRelationshipType, parts));
    }
    if (footers) {
      TAVRO_TRY(related_add_section_references(copy, set, section->footer_refs, ComparisonStoryKind::Footer,
                                       kFooterRelationshipType, parts));
    }
  }
  // Reached with a null set only when no header or footer reference had to be resolved; there can
  // then be no comments or notes relationships either.
  if (set == nullptr) return parts;
  struct OwnedKind {
    ComparisonStoryKind kind;
    std::string_view type;
  };
  // The order of these rows is the order in which the parts are appended.
  static constexpr OwnedKind kOwned[] = {{ComparisonStoryKind::Comment, kCommentsRelationshipType},
                                         {ComparisonStoryKind::Footnote, kFootnotesRelationshipType},
                                         {ComparisonStoryKind::Endnote, kEndnotesRelationshipType}};
  for (const OwnedKind& owned : kOwned) {
    if (related_kind_ignored(options.ignored_stories, owned.kind)) continue;
    // Comments can be switched off in two ways, and either one is enough.
    if (owned.kind == ComparisonStoryKind::Comment && options.ignore_comments) continue;
    const std::string_view kind_name = story_kind_name(owned.kind);
    for (const opc::Relationship& r : set->relationships) {
      if (r.rel_type != owned.type || !related_usable(r)) continue;
      std::string name = opc::resolve_relationship_target(copy.main_part_name, r.target);
      if (!opc::part_data(copy.package, name)) {
        return Err(DocumentError::other(str_cat({kind_name, " relationship ", r.id, " targets missing part ", name})));
      }
      if (related_listed(parts, owned.kind, name)) {
        return Err(DocumentError::other(str_cat({kind_name, " story part ", name, " is referenced more than once"})));
      }
      parts.push_back({std::move(name), owned.kind});
    }
  }
  return parts;
}

bool related_story_shells_equal(const std::vector<RelatedStoryPart>& a, const std::vector<RelatedStoryPart>& b) {
  return a == b;
}

// Revisions in the main part end the search at once, so the listed parts are not read then. The
// loop over the parts does not stop at the first hit: a later part that is missing or cannot be
// scanned is still reported as an error.
Result<bool, DocumentError> find_modeled_revisions(const WordDocument& copy, const std::vector<RelatedStoryPart>& parts,
                                                   const std::vector<ComparisonStoryKind>& ignored) {
  if (!related_kind_ignored(ignored, ComparisonStoryKind::Main)) {
    const std::optional<std::string_view> main = opc::part_data(copy.package, copy.main_part_name);
    if (!main) return Err(DocumentError::other("missing main story " + copy.main_part_name));
    TAVRO_ASSIGN_OR_RETURN(size_t count, count_story_revisions(*main, ignored));
    if (count > 0) return true;
  }
  bool found = false;
  for (const RelatedStoryPart& part : parts) {
    const std::optional<std::string_view> bytes = opc::part_data(copy.package, part.part_name);
    if (!bytes) {
      return Err(DocumentError::other(str_cat({"missing ", story_kind_name(part.kind), " story ", part.part_name})));
    }
    TAVRO_ASSIGN_OR_RETURN(size_t count, count_story_revisions(*bytes, ignored));
    found = found || count > 0;
  }
  return found;
}

// Only the presence of TextBox in the ignored list matters here; whether the story's own kind is
// ignored is for the caller to decide.
Result<size_t, DocumentError> count_story_revisions(std::string_view story, const std::vector<ComparisonStoryKind>& ignored) {
  if (!related_kind_ignored(ignored, ComparisonStoryKind::TextBox)) return count_revisions_in_xml(story);
  TAVRO_ASSIGN_OR_RETURN(std::string without, remove_text_box_contents(story));
  return count_revisions_in_xml(without);
}

Result<std::string, DocumentError> remove_text_box_contents(std::string_view story) {
  if (auto utf8 = validate_utf8(story); !utf8) {
    return Err(DocumentError::other("comparison XML is not UTF-8: " + error_text(utf8.error())));
  }
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> spans, text_box_content_spans(story, "w"));
  std::string out(story);
  if (spans.empty()) return out;
  // Spans come in the order of their ends; an outer one ends after those inside it.
  std::sort(spans.begin(), spans.end(), [](const XmlSpan& a, const XmlSpan& b) {
    // Sorts by begin, and for equal begins puts the longer span first, so an enclosing span comes
    // before those inside it.
    return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
  });
  // Spans 10-100, 40-60 and 120-150 leave 10-100 and 120-150: 40 lies before the end of the last
  // kept span, so that one is nested and goes with its outer span. Erasing it separately would
  // remove bytes twice.
  std::vector<XmlSpan> outermost;
  for (const XmlSpan& s : spans)
    if (outermost.empty() || s.begin >= outermost.back().end) outermost.push_back(s);
  // Erases from the back, so the offsets of the spans still to be erased stay valid: removing
  // 120-150 first does not move 10-100.
  for (auto it = outermost.rbegin(); it != outermost.rend(); ++it) out.erase(it->begin, it->end - it->begin);
  return out;
}

}  // namespace tavro::document
