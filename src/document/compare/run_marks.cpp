// Tested by tests/cpp/document/compare/run_marks_test.cpp.
#include "document/compare/run_marks.h"

#include <utility>
#include <variant>

#include "core/str_cat.h"
#include "document/compare/comparison_xml_spans.h"
#include "oxml/body/comparison_writer.h"
#include "oxml/field/field.h"

namespace tavro::document {

namespace {

// Writes two compared lists of runs as one text with tracked changes. The runs are cut into units
// whose signatures are aligned; segment_alignment groups the entries, and write_run_segment merges
// a group into at most one run per side and writes it plain, deleted, inserted, replaced or with a
// formatting change. Entries hold indices into the unit lists, and the signature lists run
// parallel to those, so all of them must come from the same build. New revisions are made through
// one write context, passed along in output order. mark_inline_control_runs ties the steps
// together and can set the result into stored XML.
const oxml::Field* run_marks_lone_field(const oxml::CT_R& run) {
  if (run.content.size() != 1) return nullptr;
  const auto* field = std::get_if<Box<oxml::Field>>(&run.content[0]);
  return field ? &**field : nullptr;
}

// Looks at content alone: extra XML or alternative drawings of the unit do not count against it.
bool run_marks_unit_is_lone_field(const ComparisonUnit& unit) {
  return unit.content.size() == 1 && std::holds_alternative<Box<oxml::Field>>(unit.content[0]);
}

// How a field's source counts for the choice between revising its result and replacing it.
enum class RunMarksFieldForm : uint8_t { Simple, Complex, New };

RunMarksFieldForm run_marks_field_form(const oxml::Field& field) {
  if (const auto* parsed = std::get_if<oxml::ParsedFieldSource>(&field.source)) {
    return parsed->form == oxml::FieldForm::Complex ? RunMarksFieldForm::Complex : RunMarksFieldForm::Simple;
  }
  return RunMarksFieldForm::New;
}

Result<std::string, DocumentError> run_marks_field_pair(const oxml::Field& base, const oxml::Field& edited,
                                                        RevisionWriteContext& context) {
  TAVRO_ASSIGN_OR_RETURN(std::string x, serialize_single_content(oxml::RunContent(Box<oxml::Field>(base))));
  // Equal fields take no revision, and the base's text stands for both.
  if (base == edited) return x;
  TAVRO_ASSIGN_OR_RETURN(std::string y0, serialize_single_content(oxml::RunContent(Box<oxml::Field>(edited))));
  TAVRO_ASSIGN_OR_RETURN(std::string y, edited_side_xml(context, std::move(y0)));
  // Revising the result alone would leave the base's instruction in force beside the edited
  // result, so a changed instruction replaces the field whole.
  if (oxml::effective_field_instruction(base) != oxml::effective_field_instruction(edited)) {
    return replace_with_revisions(x, y, context);
  }
  // A New source writes as a simple field, so it pairs with a simple one; a complex
  // field's result runs cannot be cut out of a simple element or the other way round.
  const RunMarksFieldForm o = run_marks_field_form(base);
  const RunMarksFieldForm e = run_marks_field_form(edited);
  if (o != RunMarksFieldForm::Complex && e != RunMarksFieldForm::Complex) {
    TAVRO_ASSIGN_OR_RETURN(XmlSpan xr, simple_field_inner_range(x));
    TAVRO_ASSIGN_OR_RETURN(XmlSpan yr, simple_field_inner_range(y));
    // Only the result takes revisions: a field whose own markup differs too is replaced.
    if (std::string_view(x).substr(0, xr.begin) != std::string_view(y).substr(0, yr.begin) ||
        std::string_view(x).substr(xr.end) != std::string_view(y).substr(yr.end)) {
      return replace_with_revisions(x, y, context);
    }
    // The markup around both results is the same here, so the base's can frame the revised result.
    // A result going from 3 to 4 gives one field with a deleted 3 and an inserted 4 inside.
    TAVRO_ASSIGN_OR_RETURN(std::string inner,
                           replace_with_revisions(std::string_view(x).substr(xr.begin, xr.end - xr.begin),
                                                  std::string_view(y).substr(yr.begin, yr.end - yr.begin), context));
    return str_cat({std::string_view(x).substr(0, xr.begin), inner, std::string_view(x).substr(xr.end)});
  }
  if (o == RunMarksFieldForm::Complex && e == RunMarksFieldForm::Complex) {
    TAVRO_ASSIGN_OR_RETURN(ComplexFieldPieces xp, split_complex_field_source(x));
    TAVRO_ASSIGN_OR_RETURN(ComplexFieldPieces yp, split_complex_field_source(y));
    // The runs around the result (their formatting, say) take no revisions of their own.
    if (xp.head != yp.head || xp.tail != yp.tail) return replace_with_revisions(x, y, context);
    // Head and tail are equal on both sides, so the field's surrounding runs are written once and
    // just the result between them is revised.
    TAVRO_ASSIGN_OR_RETURN(std::string result, replace_with_revisions(xp.result, yp.result, context));
    return str_cat({xp.head, result, xp.tail});
  }
  return replace_with_revisions(x, y, context);
}

}  // namespace

// Reduces properties to what counts as a formatting difference: earlier tracked changes, retained
// revision XML and extra language attributes are left out. The retained XML and its positions
// belong together and are cleared together. A run without properties gives nullopt, which does not
// equal an empty set of properties.
std::optional<oxml::CT_RPr> comparable_run_properties(const oxml::CT_R& run) {
  if (!run.properties) return std::nullopt;
  oxml::CT_RPr copy = *run.properties;
  copy.language_extra_attributes.clear();
  copy.revision_markers.clear();
  copy.change.reset();
  copy.revision_xml.clear();
  copy.revision_xml_positions.clear();
  return copy;
}

// Keeps the retained XML and language attributes that comparable_run_properties strips, because
// this copy is written out and not compared. Markers and an earlier change go: a change record
// cannot hold another one.
std::optional<oxml::CT_RPr> prior_run_properties(const oxml::CT_RPr* properties) {
  if (properties == nullptr) return std::nullopt;
  oxml::CT_RPr copy = *properties;
  copy.revision_markers.clear();
  copy.change.reset();
  return copy;
}

Result<std::string, DocumentError> run_property_change_element(RevisionWriteContext& context,
                                                               const std::optional<oxml::CT_RPr>& prior) {
  std::string text;
  if (prior) {
    auto written = oxml::write_run_properties_for_comparison(text, *prior);
    TAVRO_ASSIGN_OR_RETURN(text, comparison_written_text(std::move(written), std::move(text)));
  }
  // The change record needs a properties child even when the base had none or they wrote no text;
  // an empty one records that there was no formatting.
  if (text.empty()) text = "<w:rPr/>";
  return wrap_with_new_revision(context, "rPrChange", text);
}

Result<std::string, DocumentError> mark_matched_run_pair(const oxml::CT_R& base, const oxml::CT_R& edited,
                                                        std::string_view location, RevisionWriteContext& context,
                                                        std::vector<ComparisonDiagnostic>& diagnostics) {
  const oxml::Field* o_field = run_marks_lone_field(base);
  const oxml::Field* e_field = run_marks_lone_field(edited);
  const ComparisonOptions& options = context.options;
  // With either option the base run is written as it is, and the edited side's formatting or field
  // result is not reported.
  if ((options.ignore_fields && (o_field || e_field)) || options.ignore_formatting) return serialize_unit_run(base);
  if (o_field && e_field) return run_marks_field_pair(*o_field, *e_field, context);

  const std::optional<oxml::CT_RPr> a = comparable_run_properties(base);
  const std::optional<oxml::CT_RPr> b = comparable_run_properties(edited);
  if (a == b) {
    // The runs differ just in parts that the comparison leaves out. The base's version is written,
    // and the diagnostic tells that the edited one was not taken over.
    if (base.properties != edited.properties) push_formatting_retained_diagnostic(diagnostics, location);
    return serialize_unit_run(base);
  }

  // Resolution puts the recorded properties in place of the current ones whole, so the
  // record holds the base's retained children and the run the edited ones: recording
  // only the comparable part would drop the base's on rejection.
  TAVRO_ASSIGN_OR_RETURN(std::string change,
                         run_property_change_element(context, prior_run_properties(base.properties ? &*base.properties
                                                                                                  : nullptr)));
  // The run is written with the edited properties as current ones. Revisions the edited run
  // already carried are dropped, so that the new change is the one record in it.
  oxml::CT_R copy = edited;
  if (copy.properties) {
    copy.properties->revision_markers.clear();
    copy.properties->change.reset();
  }
  TAVRO_ASSIGN_OR_RETURN(std::string r0, serialize_run_xml(copy));
  TAVRO_ASSIGN_OR_RETURN(std::string r, edited_side_xml(context, std::move(r0)));
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> props, find_child_element_spans(r, "rPr"));
  if (!props.empty()) {
    // The change goes inside the run's first properties element, and the text on both sides of
    // that element is kept byte for byte.
    const XmlSpan s = props.front();
    TAVRO_ASSIGN_OR_RETURN(std::string with_change,
                           insert_into_property_container(std::string_view(r).substr(s.begin, s.end - s.begin), "rPr",
                                                          change));
    return str_cat({std::string_view(r).substr(0, s.begin), with_change, std::string_view(r).substr(s.end)});
  }
  // Without properties a new container goes right after the start tag, since run properties must
  // come first in a run. For a start tag of five characters the '>' is at 4 and the insertion at
  // 5.
  const size_t gt = r.find('>');
  if (gt == std::string::npos) return Err(DocumentError::other("run XML has no start"));
  return str_cat(
      {std::string_view(r).substr(0, gt + 1), "<w:rPr>", change, "</w:rPr>", std::string_view(r).substr(gt + 1)});
}

