// The writers the comparison of documents uses: the body writers, over a buffer the
// comparison owns and lends for each call. Tested by
// tests/cpp/oxml/body/comparison_writer_test.cpp.
//
// Each entry point appends one element (or nothing where the save path writes nothing)
// to `out` through a writer without indentation, with the elements, attributes, order
// and errors of the save path: a comparison sees the bytes a save would write, less
// the line breaks. A paragraph never carries w14:paraId; a run written alone gets no
// xmlns:w on its retained fragments. Fields, equations, drawings and content controls
// inside these items go through the same writers as on the save path (the paragraph
// writer hands them on), so what the comparison sees of them is what a save writes.
//
//   std::string out;
//   TAVRO_TRY(write_paragraph_for_comparison(out, paragraph));
#ifndef TAVRO_OXML_BODY_COMPARISON_WRITER_H_
#define TAVRO_OXML_BODY_COMPARISON_WRITER_H_

#include <string>

#include "core/result.h"
#include "oxml/content_control/content_control.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"
#include "oxml/section/section_properties.h"
#include "oxml/table/table.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

[[nodiscard]] Result<void, xml::OxmlError> write_table_for_comparison(std::string& out, const CT_Tbl& table);
[[nodiscard]] Result<void, xml::OxmlError> write_table_properties_for_comparison(std::string& out,
                                                                               const CT_TblPr& properties);
[[nodiscard]] Result<void, xml::OxmlError> write_table_row_for_comparison(std::string& out, const CT_Row& row);
[[nodiscard]] Result<void, xml::OxmlError> write_table_cell_for_comparison(std::string& out, const CT_Tc& cell);
[[nodiscard]] Result<void, xml::OxmlError> write_paragraph_for_comparison(std::string& out, const CT_P& paragraph);
[[nodiscard]] Result<void, xml::OxmlError> write_run_for_comparison(std::string& out, const CT_R& run);
[[nodiscard]] Result<void, xml::OxmlError> write_run_properties_for_comparison(std::string& out,
                                                                             const CT_RPr& properties);
[[nodiscard]] Result<void, xml::OxmlError> write_paragraph_properties_for_comparison(std::string& out,
                                                                                   const CT_PPr& properties);
[[nodiscard]] Result<void, xml::OxmlError> write_section_properties_for_comparison(std::string& out,
                                                                                 const CT_SectPr& properties);
[[nodiscard]] Result<void, xml::OxmlError> write_content_control_for_comparison(std::string& out,
                                                                               const CT_Sdt& control);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_COMPARISON_WRITER_H_
