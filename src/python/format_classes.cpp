// Tested by tests/python/test_formatting.py.
//
// Font and ParagraphFormat, the formatting views of a run and a paragraph. Each
// property getter reads a snapshot through the handle and converts one field; each
// setter first turns the Python value into one change (so that a refused value never
// touches the document), then borrows the handle object and applies the change
// through the handle. Lengths cross in EMU; a length whose twips do not fit the model's
// 32 bits raises OverflowError, and a line spacing multiple that is not finite
// ValueError, before anything changes.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "core/str_cat.h"
#include "document/edit/alignment_codes.h"
#include "document/edit/formatting.h"
#include "python/arguments.h"
#include "python/borrow.h"
#include "python/class_registry.h"
#include "python/conversions.h"
#include "python/element_handle.h"
#include "python/formatting_access.h"
#include "python/mutable_object.h"

namespace tavro::python {
namespace {

using document::FontChange;
using document::FontSnapshot;
using document::ParagraphFormatChange;
using document::ParagraphFormatSnapshot;

constexpr std::string_view kFormatValueArgument = "value";  // the argument every conversion note names

// Returns a reference into the handle object itself, not a copy, so it is good only while `self`
// lives. The getters and setters call it after taking their shared borrow of `self`.
const ElementHandle& format_handle_of(PyObject* self) { return as_handle_object(self)->handle; }

// Takes over a new reference from a C API call. Null means the call failed and left its exception
// set, so the failure returned here points at that exception instead of raising another.
PyResult<PyRef> format_new_reference(PyObject* object) {
  if (object == nullptr) return python_error();
  return PyRef(object);
}

PyResult<PyRef> format_none() { return PyRef(Py_NewRef(Py_None)); }

// Three states cross to Python: an empty optional becomes None, which stays distinct from an
// explicit False.
PyResult<PyRef> format_flag_object(const std::optional<bool>& flag) {
  if (!flag) return format_none();
  return PyRef(Py_NewRef(*flag ? Py_True : Py_False));
}

PyResult<PyRef> format_length_object(const std::optional<int64_t>& emu) {
  if (!emu) return format_none();
  return package_length(*emu);
}

// A value converted to a signed 32-bit integer through __index__; the interpreter's
// TypeError for a non-integer, OverflowError outside the range.
PyResult<int32_t> format_int32_of(PyObject* value) {
  // The range check has already bounded n, so the narrowing cast cannot lose bits.
  TAVRO_ASSIGN_OR_RETURN(int64_t n, integer_in_range(value, INT32_MIN, INT32_MAX));
  return static_cast<int32_t>(n);
}

// An integer (EMU) or None, with the note naming the argument on failure.
PyResult<std::optional<int64_t>> format_emu_of(PyObject* value) { return extract_optional_i64(value, kFormatValueArgument); }

// ---- Font ----

PyResult<PyRef> font_name_value(const FontSnapshot& s) {
  // A missing name gives None, while a name that is present but empty gives an empty str. The
  // bytes are decoded as UTF-8 by explicit length, and a decoding error comes back as null, which
  // format_new_reference turns into a failure.
  if (!s.name) return format_none();
  return format_new_reference(PyUnicode_FromStringAndSize(s.name->data(), static_cast<Py_ssize_t>(s.name->size())));
}

PyResult<PyRef> font_size_value(const FontSnapshot& s) {
  if (!s.size) return format_none();
  // Points become whole EMU, with a fraction cut toward zero. At 12700 EMU to the point, 10.5
  // points gives 133350.
  return package_length(static_cast<int64_t>(std::trunc(*s.size * static_cast<double>(document::kEmuPerPoint))));
}

// Compares ASCII letters without regard to case or locale, so "AUTO" and "Auto" both match. The
// size test comes first, which keeps the loop's four index reads inside the string.
bool is_auto_color(const std::string& color) {
  if (color.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    char c = color[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "auto"[i]) return false;
  }
  return true;
}

PyResult<PyRef> font_color_value(const FontSnapshot& s) {
  // A missing color and an automatic one both read as None, so Python cannot tell them apart.
  // Other text goes on to package_rgb_color.
  if (!s.color || is_auto_color(*s.color)) return format_none();
  return package_rgb_color(*s.color);
}

// The field is a template argument, so each flag gets its own plain function whose address can in
// turn be the `Value` argument of font_get.
template <std::optional<bool> FontSnapshot::*Field>
PyResult<PyRef> font_flag_value(const FontSnapshot& s) {
  return format_flag_object(s.*Field);
}

PyResult<PyRef> font_underline_value(const FontSnapshot& s) {
  if (!s.underline) return format_none();
  // Codes 0 and 1 come back as False and True, the same pair font_underline_change writes for the
  // two bools. Other codes become a WD_UNDERLINE member, so code 1 is never returned as an enum
  // member.
  if (*s.underline == 0 || *s.underline == 1) return format_flag_object(*s.underline == 1);
  return package_enum_member("WD_UNDERLINE", *s.underline);
}

PyResult<FontChange> font_name_change(PyObject* value) {
  if (value == Py_None) return FontChange(document::FontNameChange{});
  TAVRO_ASSIGN_OR_RETURN(std::string name, extract_xml_text(value, kFormatValueArgument));
  return FontChange(document::FontNameChange{std::move(name)});
}

// The size is computed in floating point and clamped to the half-point range, so any
// integer is accepted, one beyond 64 bits too.
PyResult<FontChange> font_size_change(PyObject* value) {
  if (value == Py_None) return FontChange(document::FontSizeChange{});
  PyRef index(PyNumber_Index(value));
  // -1.0 stands for both failures: a value without __index__, and an integer too large for a
  // double, for which PyLong_AsDouble raises OverflowError. It is also the honest result for the
  // integer -1, so only a pending exception makes it an error.
  double emu = index ? PyLong_AsDouble(index.get()) : -1.0;
  if (emu == -1.0 && PyErr_Occurred() != nullptr) {
    add_argument_note(kFormatValueArgument);
    return python_error();
  }
  // 152400 EMU gives 12.0 points at 12700 to the point. The value is not clamped or rounded here.
  return FontChange(document::FontSizeChange{emu / static_cast<double>(document::kEmuPerPoint)});
}

// Turns three channels into six uppercase hex digits, so (255, 128, 0) becomes "FF8000". Tuple
// subclasses pass the check; a list is refused even when it holds three integers.
PyResult<std::string> color_text_of(PyObject* value) {
  if (!PyTuple_Check(value)) return raise_not_instance(value, "tuple");
  Py_ssize_t length = PyTuple_Size(value);
  if (length != 3) {
    return raise(PyExc_ValueError, str_cat({"expected tuple of length 3, but got tuple of length ",
                                            decimal(static_cast<uint64_t>(length))}));
  }
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (Py_ssize_t i = 0; i < 3; ++i) {
    // Each channel is an unsigned 8-bit integer: TypeError, or OverflowError outside 0..255.
    TAVRO_ASSIGN_OR_RETURN(int64_t channel, integer_in_range(PyTuple_GetItem(value, i), 0, 255));
    // High digit first, then low: 31 gives "1" and "F". The 0..255 check on the channel keeps both
    // indexes within the 16 digits.
    text.push_back(kHex[channel >> 4]);
    text.push_back(kHex[channel & 0xF]);
  }
  return text;
}

PyResult<FontChange> font_color_change(PyObject* value) {
  if (value == Py_None) return FontChange(document::FontColorChange{});
  PyResult<std::string> text = color_text_of(value);
  if (!text) {
    // The note is added only to a failure of kind PythonError; other kinds pass on unchanged. The
    // error is then wrapped again because the text result and the change result are different
    // types.
    if (text.error().kind == CallFailure::Kind::PythonError) add_argument_note(kFormatValueArgument);
    return Err(std::move(text).error());
  }
  return FontChange(document::FontColorChange{std::move(text).value()});
}

template <document::FontFlag Flag>
PyResult<FontChange> font_flag_change(PyObject* value) {
  // None arrives as an empty optional and is carried into the change as such, apart from an
  // explicit False.
  TAVRO_ASSIGN_OR_RETURN(std::optional<bool> flag, extract_optional_bool(value, kFormatValueArgument));
  return FontChange(document::FontFlagChange{Flag, flag});
}

// Converts the value itself, so failures carry no argument note.
PyResult<FontChange> font_underline_change(PyObject* value) {
  if (value == Py_None) return FontChange(document::FontUnderlineChange{});
  int32_t code = 0;
  if (PyBool_Check(value)) {
    code = value == Py_True ? 1 : 0;
  } else {
    TAVRO_ASSIGN_OR_RETURN(code, format_int32_of(value));
  }
  // A code can fit 32 bits and still name no style, so it is looked up here, before font_set takes
  // its borrow.
  if (!document::underline_from_code(code)) return raise(PyExc_ValueError, "unsupported underline style");
  return FontChange(document::FontUnderlineChange{code});
}

// Reads a full snapshot on each access, then lets `Value` pick and convert one field. The borrow
// is a named local, so it lasts through both the read and the conversion, and a failed read
// returns before `Value` runs.
template <PyResult<PyRef> (*Value)(const FontSnapshot&)>
PyObject* font_get(PyObject* self, void*) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(FontSnapshot snapshot, read_font_snapshot(format_handle_of(self)));
    return Value(snapshot);
  });
}

