// Tested by tests/cpp/document/compare/paragraph_marks_test.cpp.
#include "document/compare/paragraph_marks.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "core/str_cat.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/control_marks.h"
#include "document/compare/item_marks.h"
#include "document/compare/item_signature.h"
#include "document/compare/paragraph_property_marks.h"
#include "document/compare/revision_marks.h"
#include "document/compare/run_marks.h"
#include "xml/attributes.h"
#include "xml/reader.h"

namespace tavro::document {

namespace {

constexpr std::string_view kParagraphMarksWordNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

std::string_view paragraph_marks_slice(std::string_view text, XmlSpan s) { return text.substr(s.begin, s.end - s.begin); }

// `properties` in place of the paragraph's first w:pPr (an empty text removes it), or
// after the start tag when it has none.
Result<std::string, DocumentError> paragraph_marks_slot_properties(std::string_view t, std::string_view properties) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> p_prs, find_child_element_spans(t, "pPr"));
  if (!p_prs.empty()) return str_cat({t.substr(0, p_prs[0].begin), properties, t.substr(p_prs[0].end)});
  if (properties.empty()) return std::string(t);
  const size_t gt = t.find('>');
  if (gt == std::string_view::npos) return Err(DocumentError::other("paragraph XML has no start"));
  if (gt > 0 && t[gt - 1] == '/') {
    return str_cat({t.substr(0, gt - 1), ">", properties, "</w:p>", t.substr(gt + 1)});
  }
  return str_cat({t.substr(0, gt + 1), properties, t.substr(gt + 1)});
}

Result<std::string, DocumentError> paragraph_marks_text(const oxml::CT_P& base, std::optional<std::string_view> xml) {
  if (xml) return std::string(*xml);
  return serialize_paragraph(base);
}

Result<std::string, DocumentError> paragraph_marks_deleted_run(const oxml::CT_R& run, RevisionWriteContext& context) {
  TAVRO_ASSIGN_OR_RETURN(std::string xml, serialize_deleted_run(run));
  return wrap_with_new_revision(context, "del", xml);
}

Result<std::string, DocumentError> paragraph_marks_inserted_run(const oxml::CT_R& run, RevisionWriteContext& context) {
  TAVRO_ASSIGN_OR_RETURN(std::string xml0, serialize_unit_run(run));
  TAVRO_ASSIGN_OR_RETURN(std::string xml, edited_side_xml(context, std::move(xml0)));
  return wrap_with_new_revision(context, "ins", xml);
}

Result<std::string, DocumentError> paragraph_marks_change_pair(const oxml::CT_R& base, const oxml::CT_R& edited,
                                                               RevisionWriteContext& context) {
  TAVRO_ASSIGN_OR_RETURN(std::string del, paragraph_marks_deleted_run(base, context));
  TAVRO_ASSIGN_OR_RETURN(std::string xml0, serialize_inserted_run(edited, base, context.options.ignore_formatting));
  TAVRO_ASSIGN_OR_RETURN(std::string xml, edited_side_xml(context, std::move(xml0)));
  TAVRO_ASSIGN_OR_RETURN(std::string ins, wrap_with_new_revision(context, "ins", xml));
  return del + ins;
}

// Runs taken as units, for the field guards over a run alignment.
std::vector<ComparisonUnit> paragraph_marks_runs_as_units(std::span<const oxml::CT_R> runs) {
  std::vector<ComparisonUnit> units;
  units.reserve(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    ComparisonUnit u;
    u.content = runs[i].content;
    if (runs[i].properties) u.properties = *runs[i].properties;
    u.run_index = i;
    units.push_back(std::move(u));
  }
  return units;
}

// The paragraph's w:sdt children each replaced by the marking of its control pair.
Result<std::string, DocumentError> paragraph_marks_controls(std::string_view text, const oxml::CT_P& base,
                                                            const oxml::CT_P& edited, std::string_view location,
                                                            std::string_view failure, RevisionWriteContext& context,
                                                            std::vector<ComparisonDiagnostic>& diagnostics) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> spans, find_child_element_spans(text, "sdt"));
  if (spans.size() != base.content_controls.size()) {
    return Err(DocumentError::other(str_cat({failure, location})));
  }
  const size_t n = std::min(base.content_controls.size(), edited.content_controls.size());
  if (n == 0) return std::string(text);
  std::vector<std::string> marked;
  for (size_t k = 0; k < spans.size(); ++k) {
    if (k >= n) {
      marked.emplace_back(paragraph_marks_slice(text, spans[k]));
      continue;
    }
    const std::string at = str_cat({location, "/content-control[", std::to_string(k), "]"});
    TAVRO_ASSIGN_OR_RETURN(std::string c,
                           mark_content_control(*base.content_controls[k].control, *edited.content_controls[k].control,
                                                at, context, diagnostics, paragraph_marks_slice(text, spans[k])));
    marked.push_back(std::move(c));
  }
  return replace_direct_children(text, "sdt", marked);
}

