// Tested by tests/cpp/oxml/body/comparison_writer_test.cpp.
//
// The save path's writers already write through a writer they are handed, so this
// instance is those writers over an unindented writer on the lent buffer.
#include "oxml/body/comparison_writer.h"

#include <optional>

#include "oxml/body/paragraph_writer.h"
#include "oxml/body/run_writer.h"
#include "oxml/content_control/content_control_writer.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/properties/paragraph_properties_writer.h"
#include "oxml/properties/run_properties_writer.h"
#include "oxml/section/section_properties_writer.h"
#include "oxml/table/table_properties_writer.h"
#include "oxml/table/table_writer.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// Runs `write` over an unindented writer on `out`; a character XML forbids fails the
// call as it fails a save.
template <typename Write>
Result<void, xml::OxmlError> into(std::string& out, Write write) {
  xml::Writer writer(out);
  // A failed write returns here, before the character check. Nothing in this function takes back
  // what was already appended to `out`, so a caller should not use the buffer after an error.
  TAVRO_TRY(write(writer));
  // Asked of the writer once the element is complete, so it also covers writes that report no
  // error of their own.
  return detail::refuse_forbidden_character(writer);
}

}  // namespace

Result<void, xml::OxmlError> write_table_for_comparison(std::string& out, const CT_Tbl& table) {
  // Capturing by reference is enough, since `into` calls the lambda before it returns and does not
  // keep it.
  return into(out, [&](xml::Writer& w) { return write_table(w, table); });
}

Result<void, xml::OxmlError> write_table_properties_for_comparison(std::string& out, const CT_TblPr& properties) {
  // The return type is spelled out because `Ok{}` alone would be deduced as its own type, not as
  // the Result that `into` tries.
  return into(out, [&](xml::Writer& w) -> Result<void, xml::OxmlError> {
    // No result is taken from this call, so a failure can only come from the forbidden character
    // check in `into`.
    write_table_properties(w, properties);
    return Ok{};
  });
}

Result<void, xml::OxmlError> write_table_row_for_comparison(std::string& out, const CT_Row& row) {
  return into(out, [&](xml::Writer& w) { return write_table_row(w, row); });
}

Result<void, xml::OxmlError> write_table_cell_for_comparison(std::string& out, const CT_Tc& cell) {
  return into(out, [&](xml::Writer& w) { return write_table_cell(w, cell); });
}

Result<void, xml::OxmlError> write_paragraph_for_comparison(std::string& out, const CT_P& paragraph) {
  // The absent last argument goes with the header's rule that a paragraph carries no w14:paraId
  // here.
  return into(out, [&](xml::Writer& w) { return write_paragraph(w, paragraph, std::nullopt); });
}

Result<void, xml::OxmlError> write_run_for_comparison(std::string& out, const CT_R& run) {
  // A run takes an absent last argument too; the header's note on xmlns:w applies to its retained
  // fragments.
  return into(out, [&](xml::Writer& w) { return write_run(w, run, std::nullopt); });
}

Result<void, xml::OxmlError> write_run_properties_for_comparison(std::string& out, const CT_RPr& properties) {
  return into(out, [&](xml::Writer& w) { return write_run_properties(w, properties, std::nullopt); });
}

Result<void, xml::OxmlError> write_paragraph_properties_for_comparison(std::string& out, const CT_PPr& properties) {
  return into(out, [&](xml::Writer& w) { return write_paragraph_properties(w, properties); });
}

Result<void, xml::OxmlError> write_section_properties_for_comparison(std::string& out, const CT_SectPr& properties) {
  return into(out, [&](xml::Writer& w) { return write_section_properties(w, properties); });
}

Result<void, xml::OxmlError> write_content_control_for_comparison(std::string& out, const CT_Sdt& control) {
  return into(out, [&](xml::Writer& w) { return write_content_control(w, control); });
}

}  // namespace tavro::oxml
