// Tested by tests/python/test_layout.py.
#include "python/layout_methods.h"

#include <vector>

#include "layout/entry/layout_document.h"
#include "python/arguments.h"
#include "python/borrow.h"
#include "python/call_frame.h"
#include "python/class_registry.h"
#include "python/conversions.h"
#include "python/document_class.h"
#include "python/value_classes.h"

namespace tavro::python {
namespace {

constexpr Parameter kPageIndex[] = {{"page_index", true}};
constexpr Signature kLayoutPageSignature{"Document", "layout_page", kPageIndex, {}};

// The caller must already hold a shared borrow of the document, since other Python threads can run
// while the layout reads it. A failure comes back as a value, so callers turn it into a Python
// exception only once the interpreter lock is held again.
Result<layout::SharedLayoutResult, document::DocumentError> layout_mode_result(PyObject* self) {
  document::WordDocument& document = document_of(self);
  return without_interpreter_lock(
      [&] { return layout::layout_document_cached(document, layout::LayoutCacheMode::Layout); });
}

}  // namespace

PyObject* document_layout(PyObject* self, PyObject*) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    const std::size_t body_items = document_of(self).body->body.items.size();
    auto result = layout_mode_result(self);
    if (!result) return map_document_error(result.error());
    std::vector<std::vector<FieldValue>> records;
    const auto& fragments = (*result)->body_fragments;
    // Stops at the shorter of the two counts: with 3 body items and 5 fragment lists, only lists 0
    // to 2 are reported.
    for (std::size_t i = 0; i < body_items && i < fragments.size(); ++i) {
      for (const layout::LayoutFragmentRecord& f : fragments[i]) {
        std::vector<FieldValue> bounds = {FieldValue::real(f.bounds.x), FieldValue::real(f.bounds.y),
                                          FieldValue::real(f.bounds.width), FieldValue::real(f.bounds.height)};
        // Values are positional. An item split into two fragments gives two records with the same
        // index i.
        records.push_back({FieldValue::count(i), FieldValue::count(f.physical_page),
                           FieldValue::count(f.displayed_page), FieldValue{std::move(bounds)}});
      }
    }
    // Gives up this call's share of the layout before Python objects are built; fragments must not
    // be used after this.
    result->reset();
    return new_value_tuple(ClassId::LayoutFragment, std::move(records));
  });
}

PyObject* document_layout_page(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kLayoutPageSignature, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    // Converted after the borrow, so a failed borrow is reported ahead of a bad page_index.
    TAVRO_ASSIGN_OR_RETURN(uint64_t page_index, extract_u64(values[0], "page_index"));
    auto result = layout_mode_result(self);
    if (!result) return map_document_error(result.error());
    // The index is zero-based and unsigned, so one upper check is enough: with 3 pages, 2 is the
    // last and 3 gives null. An empty page entry also ends as None.
    const layout::LayoutPageRecord* page =
        page_index < (*result)->pages.size() ? (*result)->pages[page_index].get() : nullptr;
    if (page == nullptr) return PyRef::borrow(Py_None);
    std::vector<FieldValue> fields = {FieldValue::count(page->page_number),
                                      FieldValue::count(page->displayed_page_number), FieldValue::real(page->width),
                                      FieldValue::real(page->height)};
    // page points into the result, so its numbers are read into fields first.
    result->reset();
    return new_value_object(ClassId::LayoutPage, std::move(fields));
  });
}

}  // namespace tavro::python
