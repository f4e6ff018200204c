// The body's paragraphs in document order as the field lookups of layout see them:
// top-level paragraphs, the paragraphs of tables (rows and cells in order, those of
// row- and cell-level content controls included, nested tables descended into) and of
// block-level content controls. A paragraph directly inside a row- or cell-level
// control stands where no paragraph may and is passed over.
// Tested by tests/cpp/layout/fields/field_lookups_test.cpp.
//
//   for (const oxml::CT_P* p : list_body_paragraphs(input.body)) ...
//
// The pointers are into the body and valid while it is. An explicit stack walks the
// nesting; linear in the blocks visited.
#ifndef TAVRO_LAYOUT_FIELDS_BODY_PARAGRAPH_ORDER_H_
#define TAVRO_LAYOUT_FIELDS_BODY_PARAGRAPH_ORDER_H_

#include <vector>

#include "oxml/body/document_part.h"
#include "oxml/body/paragraph.h"

namespace tavro::layout {

std::vector<const oxml::CT_P*> list_body_paragraphs(const oxml::DocumentBody& body);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FIELDS_BODY_PARAGRAPH_ORDER_H_