// The change in field nesting depth across one run owner: its w:fldChar begins count
// up, its ends down. The comparison writer writes the w prefix and the attribute in
// double quotes, so the tags are matched as written.
Result<std::pair<size_t, size_t>, DocumentError> paragraph_marks_field_chars(std::string_view owner) {
  const std::string head = comparison_scan_root("w");
  const std::string whole = str_cat({head, owner, "</tavrocmp:root>"});
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  xml::Reader reader(whole, settings);
  size_t begins = 0;
  size_t ends = 0;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(DocumentError::other("comparison XML scan failed: " + xml::error_text(ev.error())));
    if (ev->is_eof()) break;
    if (!ev->is_tag() || ev->name != "w:fldChar") continue;
    xml::Attributes attributes(*ev);
    std::string_view type;
    auto walked = xml::for_each_attribute(attributes, [&](const xml::Attribute& a) {
      if (a.name == "w:fldCharType") type = a.value;
    });
    if (!walked) return Err(DocumentError::other(xml::error_text(walked.error())));
    if (type == "begin") ++begins;
    if (type == "end") ++ends;
  }
  return std::pair<size_t, size_t>{begins, ends};
}

bool paragraph_marks_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Markup between two runs of one complex field that holds no text and no run (a
// proofing mark, a permission range, a comment): the field is still one run of the
// model, and its span may hold it. What the span holds is written again only where the
// field's run itself is unchanged; elsewhere the round-trip check sees anything lost.
bool paragraph_marks_passable_gap(std::string_view text) {
  if (paragraph_marks_blank(text)) return true;
  // A run at any depth stays apart (as does anything else spelt "<w:r...").
  if (text.find("<w:r") != std::string_view::npos) return false;
  const std::string whole = str_cat({"<tavrocmp:root xmlns:tavrocmp=\"urn:tavro-compare\" xmlns:w=\"",
                                     kParagraphMarksWordNamespace, "\">", text, "</tavrocmp:root>"});
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  xml::Reader reader(whole, settings);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return false;
    if (ev->is_eof()) return true;
    if (ev->kind == xml::EventKind::Text && !paragraph_marks_blank(ev->content)) return false;
  }
}

// The owner spans of a paragraph's model runs. A complex field is one run of the model
// but is written as several w:r elements, from its begin run to the end run of the same
// depth; those owners are joined into one span, with any passable markup between them
// (paragraph_marks_passable_gap). When owners and runs already agree, or a field's runs
// stand apart (text or runs between them, such as a smart tag inside the result), the
// owners are returned as they are and the caller's count check decides.
Result<std::vector<XmlSpan>, DocumentError> paragraph_marks_model_run_spans(std::string_view t, size_t runs) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> owners, paragraph_run_owner_spans(t));
  if (owners.size() == runs) return owners;
  std::vector<XmlSpan> joined;
  size_t depth = 0;
  for (const XmlSpan& span : owners) {
    TAVRO_ASSIGN_OR_RETURN(auto chars, paragraph_marks_field_chars(paragraph_marks_slice(t, span)));
    if (depth > 0) {
      if (!paragraph_marks_passable_gap(t.substr(joined.back().end, span.begin - joined.back().end))) return owners;
      joined.back().end = span.end;
    } else {
      joined.push_back(span);
    }
    depth += chars.first;
    if (chars.second > depth) return owners;
    depth -= chars.second;
  }
  if (depth != 0) return owners;
  return joined;
}

const oxml::Field* paragraph_marks_lone_field(const oxml::CT_R& run) {
  if (run.content.size() != 1) return nullptr;
  const auto* field = std::get_if<Box<oxml::Field>>(&run.content[0]);
  return field ? &**field : nullptr;
}

// What a field shows or does differs: its instruction, its cached result, its dirty
// flag or its form data (how it was written does not count).
bool paragraph_marks_field_shows_otherwise(const oxml::Field& a, const oxml::Field& b) {
  return a.cached_result != b.cached_result || a.dirty != b.dirty || a.legacy_form != b.legacy_form ||
         oxml::effective_field_instruction(a) != oxml::effective_field_instruction(b);
}

// Fields sign alike whatever their instructions and results, so equal signatures may
// still hide a changed field: such a pair goes the same-structure way, where the field
// pair is marked, rather than being kept as the base has it.
bool paragraph_marks_field_changed(const oxml::CT_P& base, const oxml::CT_P& edited) {
  for (size_t j = 0; j < std::min(base.runs.size(), edited.runs.size()); ++j) {
    const oxml::Field* o = paragraph_marks_lone_field(base.runs[j]);
    const oxml::Field* ed = paragraph_marks_lone_field(edited.runs[j]);
    if (o && ed && paragraph_marks_field_shows_otherwise(*o, *ed)) return true;
  }
  return false;
}

bool paragraph_marks_simple(const oxml::CT_P& p) {
  return p.hyperlinks.empty() && p.comment_ranges.empty() && p.bookmark_markers.empty() && p.content_controls.empty() &&
         p.extra_xml.empty() && p.equations.empty() && p.revisions.empty();
}

const oxml::CT_PPr* paragraph_pair_properties(const oxml::CT_P& p) { return p.properties ? &*p.properties : nullptr; }

const oxml::CT_SectPr* paragraph_pair_section(const oxml::CT_P& p) {
  return p.properties && p.properties->sect_pr ? &*p.properties->sect_pr : nullptr;
}

