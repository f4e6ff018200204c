// Tested by tests/cpp/document/compare/paragraph_property_marks_test.cpp.
#include "document/compare/paragraph_property_marks.h"

#include <utility>

#include "core/str_cat.h"
#include "document/compare/comparison_xml_spans.h"
#include "document/compare/property_change_marks.h"
#include "document/compare/revision_markup.h"
#include "document/compare/run_marks.h"
#include "oxml/body/comparison_writer.h"

namespace tavro::document {

namespace {

// Builds the w:pPr of a paired paragraph from three comparisons: its section break, the run
// formatting of its paragraph mark and its remaining properties. mark_paragraph_properties runs
// them in that order of need: the section is marked first, then stripped copies of both sides
// decide whose properties are written, and the pieces are spliced into the serialized text. Each
// splice goes right before the closing tag, behind earlier ones, so the order of the steps fixes
// the order of the children. The context is shared by the steps, which take their new revisions
// from it.
constexpr std::string_view kParagraphMarksClose = "</w:pPr>";

const oxml::CT_PPr* paragraph_marks_properties(const oxml::CT_P& paragraph) {
  return paragraph.properties ? &*paragraph.properties : nullptr;
}

// The pieces kept from the base paragraph whatever the edited one holds.
struct ParagraphRetainedPieces {
  std::vector<std::string> numbering_revision_xml;
  std::vector<oxml::NumberingPosition> numbering_revision_xml_positions;
  std::optional<oxml::NumberingPosition> numbering_revision_position;
  std::vector<std::string> revision_xml;
  std::vector<oxml::RetainedChildPosition> revision_xml_positions;
  // Memberwise equality: pieces with the same XML at different positions count as different.
  friend bool operator==(const ParagraphRetainedPieces&, const ParagraphRetainedPieces&) = default;
};

// Null gives an empty set, equal to that of properties that retain nothing.
ParagraphRetainedPieces paragraph_retained_pieces(const oxml::CT_PPr* properties) {
  if (properties == nullptr) return {};
  // Values are matched to members by position, so this list must follow the declaration order; the
  // two string vectors could be swapped without a type error.
  return {properties->numbering_revision_xml, properties->numbering_revision_xml_positions,
          properties->numbering_revision_position, properties->revision_xml, properties->revision_xml_positions};
}

// Overwrites all five fields even with empty values, so nothing the properties held before is left
// beside the new pieces, and each position list stays with its own XML.
void paragraph_take_retained_pieces(oxml::CT_PPr& properties, ParagraphRetainedPieces pieces) {
  properties.numbering_revision_xml = std::move(pieces.numbering_revision_xml);
  properties.numbering_revision_xml_positions = std::move(pieces.numbering_revision_xml_positions);
  properties.numbering_revision_position = pieces.numbering_revision_position;
  properties.revision_xml = std::move(pieces.revision_xml);
  properties.revision_xml_positions = std::move(pieces.revision_xml_positions);
}

// The mark's properties are put into a temporary run because the shared normalization takes a run.
// A w:rPr with nothing left after it is reported as absent, so an empty one and a missing one
// compare equal.
std::optional<oxml::CT_RPr> paragraph_mark_comparable(const std::optional<oxml::CT_PPr>& properties) {
  if (!properties || !properties->rpr) return std::nullopt;
  oxml::CT_R mark;
  mark.properties = *properties->rpr;
  std::optional<oxml::CT_RPr> comparable = comparable_run_properties(mark);
  if (comparable && *comparable == oxml::CT_RPr{}) return std::nullopt;
  return comparable;
}

// A w:pPrChange does not govern the paragraph mark's own w:rPr: rejecting it would keep
// the edited mark's formatting. A change there is recorded as the mark's w:rPrChange.
Result<std::string, DocumentError> paragraph_mark_formatting_change(std::string text,
                                                                    const std::optional<oxml::CT_PPr>& base,
                                                                    const std::optional<oxml::CT_PPr>& edited,
                                                                    const oxml::CT_PPr* base_pr,
                                                                    RevisionWriteContext& context) {
  const std::optional<oxml::CT_RPr> a = paragraph_mark_comparable(base);
  // Equal marks need no record of their own: if both are bold and just the alignment changed, the
  // w:pPrChange is enough.
  if (a == paragraph_mark_comparable(edited)) return text;
  // The record brings the base mark back whole, its retained children included.
  const std::optional<oxml::CT_RPr> prior =
      a ? prior_run_properties(&*base_pr->rpr) : std::optional<oxml::CT_RPr>();
  TAVRO_ASSIGN_OR_RETURN(std::string change, run_property_change_element(context, prior));
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> marks, find_child_element_spans(text, "rPr"));
  // The edited mark has a w:rPr, so the record goes inside it and the text on either side is
  // copied unchanged.
  if (!marks.empty()) {
    const XmlSpan m = marks.front();
    TAVRO_ASSIGN_OR_RETURN(std::string with_change,
                           insert_into_property_container(std::string_view(text).substr(m.begin, m.end - m.begin),
                                                          "rPr", change));
    return str_cat({std::string_view(text).substr(0, m.begin), with_change, std::string_view(text).substr(m.end)});
  }
  // The edited mark wrote no w:rPr, so one is made to carry the record. With a bold base mark and
  // a plain edited one, it holds just the change, whose prior state is bold.
  return insert_before_closing_tag(text, kParagraphMarksClose, str_cat({"<w:rPr>", change, "</w:rPr>"}));
}

}  // namespace

