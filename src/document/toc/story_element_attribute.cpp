// Tested by tests/cpp/document/toc/story_element_tracking_test.cpp.
#include "document/toc/story_element_attribute.h"

#include "core/str_cat.h"

#include "core/utf8.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/unescape.h"

namespace tavro::document {

Result<std::optional<StoryElementAttribute>, DocumentError> read_story_element_attribute(
    const xml::Event& tag, const StoryNamespaceScope& scope, std::string_view local, StoryAttributeNamespace mode) {
  xml::Attributes attributes(tag, false);
  for (;;) {
    auto next = attributes.next();
    if (!next) return Err(DocumentError::other(str_cat({"invalid XML attribute: ", next.error().to_string()})));
    // The list ended without a match, which is an empty result and not an error.
    if (!*next) return std::optional<StoryElementAttribute>();
    const xml::Attribute& a = **next;
    const size_t colon = a.name.rfind(':');
    bool matches = false;
    // In None mode a colon rules the attribute out. In Main mode an unprefixed attribute never
    // matches, because a default namespace does not apply to attributes.
    if (mode == StoryAttributeNamespace::None) {
      matches = colon == std::string_view::npos && a.name == local;
    } else if (colon != std::string_view::npos && a.name.substr(colon + 1) == local) {
      const auto bound = scope.find(a.name.substr(0, colon));
      matches = bound != scope.end() && bound->second == oxml::kWordMainNamespace;
    }
    if (!matches) continue;
    // Only the matching attribute is checked and decoded, and the search stops there, so a bad
    // value in another attribute does not fail the read.
    if (!is_valid_utf8(a.value))
      return Err(DocumentError::other("invalid XML attribute value: value is not utf-8"));
    auto decoded = xml::unescape(a.value);
    if (!decoded)
      return Err(DocumentError::other(str_cat({"invalid XML attribute entity: ", decoded.error().to_string()})));
    StoryElementAttribute out;
    out.value = std::move(*decoded);
    out.raw = a.value;
    // The 1 steps over the '<' before the tag's content. With the tag at 100 and the value 8 bytes
    // into the content, raw_begin is 109. The subtraction needs a.value to point into tag.content,
    // and the offsets measure the raw text, not the decoded value.
    out.raw_begin = tag.begin + 1 + static_cast<size_t>(a.value.data() - tag.content.data());
    out.raw_end = out.raw_begin + a.value.size();
    return std::optional<StoryElementAttribute>(std::move(out));
  }
}

}  // namespace tavro::document
