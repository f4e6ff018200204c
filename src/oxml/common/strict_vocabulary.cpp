// Tested by tests/cpp/oxml/common/strict_vocabulary_test.cpp.
#include "oxml/common/strict_vocabulary.h"

#include <vector>

#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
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

std::optional<std::string> transitional_namespace_of_strict(std::string_view uri) {
  if (!uri.starts_with(kStrictVocabularyStem)) return std::nullopt;
  const std::string_view rest = uri.substr(kStrictVocabularyStem.size());
  const size_t slash = rest.find('/');
  if (slash == 0 || slash == std::string_view::npos || slash + 1 == rest.size()) return std::nullopt;
  std::string out = "http://schemas.openxmlformats.org/";
  out.append(rest.substr(0, slash + 1));
  out.append("2006/");
  out.append(rest.substr(slash + 1));
  return out;
}

std::optional<std::string> strict_part_as_transitional(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + 256);
  size_t copied = 0;  // bytes before this offset are already in `out`
  xml::Reader reader(bytes);
  for (;;) {
    auto event = reader.next();
    if (!event) return std::nullopt;
    if (event->is_eof()) break;
    if (!event->is_tag()) continue;
    xml::Attributes attributes(*event);
    for (;;) {
      auto attribute = attributes.next();
      if (!attribute) return std::nullopt;
      if (!*attribute) break;
      const std::string_view name = (*attribute)->name;
      if (name != "xmlns" && !name.starts_with("xmlns:")) continue;
      const std::string_view value = (*attribute)->value;
      const std::optional<std::string> twin = transitional_namespace_of_strict(value);
      if (!twin) continue;
      const size_t at = static_cast<size_t>(value.data() - bytes.data());
      out.append(bytes.substr(copied, at - copied));
      out.append(*twin);
      copied = at + value.size();
    }
  }
  out.append(bytes.substr(copied));
  return out;
}

}  // namespace tavro::oxml
