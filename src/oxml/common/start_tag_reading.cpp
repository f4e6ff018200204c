// Tested by tests/cpp/oxml/common/start_tag_reading_test.cpp.
#include "oxml/common/start_tag_reading.h"

#include <string>

#include "oxml/common/property_reading.h"
#include "oxml/common/start_tag_attributes.h"

namespace tavro::oxml {

Result<StartTagAttributes, xml::OxmlError> collect_start_tag_attribute_list(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& inherited,
    const detail::StartTagReading& reading) {
  // Inherited declarations are looked at by the general reading alone: it is rare that
  // a walk carries any (w:body declares nothing as a rule).
  const detail::TagAttributeMemo::Hit* hit = reading.plain_hit(tag);
  if (hit == nullptr || !inherited.empty()) return collect_start_tag_attribute_list(tag, scope, inherited);
  // This loop stays apart from the general reading's walk, which it could share: the
  // table walk comes here for every paragraph, row and cell, and the walk's bookkeeping
  // for declarations of the tag's own and inherited ones (none here) made opening a
  // large document about a twentieth slower.
  // The quick scan read the tag: it declares nothing and its names are ASCII, so what is
  // left is each value and whether each prefix is Word's. Attributes of one prefix come
  // together (w14:paraId, w14:textId, w:rsidR, ...): the scope is searched once per run
  // of them. The hint only sizes the buffer, as the general reading's does.
  StartTagAttributes::Builder out(tag.size(), tag.size() < StartTagAttributes::Builder::kInlineBytes ? 0 : hit->size());
  std::string_view last_prefix;
  bool looked_up = false;
  bool last_is_word = false;
  for (size_t i = 0; i < hit->size(); ++i) {
    const detail::TagAttributeMemo::Span& s = hit->span(i);
    const std::string_view name(tag.data() + s.name_at, s.name_size);
    bool word = false;
    if (s.colon != detail::TagAttributeMemo::kNoColon) {
      const std::string_view prefix = name.substr(0, s.colon);
      if (!looked_up || prefix != last_prefix) {
        last_prefix = prefix;
        last_is_word = scope.has_word_entry(prefix);
        looked_up = true;
      }
      word = last_is_word;
    }
    const std::string_view value(tag.data() + s.value_at, s.value_size);
    if (s.value_as_is) {
      out.add(name, value, word);
    } else {
      TAVRO_ASSIGN_OR_RETURN(std::string decoded, decode_attribute_value(value));
      out.add(name, decoded, word);
    }
  }
  return out.finish();
}

}  // namespace tavro::oxml
