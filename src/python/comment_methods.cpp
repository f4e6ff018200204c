// Tested by tests/python/test_comments.py.
//
// Each member matches its arguments, borrows the document, converts the arguments in
// signature order (each failure noted with the argument's name; a text XML cannot carry
// is refused there, as by every text setter) and runs the document's
// comment operation; a DocumentError becomes the exception of its class. The revision
// moves only after the operation committed.
#include "python/comment_methods.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/comments/comment_operations.h"
#include "python/arguments.h"
#include "python/borrow.h"
#include "python/conversions.h"
#include "python/document_class.h"
#include "python/element_handle.h"
#include "python/value_classes.h"

namespace tavro::python {
namespace {

// Serves the comment members of the Python Document class by translating between Python arguments
// and the document's comment operations. The tables below name the parameters, and match_arguments
// fills a values array from them, positional parameters first and keyword ones after. Edits that
// create a comment finish in added_id, those that look one up by id finish in found_flag, and both
// decide there whether the revision moves. Reading goes the other way: each comment becomes a
// record of fields, and the records become a tuple of Comment objects.
constexpr Parameter kRangeParameter[] = {{"range", true}};
constexpr Parameter kAddKeywords[] = {{"author", true}, {"text", true}, {"initials", false}};
constexpr Parameter kParentParameter[] = {{"parent_id", true}};
constexpr Parameter kReplyKeywords[] = {{"author", true}, {"text", true}};
constexpr Parameter kIdParameter[] = {{"id", true}};
constexpr Parameter kResolvedKeyword[] = {{"resolved", false}};

// The values array of a member needs one place per parameter of its signature: here one positional
// and three keywords make four, with range at 0, author at 1, text at 2 and initials at 3. A
// parameter added or moved in a table shifts these indices in the member too.
constexpr Signature kAddCommentSignature{"Document", "add_comment", kRangeParameter, kAddKeywords};
constexpr Signature kReplyToSignature{"Document", "reply_to", kParentParameter, kReplyKeywords};
constexpr Signature kResolveCommentSignature{"Document", "resolve_comment", kIdParameter, kResolvedKeyword};
constexpr Signature kRemoveCommentSignature{"Document", "remove_comment", kIdParameter, {}};

// Initials are optional, and held to the same characters as every other stored text.
PyResult<std::optional<std::string>> optional_xml_text(PyObject* value, const char* name) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> text, extract_optional_text(value, name));
  // Only text that is present is checked; absent initials are passed on as an empty optional.
  if (text) TAVRO_TRY(check_xml_text(*text, name));
  return text;
}

// A RunPosition's two counts (the fields of a nested record).
document::CommentPosition position_of(const FieldValue& field) {
  // Expects the field to hold a nested record whose first two entries are unsigned integers;
  // std::get throws for any other content. range_of ensures this by checking the type before it
  // reads fields.
  const auto& fields = std::get<std::vector<FieldValue>>(field.value);
  return {static_cast<size_t>(std::get<uint64_t>(fields[0].value)),
          static_cast<size_t>(std::get<uint64_t>(fields[1].value))};
}

PyResult<document::CommentRange> range_of(PyObject* value) {
  TAVRO_ASSIGN_OR_RETURN(PyTypeObject * type, class_type_in_call(ClassId::RunRange));
  // The type check must come before value_fields, which reads the object as one of the module's
  // value instances.
  if (!PyObject_TypeCheck(value, type)) {
    // The exception is raised first and the note added after, because the note attaches to the
    // exception already set.
    PyResult<document::CommentRange> refused = raise_not_instance(value, "RunRange");
    add_argument_note("range");
    return refused;
  }
  const std::vector<FieldValue>& fields = value_fields(value);
  return document::CommentRange{position_of(fields[0]), position_of(fields[1])};
}

// The new comment's id after an edit that added one; the revision moves on.
PyResult<PyRef> added_id(PyObject* self, const Result<int32_t, document::DocumentError>& added) {
  // A failed operation returns before the revision is touched. After a successful one the revision
  // moves before the Python int is made, so it follows the committed edit even if that last
  // allocation fails.
  if (!added) return map_document_error(added.error());
  TAVRO_TRY(bump_revision(self));
  PyObject* id = PyLong_FromLong(*added);
  if (id == nullptr) return python_error();
  return PyRef(id);
}

