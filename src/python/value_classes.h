// The fourteen value classes (LayoutPage, BoundingBox, LayoutFragment, RunPosition,
// RunRange, TocRebuildReport, ComparisonDiagnostic, Story, StoryItem, Hyperlink,
// HeaderFooterVariant, Section, Style, Comment): immutable records of plain values
// with keyword-only constructors, read-only properties and == / !=.
// Tested by tests/python/test_value_classes.py.
//
// One table gives every class its fields in constructor order; construction,
// properties and comparison are driven by it. A record holds no reference to any
// Python object: nested Story, RunPosition and BoundingBox values are copied in, and
// each read of them builds a new, equal object. The classes define no hash, so their
// instances are unhashable.
//
//   TAVRO_ASSIGN_OR_RETURN(PyRef story, new_value_object(ClassId::Story,
//       {FieldValue::text("body"), FieldValue::text("/word/document.xml"), FieldValue::count(0)}));
#ifndef TAVRO_PYTHON_VALUE_CLASSES_H_
#define TAVRO_PYTHON_VALUE_CLASSES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "python/call_frame.h"
#include "python/class_registry.h"

namespace tavro::python {

// One field of a record: absent (an optional field given None), a number, a flag, a
// text, a path of indices or the fields of a nested record. Equality is field by
// field; reals compare as IEEE numbers (NaN equals nothing, 0.0 equals -0.0).
struct FieldValue {
  std::variant<std::monostate, int64_t, uint64_t, double, bool, std::string, std::vector<uint64_t>,
               std::vector<FieldValue>>
      value;

  static FieldValue count(uint64_t n) { return {n}; }
  static FieldValue integer(int64_t n) { return {n}; }
  static FieldValue real(double x) { return {x}; }
  static FieldValue flag(bool b) { return {b}; }
  static FieldValue text(std::string s) { return {std::move(s)}; }
  static FieldValue optional_text(const std::optional<std::string>& s) { return s ? text(*s) : FieldValue{}; }
  static FieldValue optional_flag(const std::optional<bool>& b) { return b ? flag(*b) : FieldValue{}; }
  static FieldValue optional_count(const std::optional<uint64_t>& n) { return n ? count(*n) : FieldValue{}; }
  static FieldValue optional_integer(const std::optional<int64_t>& n) { return n ? integer(*n) : FieldValue{}; }
  friend bool operator==(const FieldValue& a, const FieldValue& b) { return a.value == b.value; }
};

// A new instance of a value class from its fields in constructor order (the caller
// gives the right kinds; a wrong shape is an internal failure).
[[nodiscard]] PyResult<PyRef> new_value_object(ClassId id, std::vector<FieldValue> fields);

// A tuple of new instances of `id`, one per record, built at its final size.
[[nodiscard]] PyResult<PyRef> new_value_tuple(ClassId id, std::vector<std::vector<FieldValue>> records);

// The fields of an instance of a value class, in constructor order (a nested record is
// a FieldValue holding its fields). The caller has checked the object's class.
const std::vector<FieldValue>& value_fields(PyObject* object);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_VALUE_CLASSES_H_