// Signatures leave formatting out, so a pair that signs alike may still differ in what
// a w:pPrChange, a section's marking or a w:rPrChange records. Keeping the base's
// paragraph for such a pair would lose the edited formatting on acceptance.
bool paragraph_marks_formatting_changed(const oxml::CT_P& base, const oxml::CT_P& edited) {
  if (comparable_paragraph_properties(paragraph_pair_properties(base)) !=
      comparable_paragraph_properties(paragraph_pair_properties(edited))) {
    return true;
  }
  const oxml::CT_SectPr* a = paragraph_pair_section(base);
  const oxml::CT_SectPr* b = paragraph_pair_section(edited);
  if ((a == nullptr) != (b == nullptr) || (a && *a != *b)) return true;
  for (size_t j = 0; j < std::min(base.runs.size(), edited.runs.size()); ++j) {
    if (comparable_run_properties(base.runs[j]) != comparable_run_properties(edited.runs[j])) return true;
  }
  return false;
}

// The structure that marking a changed pair cannot revise is the same on both sides.
// The paragraph properties are not part of it: they are marked in place.
bool paragraph_marks_same_structure(const oxml::CT_P& base, const oxml::CT_P& edited) {
  return base.hyperlinks == edited.hyperlinks && base.comment_ranges == edited.comment_ranges &&
         bookmark_markers_equivalent(base.bookmark_markers, edited.bookmark_markers) &&
         paragraph_fragments_equivalent(base, edited) &&
         content_control_anchors(base) == content_control_anchors(edited);
}

// Unchanged as comparison sees it: same signature, no field that shows otherwise and no
// formatting to record.
bool paragraph_marks_unchanged(const oxml::CT_P& base, const oxml::CT_P& edited, const ComparisonOptions& options) {
  return !paragraph_marks_field_changed(base, edited) && !paragraph_marks_formatting_changed(base, edited) &&
         paragraph_signature(base, options) == paragraph_signature(edited, options);
}

// The structure test of the unit comparison.
bool paragraph_marks_unit_structure_equal(const oxml::CT_P& base, const oxml::CT_P& edited,
                                          const ComparisonOptions& options) {
  const bool comments_equal = options.ignore_comments || base.comment_ranges == edited.comment_ranges;
  return hyperlink_signatures(base, options) == hyperlink_signatures(edited, options) && comments_equal &&
         bookmark_markers_equivalent(base.bookmark_markers, edited.bookmark_markers) &&
         content_control_anchors(base) == content_control_anchors(edited);
}

// The inline content controls of a paragraph cut its runs into stretches: stretch q
// holds the runs that q controls stand before (a control at run index r stands before
// run r). Entry r is the stretch of run r; one entry more for the end.
std::vector<size_t> paragraph_marks_run_stretches(const oxml::CT_P& p) {
  std::vector<size_t> before(p.runs.size() + 1, 0);
  for (const oxml::ParagraphContentControl& c : p.content_controls) ++before[std::min(c.run_index, p.runs.size())];
  for (size_t r = 1; r < before.size(); ++r) before[r] += before[r - 1];
  return before;
}

// The alignment of two signature lists, stretch by stretch: the marking keeps every
// inline content control where the base has it, so nothing may pair across one, and
// what one side holds between two controls is aligned with what the other holds there.
// `base_stretch` and `edited_stretch` give each item's stretch (never decreasing).
// Without controls this is align_signature_sequences of the whole lists.
Result<std::vector<AlignmentEntry>, DocumentError> paragraph_marks_align_in_stretches(
    std::span<const std::string> bs, std::span<const std::string> es, std::span<const size_t> base_stretch,
    std::span<const size_t> edited_stretch, bool controls) {
  if (!controls) return align_signature_sequences(bs, es);
  std::vector<AlignmentEntry> out;
  size_t i = 0;
  size_t j = 0;
  while (i < bs.size() || j < es.size()) {
    const size_t q = std::min(i < bs.size() ? base_stretch[i] : SIZE_MAX, j < es.size() ? edited_stretch[j] : SIZE_MAX);
    size_t i_end = i;
    while (i_end < bs.size() && base_stretch[i_end] == q) ++i_end;
    size_t j_end = j;
    while (j_end < es.size() && edited_stretch[j_end] == q) ++j_end;
    TAVRO_ASSIGN_OR_RETURN(std::vector<AlignmentEntry> entries,
                           align_signature_sequences(bs.subspan(i, i_end - i), es.subspan(j, j_end - j)));
    for (AlignmentEntry& e : entries) {
      if (e.base) *e.base += i;
      if (e.edited) *e.edited += j;
      out.push_back(e);
    }
    i = i_end;
    j = j_end;
  }
  return out;
}

// The run alignment of a pair, stretch by stretch.
Result<std::vector<AlignmentEntry>, DocumentError> paragraph_marks_align_runs(const oxml::CT_P& base,
                                                                              const oxml::CT_P& edited,
                                                                              std::span<const std::string> bs,
                                                                              std::span<const std::string> es) {
  const bool controls = !base.content_controls.empty() || !edited.content_controls.empty();
  std::vector<size_t> b;
  std::vector<size_t> e;
  if (controls) {
    b = paragraph_marks_run_stretches(base);
    e = paragraph_marks_run_stretches(edited);
  }
  return paragraph_marks_align_in_stretches(bs, es, b, e, controls);
}

