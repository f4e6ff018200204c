// Whether content carries a tracked change that alters text or formatting: a
// paragraph, a revision record, a body block or a table row. Under revision markup a
// laid-out paragraph is flagged changed by this test, and the paginator draws a change
// bar beside it. A revision that only brackets comment references or empty text does
// not count; a property change always does.
// Tested by tests/cpp/layout/paragraph/tracked_changes_test.cpp.
//
// The four tests share one walk over an explicit stack that stops at the first hit,
// so nesting depth costs no call depth; linear in the content visited.
#ifndef TAVRO_LAYOUT_PARAGRAPH_TRACKED_CHANGES_H_
#define TAVRO_LAYOUT_PARAGRAPH_TRACKED_CHANGES_H_

#include "oxml/body/document_part.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/revision.h"
#include "oxml/table/table.h"

namespace tavro::layout {

// Its own property changes and marks (numbering, paragraph, section and mark run
// properties), a run's property change or marks, an inline content control's revision
// records or blocks, or one of its revision records with effect.
bool paragraph_has_tracked_changes(const oxml::CT_P& paragraph);

// Prior properties always; runs when one holds visible content (text of at least one
// byte, or anything but text and comment references) or a nested revision has effect;
// an insertion's paragraph when a run of its listing is visible or it has changes.
bool revision_has_effect(const oxml::CT_Revision& revision);

// A paragraph by its test; a table by its controls and rows; a content control by its
// revision records and its blocks.
bool block_has_tracked_changes(const oxml::BodyItem& block);

// The row's controls, then its cells' blocks.
bool row_has_tracked_changes(const oxml::CT_Row& row);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_TRACKED_CHANGES_H_
