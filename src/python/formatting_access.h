// Formatting through handles: the snapshot that a Font or ParagraphFormat getter reads
// and the single change that a setter applies, each reached through the handle's
// resolution and the document borrow it needs. The revision never changes here:
// formatting is not a structural edit, so every handle stays valid.
// Tested by tests/python/test_formatting.py.
//
// Reads resolve the handle (stale check first), take a shared borrow of the document and
// fail with IndexError "run index out of range" (a font) or "paragraph index out of
// range" (a paragraph format) when the element is gone. Changes take the exclusive
// borrow with a single attempt and reach the element through the edit lookups, which
// drop the cached layouts; once found, a change never fails.
//
//   TAVRO_ASSIGN_OR_RETURN(document::FontSnapshot font, read_font_snapshot(handle));
#ifndef TAVRO_PYTHON_FORMATTING_ACCESS_H_
#define TAVRO_PYTHON_FORMATTING_ACCESS_H_

#include "document/edit/formatting.h"
#include "python/call_frame.h"
#include "python/element_handle.h"

namespace tavro::python {

[[nodiscard]] PyResult<document::FontSnapshot> read_font_snapshot(const ElementHandle& handle);
[[nodiscard]] PyResult<void> apply_font_edit(const ElementHandle& handle, const document::FontChange& change);
[[nodiscard]] PyResult<document::ParagraphFormatSnapshot> read_paragraph_format_snapshot(const ElementHandle& handle);
[[nodiscard]] PyResult<void> apply_paragraph_format_edit(const ElementHandle& handle,
                                                         const document::ParagraphFormatChange& change);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_FORMATTING_ACCESS_H_