// Needs an entry with at least one side: without a base index the edited one is read unchecked.
RunSegmentKind classify_alignment_entry(const AlignmentEntry& entry, std::span<const ComparisonUnit> base_units,
                                        std::span<const ComparisonUnit> edited_units,
                                        std::span<const std::string> base_signatures,
                                        std::span<const std::string> edited_signatures) {
  // Ignorable units follow the base: one found only there is kept and one found only in the edited
  // text is dropped, both without a revision. Extra XML ends that treatment, and alternative
  // drawings turn it into a deletion or insertion.
  const auto bare_ignorable = [](const ComparisonUnit& u) { return u.ignorable && u.extra_xml.empty(); };
  if (entry.base && !entry.edited) {
    const ComparisonUnit& u = base_units[*entry.base];
    if (bare_ignorable(u)) return u.alt_drawings.empty() ? RunSegmentKind::Keep : RunSegmentKind::Deleted;
    return RunSegmentKind::Deleted;
  }
  if (!entry.base) {
    const ComparisonUnit& u = edited_units[*entry.edited];
    if (bare_ignorable(u)) return u.alt_drawings.empty() ? RunSegmentKind::Dropped : RunSegmentKind::Inserted;
    return RunSegmentKind::Inserted;
  }
  const bool equal = base_signatures[*entry.base] == edited_signatures[*entry.edited];
  // Comes before Matched so that a pair of ignorable units is written from the base without a
  // formatting comparison.
  if (equal && base_units[*entry.base].ignorable && edited_units[*entry.edited].ignorable) return RunSegmentKind::Keep;
  return equal ? RunSegmentKind::Matched : RunSegmentKind::Replaced;
}

