// Tested by tests/python/test_value_classes.py.
//
// Each class is described by its row of kValueClasses: the fields in constructor
// order with their kinds. The constructor matches the keywords (every field is a
// required keyword-only parameter), converts each value in order (the first failure
// ends the call, with the note naming the field), and stores the record; a property
// reads one field by its index, carried in the getset closure.
#include "python/value_classes.h"

#include <array>
#include <span>
#include <string>

#include "core/str_cat.h"
#include "python/arguments.h"

namespace tavro::python {
namespace {

// Implements the immutable record classes that Python sees, all sharing one object layout: a
// header and a vector of field values. A table row per class drives everything: the constructor
// converts keywords by it, the properties read by it, and the text signature is spelled from it.
// C++ code builds the same objects directly from ready records. The position of a field in its row
// is also its position in the stored vector and in the property closure, so these orders must stay
// the same.
enum class Kind { Count, U32, I32, I64, Real, Flag, Text, Path, Story, Position, Box };

struct Field {
  const char* name;
  Kind kind;
  // Allows None as the value; the keyword itself must still be given.
  bool optional = false;
};

struct ValueClass {
  ClassId id;
  std::span<const Field> fields;
};

// The order of entries in these arrays is part of the contract with C++ callers, who pass records
// by position. Moving an entry means changing each place that builds such a record.
constexpr Field kLayoutPage[] = {{"page_number", Kind::Count}, {"displayed_page_number", Kind::Count},
                                 {"width", Kind::Real}, {"height", Kind::Real}};
constexpr Field kBoundingBox[] = {{"x", Kind::Real}, {"y", Kind::Real}, {"width", Kind::Real},
                                  {"height", Kind::Real}};
constexpr Field kLayoutFragment[] = {{"body_index", Kind::Count}, {"physical_page", Kind::Count},
                                     {"displayed_page", Kind::Count}, {"bounds", Kind::Box}};
constexpr Field kRunPosition[] = {{"body_index", Kind::Count}, {"run_index", Kind::Count}};
constexpr Field kRunRange[] = {{"start", Kind::Position}, {"end", Kind::Position}};
constexpr Field kTocRebuildReport[] = {{"entry_count", Kind::Count}, {"bookmark_count", Kind::Count},
                                       {"diagnostic_count", Kind::Count}};
constexpr Field kComparisonDiagnostic[] = {{"location", Kind::Text}, {"message", Kind::Text}};
constexpr Field kStory[] = {{"kind", Kind::Text}, {"part_name", Kind::Text}, {"owner_index", Kind::Count}};
constexpr Field kStoryItem[] = {{"story", Kind::Story}, {"kind", Kind::Text}, {"index_path", Kind::Path},
                                {"text", Kind::Text, true}};
constexpr Field kHyperlink[] = {{"story", Kind::Story},          {"index_path", Kind::Path},
                                {"text", Kind::Text},            {"url", Kind::Text, true},
                                {"anchor", Kind::Text, true},    {"relationship_id", Kind::Text, true}};
constexpr Field kHeaderFooterVariant[] = {{"section_index", Kind::Count}, {"kind", Kind::Text},
                                          {"variant", Kind::Text},        {"story", Kind::Story, true},
                                          {"source_section", Kind::Count, true}, {"inherited", Kind::Flag}};
constexpr Field kSection[] = {
    {"ordinal", Kind::Count},           {"is_final", Kind::Flag},
    {"orientation", Kind::Text, true},  {"page_width", Kind::I64, true},
    {"page_height", Kind::I64, true},   {"margin_top", Kind::I64, true},
    {"margin_right", Kind::I64, true},  {"margin_bottom", Kind::I64, true},
    {"margin_left", Kind::I64, true},   {"gutter", Kind::I64, true},
    {"column_count", Kind::U32, true},  {"column_spacing", Kind::I64, true},
    {"page_number_start", Kind::U32, true}, {"header_distance", Kind::I64, true},
    {"footer_distance", Kind::I64, true},   {"different_first_page", Kind::Flag, true},
    {"break_type", Kind::Text, true}};
constexpr Field kStyle[] = {
    {"style_id", Kind::Text},           {"name", Kind::Text, true},         {"based_on", Kind::Text, true},
    {"style_type", Kind::Text},         {"linked_style", Kind::Text, true}, {"next_style", Kind::Text, true},
    {"priority", Kind::U32, true},      {"auto_redefine", Kind::Flag, true}, {"hidden", Kind::Flag, true},
    {"semi_hidden", Kind::Flag, true},  {"unhide_when_used", Kind::Flag, true},
    {"quick_format", Kind::Flag, true}, {"locked", Kind::Flag, true},     {"is_default", Kind::Flag}};
constexpr Field kComment[] = {{"id", Kind::I32},          {"author", Kind::Text, true},
                              {"initials", Kind::Text, true}, {"date", Kind::Text, true},
                              {"text", Kind::Text},       {"parent_id", Kind::I32, true},
                              {"resolved", Kind::Flag}};

// Indexed by ClassId, RunPosition .. Style, with Document's slot unused.
constexpr size_t kFirst = static_cast<size_t>(ClassId::RunPosition);
constexpr size_t kLast = static_cast<size_t>(ClassId::Style);
// The size comes from the enum, so a row left out leaves a zeroed one at the end, which the check
// below rejects.
constexpr std::array<ValueClass, kLast - kFirst + 1> kValueClasses = {{
    {ClassId::RunPosition, kRunPosition},
    {ClassId::RunRange, kRunRange},
    {ClassId::Comment, kComment},
    {ClassId::ComparisonDiagnostic, kComparisonDiagnostic},
    {ClassId::BoundingBox, kBoundingBox},
    {ClassId::LayoutFragment, kLayoutFragment},
    {ClassId::LayoutPage, kLayoutPage},
    {ClassId::TocRebuildReport, kTocRebuildReport},
    {ClassId::Story, kStory},
    {ClassId::StoryItem, kStoryItem},
    {ClassId::Hyperlink, kHyperlink},
    {ClassId::HeaderFooterVariant, kHeaderFooterVariant},
    {ClassId::Section, kSection},
    {ClassId::Style, kStyle},
}};

// Row i must describe the class with the value kFirst + i. Row 2, for example, is Comment, so
// Comment must be two places after RunPosition in the enum.
constexpr bool rows_follow_class_order() {
  for (size_t i = 0; i < kValueClasses.size(); ++i) {
    if (static_cast<size_t>(kValueClasses[i].id) != kFirst + i) return false;
  }
  return true;
}
static_assert(rows_follow_class_order(), "kValueClasses is indexed by ClassId");

// Indexes without a bounds check: the id must lie between kFirst and kLast.
const ValueClass& value_class(ClassId id) { return kValueClasses[static_cast<size_t>(id) - kFirst]; }

// Gives the class of a field that holds another record. Callers use it for Story, Position and
// Box; Box is served by the default branch.
ClassId nested_class(Kind kind) {
  switch (kind) {
    case Kind::Story: return ClassId::Story;
    case Kind::Position: return ClassId::RunPosition;
    default: return ClassId::BoundingBox;
  }
}

// The vector is a C++ object inside memory the interpreter manages, so it is constructed with
// placement new after allocation and destroyed by hand in value_dealloc.
struct ValueObject {
  PyObject_HEAD
  std::vector<FieldValue> fields;
};

// An unchecked cast; the caller must already know that the object is an instance of a value class.
ValueObject* as_value(PyObject* self) { return reinterpret_cast<ValueObject*>(self); }

// Converts one argument by its field's kind; errors carry no note yet.
PyResult<FieldValue> convert(const Field& field, PyObject* value) {
  // None for an optional field is stored as an empty value. For a required field it goes on to the
  // converter of its kind like any other argument.
  if (field.optional && value == Py_None) return FieldValue{};
  switch (field.kind) {
    case Kind::Count: {
      TAVRO_ASSIGN_OR_RETURN(uint64_t n, u64_of(value));
      return FieldValue::count(n);
    }
    case Kind::I32: {
      TAVRO_ASSIGN_OR_RETURN(int32_t n, int32_of(value));
      return FieldValue::integer(n);
    }
    case Kind::U32: {
      // The U32 and I64 fields in the tables are all optional, so None was handled above and does
      // not get this far.
      TAVRO_ASSIGN_OR_RETURN(std::optional<uint32_t> n, extract_optional_u32(value, field.name));
      return FieldValue::optional_count(n);
    }
    case Kind::I64: {
      TAVRO_ASSIGN_OR_RETURN(std::optional<int64_t> n, extract_optional_i64(value, field.name));
      return FieldValue::optional_integer(n);
    }
    case Kind::Real: {
      double x = PyFloat_AsDouble(value);
      // -1.0 is both the failure result and a valid number, so the pending exception decides: an x
      // of -1.0 passes, while a string ends the call.
      if (x == -1.0 && PyErr_Occurred() != nullptr) return python_error();
      return FieldValue::real(x);
    }
    case Kind::Flag: {
      TAVRO_ASSIGN_OR_RETURN(bool b, extract_bool(value, field.name));
      return FieldValue::flag(b);
    }
    case Kind::Text: {
      TAVRO_ASSIGN_OR_RETURN(std::string s, text_of(value));
      return FieldValue::text(std::move(s));
    }
    case Kind::Path: {
      TAVRO_ASSIGN_OR_RETURN(std::vector<uint64_t> path, index_list_of(value));
      return FieldValue{std::move(path)};
    }
    case Kind::Story:
    case Kind::Position:
    case Kind::Box: {
      ClassId nested = nested_class(field.kind);
      TAVRO_ASSIGN_OR_RETURN(PyTypeObject * type, class_type_in_call(nested));
      // This check must come before the cast below, which would otherwise read a foreign object as
      // a record. Instances of subclasses pass.
      if (!PyObject_TypeCheck(value, type)) return raise_not_instance(value, class_name(nested));
      // Copies the nested record's fields and keeps no reference to the Python object that was
      // passed in.
      return FieldValue{as_value(value)->fields};
    }
  }
  return internal_failure("unknown value field kind");
}

// Helpers that add the note themselves (the flag and fixed-width integer ones).
bool notes_itself(Kind kind) { return kind == Kind::U32 || kind == Kind::I64 || kind == Kind::Flag; }

// The stored alternative picks the Python type, while the field's kind is needed only for nested
// records, which do not carry their own class. Path values become tuples of ints.
PyResult<PyRef> field_object(const Field& field, const FieldValue& value) {
  return std::visit(
      [&](const auto& v) -> PyResult<PyRef> {
        using V = std::decay_t<decltype(v)>;
        PyObject* made = nullptr;
        if constexpr (std::is_same_v<V, std::monostate>) {
          made = Py_NewRef(Py_None);
        } else if constexpr (std::is_same_v<V, int64_t>) {
          made = PyLong_FromLongLong(v);
        } else if constexpr (std::is_same_v<V, uint64_t>) {
          made = PyLong_FromUnsignedLongLong(v);
        } else if constexpr (std::is_same_v<V, double>) {
          made = PyFloat_FromDouble(v);
        } else if constexpr (std::is_same_v<V, bool>) {
          made = PyBool_FromLong(v ? 1 : 0);
        } else if constexpr (std::is_same_v<V, std::string>) {
          made = PyUnicode_FromStringAndSize(v.data(), static_cast<Py_ssize_t>(v.size()));
        } else if constexpr (std::is_same_v<V, std::vector<uint64_t>>) {
          PyRef tuple(PyTuple_New(static_cast<Py_ssize_t>(v.size())));
          if (!tuple) return internal_failure("cannot create a tuple");
          for (size_t i = 0; i < v.size(); ++i) {
            PyObject* item = PyLong_FromUnsignedLongLong(v[i]);
            if (item == nullptr) return internal_failure("cannot create an int");
            // PyTuple_SetItem takes the reference over even when it fails, so item needs no owner
            // of its own.
            PyTuple_SetItem(tuple.get(), static_cast<Py_ssize_t>(i), item);
          }
          return tuple;
        } else {
          // A new object is built on each read, so reading bounds twice gives two objects that are
          // equal but not identical.
          return new_value_object(nested_class(field.kind), v);
        }
        if (made == nullptr) return internal_failure(str_cat({"cannot create the value of '", field.name, "'"}));
        return PyRef(made);
      },
      value.value);
}

// The class is a template argument because the slot receives only a type object. The instance is
// allocated from that type, while the fields come from the row of Id.
template <ClassId Id>
PyObject* value_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    const ValueClass& cls = value_class(Id);
    std::vector<Parameter> params;
    // Each field is marked required, the optional ones included: a StoryItem without text must be
    // written with text=None.
    for (const Field& field : cls.fields) params.push_back({field.name, true});
    Signature signature{class_name(Id), "__new__", {}, params};
    std::vector<PyObject*> values(params.size());
    TAVRO_TRY(match_arguments(signature, args, kwargs, values));
    // All values are converted before the object is allocated, so a bad argument leaves no
    // half-built instance to clean up.
    std::vector<FieldValue> fields;
    fields.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      PyResult<FieldValue> converted = convert(cls.fields[i], values[i]);
      if (!converted) {
        // The note names the field on a raised Python exception. Kinds whose helper was already
        // given the name are skipped, or the note would appear twice.
        if (!notes_itself(cls.fields[i].kind) && converted.error().kind == CallFailure::Kind::PythonError) {
          add_argument_note(cls.fields[i].name);
        }
        return Err(std::move(converted).error());
      }
      fields.push_back(std::move(converted).value());
    }
    TAVRO_ASSIGN_OR_RETURN(PyRef object, allocate_instance(type));
    // No return may come between the allocation and this line: releasing the object would run
    // value_dealloc on a vector that was never constructed.
    new (&as_value(object.get())->fields) std::vector<FieldValue>(std::move(fields));
    return object;
  });
}