// `Change` can run Python code through the value's __index__, so it is called before the borrow
// and that code runs with no borrow from this setter held. A shared borrow is enough for a write,
// because the handle object is only read and the edit goes to the document.
template <PyResult<FontChange> (*Change)(PyObject*)>
int font_set(PyObject* self, PyObject* value, void*) {
  return run_status_frame([&]() -> PyResult<void> {
    // Python calls a setter with a null value for `del font.bold`; the conversions expect a real
    // object, so this test has to come first.
    if (value == nullptr) return raise(PyExc_AttributeError, "property has no deleter");
    TAVRO_ASSIGN_OR_RETURN(FontChange change, Change(value));
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    return apply_font_edit(format_handle_of(self), change);
  });
}

// ---- ParagraphFormat ----

PyResult<PyRef> paragraph_alignment_value(const ParagraphFormatSnapshot& s) {
  if (!s.alignment) return format_none();
  return package_enum_member("WD_ALIGN_PARAGRAPH", *s.alignment);
}

// These fields are already in EMU, so no scaling is needed, unlike the font size, which is held in
// points.
template <std::optional<int64_t> ParagraphFormatSnapshot::*Field>
PyResult<PyRef> paragraph_length_value(const ParagraphFormatSnapshot& s) {
  return format_length_object(s.*Field);
}