// Cuts the entries into adjoining ranges that cover all of them in order. Replaced, Deleted and
// Inserted ranges grow, to give one revision instead of one per unit; the other kinds stay at one
// entry. Three deletions, two from run 0 and one from run 1, become the ranges 0 to 2 and 2 to 3,
// the end not included.
std::vector<RunSegment> segment_alignment(std::span<const AlignmentEntry> entries,
                                          std::span<const ComparisonUnit> base_units,
                                          std::span<const ComparisonUnit> edited_units,
                                          std::span<const std::string> base_signatures,
                                          std::span<const std::string> edited_signatures) {
  std::vector<RunSegment> segments;
  const auto grows = [](RunSegmentKind kind) {
    return kind == RunSegmentKind::Replaced || kind == RunSegmentKind::Deleted || kind == RunSegmentKind::Inserted;
  };
  size_t i = 0;
  while (i < entries.size()) {
    const AlignmentEntry& first = entries[i];
    const RunSegmentKind kind =
        classify_alignment_entry(first, base_units, edited_units, base_signatures, edited_signatures);
    size_t end = i + 1;
    if (grows(kind)) {
      while (end < entries.size()) {
        const AlignmentEntry& next = entries[end];
        // Entries of one range must have the same sides. This test also makes the index reads
        // below valid, since those check the first entry alone.
        if (next.base.has_value() != first.base.has_value() || next.edited.has_value() != first.edited.has_value()) {
          break;
        }
        if (classify_alignment_entry(next, base_units, edited_units, base_signatures, edited_signatures) != kind) {
          break;
        }
        // A range is merged into one run that takes its properties from one unit, so it must not
        // cross into another run on either side.
        if (first.base && base_units[*next.base].run_index != base_units[*first.base].run_index) break;
        if (first.edited && edited_units[*next.edited].run_index != edited_units[*first.edited].run_index) break;
        ++end;
      }
    }
    segments.push_back({kind, i, end});
    i = end;
  }
  return segments;
}

