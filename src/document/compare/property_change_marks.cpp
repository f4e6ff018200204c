// Tested by tests/cpp/document/compare/property_change_marks_test.cpp.
#include "document/compare/property_change_marks.h"

#include <utility>

#include "core/str_cat.h"
#include "oxml/body/comparison_writer.h"

namespace tavro::document {

namespace {

// Writes the properties of a paired table or section so that the edited values stand and a change
// record inside them keeps the base values. Both marking functions compare copies without the old
// change record and return the serialized base when these are equal. Otherwise they serialize the
// base copy, wrap it as a new revision from the context and splice it before the closing tag of
// the edited text. Table copies also lose their retained XML before the comparison, while section
// copies keep theirs.
bool property_marks_same_refs(const std::vector<oxml::HdrFtrRef>& a, const std::vector<oxml::HdrFtrRef>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].hdr_ftr_type != b[i].hdr_ftr_type || a[i].rel_id != b[i].rel_id) return false;
  }
  return true;
}

// Empty text means that the table has no w:tblPr, so an unchanged table does not gain one.
Result<std::string, DocumentError> property_marks_base_table_text(const oxml::CT_TblPr* base) {
  if (base == nullptr) return std::string();
  return serialize_table_properties(*base);
}

}  // namespace

Result<std::string, DocumentError> serialize_table_properties(const oxml::CT_TblPr& properties) {
  std::string out;
  auto written = oxml::write_table_properties_for_comparison(out, properties);
  return comparison_written_text(std::move(written), std::move(out));
}

Result<std::string, DocumentError> serialize_section_properties(const oxml::CT_SectPr& properties) {
  std::string out;
  auto written = oxml::write_section_properties_for_comparison(out, properties);
  return comparison_written_text(std::move(written), std::move(out));
}

// Without the old change record, an earlier tracked change on one side does not count as a
// difference of the current properties.
std::optional<oxml::CT_TblPr> comparable_table_properties(const oxml::CT_TblPr* properties) {
  if (properties == nullptr) return std::nullopt;
  oxml::CT_TblPr copy = *properties;
  copy.change.reset();
  copy.revision_xml.clear();
  copy.extra_xml.clear();
  return copy;
}

Result<std::string, DocumentError> mark_table_properties(const oxml::CT_TblPr* base, const oxml::CT_TblPr* edited,
                                                        std::string_view path, RevisionWriteContext& context,
                                                        std::vector<ComparisonDiagnostic>& diagnostics) {
  // Formatting differences leave neither a record nor a diagnostic in this mode.
  if (context.options.ignore_formatting) return property_marks_base_table_text(base);
  const std::optional<oxml::CT_TblPr> base_cmp = comparable_table_properties(base);
  const std::optional<oxml::CT_TblPr> edited_cmp = comparable_table_properties(edited);
  // The full base is serialized, not the stripped copy, so an unchanged table keeps its earlier
  // change record and retained XML.
  if (base_cmp == edited_cmp) return property_marks_base_table_text(base);

  oxml::CT_TblPr updated = edited != nullptr ? *edited : oxml::CT_TblPr{};
  updated.change.reset();
  if (base != nullptr) {
    // This check must precede the assignments below, which make the two sides equal.
    if (base->extra_xml != updated.extra_xml || base->revision_xml != updated.revision_xml) {
      push_formatting_retained_diagnostic(diagnostics, path);
    }
    updated.extra_xml = base->extra_xml;
    updated.revision_xml = base->revision_xml;
  } else {
    // With no base properties there is nothing to retain; the edited side's XML is dropped and
    // reported, since no record could undo it.
    if (!updated.extra_xml.empty() || !updated.revision_xml.empty()) push_formatting_retained_diagnostic(diagnostics, path);
    updated.extra_xml.clear();
    updated.revision_xml.clear();
  }

  // Stands for a base without properties, so that the record still has a prior state to hold.
  std::string prior = "<w:tblPr/>";
  if (base_cmp) {
    TAVRO_ASSIGN_OR_RETURN(prior, serialize_table_properties(*base_cmp));
  }
  TAVRO_ASSIGN_OR_RETURN(std::string record, wrap_with_new_revision(context, "tblPrChange", prior));
  TAVRO_ASSIGN_OR_RETURN(std::string text, serialize_table_properties(updated));
  return insert_before_closing_tag(text, "</w:tblPr>", record);
}

Result<std::string, DocumentError> mark_section_properties(const oxml::CT_SectPr* base, const oxml::CT_SectPr* edited,
                                                          std::string_view location, RevisionWriteContext& context,
                                                          std::vector<ComparisonDiagnostic>& diagnostics) {
  if (base == nullptr && edited == nullptr) return std::string();
  // The refusals here and below come before the ignore_formatting test, so they apply in that mode
  // too.
  if (base == nullptr || edited == nullptr) {
    return Err(DocumentError::other(str_cat({"comparison cannot create or remove a section shell at ", location})));
  }
  // References are compared in order by type and relationship id: default then first against first
  // then default fails at i = 0, even with the same ids.
  if (!property_marks_same_refs(base->header_refs, edited->header_refs) ||
      !property_marks_same_refs(base->footer_refs, edited->footer_refs)) {
    return Err(DocumentError::other(str_cat({"comparison cannot change related-story references at ", location})));
  }
  if (context.options.ignore_formatting) return serialize_section_properties(*base);
  // An old change record must neither cause a difference nor end up nested in the new one. The
  // unchanged case below serializes *base, which still has it.
  oxml::CT_SectPr base_copy = *base;
  base_copy.change.reset();
  oxml::CT_SectPr edited_copy = *edited;
  edited_copy.change.reset();
  if (base_copy == edited_copy) return serialize_section_properties(*base);

  if (base->extra_xml != edited->extra_xml || base->extra_xml_positions != edited->extra_xml_positions) {
    push_formatting_retained_diagnostic(diagnostics, location);
    // XML and positions are replaced together, so the base's positions are not applied to the
    // edited side's pieces.
    edited_copy.extra_xml = base->extra_xml;
    edited_copy.extra_xml_positions = base->extra_xml_positions;
  }
  TAVRO_ASSIGN_OR_RETURN(std::string prior, serialize_section_properties(base_copy));
  TAVRO_ASSIGN_OR_RETURN(std::string record, wrap_with_new_revision(context, "sectPrChange", prior));
  TAVRO_ASSIGN_OR_RETURN(std::string text, serialize_section_properties(edited_copy));
  return insert_before_closing_tag(text, "</w:sectPr>", record);
}

}  // namespace tavro::document
