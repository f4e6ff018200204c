// Reading a captured property container (w:rPr, w:pPr) from its bytes, shared by
// parse_run_properties_fragment and parse_paragraph_properties_fragment. Internal to
// src/oxml; tested through their tests.
#ifndef TAVRO_OXML_PROPERTIES_DETAIL_PROPERTY_FRAGMENT_H_
#define TAVRO_OXML_PROPERTIES_DETAIL_PROPERTY_FRAGMENT_H_

#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/detail/next_event.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// The container whose start or empty-element tag `tag` the reader has just delivered,
// read with its declarations applied over `scope`: an empty-element tag gives the
// default record, a start tag `read_children(reader, scope, bindings)` (a
// Result<Record, OxmlError>). Either way the record keeps the container's own
// attributes, which are not modelled. Fails with the declarations' and
// `read_children`'s errors.
template <typename Record, typename ReadChildren>
[[nodiscard]] Result<Record, xml::OxmlError> read_property_container(xml::Reader& reader, const xml::Event& tag,
                                                                    const WordPrefixScope& scope,
                                                                    const std::vector<NamespaceBinding>& bindings,
                                                                    ReadChildren&& read_children) {
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope root, extend_namespace_scope(tag.content, scope));
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls, collect_word_namespace_declarations(tag.content, scope));
  const std::vector<NamespaceBinding> inside = apply_namespace_declarations(bindings, decls);
  TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> own, collect_all_attributes(tag.content, root, inside));
  Record record;
  if (tag.is_start()) {
    TAVRO_ASSIGN_OR_RETURN(record, read_children(reader, root, inside));
  }
  record.attributes = std::move(own);
  return record;
}

// The same over captured bytes: no element gives the default record; the first tag is
// the container, of any name. Fails also with the reader's errors.
template <typename Record, typename ReadChildren>
[[nodiscard]] Result<Record, xml::OxmlError> parse_property_fragment(std::string_view bytes,
                                                                    const WordPrefixScope& scope,
                                                                    const std::vector<NamespaceBinding>& bindings,
                                                                    ReadChildren&& read_children) {
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, next_event(reader));
    if (ev.is_eof()) return Record{};
    if (!ev.is_tag()) continue;
    return read_property_container<Record>(reader, ev, scope, bindings, std::forward<ReadChildren>(read_children));
  }
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_PROPERTIES_DETAIL_PROPERTY_FRAGMENT_H_