// The unit alignment of a pair, stretch by stretch.
Result<std::vector<AlignmentEntry>, DocumentError> paragraph_marks_align_units(
    const oxml::CT_P& base, const oxml::CT_P& edited, std::span<const ComparisonUnit> base_units,
    std::span<const ComparisonUnit> edited_units, std::span<const std::string> bs, std::span<const std::string> es) {
  const bool controls = !base.content_controls.empty() || !edited.content_controls.empty();
  std::vector<size_t> b;
  std::vector<size_t> e;
  if (controls) {
    const std::vector<size_t> base_runs = paragraph_marks_run_stretches(base);
    const std::vector<size_t> edited_runs = paragraph_marks_run_stretches(edited);
    for (const ComparisonUnit& u : base_units) b.push_back(base_runs[std::min(u.run_index, base.runs.size())]);
    for (const ComparisonUnit& u : edited_units) e.push_back(edited_runs[std::min(u.run_index, edited.runs.size())]);
  }
  return paragraph_marks_align_in_stretches(bs, es, b, e, controls);
}

struct PassedControls {
  std::vector<XmlSpan> controls;
  std::vector<size_t> edited_stretches;
};

// Before text written for the edited side alone, the base text up to the end of the
// control that stands before it: `stretch` controls are passed there. `controls` are the
// spans of the paragraph's w:sdt children in `t`, the output has `t` up to `cursor`.
void paragraph_marks_pass_controls(std::string_view t, std::span<const XmlSpan> controls, size_t stretch,
                                   size_t& cursor, std::string& out) {
  if (stretch == 0 || stretch > controls.size()) return;
  const size_t end = controls[stretch - 1].end;
  if (end <= cursor) return;
  out.append(t.substr(cursor, end - cursor));
  cursor = end;
}

// The spans of a paragraph's inline controls in its written text `t`, with the stretch
// of every edited run, for passing the controls as text of the edited side is written.
// Controls that cannot be lined up with the model are left out here and fail when
// they are marked.
Result<PassedControls, DocumentError> paragraph_marks_passed_controls(std::string_view t, const oxml::CT_P& base,
                                                                      const oxml::CT_P& edited) {
  PassedControls out;
  if (base.content_controls.empty()) return out;
  TAVRO_ASSIGN_OR_RETURN(out.controls, find_child_element_spans(t, "sdt"));
  if (out.controls.size() != base.content_controls.size()) out.controls.clear();
  out.edited_stretches = paragraph_marks_run_stretches(edited);
  return out;
}

// Runs that pair off one by one under the unit comparison, each marked against its
// counterpart.
bool paragraph_marks_parallel(const oxml::CT_P& base, const oxml::CT_P& edited) {
  if (base.runs.size() != edited.runs.size() || base.content_controls != edited.content_controls) return false;
  for (size_t i = 0; i < base.runs.size(); ++i) {
    if (exact_run_signature(base.runs[i]) != exact_run_signature(edited.runs[i])) return false;
  }
  return true;
}

// A field signs alike whatever its run's formatting, and a field pair is marked in its
// result only: no w:rPrChange records the formatting of the run that holds it. A field
// paired with one whose run is formatted otherwise leaves the paragraph unrevisable in
// place, or acceptance would keep the base's formatting.
bool paragraph_marks_field_formatting_kept(std::span<const AlignmentEntry> entries,
                                           std::span<const ComparisonUnit> base_units,
                                           std::span<const ComparisonUnit> edited_units,
                                           const ComparisonOptions& options) {
  if (options.ignore_formatting) return true;
  for (const AlignmentEntry& e : entries) {
    if (!e.base || !e.edited) continue;
    const ComparisonUnit& b = base_units[*e.base];
    const ComparisonUnit& ed = edited_units[*e.edited];
    const auto lone_field = [](const ComparisonUnit& u) {
      return u.content.size() == 1 && std::holds_alternative<Box<oxml::Field>>(u.content[0]);
    };
    if (!lone_field(b) || !lone_field(ed)) continue;
    if (comparable_run_properties(comparison_unit_run(b)) != comparable_run_properties(comparison_unit_run(ed))) {
      return false;
    }
  }
  return true;
}

// Whether the run alignment leaves every field in an equal pair. A failed alignment
// counts as revisable: marking the pair then reports it.
bool paragraph_marks_run_fields_unrevised(const oxml::CT_P& base, const oxml::CT_P& edited,
                                          const ComparisonOptions& options) {
  const std::vector<std::string> bs = run_signatures(base.runs, options);
  const std::vector<std::string> es = run_signatures(edited.runs, options);
  auto entries = paragraph_marks_align_runs(base, edited, bs, es);
  if (!entries) return true;
  const std::vector<ComparisonUnit> base_units = paragraph_marks_runs_as_units(base.runs);
  const std::vector<ComparisonUnit> edited_units = paragraph_marks_runs_as_units(edited.runs);
  return modeled_fields_unrevised(*entries, base_units, edited_units, bs, es) &&
         (options.ignore_fields || paragraph_marks_field_formatting_kept(*entries, base_units, edited_units, options));
}

