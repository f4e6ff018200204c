// Tested by tests/cpp/oxml/common/property_reading_test.cpp.
#include "oxml/common/property_reading.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/parse_int.h"
#include "core/utf8.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/plain_scalar_tag.h"
#include "oxml/common/detail/property_xml.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {

bool is_word_attribute(std::string_view qname, std::string_view local, const WordPrefixScope& prefixes) {
  // The name's first ':' must stand just before `local`, which ends it. Tried from the
  // end, byte by byte: readers ask this of every attribute for each name they look for,
  // and most answers are no after a byte or two.
  const size_t n = qname.size();
  const size_t k = local.size();
  if (n <= k || qname[n - k - 1] != ':') return false;
  for (size_t i = 0; i < k; ++i)
    if (qname[n - k + i] != local[i]) return false;
  const std::string_view prefix = qname.substr(0, n - k - 1);
  for (const char c : prefix)
    if (c == ':') return false;
  return detail::is_word_prefix(prefix, prefixes);
}

bool is_namespace_declaration(std::string_view qname) {
  return qname == "xmlns" || qname.starts_with("xmlns:");
}

// Printable ASCII without '&' decodes to itself, valid and free of forbidden
// characters, and the three scans below can be spared. Nearly every attribute value of
// a part is such a token, number or identifier.
bool attribute_decodes_as_itself(std::string_view raw) {
  for (const char c : raw)
    if (c < 0x20 || c > 0x7E || c == '&') return false;  // a byte from 0x80 fails one test, signed or not
  return true;
}

Result<std::string, xml::OxmlError> decode_attribute_value(std::string_view raw) {
  if (attribute_decodes_as_itself(raw)) return std::string(raw);
  // Normalised as an XML reader must: a literal tab or line break is a space, while a
  // character reference keeps its character (and the writer writes it back as one).
  auto decoded = xml::normalize_attribute_value(raw);
  if (!decoded) return Err(detail::from_xml_error(std::move(decoded).error()));
  if (auto valid = validate_utf8(*decoded); !valid) return Err(detail::from_utf8_error(valid.error()));
  TAVRO_TRY(detail::refuse_forbidden_text(*decoded));
  return std::move(decoded).value();
}

Result<uint32_t, xml::OxmlError> parse_u32_value(std::string_view text) {
  auto v = parse_int<uint32_t>(text);
  if (!v) return Err(detail::from_parse_int_error(v.error()));
  return *v;
}

Result<int32_t, xml::OxmlError> parse_i32_value(std::string_view text) {
  auto v = parse_int<int32_t>(text);
  if (!v) return Err(detail::from_parse_int_error(v.error()));
  return *v;
}

Result<std::optional<std::string>, xml::OxmlError> read_word_val_attribute(std::string_view tag,
                                                                          const WordPrefixScope& prefixes) {
  return detail::read_first_word_attribute(tag, "val", prefixes);
}

std::optional<bool> parse_on_off_token(std::string_view token) {
  if (token == "1" || token == "on" || token == "true") return true;
  if (token == "0" || token == "off" || token == "false") return false;
  return std::nullopt;
}

bool on_off_from_val(std::optional<std::string_view> val) {
  return !val || val->empty() || parse_on_off_token(*val).value_or(false);
}

Result<bool, xml::OxmlError> read_on_off_val(std::string_view tag, const WordPrefixScope& prefixes) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_word_val_attribute(tag, prefixes));
  if (!val) return true;
  return on_off_from_val(*val);
}

Result<bool, xml::OxmlError> has_attributes_beyond_word_val(std::string_view tag,
                                                          const WordPrefixScope& prefixes) {
  bool beyond = false;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) {
    if (!is_word_attribute(attr.name, "val", prefixes)) beyond = true;
  }));
  return beyond;
}

Result<bool, xml::OxmlError> fragment_has_no_content(std::string_view fragment) {
  xml::Reader reader(fragment);
  auto first = reader.next();
  if (!first) return Err(detail::from_xml_error(std::move(first).error()));
  if (!first->is_start()) return false;
  auto second = reader.next();
  if (!second) return Err(detail::from_xml_error(std::move(second).error()));
  return second->is_end();
}

