// Tested through the readers (tests/cpp/drawing/colour_test.cpp, theme_test.cpp).
#include "drawing/detail/tag_attributes.h"

#include "core/str_cat.h"
#include "core/utf8.h"
#include "drawing/reader_conventions.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/unescape.h"
#include "xml/well_formedness.h"

namespace tavro::drawing::detail {

Result<SplitAttributes, xml::OxmlError> split_attributes(std::string_view raw_tag,
                                                         std::array<std::string_view, kMaxKnownAttributes> known,
                                                         MatchBy match, bool skip_xmlns_a) {
  SplitAttributes out;
  // By local name, an attribute named exactly as the writer writes it wins over a
  // prefixed one, so that the prefixed one, kept as extra, can never meet a written
  // attribute of the same name.
  std::array<bool, kMaxKnownAttributes> exact_exists{};
  if (match == MatchBy::LocalName) {
    // Lenient: an unreadable attribute ends this scan; the walk below reports it.
    xml::Attributes scan(raw_tag, 0, /*check_duplicates=*/false);
    static_cast<void>(xml::for_each_attribute(scan, [&](const xml::Attribute& a) {
      for (size_t i = 0; i < kMaxKnownAttributes; ++i)
        if (!known[i].empty() && a.name == known[i]) exact_exists[i] = true;
    }));
  }
  xml::Attributes attrs(raw_tag, 0, /*check_duplicates=*/true);
  TAVRO_TRY(xml::for_each_attribute(attrs, [&](const xml::Attribute& a) -> Result<void, xml::OxmlError> {
    if (skip_xmlns_a && a.name == "xmlns:a") return Ok{};
    if (!is_valid_utf8(a.value)) return Err(xml::OxmlError::xml(xml::Error(xml::ErrorKind::Encoding, a.offset, a.name)));
    auto value = xml::normalize_attribute_value(a.value);
    if (!value) return Err(xml::OxmlError::xml(std::move(value).error()));
    bool taken = false;
    for (size_t i = 0; i < kMaxKnownAttributes && !taken; ++i) {
      if (known[i].empty() || out.known[i]) continue;
      const bool hit = match == MatchBy::QualifiedName || exact_exists[i] ? a.name == known[i]
                                                                          : !is_namespace_declaration(a.name) &&
                                                                                xml::local_name_matches(a.name, known[i]);
      if (hit) {
        out.known[i] = std::move(value).value();
        taken = true;
      }
    }
    if (taken) return Ok{};
    TAVRO_TRY(check_kept_attribute_name(a.name));
    out.extra.emplace_back(std::string(a.name), std::move(value).value());
    return Ok{};
  }, xml::OxmlError::xml_attr));
  return out;
}

Result<void, xml::OxmlError> check_kept_attribute_name(std::string_view name) {
  TAVRO_TRY(validate_utf8(name));
  if (!xml::is_qualified_name(name))
    return Err(xml::OxmlError::invalid_value(str_cat({"attribute name ", name, " is not a qualified XML name"})));
  return Ok{};
}

}  // namespace tavro::drawing::detail