PyResult<PyRef> paragraph_line_spacing_value(const ParagraphFormatSnapshot& s) {
  // The multiple wins when it is set. The Python type tells the caller which form applies: a float
  // is a multiple, a length is a height, and None means neither is set.
  if (s.line_multiple) return format_new_reference(PyFloat_FromDouble(*s.line_multiple));
  return format_length_object(s.line_height);
}

template <std::optional<bool> ParagraphFormatSnapshot::*Field>
PyResult<PyRef> paragraph_flag_value(const ParagraphFormatSnapshot& s) {
  return format_flag_object(s.*Field);
}

PyResult<ParagraphFormatChange> paragraph_alignment_change(PyObject* value) {
  // The change holds a plain code rather than an optional, so None needs the reserved value
  // kClearAlignment.
  if (value == Py_None) return ParagraphFormatChange(document::AlignmentChange{document::kClearAlignment});
  PyResult<int32_t> code = format_int32_of(value);
  if (!code) {
    if (code.error().kind == CallFailure::Kind::PythonError) add_argument_note(kFormatValueArgument);
    return Err(std::move(code).error());
  }
  // The full 32-bit code must be checked before it is narrowed to 8 bits: narrowed first, 257
  // would turn into 1 and could pass as another alignment.
  if (!document::code_value(document::kParagraphAlignmentCodes, *code))
    return raise(PyExc_ValueError, "unsupported paragraph alignment");
  return ParagraphFormatChange(document::AlignmentChange{static_cast<uint8_t>(*code)});
}

// Accepts any 64-bit EMU value; whether it fits the model is decided later, by the check in
// paragraph_format_set.
template <document::ParagraphLength Length>
PyResult<ParagraphFormatChange> paragraph_length_change(PyObject* value) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<int64_t> emu, format_emu_of(value));
  return ParagraphFormatChange(document::ParagraphLengthChange{Length, emu});
}

