// Where the body's paragraphs and tables stand, kept between calls: a loop over
// doc.paragraphs or doc.tables uses the count and one lookup per step, which would
// otherwise walk the body each time and make the loop quadratic in the body's length.
// Tested by tests/python/test_handles.py and tests/python/test_body_content.py.
//
// The index holds positions (body item and place inside a block-level content
// control), never pointers, and is rebuilt whenever the document's revision or the
// body list itself (its storage or length) differs from when it was built. Every
// change of the body's structure raises the revision, so a kept index matches the
// body; a lookup still checks what it finds and falls back to walking the body.
// The members that append or remove a whole body item carry a matching index over
// to the new revision instead (note_body_item_appended, note_body_item_removed), so
// that a loop of appends and lookups stays linear: an append costs the same at any
// length of the body, a removal the shift of the positions after it.
// Used only with the interpreter lock held, under a borrow of the document.
#ifndef TAVRO_PYTHON_BODY_INDEX_H_
#define TAVRO_PYTHON_BODY_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/model/word_document.h"
#include "oxml/body/paragraph.h"
#include "oxml/table/table.h"

namespace tavro::python {

struct BodyIndexEntry {
  size_t item = 0;   // the body item
  size_t inner = 0;  // its place among the control's paragraphs or tables; kWholeItem
                     // when the item is itself the paragraph or table
};

struct BodyIndex {
  static constexpr size_t kWholeItem = SIZE_MAX;

  bool built = false;
  uint64_t revision = 0;         // of the document when built
  const void* items = nullptr;   // the body list's storage when built
  size_t item_count = 0;         // and its length
  std::vector<BodyIndexEntry> paragraphs;  // block paragraph order
  std::vector<BodyIndexEntry> tables;      // block table order
};

// Brings `index` up to date with the document at `revision`: nothing when it matches,
// else one pass over the body.
void refresh_body_index(BodyIndex& index, const document::WordDocument& document, uint64_t revision);

// After one item was appended to the body of a document whose index matched it at
// revision `before`, now at `after`: the index takes the new last item and matches
// `after`. An index that did not match is left as it was, to be rebuilt on use.
// Constant time for a paragraph or a table.
void note_body_item_appended(BodyIndex& index, const document::WordDocument& document, uint64_t before,
                             uint64_t after);

// The same after the body item at `item` was removed: its entries go and the positions
// after it move down by one. Linear in the entries after it.
void note_body_item_removed(BodyIndex& index, const document::WordDocument& document, size_t item, uint64_t before,
                            uint64_t after);

// The same after an edit that left the body's items and its lists of block paragraphs
// and tables as they were: a matching index is carried over to `after`.
void note_body_blocks_unchanged(BodyIndex& index, const document::WordDocument& document, uint64_t before,
                                uint64_t after);

// The number of body items the index builds walked in this process: a test seam, so
// that a test can tell a rebuild per edit from a kept index without timing anything.
uint64_t body_index_items_walked();

// The number of body paragraphs and tables, and the n-th of each (null when there are
// fewer), through `index`, which is brought up to date with the document first.
size_t indexed_paragraph_count(BodyIndex& index, const document::WordDocument& document, uint64_t revision);
size_t indexed_table_count(BodyIndex& index, const document::WordDocument& document, uint64_t revision);
const oxml::CT_P* indexed_paragraph(BodyIndex& index, const document::WordDocument& document, uint64_t revision,
                                    uint64_t n);
const oxml::CT_Tbl* indexed_table(BodyIndex& index, const document::WordDocument& document, uint64_t revision,
                                  uint64_t n);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_BODY_INDEX_H_