bool modeled_fields_unrevised(std::span<const AlignmentEntry> entries, std::span<const ComparisonUnit> base_units,
                              std::span<const ComparisonUnit> edited_units,
                              std::span<const std::string> base_signatures,
                              std::span<const std::string> edited_signatures) {
  for (const AlignmentEntry& e : entries) {
    // A pair with equal signatures is no obstacle here: it is not replaced, and
    // mark_matched_run_pair can revise a field's result inside it.
    if (e.base && e.edited && base_signatures[*e.base] == edited_signatures[*e.edited]) continue;
    const bool field = (e.base && run_marks_unit_is_lone_field(base_units[*e.base])) ||
                       (e.edited && run_marks_unit_is_lone_field(edited_units[*e.edited]));
    if (field) return false;
  }
  return true;
}

Result<void, DocumentError> check_modeled_fields_unrevised(std::span<const AlignmentEntry> entries,
                                                           std::span<const ComparisonUnit> base_units,
                                                           std::span<const ComparisonUnit> edited_units,
                                                           std::span<const std::string> base_signatures,
                                                           std::span<const std::string> edited_signatures,
                                                           std::string_view location) {
  if (modeled_fields_unrevised(entries, base_units, edited_units, base_signatures, edited_signatures)) return {};
  return Err(DocumentError::other(str_cat({"comparison cannot revise a modeled field at ", location})));
}