// The same for the unit alignment.
bool paragraph_marks_unit_fields_unrevised(const oxml::CT_P& base, const oxml::CT_P& edited,
                                           const ComparisonOptions& options) {
  const std::vector<ComparisonUnit> base_units = build_comparison_units(base.runs, options);
  const std::vector<ComparisonUnit> edited_units = build_comparison_units(edited.runs, options);
  const std::vector<std::string> bs = unit_signatures(base_units);
  const std::vector<std::string> es = unit_signatures(edited_units);
  auto entries = paragraph_marks_align_units(base, edited, base_units, edited_units, bs, es);
  if (!entries) return true;
  return modeled_fields_unrevised(*entries, base_units, edited_units, bs, es) &&
         paragraph_marks_field_formatting_kept(*entries, base_units, edited_units, options);
}

}  // namespace

// Mirrors the paths of mark_paragraph_pair: a field on one side of its run alignment,
// or in a pair that is not equal, cannot be marked inside the paragraph.
bool paragraph_pair_revisable(const oxml::CT_P& base, const oxml::CT_P& edited, const ComparisonOptions& options) {
  if (comparison_uses_units(options)) {
    if (!paragraph_marks_unit_structure_equal(base, edited, options)) return false;
    if (paragraph_marks_parallel(base, edited) || options.ignore_fields) return true;
    return paragraph_marks_unit_fields_unrevised(base, edited, options);
  }
  if (paragraph_marks_simple(base) && paragraph_marks_simple(edited)) {
    return paragraph_marks_run_fields_unrevised(base, edited, options);
  }
  if (paragraph_marks_unchanged(base, edited, options)) return true;
  return paragraph_marks_same_structure(base, edited) && paragraph_marks_run_fields_unrevised(base, edited, options);
}

Result<std::vector<XmlSpan>, DocumentError> paragraph_run_owner_spans(std::string_view paragraph_xml) {
  const std::string head = str_cat({"<tavrocmp:root xmlns:tavrocmp=\"urn:tavro-compare\" xmlns:w=\"",
                                    kParagraphMarksWordNamespace, "\">"});
  const std::string whole = str_cat({head, paragraph_xml, "</tavrocmp:root>"});
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  xml::Reader reader(whole, settings);
  struct Open {
    std::string local;
    bool owner = false;
    size_t begin = 0;
  };
  std::vector<Open> stack;
  std::vector<XmlSpan> spans;
  // Prefixes are matched as the comparison writer writes them: w for the Word namespace.
  // The model's runs are the paragraph's own runs and simple fields and the runs of its
  // own hyperlinks; a hyperlink inside a hyperlink, and a simple field inside one, stay
  // unread fragments of the outer one, so what they hold is no run of the model.
  const auto is_owner = [&](std::string_view name) {
    if (!name.starts_with("w:") || stack.empty()) return false;
    const std::string_view local = name.substr(2);
    if (local != "r" && local != "fldSimple") return false;
    if (stack.back().local == "p") return true;
    return local == "r" && stack.back().local == "hyperlink" && stack.size() >= 2 &&
           stack[stack.size() - 2].local == "p";
  };
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(DocumentError::other("comparison XML scan failed: " + xml::error_text(ev.error())));
    if (ev->is_eof()) break;
    if (ev->is_start()) {
      const bool owner = is_owner(ev->name);
      stack.push_back({std::string(xml::local_name(ev->name)), owner, ev->begin});
    } else if (ev->is_end()) {
      if (stack.empty()) continue;
      if (stack.back().owner) {
        spans.push_back({comparison_scan_unshift(stack.back().begin, head.size()),
                         comparison_scan_unshift(ev->end, head.size())});
      }
      stack.pop_back();
    } else if (ev->is_empty() && is_owner(ev->name)) {
      spans.push_back({comparison_scan_unshift(ev->begin, head.size()), comparison_scan_unshift(ev->end, head.size())});
    }
  }
  std::sort(spans.begin(), spans.end(), [](const XmlSpan& a, const XmlSpan& b) { return a.begin < b.begin; });
  return spans;
}

Result<std::string, DocumentError> reassemble_run_marked_paragraph(const oxml::CT_P& base,
                                                                  std::optional<std::string_view> base_xml,
                                                                  std::string_view properties,
                                                                  std::span<const std::string> run_texts) {
  TAVRO_ASSIGN_OR_RETURN(std::string t0, paragraph_marks_text(base, base_xml));
  TAVRO_ASSIGN_OR_RETURN(std::string t, paragraph_marks_slot_properties(t0, properties));
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> spans, paragraph_marks_model_run_spans(t, run_texts.size()));
  if (spans.size() != run_texts.size()) {
    return Err(DocumentError::other(str_cat({"comparison expected ", std::to_string(run_texts.size()),
                                             " paragraph run owners, found ", std::to_string(spans.size())})));
  }
  std::string out;
  size_t cursor = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    out.append(std::string_view(t).substr(cursor, spans[i].begin - cursor));
    out += run_texts[i];
    cursor = spans[i].end;
  }
  out.append(std::string_view(t).substr(cursor));
  return out;
}