PyResult<ParagraphFormatChange> paragraph_first_line_change(PyObject* value) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<int64_t> emu, format_emu_of(value));
  return ParagraphFormatChange(document::FirstLineIndentChange{emu});
}

// A float is a multiple of single spacing; any other integer-like value a height in
// EMU. Converts the value itself, so failures carry no argument note.
PyResult<ParagraphFormatChange> paragraph_line_spacing_change(PyObject* value) {
  if (value == Py_None) return ParagraphFormatChange(document::LineHeightChange{});
  // The float test must come before __index__, which a float does not have. The type alone decides
  // the meaning: 2.0 is double spacing, while 2 is a height of two EMU. Infinity and NaN pass here
  // and are refused by the check in paragraph_format_set.
  if (PyFloat_Check(value)) return ParagraphFormatChange(document::LineMultipleChange{PyFloat_AsDouble(value)});
  PyRef index(PyNumber_Index(value));
  if (!index) return python_error();
  int64_t emu = PyLong_AsLongLong(index.get());
  // -1 is also a valid conversion result, so the pending exception decides. An integer beyond 64
  // bits fails here with OverflowError, whereas font_size_change goes through a double and accepts
  // it.
  if (emu == -1 && PyErr_Occurred() != nullptr) return python_error();
  return ParagraphFormatChange(document::LineHeightChange{emu});
}

template <document::ParagraphFlag Flag>
PyResult<ParagraphFormatChange> paragraph_flag_change(PyObject* value) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<bool> flag, extract_optional_bool(value, kFormatValueArgument));
  return ParagraphFormatChange(document::ParagraphFlagChange{Flag, flag});
}

// The refusal of a value that the model cannot hold. A length is refused like any other
// integer outside its type (as the table and cell widths are), with the argument note.
Err<CallFailure> raise_format_value_problem(document::FormatValueProblem problem) {
  switch (problem) {
    case document::FormatValueProblem::LengthOutOfRange: {
      // The exception is raised before the note is added, since the note attaches to the exception
      // that is pending. The failure is kept in a local so that it can be returned afterwards.
      Err<CallFailure> failure = raise(PyExc_OverflowError, kIntegerRangeMessage);
      add_argument_note(kFormatValueArgument);
      return failure;
    }
    case document::FormatValueProblem::LineSpacingNotFinite:
      return raise(PyExc_ValueError, "line spacing must be a finite number");
    case document::FormatValueProblem::LineSpacingOutOfRange:
      return raise(PyExc_OverflowError, "line spacing does not fit a signed 32-bit line value");
  }
  // Reached only for a value outside the three cases, so that every path returns a failure.
  return raise(PyExc_ValueError, "line spacing must be a finite number");
}

template <PyResult<PyRef> (*Value)(const ParagraphFormatSnapshot&)>
PyObject* paragraph_format_get(PyObject* self, void*) {
  return run_frame([&]() -> PyResult<PyRef> {
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(ParagraphFormatSnapshot snapshot, read_paragraph_format_snapshot(format_handle_of(self)));
    return Value(snapshot);
  });
}

// Follows the order of font_set, with one more step between conversion and borrow: the check of
// the converted change against the model's limits.
template <PyResult<ParagraphFormatChange> (*Change)(PyObject*)>
int paragraph_format_set(PyObject* self, PyObject* value, void*) {
  return run_status_frame([&]() -> PyResult<void> {
    if (value == nullptr) return raise(PyExc_AttributeError, "property has no deleter");
    TAVRO_ASSIGN_OR_RETURN(ParagraphFormatChange change, Change(value));
    // A value can fit 64 bits of EMU and still be too large in twips. At 635 EMU to the twip,
    // 1400000000000 EMU is about 2.2 billion twips, above the signed 32-bit maximum of 2147483647.
    if (std::optional<document::FormatValueProblem> problem = document::check_paragraph_format_change(change)) {
      return raise_format_value_problem(*problem);
    }
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    return apply_paragraph_format_edit(format_handle_of(self), change);
  });
}

// Each row pairs a getter and a setter instantiated for one property. The conversions are template
// arguments, so the closure stays null and both functions ignore it.
#define TAVRO_FONT(name, value, change) \
  { name, &font_get<value>, &font_set<change>, nullptr, nullptr }
