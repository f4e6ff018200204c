// Tested by tests/python/test_formatting.py.
//
// Font and ParagraphFormat, the formatting views of a run and a paragraph, with every
// member registered. Each member answers NotImplementedError naming itself until the
// formatting access is built.
#include "python/class_registry.h"
#include "python/mutable_object.h"

namespace tavro::python {
namespace {

#define TAVRO_GET_SET(cls, name) \
  { name, &unavailable_get, &unavailable_set, nullptr, const_cast<char*>(cls "." name) }
#define TAVRO_END_GETSET \
  { nullptr, nullptr, nullptr, nullptr, nullptr }

PyGetSetDef font_getset[] = {TAVRO_GET_SET("Font", "name"),   TAVRO_GET_SET("Font", "size"),
                             TAVRO_GET_SET("Font", "color"),  TAVRO_GET_SET("Font", "bold"),
                             TAVRO_GET_SET("Font", "italic"), TAVRO_GET_SET("Font", "underline"),
                             TAVRO_GET_SET("Font", "strike"), TAVRO_END_GETSET};

PyGetSetDef paragraph_format_getset[] = {
    TAVRO_GET_SET("ParagraphFormat", "alignment"),         TAVRO_GET_SET("ParagraphFormat", "space_before"),
    TAVRO_GET_SET("ParagraphFormat", "space_after"),       TAVRO_GET_SET("ParagraphFormat", "left_indent"),
    TAVRO_GET_SET("ParagraphFormat", "right_indent"),      TAVRO_GET_SET("ParagraphFormat", "first_line_indent"),
    TAVRO_GET_SET("ParagraphFormat", "line_spacing"),      TAVRO_GET_SET("ParagraphFormat", "keep_with_next"),
    TAVRO_GET_SET("ParagraphFormat", "keep_together"),     TAVRO_GET_SET("ParagraphFormat", "page_break_before"),
    TAVRO_GET_SET("ParagraphFormat", "widow_control"),     TAVRO_END_GETSET};

#undef TAVRO_GET_SET
#undef TAVRO_END_GETSET

}  // namespace

ClassShape format_class_shape(ClassId id) {
  PyGetSetDef* getset = id == ClassId::Font ? font_getset : paragraph_format_getset;
  return ClassShape{class_name(id), nullptr, static_cast<int>(sizeof(MutableObject)),
                   {{Py_tp_dealloc, reinterpret_cast<void*>(&mutable_dealloc)}}, nullptr, getset};
}

}  // namespace tavro::python
