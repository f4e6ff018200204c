// Tested by tests/python/test_formatting.py.
#include "python/formatting_access.h"

#include "python/borrow.h"
#include "python/document_class.h"

namespace tavro::python {
namespace {

constexpr std::string_view kRunOutOfRange = "run index out of range";
constexpr std::string_view kParagraphOutOfRange = "paragraph index out of range";

}  // namespace

PyResult<document::FontSnapshot> read_font_snapshot(const ElementHandle& handle) {
  TAVRO_ASSIGN_OR_RETURN(RunLocation at, resolve_font_handle(handle));
  PyObject* owner = handle.document.get();
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared_inside(borrow_flag(owner)));
  // Whichever step is missing, a font reports its run.
  const oxml::CT_P* paragraph = locate_paragraph(document_of(owner), at.paragraph);
  if (paragraph == nullptr || at.run >= paragraph->runs.size()) return raise(PyExc_IndexError, kRunOutOfRange);
  return document::font_snapshot(paragraph->runs[at.run]);
}

PyResult<void> apply_font_edit(const ElementHandle& handle, const document::FontChange& change) {
  TAVRO_ASSIGN_OR_RETURN(RunLocation at, resolve_font_handle(handle));
  PyObject* owner = handle.document.get();
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive_inside(borrow_flag(owner)));
  TAVRO_ASSIGN_OR_RETURN(oxml::CT_P * paragraph, locate_paragraph_for_edit(document_of(owner), at.paragraph));
  if (at.run >= paragraph->runs.size()) return raise(PyExc_IndexError, kRunOutOfRange);
  document::apply_font_change(paragraph->runs[at.run], change);
  return Ok{};
}

PyResult<document::ParagraphFormatSnapshot> read_paragraph_format_snapshot(const ElementHandle& handle) {
  TAVRO_ASSIGN_OR_RETURN(ParagraphLocation at, resolve_paragraph_format_handle(handle));
  PyObject* owner = handle.document.get();
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared_inside(borrow_flag(owner)));
  const oxml::CT_P* paragraph = locate_paragraph(document_of(owner), at);
  if (paragraph == nullptr) return raise(PyExc_IndexError, kParagraphOutOfRange);
  return document::paragraph_format_snapshot(*paragraph);
}

PyResult<void> apply_paragraph_format_edit(const ElementHandle& handle,
                                           const document::ParagraphFormatChange& change) {
  TAVRO_ASSIGN_OR_RETURN(ParagraphLocation at, resolve_paragraph_format_handle(handle));
  PyObject* owner = handle.document.get();
  TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive_inside(borrow_flag(owner)));
  TAVRO_ASSIGN_OR_RETURN(oxml::CT_P * paragraph, locate_paragraph_for_edit(document_of(owner), at));
  document::apply_paragraph_format_change(*paragraph, change);
  return Ok{};
}

}  // namespace tavro::python