Result<bool, xml::OxmlError> fragment_holds_only_white_space(std::string_view fragment) {
  xml::Reader reader(fragment);
  auto first = reader.next();
  if (!first) return Err(detail::from_xml_error(std::move(first).error()));
  if (!first->is_start()) return false;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(detail::from_xml_error(std::move(ev).error()));
    if (ev->is_end()) return true;
    if (!xml::is_blank_text(*ev)) return false;
  }
}

std::vector<NamespaceBinding> apply_namespace_declarations(std::vector<NamespaceBinding> bindings,
                                                           const std::vector<NamespaceBinding>& declarations) {
  for (const NamespaceBinding& d : declarations) {
    std::erase_if(bindings, [&d](const NamespaceBinding& b) { return b.prefix == d.prefix; });
    bindings.push_back(d);
  }
  return bindings;
}

namespace {

// Whether every attribute of the tag that the memo read plain (`hit`) is a Word
// attribute named in `named`: the walk below then skips each one before decoding it, and
// keeps nothing. A plain tag declares nothing, and each span notes its name's first ':'.
bool only_named_word_attributes(std::string_view tag, const detail::TagAttributeMemo::Hit& hit,
                                const WordPrefixScope& prefixes, std::initializer_list<std::string_view> named) {
  for (size_t i = 0; i < hit.size(); ++i) {
    const detail::TagAttributeMemo::Span& s = hit.span(i);
    if (s.colon == detail::TagAttributeMemo::kNoColon) return false;
    const std::string_view name(tag.data() + s.name_at, s.name_size);
    const std::string_view local = name.substr(s.colon + 1);
    const auto is_local = [local](std::string_view m) {
      return m.size() == local.size() && std::memcmp(m.data(), local.data(), local.size()) == 0;
    };
    if (std::none_of(named.begin(), named.end(), is_local)) return false;
    if (!detail::is_word_prefix(name.substr(0, s.colon), prefixes)) return false;
  }
  return true;
}

Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_attributes(
    std::string_view tag, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings,
    std::initializer_list<std::string_view> named, bool keep_all) {
  // Most property children are a name and a value or two; many are the name alone.
  if (detail::names_no_attribute(tag)) return std::vector<ExtraAttribute>();
  // Most of the others hold only the attributes their reader types (<w:sz w:val="24"/>),
  // and their scope's reading has just left them in the memo.
  if (!keep_all) {
    const detail::TagAttributeMemo::Hit* hit = detail::TagAttributeMemo::for_thread().find(tag);
    if (hit != nullptr && hit->plain() && only_named_word_attributes(tag, *hit, prefixes, named))
      return std::vector<ExtraAttribute>();
  }
  std::vector<ExtraAttribute> kept;
  std::vector<NamespaceBinding> own;  // the tag's own declarations, for prefixes used
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    // Nearly every name fails on its first byte, without a call.
    if (!attr.name.empty() && attr.name[0] == 'x' && is_namespace_declaration(attr.name)) {
      TAVRO_ASSIGN_OR_RETURN(std::string uri, decode_attribute_value(attr.value));
      const std::string_view prefix = attr.name == "xmlns" ? std::string_view() : attr.name.substr(6);
      own.push_back(NamespaceBinding{std::string(prefix), std::move(uri)});
      return Ok{};
    }
    const size_t colon = attr.name.find(':');
    const bool word = colon != std::string_view::npos && detail::is_word_prefix(attr.name.substr(0, colon), prefixes);
    // The local name is what follows the first colon, found above.
    if (!keep_all && word && std::find(named.begin(), named.end(), attr.name.substr(colon + 1)) != named.end())
      return Ok{};
    // Kept straight from the tag where the value reads as its bytes (nearly always): no
    // string is made to be copied into the attribute's own.
    std::string decoded;
    std::string_view value = attr.value;
    if (!attribute_decodes_as_itself(value)) {
      TAVRO_ASSIGN_OR_RETURN(decoded, decode_attribute_value(value));
      value = decoded;
    }
    kept.push_back(ExtraAttribute{attr.name, value, word});
    return Ok{};
  }));
  // Declarations for the non-Word prefixes the kept attributes use, once each; hashed,
  // so a tag with many prefixes stays linear. Most tags keep nothing, or Word
  // attributes alone, and need no table.
  std::unordered_set<std::string> done;
  const bool any_foreign =
      std::any_of(kept.begin(), kept.end(), [](const ExtraAttribute& a) { return !a.is_word; });
  if (any_foreign) {
    std::unordered_map<std::string_view, std::string_view> declared;
    for (const NamespaceBinding& b : bindings) declared[b.prefix] = b.namespace_uri;
    for (const NamespaceBinding& b : own) declared[b.prefix] = b.namespace_uri;  // the tag's own win
    const size_t count = kept.size();
    for (size_t i = 0; i < count; ++i) {
      if (kept[i].is_word) continue;
      const std::string prefix(xml::name_prefix(kept[i].name));
      if (prefix.empty() || prefix == "xml" || !done.insert(prefix).second) continue;
      auto found = declared.find(prefix);
      if (found != declared.end())
        kept.push_back(ExtraAttribute{"xmlns:" + prefix, std::string(found->second), false});
    }
  }
  // A container keeps its own declarations besides: the retained children written inside
  // it use them. Those of w and r are the writers' own.
  if (keep_all) {
    for (const NamespaceBinding& b : own) {
      if (b.prefix == "w" || b.prefix == "r" || (!b.prefix.empty() && done.count(b.prefix) != 0)) continue;
      kept.push_back(ExtraAttribute{b.prefix.empty() ? std::string("xmlns") : "xmlns:" + b.prefix, b.namespace_uri,
                                    false});
    }
  }
  return kept;
}

}  // namespace

Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_extra_attributes(
    std::string_view tag, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings,
    std::initializer_list<std::string_view> named) {
  return collect_attributes(tag, prefixes, bindings, named, false);
}