#define TAVRO_PARAGRAPH_FORMAT(name, value, change) \
  { name, &paragraph_format_get<value>, &paragraph_format_set<change>, nullptr, nullptr }
// Python walks a getset table until it meets a null name, so this row must stay last in both
// tables.
#define TAVRO_END_GETSET \
  { nullptr, nullptr, nullptr, nullptr, nullptr }

using document::FontFlag;
using document::ParagraphFlag;
using document::ParagraphLength;
using PF = ParagraphFormatSnapshot;

// Python keeps pointers into this table for as long as the type exists, so it needs static
// storage. The getter and setter of a row must agree on the field, since nothing else ties them
// together.
PyGetSetDef font_getset[] = {
    TAVRO_FONT("name", font_name_value, font_name_change),
    TAVRO_FONT("size", font_size_value, font_size_change),
    TAVRO_FONT("color", font_color_value, font_color_change),
    TAVRO_FONT("bold", font_flag_value<&FontSnapshot::bold>, font_flag_change<FontFlag::Bold>),
    TAVRO_FONT("italic", font_flag_value<&FontSnapshot::italic>, font_flag_change<FontFlag::Italic>),
    TAVRO_FONT("underline", font_underline_value, font_underline_change),
    TAVRO_FONT("strike", font_flag_value<&FontSnapshot::strike>, font_flag_change<FontFlag::Strike>),
    TAVRO_END_GETSET};

// `first_line_indent` is read through the shared length template but written through its own
// change type. `line_spacing` covers two snapshot fields, the multiple and the height.
PyGetSetDef paragraph_format_getset[] = {
    TAVRO_PARAGRAPH_FORMAT("alignment", paragraph_alignment_value, paragraph_alignment_change),
    TAVRO_PARAGRAPH_FORMAT("space_before", paragraph_length_value<&PF::space_before>,
                           paragraph_length_change<ParagraphLength::SpaceBefore>),
    TAVRO_PARAGRAPH_FORMAT("space_after", paragraph_length_value<&PF::space_after>,
                           paragraph_length_change<ParagraphLength::SpaceAfter>),
    TAVRO_PARAGRAPH_FORMAT("left_indent", paragraph_length_value<&PF::left_indent>,
                           paragraph_length_change<ParagraphLength::LeftIndent>),
    TAVRO_PARAGRAPH_FORMAT("right_indent", paragraph_length_value<&PF::right_indent>,
                           paragraph_length_change<ParagraphLength::RightIndent>),
    TAVRO_PARAGRAPH_FORMAT("first_line_indent", paragraph_length_value<&PF::first_line_indent>,
                           paragraph_first_line_change),
    TAVRO_PARAGRAPH_FORMAT("line_spacing", paragraph_line_spacing_value, paragraph_line_spacing_change),
    TAVRO_PARAGRAPH_FORMAT("keep_with_next", paragraph_flag_value<&PF::keep_with_next>,
                           paragraph_flag_change<ParagraphFlag::KeepWithNext>),
    TAVRO_PARAGRAPH_FORMAT("keep_together", paragraph_flag_value<&PF::keep_together>,
                           paragraph_flag_change<ParagraphFlag::KeepTogether>),
    TAVRO_PARAGRAPH_FORMAT("page_break_before", paragraph_flag_value<&PF::page_break_before>,
                           paragraph_flag_change<ParagraphFlag::PageBreakBefore>),
    TAVRO_PARAGRAPH_FORMAT("widow_control", paragraph_flag_value<&PF::widow_control>,
                           paragraph_flag_change<ParagraphFlag::WidowControl>),
    TAVRO_END_GETSET};

#undef TAVRO_FONT
#undef TAVRO_PARAGRAPH_FORMAT
#undef TAVRO_END_GETSET

}  // namespace

// An id other than Font gets the ParagraphFormat table, so this is meant for those two ids only.
// The null argument means that neither class has methods, only properties.
ClassShape format_class_shape(ClassId id) {
  PyGetSetDef* getset = id == ClassId::Font ? font_getset : paragraph_format_getset;
  // The instances are handles (made by make_derived_handle), so the layout and the
  // deallocation are a handle's.
  return handle_object_shape(id, getset, nullptr);
}

}  // namespace tavro::python