// Whether the comment was found; only an edit that found it moves the revision on.
PyResult<PyRef> found_flag(PyObject* self, const Result<bool, document::DocumentError>& found) {
  if (!found) return map_document_error(found.error());
  // What counts is the reported flag, not whether any content differs: resolving a comment that is
  // already resolved still moves the revision when the operation reports it found.
  if (*found) TAVRO_TRY(bump_revision(self));
  return PyRef::borrow(*found ? Py_True : Py_False);
}

std::vector<FieldValue> comment_record(const document::CommentView& c) {
  // The fields are positional, so their order must agree with the field order of the Comment value
  // class. A comment without a parent gets an empty FieldValue instead of a number, which could be
  // taken for an id.
  return {FieldValue::integer(c.id),
          FieldValue::optional_text(c.author),
          FieldValue::optional_text(c.initials),
          FieldValue::optional_text(c.date),
          FieldValue::text(c.text),
          c.parent_id ? FieldValue::integer(*c.parent_id) : FieldValue{},
          FieldValue::flag(c.resolved)};
}

}  // namespace

PyObject* document_add_comment(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[4];
    TAVRO_TRY(match_arguments(kAddCommentSignature, args, kwargs, values));
    // The variable is not read again; it holds the borrow until the lambda returns, so
    // conversions, the edit and the revision change all happen under it. A call with wrong
    // arguments has already failed in match_arguments and never reaches the borrow.
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive(borrow_flag(self)));
    // Each conversion returns on failure, so only the first bad argument is reported: with a str
    // as range and an int as author, the error names range. Nothing has been changed by then.
    TAVRO_ASSIGN_OR_RETURN(const document::CommentRange range, range_of(values[0]));
    TAVRO_ASSIGN_OR_RETURN(std::string author, extract_xml_text(values[1], "author"));
    TAVRO_ASSIGN_OR_RETURN(std::string text, extract_xml_text(values[2], "text"));
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> initials, optional_xml_text(values[3], "initials"));
    return added_id(self, document::add_comment(document_of(self), range, std::move(author), std::move(text),
                                                std::move(initials)));
  });
}

PyObject* document_reply_to(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[3];
    TAVRO_TRY(match_arguments(kReplyToSignature, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(const int32_t parent_id, extract_i32(values[0], "parent_id"));
    TAVRO_ASSIGN_OR_RETURN(std::string author, extract_xml_text(values[1], "author"));
    TAVRO_ASSIGN_OR_RETURN(std::string text, extract_xml_text(values[2], "text"));
    // The result is an id or an error, with no flag for "not found", so a failure of the operation
    // becomes an exception here, whereas resolve_comment and remove_comment can answer False.
    return added_id(self, document::reply_to_comment(document_of(self), parent_id, std::move(author), std::move(text)));
  });
}

PyObject* document_resolve_comment(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[2];
    TAVRO_TRY(match_arguments(kResolveCommentSignature, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(const int32_t id, extract_i32(values[0], "id"));
    bool resolved = true;
    // A null entry means the keyword was left out, and the default True stands. So
    // resolve_comment(3) marks comment 3 resolved, while resolved=False passes false; an explicit
    // None is not an omission and goes through extract_bool.
    if (values[1] != nullptr) {
      TAVRO_ASSIGN_OR_RETURN(resolved, extract_bool(values[1], "resolved"));
    }
    return found_flag(self, document::resolve_comment(document_of(self), id, resolved));
  });
}

PyObject* document_remove_comment(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kRemoveCommentSignature, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::exclusive(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(const int32_t id, extract_i32(values[0], "id"));
    // When the operation reports false, the caller gets False without an exception and the
    // revision stays, so existing handles remain valid.
    return found_flag(self, document::remove_comment(document_of(self), id));
  });
}

PyObject* document_comments(PyObject* self, void*) {
  return run_frame([&]() -> PyResult<PyRef> {
    // Reading needs only a shared borrow, and the revision stays as it is. The borrow covers the
    // whole loop, because the views are read while the records are built.
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    std::vector<std::vector<FieldValue>> records;
    for (const document::CommentView& comment : document::list_comments(document_of(self)))
      records.push_back(comment_record(comment));
    return new_value_tuple(ClassId::Comment, std::move(records));
  });
}

}  // namespace tavro::python
