// Tested by tests/cpp/oxml/common/strict_vocabulary_test.cpp.
#include "oxml/common/strict_vocabulary.h"

#include <vector>

#include "core/utf8.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

// Whether the stem occurs in `tag`. A root names thirty namespaces or so, each beginning
// "http://": a search led by the stem's 'h' stopped at every one of them. Its 'u' (of
// "purl") is rare in a root, so the search goes from one 'u' to the next, and each is
// compared with the stem around it.
bool holds_stem(std::string_view tag) {
  constexpr size_t kLead = kStrictVocabularyStem.find('u');
  static_assert(kLead != std::string_view::npos && kStrictVocabularyStem.find('u', kLead + 1) == std::string_view::npos);
  for (size_t at = tag.find('u', kLead); at != std::string_view::npos; at = tag.find('u', at + 1))
    if (tag.substr(at - kLead, kStrictVocabularyStem.size()) == kStrictVocabularyStem) return true;
  return false;
}

}  // namespace

bool is_strict_vocabulary_part(std::string_view bytes) {
  xml::Reader reader(bytes);
  for (;;) {
    auto event = reader.next();
    if (!event || event->is_eof()) return false;
    if (!event->is_tag()) continue;
    // The root's declarations are checked as collect_tag_namespace_declarations checks
    // them (a fault in any of them makes the part not strict), but none is copied: a
    // root declares some thirty namespaces, and an open asks this of every part it reads.
    // No declaration can name a strict namespace when the stem is nowhere in the tag
    // and no reference could spell it: the answer is then no, whatever the walk below
    // would meet, and most parts are answered without it.
    if (!holds_stem(event->content) && event->content.find('&') == std::string_view::npos)
      return false;
    const std::string_view prefix = xml::name_prefix(event->name);
    std::string scratch;
    bool faulty = false;
    bool strict = false;
    const auto walk = detail::for_each_attribute(event->content, [&](const xml::Attribute& a) {
      std::string_view declared;
      if (!xml::is_namespace_declaration(a.name, &declared)) return true;
      if (!is_valid_utf8(declared)) {
        faulty = true;
        return false;
      }
      const auto uri = xml::unescape(a.value, scratch);
      if (!uri) {
        faulty = true;
        return false;
      }
      // The duplicate check leaves at most one declaration of the prefix.
      if (declared == prefix) strict = uri->starts_with(kStrictVocabularyStem);
      return true;
    });
    return walk.ok() && !faulty && strict;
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