// Counterpart of the placement new in value_new and new_value_object. The vector must be destroyed
// while the object's memory still exists, hence before free_instance.
void value_dealloc(PyObject* self) {
  detail::FrameScope scope;
  as_value(self)->fields.~vector();
  free_instance(self);
}

template <ClassId Id>
PyObject* value_get(PyObject* self, void* closure) {
  return run_frame([&]() -> PyResult<PyRef> {
    // The closure is not a pointer to anything but the field's index, cast to a pointer when the
    // property table was made.
    size_t index = reinterpret_cast<uintptr_t>(closure);
    return field_object(value_class(Id).fields[index], as_value(self)->fields[index]);
  });
}

PyObject* value_richcompare(PyObject* self, PyObject* other, int op) {
  return run_frame([&]() -> PyResult<PyRef> {
    // Requires exactly the same type, which also makes the cast of other below valid. For anything
    // else, and for ordering operators, NotImplemented leaves the outcome to the interpreter.
    if (Py_TYPE(other) != Py_TYPE(self) || (op != Py_EQ && op != Py_NE)) return PyRef::borrow(Py_NotImplemented);
    bool equal = as_value(self)->fields == as_value(other)->fields;
    // Equal records under != give (true == false), so False; different records under != give
    // (false == false), so True.
    return PyRef::borrow((equal == (op == Py_EQ)) ? Py_True : Py_False);
  });
}