// The first unit gives the run and later ones are appended in the order of the indices; no indices
// give nullopt. The properties are those of the first unit that has some.
std::optional<oxml::CT_R> merge_units_into_run(std::span<const ComparisonUnit> units, std::span<const size_t> indices) {
  if (indices.empty()) return std::nullopt;
  oxml::CT_R run = comparison_unit_run(units[indices[0]]);
  constexpr uint64_t kTopBit = uint64_t{1} << 63;
  for (size_t k = 1; k < indices.size(); ++k) {
    const ComparisonUnit& unit = units[indices[k]];
    // Read before the unit's content is appended, as the unit's positions count from its own
    // start.
    const uint64_t c = run.content.size();
    for (const oxml::RunContent& item : unit.content) run.content.push_back(item);
    for (const oxml::CT_Drawing& d : unit.alt_drawings) run.alt_drawings.push_back(d);
    for (size_t f = 0; f < unit.extra_xml.size(); ++f) {
      const uint64_t old = unit.extra_xml_positions[f];
      run.extra_xml.push_back(unit.extra_xml[f]);
      // The low 63 bits are an offset and are moved by the content already there; the top bit is
      // carried over as it was. With 2 items in the run, position 1 becomes 3, and with the top
      // bit set it becomes 3 with the top bit set.
      run.extra_xml_positions.push_back(((c + (old & ~kTopBit)) & ~kTopBit) | (old & kTopBit));
    }
    if (!run.properties && unit.properties) run.properties = unit.properties;
  }
  return run;
}

Result<std::string, DocumentError> write_run_segment(const RunSegment& segment, std::span<const AlignmentEntry> entries,
                                                     std::span<const ComparisonUnit> base_units,
                                                     std::span<const ComparisonUnit> edited_units,
                                                     std::string_view location, RevisionWriteContext& context,
                                                     std::vector<ComparisonDiagnostic>& diagnostics) {
  std::vector<size_t> base_indices;
  std::vector<size_t> edited_indices;
  for (size_t i = segment.start; i < segment.end; ++i) {
    if (entries[i].base) base_indices.push_back(*entries[i].base);
    if (entries[i].edited) edited_indices.push_back(*entries[i].edited);
  }
  // A side with no indices stays nullopt. The cases below read just the side that
  // classify_alignment_entry guarantees for the kind: the base for Keep and Deleted, the edited
  // one for Inserted, both for Matched and Replaced.
  const std::optional<oxml::CT_R> o = merge_units_into_run(base_units, base_indices);
  const std::optional<oxml::CT_R> e = merge_units_into_run(edited_units, edited_indices);
  const auto deleted = [&]() -> Result<std::string, DocumentError> {
    TAVRO_ASSIGN_OR_RETURN(std::string xml, serialize_deleted_run(*o));
    return wrap_with_new_revision(context, "del", xml);
  };
  switch (segment.kind) {
    case RunSegmentKind::Keep:
      return serialize_unit_run(*o);
    case RunSegmentKind::Matched:
      return mark_matched_run_pair(*o, *e, location, context, diagnostics);
    case RunSegmentKind::Replaced: {
      // The deletion is made first and written first, so the old text stands before the new one.
      TAVRO_ASSIGN_OR_RETURN(std::string del, deleted());
      TAVRO_ASSIGN_OR_RETURN(std::string xml0, serialize_inserted_run(*e, *o, context.options.ignore_formatting));
      TAVRO_ASSIGN_OR_RETURN(std::string xml, edited_side_xml(context, std::move(xml0)));
      TAVRO_ASSIGN_OR_RETURN(std::string ins, wrap_with_new_revision(context, "ins", xml));
      return del + ins;
    }
    case RunSegmentKind::Deleted:
      return deleted();
    case RunSegmentKind::Inserted: {
      TAVRO_ASSIGN_OR_RETURN(std::string xml0, serialize_unit_run(*e));
      TAVRO_ASSIGN_OR_RETURN(std::string xml, edited_side_xml(context, std::move(xml0)));
      return wrap_with_new_revision(context, "ins", xml);
    }
    case RunSegmentKind::Dropped:
      return std::string();
  }
  return std::string();
}