Result<std::optional<std::string_view>, xml::OxmlError> WordValChild::read_val(std::string_view tag,
                                                                              const WordPrefixScope& prefixes) {
  // A child that is its name alone (w:b, w:keepNext) has no w:val and keeps nothing; its
  // scope was read without a scan of it, so the memo would not know it.
  if (detail::names_no_attribute_at_a_glance(tag)) {
    keeps_nothing_ = true;
    return std::optional<std::string_view>();
  }
  keeps_nothing_ = false;
  const detail::TagAttributeMemo::Hit* hit = detail::TagAttributeMemo::for_thread().find(tag);
  if (hit == nullptr || !hit->plain()) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_word_val_attribute(tag, prefixes));
    if (!val) return std::optional<std::string_view>();
    decoded_ = std::move(*val);
    return std::optional<std::string_view>(decoded_);
  }
  // A plain tag reads without fault, and each span notes its name's first ':', which
  // is where is_word_attribute looks for "val".
  std::optional<std::string_view> found;
  bool only_vals = true;
  for (size_t i = 0; i < hit->size(); ++i) {
    const detail::TagAttributeMemo::Span& s = hit->span(i);
    const bool val = s.colon != detail::TagAttributeMemo::kNoColon && s.name_size == s.colon + 4 &&
                     std::memcmp(tag.data() + s.name_at + s.colon + 1, "val", 3) == 0 &&
                     detail::is_word_prefix(tag.substr(s.name_at, s.colon), prefixes);
    if (!val) {
      only_vals = false;
      continue;
    }
    if (found) continue;
    const std::string_view raw = tag.substr(s.value_at, s.value_size);
    if (s.value_as_is) {
      found = raw;
    } else {
      TAVRO_ASSIGN_OR_RETURN(decoded_, decode_attribute_value(raw));
      found = decoded_;
    }
  }
  keeps_nothing_ = only_vals;
  return found;
}

Result<std::vector<ExtraAttribute>, xml::OxmlError> WordValChild::extra_attributes(
    std::string_view tag, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings) const {
  if (keeps_nothing_) return std::vector<ExtraAttribute>();
  return collect_extra_attributes(tag, prefixes, bindings, {"val"});
}

Result<void, xml::OxmlError> WordValChild::keep_extra_attributes(std::vector<ModelledChildAttributes>& list,
                                                                 uint8_t slot, std::string_view tag,
                                                                 const WordPrefixScope& prefixes,
                                                                 const std::vector<NamespaceBinding>& bindings) const {
  if (keeps_nothing_) return Ok{};
  TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, extra_attributes(tag, prefixes, bindings));
  merge_modelled_child_attributes(list, slot, std::move(extra));
  return Ok{};
}

Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_all_attributes(
    std::string_view tag, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings) {
  return collect_attributes(tag, prefixes, bindings, {}, true);
}

}  // namespace tavro::oxml