// Text signatures and property tables, made once per class and kept for the process.
struct ClassTables {
  std::string doc;
  std::vector<PyGetSetDef> getset;
};

template <ClassId Id>
ClassTables& tables() {
  // Deliberately never freed: the type's property descriptors keep pointing into the table, so it
  // has to outlive the type.
  static ClassTables* made = [] {
    auto* t = new ClassTables();
    const ValueClass& cls = value_class(Id);
    t->doc = str_cat({class_name(Id), "(*"});
    for (size_t i = 0; i < cls.fields.size(); ++i) {
      t->doc += str_cat({", ", cls.fields[i].name});
      // The null setter makes the property read-only, and the last member carries the index that
      // value_get reads back.
      t->getset.push_back({cls.fields[i].name, &value_get<Id>, nullptr, nullptr, reinterpret_cast<void*>(i)});
    }
    // CPython recognizes this ending and takes the text before it as the signature. For
    // RunPosition the part after the class name is (*, body_index, run_index).
    t->doc += ")\n--\n\n";
    // The interpreter finds the end of the table by this null entry.
    t->getset.push_back({nullptr, nullptr, nullptr, nullptr, nullptr});
    return t;
  }();
  return *made;
}

template <ClassId Id>
ClassShape shape_for() {
  ClassTables& t = tables<Id>();
  return ClassShape{class_name(Id),
                   t.doc.c_str(),
                   static_cast<int>(sizeof(ValueObject)),
                   {{Py_tp_new, reinterpret_cast<void*>(&value_new<Id>)},
                    {Py_tp_richcompare, reinterpret_cast<void*>(&value_richcompare)},
                    {Py_tp_dealloc, reinterpret_cast<void*>(&value_dealloc)}},
                   nullptr,
                   t.getset.data()};
}