// Without stored XML the result is the segment texts one after another. With it, the texts take
// the place of the stored runs, and the markup before, between and after those runs is kept.
Result<std::string, DocumentError> mark_inline_control_runs(std::span<const oxml::CT_R> base_runs,
                                                           std::span<const oxml::CT_R> edited_runs,
                                                           std::optional<std::string_view> stored_base_xml,
                                                           std::string_view location, RevisionWriteContext& context,
                                                           std::vector<ComparisonDiagnostic>& diagnostics) {
  const std::vector<ComparisonUnit> base_units = build_comparison_units(base_runs, context.options);
  const std::vector<ComparisonUnit> edited_units = build_comparison_units(edited_runs, context.options);
  const std::vector<std::string> base_signatures = unit_signatures(base_units);
  const std::vector<std::string> edited_signatures = unit_signatures(edited_units);
  TAVRO_ASSIGN_OR_RETURN(std::vector<AlignmentEntry> entries,
                         align_signature_sequences(base_signatures, edited_signatures));
  // An unmatched field is an error only while fields are compared; with ignore_fields it is
  // written like other content.
  if (!context.options.ignore_fields) {
    TAVRO_TRY(check_modeled_fields_unrevised(entries, base_units, edited_units, base_signatures, edited_signatures,
                                             location));
  }
  const std::vector<RunSegment> segments =
      segment_alignment(entries, base_units, edited_units, base_signatures, edited_signatures);
  std::vector<std::string> texts;
  texts.reserve(segments.size());
  for (const RunSegment& segment : segments) {
    const AlignmentEntry& first = entries[segment.start];
    // The label counts edited units. A segment with no edited side, such as a deletion, is
    // labelled 0.
    const std::string unit_location = str_cat({location, "/run-unit[", std::to_string(first.edited.value_or(0)), "]"});
    TAVRO_ASSIGN_OR_RETURN(std::string text, write_run_segment(segment, entries, base_units, edited_units,
                                                               unit_location, context, diagnostics));
    texts.push_back(std::move(text));
  }
  if (!stored_base_xml) {
    std::string out;
    for (const std::string& t : texts) out += t;
    return out;
  }

  const std::string_view stored = *stored_base_xml;
  constexpr std::string_view kWrapperStart = "<w:inlineControl>";
  // The stored text may hold several elements side by side, so it gets a root for the scan that
  // finds its direct child runs.
  const std::string wrapped = str_cat({kWrapperStart, stored, "</w:inlineControl>"});
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> spans, find_child_element_spans(wrapped, "r"));
  for (XmlSpan& s : spans) {
    // The scan counted from the start of the wrapped text; the spans are brought back to offsets
    // in the stored text, before which the 17 characters of the start tag stood.
    s.begin = comparison_scan_unshift(s.begin, kWrapperStart.size());
    s.end = comparison_scan_unshift(s.end, kWrapperStart.size());
  }
  // The spans are indexed by run number below, so a different count would put texts in the wrong
  // place or read past the end.
  if (spans.size() != base_runs.size()) {
    return Err(
        DocumentError::other(str_cat({"comparison could not correlate inline-control run owners at ", location})));
  }
  // Everything before the first run is written at once, so insertions ahead of any base unit land
  // just before that run. Without runs the whole stored text comes first and the segment texts
  // follow it.
  size_t cursor = spans.empty() ? stored.size() : spans.front().begin;
  std::string out(stored.substr(0, cursor));
  std::optional<size_t> reached;
  for (size_t k = 0; k < segments.size(); ++k) {
    const AlignmentEntry& first = entries[segments[k].start];
    if (first.base) {
      const size_t run = base_units[*first.base].run_index;
      // On the first segment of another base run, the markup since the last one is copied and the
      // cursor jumps over the stored run, which the texts replace. With runs at 10 to 40 and 45 to
      // 80, reaching the second copies 40 to 45 and sets the cursor to 80. Base runs must come in
      // ascending order, or the length would wrap around.
      if (!reached || *reached != run) {
        out.append(stored.substr(cursor, spans[run].begin - cursor));
        cursor = spans[run].end;
        reached = run;
      }
    }
    // An insertion does not move the cursor, so it lands directly after the texts of the last
    // reached run and before the markup that follows that run.
    out += texts[k];
  }
  out.append(stored.substr(cursor));
  return out;
}

}  // namespace tavro::document
