// Tested by tests/cpp/oxml/common/strict_vocabulary_test.cpp.
#include "oxml/common/strict_vocabulary.h"

#include <vector>

#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::oxml {

bool is_strict_vocabulary_part(std::string_view bytes) {
  xml::Reader reader(bytes);
  for (;;) {
    auto event = reader.next();
    if (!event || event->is_eof()) return false;
    if (!event->is_tag()) continue;
    auto declarations = collect_tag_namespace_declarations(event->content);
    if (!declarations) return false;
    const std::string_view prefix = xml::name_prefix(event->name);
    for (const NamespaceBinding& b : *declarations)
      if (b.prefix == prefix) return b.namespace_uri.starts_with(kStrictVocabularyStem);
    return false;
  }
}

}  // namespace tavro::oxml
