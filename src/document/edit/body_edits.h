// The edits that Python handles make to the body model in place, and the two lookups
// through which each edit reaches its target. The lookups drop the document's cached
// layouts first, even when they then find nothing, so that no layout outlives an edit.
// Tested by tests/cpp/document/edit/body_edits_test.cpp.
//
// Revisions, handles and the mapping of a missing target to a Python error are the
// binding's; nothing here fails.
#ifndef TAVRO_DOCUMENT_EDIT_BODY_EDITS_H_
#define TAVRO_DOCUMENT_EDIT_BODY_EDITS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "document/model/word_document.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/properties/run_properties.h"
#include "oxml/table/table.h"

namespace tavro::document {

// Drops both cached layouts: every edit of the model calls this (the document is held
// exclusively, so no layout is filling a slot meanwhile). The output engine stays, so
// that the next output layout reuses what the edit left valid.
void drop_cached_layouts(WordDocument& document);

// A paragraph without properties holding the text in one new_text_run, or no run at
// all when the text is empty: what added body and cell paragraphs hold.
[[nodiscard]] oxml::CT_P new_text_paragraph(std::string_view text);

// Drops both cached layouts, then the index-th body paragraph (block paragraph order)
// or table (block table order) for change; null when there are fewer.
[[nodiscard]] oxml::CT_P* paragraph_mut_invalidating_layout(WordDocument& document, size_t index);
[[nodiscard]] oxml::CT_Tbl* table_mut_invalidating_layout(WordDocument& document, size_t index);

// 0 left, 1 center, 2 right, 3 both; any other code clears the justification.
void set_paragraph_alignment(oxml::CT_P& paragraph, uint8_t code);
// A new run without properties holding one text item, after the last direct run.
oxml::CT_R& append_text_run(oxml::CT_P& paragraph, std::string_view text);
// The run's content becomes one text item; its properties and retained fragments stay.
void set_run_text(oxml::CT_R& run, std::string_view text);
// Replaces everything the paragraph holds with the text in one new_text_run (no run
// when it is empty). It keeps its properties, the attributes of its tag, its bookmark
// starts and ends and comment range starts and ends, also those nested in what goes
// (hyperlinks, content controls, smart tags, tracked changes, fields), and its runs
// holding a comment reference: all follow the new run at the paragraph's level in their
// old order, so that no pair loses a half and no comment its reference. What a nested
// paragraph (a text box's) holds goes with it. Every other child goes: runs, hyperlinks,
// tracked changes, fields, content controls, equations, retained children. Linear in
// the paragraph.
void replace_paragraph_text(oxml::CT_P& paragraph, std::string_view text);
// The paragraph read again from its written form without the bookmark starts and ends of
// `id` that are its own children; nothing when it holds none there, holds one deeper
// (in a hyperlink, a control, a tracked change) or does not read back. Its properties
// and tag attributes stay as they are. Linear in the paragraph.
[[nodiscard]] std::optional<oxml::CT_P> paragraph_without_bookmark(const oxml::CT_P& paragraph, int32_t id);
// The cell's first direct paragraph holds exactly the text, by replace_paragraph_text
// (a new first paragraph when it has none); gives that paragraph.
oxml::CT_P& set_cell_text(oxml::CellContent& cell, std::string_view text);
// A new last paragraph of the cell, holding the text in one run unless it is empty.
oxml::CT_P& push_cell_paragraph(oxml::CellContent& cell, std::string_view text);
// The run's properties for change, created (retained fragments shifted one slot later)
// when it has none.
oxml::CT_RPr& run_properties_for_edit(oxml::CT_R& run);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_EDIT_BODY_EDITS_H_