Result<std::string, DocumentError> reassemble_unit_marked_paragraph(
    const oxml::CT_P& base, const oxml::CT_P& edited, std::optional<std::string_view> base_xml,
    std::span<const ComparisonUnit> base_units, std::span<const ComparisonUnit> edited_units,
    std::span<const AlignmentEntry> first_entries, std::span<const std::string> segment_texts,
    std::string_view properties, std::string_view location, RevisionWriteContext& context,
    std::vector<ComparisonDiagnostic>& diagnostics) {
  TAVRO_ASSIGN_OR_RETURN(std::string t0, paragraph_marks_text(base, base_xml));
  TAVRO_ASSIGN_OR_RETURN(std::string t, paragraph_marks_slot_properties(t0, properties));
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> spans, paragraph_marks_model_run_spans(t, base.runs.size()));
  if (spans.size() != base.runs.size()) {
    return Err(DocumentError::other(str_cat({"comparison could not correlate granular run owners at ", location})));
  }
  size_t head = 0;
  if (!spans.empty()) {
    head = spans.front().begin;
  } else {
    head = t.rfind("</w:p>");
    if (head == std::string::npos) return Err(DocumentError::other("serialized paragraph has no end"));
  }
  std::vector<size_t> base_counts(base.runs.size(), 0);
  std::vector<size_t> edited_counts(edited.runs.size(), 0);
  for (const ComparisonUnit& u : base_units) {
    if (u.run_index < base_counts.size()) ++base_counts[u.run_index];
  }
  for (const ComparisonUnit& u : edited_units) {
    if (u.run_index < edited_counts.size()) ++edited_counts[u.run_index];
  }
  TAVRO_ASSIGN_OR_RETURN(PassedControls passed, paragraph_marks_passed_controls(t, base, edited));
  const std::vector<XmlSpan>& controls = passed.controls;
  const std::vector<size_t>& edited_stretches = passed.edited_stretches;
  std::string out(std::string_view(t).substr(0, head));
  size_t cursor = head;
  std::optional<size_t> reached;
  for (size_t k = 0; k < first_entries.size(); ++k) {
    const AlignmentEntry& entry = first_entries[k];
    if (!entry.base) {
      if (!controls.empty() && entry.edited) {
        const size_t s = std::min(edited_units[*entry.edited].run_index, edited.runs.size());
        paragraph_marks_pass_controls(t, controls, edited_stretches[s], cursor, out);
      }
      out += segment_texts[k];
      continue;
    }
    const size_t r = base_units[*entry.base].run_index;
    if (reached && *reached == r) {
      out += segment_texts[k];
      continue;
    }
    if (r >= spans.size() || spans[r].begin < cursor) {
      return Err(DocumentError::other(str_cat({"comparison could not correlate granular run owners at ", location})));
    }
    out.append(std::string_view(t).substr(cursor, spans[r].begin - cursor));
    cursor = spans[r].end;
    reached = r;
    bool unchanged = false;
    if (entry.edited) {
      const size_t s = edited_units[*entry.edited].run_index;
      unchanged = s < edited.runs.size() && base.runs[r] == edited.runs[s] && base_counts[r] == 1 &&
                  edited_counts[s] == 1;
    }
    if (unchanged) {
      out.append(paragraph_marks_slice(t, spans[r]));
    } else {
      out += segment_texts[k];
    }
  }
  out.append(std::string_view(t).substr(cursor));
  return paragraph_marks_controls(out, base, edited, location, "comparison could not correlate granular content controls at ",
                                  context, diagnostics);
}

std::vector<std::string> hyperlink_signatures(const oxml::CT_P& paragraph, const ComparisonOptions& options) {
  const std::vector<size_t> positions = projected_unit_indexes(paragraph.runs, options);
  std::vector<std::string> out;
  out.reserve(paragraph.hyperlinks.size());
  for (const oxml::HyperlinkSpan& span : paragraph.hyperlinks) out.push_back(hyperlink_unit_signature(span, positions));
  return out;
}

std::vector<std::string> run_signatures(std::span<const oxml::CT_R> runs, const ComparisonOptions& options) {
  std::vector<std::string> out;
  out.reserve(runs.size());
  for (const oxml::CT_R& r : runs) out.push_back(run_signature(r, options));
  return out;
}

std::vector<std::pair<size_t, size_t>> content_control_anchors(const oxml::CT_P& paragraph) {
  std::vector<std::pair<size_t, size_t>> out;
  out.reserve(paragraph.content_controls.size());
  for (const oxml::ParagraphContentControl& c : paragraph.content_controls) out.emplace_back(c.run_index, c.raw_before);
  return out;
}

std::optional<oxml::CT_PPr> paragraph_properties_for_diagnostics(const oxml::CT_PPr* properties) {
  if (!properties) return std::nullopt;
  oxml::CT_PPr copy = *properties;
  copy.num_id.reset();
  copy.num_ilvl.reset();
  copy.num_ilvl_raw.reset();
  copy.num_id_raw.reset();
  copy.numbering_revision.reset();
  copy.numbering_revision_xml.clear();
  copy.numbering_revision_xml_positions.clear();
  copy.numbering_revision_position.reset();
  copy.change.reset();
  copy.revision_xml.clear();
  return copy;
}