template <size_t... I>
ClassShape shape_by_index(ClassId id, std::index_sequence<I...>) {
  ClassShape out{};
  ((static_cast<size_t>(id) == kFirst + I ? (out = shape_for<static_cast<ClassId>(kFirst + I)>(), 0) : 0), ...);
  return out;
}

}  // namespace

ClassShape value_class_shape(ClassId id) {
  return shape_by_index(id, std::make_index_sequence<kLast - kFirst + 1>());
}

// Builds an instance from C++ without going through value_new, so nothing is converted. Only the
// number of fields is checked; the caller must supply them in row order and with the type each
// kind stores.
PyResult<PyRef> new_value_object(ClassId id, std::vector<FieldValue> fields) {
  if (fields.size() != value_class(id).fields.size()) return internal_failure("value record of the wrong shape");
  TAVRO_ASSIGN_OR_RETURN(PyTypeObject * type, class_type_in_call(id));
  TAVRO_ASSIGN_OR_RETURN(PyRef object, allocate_instance(type));
  new (&as_value(object.get())->fields) std::vector<FieldValue>(std::move(fields));
  return object;
}

// The reference points into the object and is valid only while the object is alive. The object
// must be a value class instance, as the cast is not checked.
const std::vector<FieldValue>& value_fields(PyObject* object) { return as_value(object)->fields; }

// Moves each record into a new object of the one class; no records give an empty tuple. If an
// object cannot be made, the early return drops the tuple together with the objects already placed
// in it.
PyResult<PyRef> new_value_tuple(ClassId id, std::vector<std::vector<FieldValue>> records) {
  PyRef tuple(PyTuple_New(static_cast<Py_ssize_t>(records.size())));
  if (!tuple) return python_error();
  for (size_t i = 0; i < records.size(); ++i) {
    TAVRO_ASSIGN_OR_RETURN(PyRef value, new_value_object(id, std::move(records[i])));
    // release() is needed because the tuple takes the reference over; keeping it in value as well
    // would drop it twice.
    PyTuple_SetItem(tuple.get(), static_cast<Py_ssize_t>(i), value.release());
  }
  return tuple;
}

}  // namespace tavro::python
