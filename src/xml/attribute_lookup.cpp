// Tested by tests/cpp/xml/attribute_lookup_test.cpp.
#include "xml/attribute_lookup.h"

#include "core/utf8.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/unescape.h"

namespace tavro::xml {
namespace {

// The normalised value of `a` as owned text. The decoder reports offsets within the
// value; they are moved to the tag's frame so that the error points at the fault.
Result<std::string, OxmlError> normalized_value(const Attribute& a) {
  if (!is_valid_utf8(a.value)) return Err(OxmlError::xml(Error(ErrorKind::Encoding, a.offset, a.name)));
  auto value = normalize_attribute_value(a.value);
  if (!value) {
    Error e = std::move(value).error();
    e.offset += a.offset + static_cast<size_t>(a.value.data() - a.name.data());
    return Err(OxmlError::xml(std::move(e)));
  }
  return std::move(value).value();
}

}  // namespace

Result<std::optional<std::string>, OxmlError> attribute_value_by_local_name(std::string_view raw_tag,
                                                                           std::string_view local) {
  Attributes attributes(raw_tag, 0, /*check_duplicates=*/true);
  std::optional<std::string> found;  // the walk stops at the first match
  TAVRO_TRY(for_each_attribute(
      attributes,
      [&](const Attribute& a) -> Result<bool, OxmlError> {
        if (!local_name_matches(a.name, local)) return true;
        TAVRO_ASSIGN_OR_RETURN(found, normalized_value(a));
        return false;
      },
      OxmlError::xml_attr));
  return found;
}

Result<std::vector<std::pair<std::string, std::string>>, OxmlError> collect_root_namespace_declarations(
    std::string_view raw_tag) {
  std::vector<std::pair<std::string, std::string>> declarations;
  Attributes attributes(raw_tag, 0, /*check_duplicates=*/true);
  TAVRO_TRY(for_each_attribute(
      attributes,
      [&](const Attribute& a) -> Result<void, OxmlError> {
        if (a.name.size() <= 5 || a.name.substr(0, 6) != "xmlns:" || a.name == "xmlns:vt") return Ok{};
        TAVRO_TRY(validate_utf8(a.name));
        TAVRO_ASSIGN_OR_RETURN(std::string value, normalized_value(a));
        declarations.emplace_back(std::string(a.name), std::move(value));
        return Ok{};
      },
      OxmlError::xml_attr));
  return declarations;
}

}  // namespace tavro::xml
