// Tested by tests/cpp/oxml/table/table_look_test.cpp.
//
// Two passes over the tag: one that reads the modelled attributes leniently, and the
// shared collection of unnamed attributes, which also completes foreign prefixes. When
// the tag holds a malformed or repeated attribute that collection fails; the unnamed
// attributes the first pass met are kept instead, without completion.
#include "oxml/table/table_look.h"

#include <array>
#include <utility>
#include <vector>

#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

constexpr std::array<std::string_view, 7> kNamed = {"val", "firstRow", "lastRow", "firstColumn",
                                                    "lastColumn", "noHBand", "noVBand"};

std::optional<bool>* flag_field(CT_TblLook& look, std::string_view local) {
  if (local == "firstRow") return &look.first_row;
  if (local == "lastRow") return &look.last_row;
  if (local == "firstColumn") return &look.first_column;
  if (local == "lastColumn") return &look.last_column;
  if (local == "noHBand") return &look.no_h_band;
  if (local == "noVBand") return &look.no_v_band;
  return nullptr;
}

}  // namespace

std::optional<bool> parse_table_look_on_off(std::string_view token) { return parse_on_off_token(token); }

Result<CT_TblLook, xml::OxmlError> read_table_look(std::string_view tag, const WordPrefixScope& scope,
                                                   const std::vector<NamespaceBinding>& bindings) {
  CT_TblLook look;
  std::vector<ExtraAttribute> unnamed;    // by the lenient pass, for the fallback
  std::vector<ExtraAttribute> off_token;  // flags whose value is no on/off token
  xml::Attributes attrs(tag, 0, /*check_duplicates=*/false);
  for (;;) {
    auto a = attrs.next();
    // Its own walk, not detail::for_each_attribute: the rest of a tag that cannot be
    // read is skipped, not an error, and repeated names are all read.
    if (!a) break;
    if (!a->has_value()) break;
    const xml::Attribute& attr = **a;
    TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
    if (is_namespace_declaration(attr.name)) continue;
    const std::string_view local = xml::local_name(attr.name);
    bool is_named = false;
    for (std::string_view n : kNamed) is_named = is_named || (local == n && is_word_attribute(attr.name, n, scope));
    if (!is_named) {
      const bool word = attr.name.find(':') != std::string_view::npos &&
                        detail::is_word_prefix(xml::name_prefix(attr.name), scope);
      unnamed.push_back(ExtraAttribute{std::string(attr.name), std::move(value), word});
      continue;
    }
    if (local == "val") {
      look.val = std::move(value);
      continue;
    }
    std::optional<bool>* field = flag_field(look, local);
    *field = parse_table_look_on_off(value);
    // A later occurrence decides alone: an earlier token kept for this flag goes.
    std::erase_if(off_token, [&](const ExtraAttribute& e) { return xml::local_name(e.name) == local; });
    if (!*field) off_token.push_back(ExtraAttribute{std::string(attr.name), std::move(value), true});
  }
  auto collected = collect_extra_attributes(
      tag, scope, bindings, {"val", "firstRow", "lastRow", "firstColumn", "lastColumn", "noHBand", "noVBand"});
  look.extra_attributes = collected ? std::move(collected).value() : std::move(unnamed);
  merge_extra_attributes(look.extra_attributes, off_token);
  return look;
}

}  // namespace tavro::oxml