Result<std::vector<std::string>, DocumentError> mark_parallel_runs(const oxml::CT_P& base, const oxml::CT_P& edited,
                                                                  std::optional<std::string_view> base_xml,
                                                                  std::span<const XmlSpan> owner_spans,
                                                                  std::string_view location,
                                                                  RevisionWriteContext& context,
                                                                  std::vector<ComparisonDiagnostic>& diagnostics) {
  std::vector<std::string> texts;
  const size_t n = std::min(base.runs.size(), edited.runs.size());
  for (size_t i = 0; i < n; ++i) {
    if (base_xml && i < owner_spans.size() && base.runs[i] == edited.runs[i]) {
      texts.emplace_back(paragraph_marks_slice(*base_xml, owner_spans[i]));
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(std::string t, mark_matched_run_pair(base.runs[i], edited.runs[i],
                                                                str_cat({location, "/run[", std::to_string(i), "]"}),
                                                                context, diagnostics));
    texts.push_back(std::move(t));
  }
  return texts;
}

Result<std::string, DocumentError> mark_paragraph_pair(const oxml::CT_P& base, const oxml::CT_P& edited,
                                                      std::optional<std::string_view> base_xml,
                                                      std::string_view location, RevisionWriteContext& context,
                                                      std::vector<ComparisonDiagnostic>& diagnostics) {
  const ComparisonOptions& options = context.options;
  const auto boundary_error = [&]() {
    return Err(DocumentError::other(str_cat({"comparison cannot revise paragraph boundary structures at ", location})));
  };
  const auto run_at = [&](size_t j) { return str_cat({location, "/run[", std::to_string(j), "]"}); };

  if (!comparison_uses_units(options)) {
    const bool simple = paragraph_marks_simple(base) && paragraph_marks_simple(edited);
    const auto aligned_runs = [&]() -> Result<std::vector<AlignmentEntry>, DocumentError> {
      const std::vector<std::string> bs = run_signatures(base.runs, options);
      const std::vector<std::string> es = run_signatures(edited.runs, options);
      TAVRO_ASSIGN_OR_RETURN(std::vector<AlignmentEntry> entries, paragraph_marks_align_runs(base, edited, bs, es));
      TAVRO_TRY(check_modeled_fields_unrevised(entries, paragraph_marks_runs_as_units(base.runs),
                                               paragraph_marks_runs_as_units(edited.runs), bs, es, location));
      return entries;
    };
    // The text of one alignment entry of whole runs; `base_text` is the base run's own
    // XML when it has one.
    const auto entry_text = [&](const AlignmentEntry& e,
                                std::optional<std::string_view> base_text) -> Result<std::string, DocumentError> {
      if (e.base && e.edited) {
        const oxml::CT_R& o = base.runs[*e.base];
        const oxml::CT_R& ed = edited.runs[*e.edited];
        if (e.kind == AlignmentKind::Match) {
          if (base_text && o == ed) return std::string(*base_text);
          return mark_matched_run_pair(o, ed, run_at(*e.edited), context, diagnostics);
        }
        return paragraph_marks_change_pair(o, ed, context);
      }
      if (e.base) return paragraph_marks_deleted_run(base.runs[*e.base], context);
      return paragraph_marks_inserted_run(edited.runs[*e.edited], context);
    };

    if (simple) {
      std::string out = "<w:p>";
      TAVRO_ASSIGN_OR_RETURN(std::string properties,
                             mark_paragraph_properties(base, edited, location, context, diagnostics));
      out += properties;
      TAVRO_ASSIGN_OR_RETURN(std::vector<AlignmentEntry> entries, aligned_runs());
      // The base XML only lends the text of unchanged runs; when its owners cannot be
      // lined up with the model's runs, every run is written from the model.
      std::vector<XmlSpan> spans;
      if (base_xml) {
        TAVRO_ASSIGN_OR_RETURN(spans, paragraph_marks_model_run_spans(*base_xml, base.runs.size()));
      }
      const bool own_texts = base_xml && spans.size() == base.runs.size();
      for (const AlignmentEntry& e : entries) {
        std::optional<std::string_view> own;
        if (own_texts && e.base) own = paragraph_marks_slice(*base_xml, spans[*e.base]);
        TAVRO_ASSIGN_OR_RETURN(std::string t, entry_text(e, own));
        out += t;
      }
      out += "</w:p>";
      return out;
    }

    if (paragraph_marks_unchanged(base, edited, options)) {
      const bool one_has = base.properties.has_value() != edited.properties.has_value();
      if (one_has || (base.properties && paragraph_properties_for_diagnostics(&*base.properties) !=
                                             paragraph_properties_for_diagnostics(&*edited.properties))) {
        push_formatting_retained_diagnostic(diagnostics, location);
      }
      const size_t n = std::min(base.runs.size(), edited.runs.size());
      for (size_t j = 0; j < n; ++j) {
        if (base.runs[j].properties != edited.runs[j].properties) push_formatting_retained_diagnostic(diagnostics, run_at(j));
      }
      const size_t controls = std::min(base.content_controls.size(), edited.content_controls.size());
      for (size_t k = 0; k < controls; ++k) {
        const oxml::CT_Sdt& bc = *base.content_controls[k].control;
        TAVRO_ASSIGN_OR_RETURN(std::string bx, serialize_content_control(bc));
        // Only its diagnostics and its failure count: the paragraph stays as it is.
        TAVRO_ASSIGN_OR_RETURN(std::string unused,
                               mark_content_control(bc, *edited.content_controls[k].control,
                                                    str_cat({location, "/content-control[", std::to_string(k), "]"}),
                                                    context, diagnostics, bx));
        (void)unused;
      }
      return paragraph_marks_text(base, base_xml);
    }

    if (!paragraph_marks_same_structure(base, edited)) return boundary_error();
    TAVRO_ASSIGN_OR_RETURN(std::string t, paragraph_marks_text(base, base_xml));
    if (base.properties != edited.properties) {
      TAVRO_ASSIGN_OR_RETURN(std::string properties,
                             mark_paragraph_properties(base, edited, location, context, diagnostics));
      TAVRO_ASSIGN_OR_RETURN(t, paragraph_marks_slot_properties(t, properties));
    }
    TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> spans, paragraph_marks_model_run_spans(t, base.runs.size()));
    if (spans.size() != base.runs.size()) {
      return Err(DocumentError::other(str_cat({"comparison could not correlate complex paragraph runs at ", location})));
    }
    TAVRO_ASSIGN_OR_RETURN(std::vector<AlignmentEntry> entries, aligned_runs());
    TAVRO_ASSIGN_OR_RETURN(PassedControls passed, paragraph_marks_passed_controls(t, base, edited));
    const std::vector<XmlSpan>& controls = passed.controls;
    const std::vector<size_t>& edited_stretches = passed.edited_stretches;
    std::string out;
    size_t cursor = 0;
    for (const AlignmentEntry& e : entries) {
      std::optional<std::string_view> own;
      if (!e.base && e.edited && !controls.empty()) {
        paragraph_marks_pass_controls(t, controls, edited_stretches[std::min(*e.edited, edited.runs.size())], cursor,
                                      out);
      }
      if (e.base) {
        if (spans[*e.base].begin < cursor) {
          return Err(
              DocumentError::other(str_cat({"comparison could not correlate complex paragraph runs at ", location})));
        }
        out.append(std::string_view(t).substr(cursor, spans[*e.base].begin - cursor));
        cursor = spans[*e.base].end;
        own = paragraph_marks_slice(t, spans[*e.base]);
      }
      TAVRO_ASSIGN_OR_RETURN(std::string piece, entry_text(e, own));
      out += piece;
    }
    out.append(std::string_view(t).substr(cursor));
    return paragraph_marks_controls(out, base, edited, location,
                                    "comparison could not correlate paragraph content controls at ", context,
                                    diagnostics);
  }

  // Unit comparison.
  if (!paragraph_marks_unit_structure_equal(base, edited, options)) return boundary_error();
  if (paragraph_marks_parallel(base, edited)) {
    TAVRO_ASSIGN_OR_RETURN(std::string properties, mark_paragraph_properties(base, edited, location, context, diagnostics));
    std::vector<XmlSpan> spans;
    if (base_xml) {
      TAVRO_ASSIGN_OR_RETURN(spans, paragraph_marks_model_run_spans(*base_xml, base.runs.size()));
      if (spans.size() != base.runs.size()) {
        return Err(DocumentError::other(str_cat({"comparison could not correlate granular run owners at ", location})));
      }
    }
    TAVRO_ASSIGN_OR_RETURN(std::vector<std::string> texts,
                           mark_parallel_runs(base, edited, base_xml, spans, location, context, diagnostics));
    return reassemble_run_marked_paragraph(base, base_xml, properties, texts);
  }

  const std::vector<ComparisonUnit> base_units = build_comparison_units(base.runs, options);
  const std::vector<ComparisonUnit> edited_units = build_comparison_units(edited.runs, options);
  const std::vector<std::string> bs = unit_signatures(base_units);
  const std::vector<std::string> es = unit_signatures(edited_units);
  TAVRO_ASSIGN_OR_RETURN(std::string properties, mark_paragraph_properties(base, edited, location, context, diagnostics));
  TAVRO_ASSIGN_OR_RETURN(std::vector<AlignmentEntry> entries,
                         paragraph_marks_align_units(base, edited, base_units, edited_units, bs, es));
  if (!options.ignore_fields) {
    TAVRO_TRY(check_modeled_fields_unrevised(entries, base_units, edited_units, bs, es, location));
  }
  const std::vector<RunSegment> segments = segment_alignment(entries, base_units, edited_units, bs, es);
  std::vector<AlignmentEntry> firsts;
  std::vector<std::string> texts;
  for (const RunSegment& segment : segments) {
    const AlignmentEntry& first = entries[segment.start];
    const std::string at = str_cat({location, "/run-unit[", std::to_string(first.edited.value_or(0)), "]"});
    TAVRO_ASSIGN_OR_RETURN(std::string text,
                           write_run_segment(segment, entries, base_units, edited_units, at, context, diagnostics));
    firsts.push_back(first);
    texts.push_back(std::move(text));
  }
  return reassemble_unit_marked_paragraph(base, edited, base_xml, base_units, edited_units, firsts, texts, properties,
                                          location, context, diagnostics);
}

}  // namespace tavro::document
