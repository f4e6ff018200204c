// Drives the main document part reader over arbitrary bytes and, when a read succeeds,
// makes every body edit the Python handles make on every body paragraph, run, table and
// cell: run text and run properties (which move retained fragments), alignment, added
// runs, cell text and added cell paragraphs. The retained positions of every run must
// stay in order and parallel to the fragments, and a body that could be written before
// the edits must be written after them, read again and written again.
#include <cstdint>
#include <string_view>
#include <variant>

#include "document/edit/block_navigation.h"
#include "document/edit/body_edits.h"
#include "fuzz_checks.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"

namespace body_edits_fuzzer {

using namespace tavro;

using tavro::fuzzing::check;
using tavro::fuzzing::kMaxInput;  // every paragraph is found from the start: keep inputs small

void check_positions(const oxml::CT_R& run) {
  check(run.extra_xml.size() == run.extra_xml_positions.size());
  for (size_t i = 1; i < run.extra_xml_positions.size(); ++i) {
    check((run.extra_xml_positions[i - 1] & oxml::kRunPositionMask) <=
          (run.extra_xml_positions[i] & oxml::kRunPositionMask));
  }
}

void edit_paragraph(oxml::CT_P& paragraph, size_t index) {
  for (size_t j = 0; j < paragraph.runs.size(); ++j) {
    oxml::CT_R& run = paragraph.runs[j];
    const bool positioned = run.extra_xml.size() == run.extra_xml_positions.size();
    if (j % 3 != 1) document::set_run_text(run, j % 2 == 0 ? " text " : "a\tb");
    if (j % 3 != 0) document::run_properties_for_edit(run).bold = true;
    if (positioned) check_positions(run);
  }
  document::set_paragraph_alignment(paragraph, static_cast<uint8_t>(index % 5));
  document::append_text_run(paragraph, "end");
}

void edit_table(oxml::CT_Tbl& table) {
  for (oxml::CT_Row& row : table.rows) {
    for (oxml::CT_Tc& cell : row.cells) {
      document::set_cell_text(cell.content, "cell");
      document::push_cell_paragraph(cell.content, "");
    }
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto body = oxml::read_document_part(bytes);
  if (!body) return 0;
  // The reader takes characters that the writer refuses (a raw control character in
  // text); a body that cannot be written unedited says nothing about the edits.
  if (!oxml::write_document_part(*body).ok()) return 0;
  std::vector<oxml::BodyItem>& items = body->body.items;
  for (size_t i = 0; oxml::CT_P* paragraph = document::nth_block_paragraph_mut(items, i); ++i) {
    edit_paragraph(*paragraph, i);
  }
  for (size_t t = 0; oxml::CT_Tbl* table = document::nth_block_table_mut(items, t); ++t) edit_table(*table);
  auto written = oxml::write_document_part(*body);
  check(written.ok());
  auto again = oxml::read_document_part(*written);
  check(again.ok());
  check(oxml::write_document_part(*again).ok());
  return 0;
}

}  // namespace body_edits_fuzzer