// The write is a statement of its own so that it has finished before out is moved; as two
// arguments of one call their order would be unspecified.
Result<std::string, DocumentError> write_paragraph_properties_text(const oxml::CT_PPr& properties) {
  std::string out;
  auto written = oxml::write_paragraph_properties_for_comparison(out, properties);
  return comparison_written_text(std::move(written), std::move(out));
}

// The mark's rpr stays in the copy, so a change of the mark alone already makes the sides differ.
// The section break is taken out because it is marked separately.
std::optional<oxml::CT_PPr> comparable_paragraph_properties(const oxml::CT_PPr* properties) {
  if (properties == nullptr) return std::nullopt;
  oxml::CT_PPr copy = *properties;
  copy.sect_pr.reset();
  copy.num_ilvl_raw.reset();
  copy.num_id_raw.reset();
  copy.numbering_revision.reset();
  copy.numbering_revision_position.reset();
  copy.change.reset();
  copy.numbering_revision_xml.clear();
  copy.numbering_revision_xml_positions.clear();
  copy.revision_xml.clear();
  copy.revision_xml_positions.clear();
  return copy;
}

Result<std::string, DocumentError> mark_paragraph_properties(const oxml::CT_P& base, const oxml::CT_P& edited,
                                                            std::string_view location, RevisionWriteContext& context,
                                                            std::vector<ComparisonDiagnostic>& diagnostics) {
  const oxml::CT_PPr* base_pr = paragraph_marks_properties(base);
  const oxml::CT_PPr* edited_pr = paragraph_marks_properties(edited);
  const oxml::CT_SectPr* base_section = base_pr != nullptr && base_pr->sect_pr ? &*base_pr->sect_pr : nullptr;
  const oxml::CT_SectPr* edited_section = edited_pr != nullptr && edited_pr->sect_pr ? &*edited_pr->sect_pr : nullptr;
  // Runs even when formatting is ignored, because its errors still matter then: an added or
  // removed section or changed header and footer references must fail the comparison.
  TAVRO_ASSIGN_OR_RETURN(std::string section,
                         mark_section_properties(base_section, edited_section, str_cat({location, "/section"}), context,
                                                 diagnostics));
  // The base properties go to the writer whole, section included, so the section text made above
  // is not used here.
  if (context.options.ignore_formatting) {
    if (base_pr == nullptr) return std::string();
    return write_paragraph_properties_text(*base_pr);
  }

  const std::optional<oxml::CT_PPr> base_cmp = comparable_paragraph_properties(base_pr);
  const std::optional<oxml::CT_PPr> edited_cmp = comparable_paragraph_properties(edited_pr);
  const bool same = base_cmp == edited_cmp;
  const oxml::CT_PPr* chosen = same ? base_pr : edited_pr;
  // The chosen side may be absent. With a centred base and an edited paragraph without w:pPr, this
  // starts from empty properties, and the centring survives in the record alone.
  oxml::CT_PPr written = chosen != nullptr ? *chosen : oxml::CT_PPr{};
  // The section is spliced in as text further down; left here it could be written twice.
  written.sect_pr.reset();
  written.change.reset();
  // Alike properties are written as the base has them, so what they hold beyond the
  // model stays the base's. Changed ones are written as the edited paragraph has them
  // and their record holds the base's retained pieces: resolution puts the record in
  // place of the current properties whole, so each side comes back with its own.
  if (same) {
    ParagraphRetainedPieces base_pieces = paragraph_retained_pieces(base_pr);
    if (paragraph_retained_pieces(&written) != base_pieces) push_formatting_retained_diagnostic(diagnostics, location);
    paragraph_take_retained_pieces(written, std::move(base_pieces));
  }

  // An absent base equals just an absent edited side, so neither paragraph has a w:pPr and none is
  // introduced.
  if (same && base_pr == nullptr && section.empty()) return std::string();
  TAVRO_ASSIGN_OR_RETURN(std::string text, write_paragraph_properties_text(written));
  // Must be the open and close form: the splices below look for the closing tag, which a
  // self-closing element lacks.
  if (text.empty()) text = "<w:pPr></w:pPr>";
  if (!same) {
    TAVRO_ASSIGN_OR_RETURN(text, paragraph_mark_formatting_change(text, base_cmp, edited_cmp, base_pr, context));
  }
  // WordprocessingML puts w:sectPr after the mark's w:rPr and before w:pPrChange, hence this place
  // between the two steps.
  if (!section.empty()) {
    TAVRO_ASSIGN_OR_RETURN(text, insert_before_closing_tag(text, kParagraphMarksClose, section));
  }
  if (same) return text;

  std::string prior;
  if (base_cmp) {
    oxml::CT_PPr recorded = *base_cmp;
    paragraph_take_retained_pieces(recorded, paragraph_retained_pieces(base_pr));
    TAVRO_ASSIGN_OR_RETURN(prior, write_paragraph_properties_text(recorded));
  }
  // The record needs a w:pPr even if the base had none; the empty one makes a rejection return to
  // no properties.
  if (prior.empty()) prior = "<w:pPr/>";
  TAVRO_ASSIGN_OR_RETURN(std::string record, wrap_with_new_revision(context, "pPrChange", prior));
  return insert_before_closing_tag(text, kParagraphMarksClose, record);
}

}  // namespace tavro::document
