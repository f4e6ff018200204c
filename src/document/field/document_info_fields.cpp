// Tested by tests/cpp/document/field/document_info_fields_test.cpp.
#include "document/field/document_info_fields.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/ascii.h"
#include "core/number_format.h"
#include "document/field/detail/instruction_lookup.h"

namespace tavro::document {
namespace {

using CoreField = std::optional<std::string> oxml::CoreProperties::*;

// One row of the lookup table: a name in reduced form and the CoreProperties member it reads.
struct BuiltInName {
  std::string_view reduced;
  CoreField field;
};

// Keys must hold just lower-case ASCII letters and digits, because they are compared with the
// output of reduce_property_name; a key with a space or capital would never match. Two names may
// share a member, as "author" and "creator" do.
constexpr std::array<BuiltInName, 13> kBuiltInNames = {{
    {"title", &oxml::CoreProperties::title},
    {"subject", &oxml::CoreProperties::subject},
    {"author", &oxml::CoreProperties::creator},
    {"creator", &oxml::CoreProperties::creator},
    {"keywords", &oxml::CoreProperties::keywords},
    {"description", &oxml::CoreProperties::description},
    {"comments", &oxml::CoreProperties::description},
    {"lastsavedby", &oxml::CoreProperties::last_modified_by},
    {"lastmodifiedby", &oxml::CoreProperties::last_modified_by},
    {"created", &oxml::CoreProperties::created},
    {"createtime", &oxml::CoreProperties::created},
    {"modified", &oxml::CoreProperties::modified},
    {"savedate", &oxml::CoreProperties::modified},
}};

// The name's ASCII letters and digits, the letters lower-cased.
std::string reduce_property_name(std::string_view name) {
  // Other bytes are dropped, so "Create-Time" and "create time" both become "createtime".
  std::string out;
  for (const char c : name)
    if (is_ascii_alpha(c) || is_ascii_digit(c)) out.push_back(ascii_lower(c));
  return out;
}

// Returns a pointer into the document, not a copy. Null stands for three cases alike: no core
// properties, a name outside the table, and a known name whose value is absent.
const std::string* core_property(const WordDocument& document, std::string_view name) {
  if (!document.core_properties) return nullptr;
  const std::string reduced = reduce_property_name(name);
  for (const BuiltInName& b : kBuiltInNames) {
    if (b.reduced != reduced) continue;
    const std::optional<std::string>& value = (*document.core_properties).*b.field;
    // Each reduced name occurs once in the table, so the search can end here even without a value.
    return value ? &*value : nullptr;
  }
  return nullptr;
}

}  // namespace

// Tries the core properties first, so a custom property called "Title" is reached just when the
// core title is absent. A core title that is present but empty still wins.
Result<std::string, FieldError> evaluate_docproperty_field(const WordDocument& document,
                                                           const oxml::FieldInstruction& instruction) {
  const std::string* name = detail::text_argument(instruction, 0);
  if (name == nullptr) return Err(FieldError::of(FieldErrorKind::DocPropertyName));
  if (const std::string* core = core_property(document, *name)) return *core;
  const oxml::CustomProperty* found = nullptr;
  size_t matches = 0;
  if (document.custom_properties) {
    for (const oxml::CustomProperty& p : document.custom_properties->properties) {
      // Custom names are compared whole, not reduced: "Create-Time" does not find a custom
      // "CreateTime". Properties without a name are skipped.
      if (!p.name || !equals_ignore_ascii_case(*p.name, *name)) continue;
      found = &p;
      ++matches;
    }
  }
  // No match and several matches give the same error; past this check `found` is not null.
  if (matches != 1) return Err(FieldError::with(FieldErrorKind::DocPropertyNotFound, *name));
  const oxml::CustomPropertyValue& v = found->value;
  using Kind = oxml::CustomPropertyValue::Kind;
  switch (v.kind) {
    case Kind::Lpstr:
    case Kind::Lpwstr:
    case Kind::Filetime: return v.text;
    case Kind::I4: return std::to_string(v.i4);
    case Kind::Bool: return std::string(v.boolean ? "true" : "false");
    case Kind::Empty: return std::string();
    case Kind::R8:
      // NaN and the infinities leave the switch and end in the value error below, as Raw does.
      if (!std::isfinite(v.r8)) break;
      return format_double_shortest(v.r8);
    case Kind::Raw: break;
  }
  return Err(FieldError::with(FieldErrorKind::DocPropertyValue, *name));
}

// Scans all variables instead of stopping at the first hit, because a second variable whose name
// differs just in ASCII case makes the lookup fail.
Result<std::string, FieldError> evaluate_docvariable_field(const WordDocument& document,
                                                           const oxml::FieldInstruction& instruction) {
  const std::string* name = detail::text_argument(instruction, 0);
  if (name == nullptr) return Err(FieldError::of(FieldErrorKind::DocVariableName));
  const std::string* found = nullptr;
  size_t matches = 0;
  if (document.settings) {
    for (const oxml::CT_DocVar& v : (*document.settings)->doc_vars) {
      if (!equals_ignore_ascii_case(v.name, *name)) continue;
      found = &v.val;
      ++matches;
    }
  }
  if (matches != 1) return Err(FieldError::with(FieldErrorKind::DocVariableNotFound, *name));
  // Exactly one match was counted, so the pointer is set; the value is copied out, even when
  // empty.
  return *found;
}

// Takes no instruction, so the result depends on the document alone. Just a missing creator is an
// error; an empty one is returned as empty text.
Result<std::string, FieldError> evaluate_author_field(const WordDocument& document) {
  if (!document.core_properties || !document.core_properties->creator)
    return Err(FieldError::of(FieldErrorKind::AuthorNotFound));
  return *document.core_properties->creator;
}

}  // namespace tavro::document
