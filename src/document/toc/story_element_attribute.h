// read_story_element_attribute: one attribute of a tag of story XML, matched by local
// name and namespace through the bindings in force, decoded.
// Tested by tests/cpp/document/toc/story_element_tracking_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(auto id, read_story_element_attribute(tag, scope, "id", StoryAttributeNamespace::Main));
//   if (id) use(id->value);
#ifndef TAVRO_DOCUMENT_TOC_STORY_ELEMENT_ATTRIBUTE_H_
#define TAVRO_DOCUMENT_TOC_STORY_ELEMENT_ATTRIBUTE_H_

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"
#include "xml/event.h"

namespace tavro::document {

// Prefix to namespace URI; the empty prefix stands for the default namespace.
using StoryNamespaceScope = std::map<std::string, std::string, std::less<>>;

enum class StoryAttributeNamespace : uint8_t {
  Main,  // the prefix must be bound to the WordprocessingML main namespace
  None,  // the name must be unprefixed
};

struct StoryElementAttribute {
  std::string value;       // entity-decoded
  std::string_view raw;    // as written between the quotes
  size_t raw_begin = 0;    // input offsets of the raw value
  size_t raw_end = 0;
};

// The first attribute of `tag` (a Start or Empty event) with local name `local` in the
// namespace `mode` asks for, or nothing. Fails with Other "invalid XML attribute: {}"
// (a malformed attribute list), "invalid XML attribute value: {}" (not UTF-8) or
// "invalid XML attribute entity: {}" (an undefined reference).
[[nodiscard]] Result<std::optional<StoryElementAttribute>, DocumentError> read_story_element_attribute(
    const xml::Event& tag, const StoryNamespaceScope& scope, std::string_view local, StoryAttributeNamespace mode);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_STORY_ELEMENT_ATTRIBUTE_H_
