// The core properties part, normally /docProps/core.xml: its model and reader (the
// writer is in core_properties_writer.h). Tested by
// tests/cpp/oxml/docprops/core_properties_test.cpp.
//
// The model holds eight values (title, creator, dates, ...). The part is rewritten at
// every save, so the model also keeps every child of the root that it does not model
// (cp:category, cp:revision, dc:language, extension elements, ...) as a verbatim
// fragment, and `child_order` records where each value and each fragment stood; the
// writer puts everything back in that order and appends values that the source lacked.
//
//   auto props = read_core_properties_part(bytes);   // Result<CoreProperties, OxmlError>
//   props->title = "Report";
//
// Reading is linear in the part's size.
#ifndef TAVRO_OXML_DOCPROPS_CORE_PROPERTIES_H_
#define TAVRO_OXML_DOCPROPS_CORE_PROPERTIES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/docprops/property_child_entry.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

inline constexpr std::string_view kCorePropertiesNamespace =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";

// The eight modelled values, in the order the writer appends them.
enum class CorePropertyField : uint8_t {
  Title,
  Subject,
  Creator,
  Keywords,
  Description,
  LastModifiedBy,
  Created,
  Modified,
};
inline constexpr size_t kCorePropertyFieldCount = 8;

// The qualified name the writer uses ("dc:title", "dcterms:created", ...).
std::string_view core_property_element_name(CorePropertyField field);

// One child of the root in source order (see oxml/docprops/property_child_entry.h).
using CoreChildEntry = PropertyChildEntry<CorePropertyField>;

struct CoreProperties {
  // Each value is absent or a non-empty text, whitespace kept exactly; dates are the
  // text as it stood, never parsed.
  std::optional<std::string> title;
  std::optional<std::string> creator;
  std::optional<std::string> subject;
  std::optional<std::string> description;
  std::optional<std::string> keywords;
  std::optional<std::string> last_modified_by;
  std::optional<std::string> created;
  std::optional<std::string> modified;

  std::vector<CoreChildEntry> child_order;     // source order of the root's children
  std::vector<std::string> retained_children;  // unmodelled children, verbatim
  // Namespace declarations of the source root that the writer's own five do not
  // already provide (retained children may rely on them).
  std::vector<std::pair<std::string, std::string>> root_namespaces;

  friend bool operator==(const CoreProperties&, const CoreProperties&) = default;

  std::optional<std::string>& value(CorePropertyField field);
  const std::optional<std::string>& value(CorePropertyField field) const;
};

// Reads the part. Values are found by the local part of their element names, at any
// depth and whatever the prefix; a non-empty text replaces the value, so the last
// non-empty occurrence wins. Only the XML reader can fail: Xml (also XmlAttr, Utf8 or
// Xml from the root's namespace declarations).
[[nodiscard]] Result<CoreProperties, xml::OxmlError> read_core_properties_part(std::string_view bytes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_DOCPROPS_CORE_PROPERTIES_H_
