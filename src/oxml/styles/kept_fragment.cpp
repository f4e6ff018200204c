// Tested by tests/cpp/oxml/styles/kept_fragment_test.cpp.
#include "oxml/styles/kept_fragment.h"

#include <vector>

#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/numbering/numbering.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

// Reads or replaces the Word val on the first tag of a kept fragment. Reading and rewriting both
// pull events up to that tag and resolve its attribute names under the scope {"w"} extended by the
// tag's own declarations. The rewrite hands the tag to rebuild_start_tag_with_val, which copies
// the attributes in order and declares a fallback prefix only when it finds no other; later events
// go to the writer as they came.
const WordPrefixScope& writer_scope() {
  static const WordPrefixScope kScope{"w"};
  return kScope;
}

std::string_view tag_name(std::string_view tag) {
  size_t end = 0;
  while (end < tag.size() && !xml::is_xml_space(tag[end]) && tag[end] != '/') ++end;
  return tag.substr(0, end);
}

// Takes the value decoded, since it is escaped here: a raw &amp; passed in would be escaped a
// second time.
void append_attribute(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  xml::append_escaped(out, value);
  out += '"';
}

}  // namespace

Result<std::optional<std::string>, xml::OxmlError> read_fragment_val(std::string_view fragment) {
  xml::Reader r(fragment);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) return std::optional<std::string>();
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, writer_scope()));
    return find_word_attribute(ev.content, scope, "val");
  }
}

Result<std::string, xml::OxmlError> declare_fallback_word_prefix(std::string_view source_tag, std::string& new_tag) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> declared, collect_tag_namespace_declarations(source_tag));
  std::string candidate(kFallbackStylePrefix);
  // Declaring a prefix twice on one tag is not well-formed, so taken names are passed over: with
  // tavroStyle and tavroStyle1 declared, n = 1 tries tavroStyle1 and n = 2 settles on tavroStyle2.
  for (size_t n = 1;; ++n) {
    bool taken = false;
    for (const NamespaceBinding& b : declared) taken = taken || b.prefix == candidate;
    if (!taken) break;
    candidate = std::string(kFallbackStylePrefix) + std::to_string(n);
  }
  append_attribute(new_tag, "xmlns:" + candidate, kWordMainNamespace);
  return candidate;
}

Result<std::string, xml::OxmlError> rebuild_start_tag_with_val(std::string_view tag, std::string_view value) {
  TAVRO_TRY(detail::refuse_forbidden_text(value));
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(tag, writer_scope()));
  const std::string_view name = tag_name(tag);
  std::string out(name);
  bool replaced = false;
  TAVRO_TRY(detail::for_each_decoded_attribute(tag, [&](const xml::Attribute& a, std::string decoded)
                                                       -> Result<void, xml::OxmlError> {
    if (is_word_attribute(a.name, "val", scope)) {
      // Written under the name it had, so the attribute keeps its prefix and its place among the
      // others.
      if (!replaced) append_attribute(out, a.name, value);
      replaced = true;
    } else {
      append_attribute(out, a.name, decoded);
    }
    return Ok{};
  }));
  if (replaced) return out;
  std::string prefix;
  if (size_t colon = name.find(':'); colon != std::string_view::npos) {
    prefix = std::string(name.substr(0, colon));
  } else {
    // An attribute without a prefix is in no namespace, even under a default one, so the empty
    // entry cannot serve; binding records in the scope are not prefixes.
    for (const std::string& e : scope)
      if (!e.empty() && !is_binding_record(e)) {
        prefix = e;
        break;
      }
    if (prefix.empty()) {
      // Appends the declaration to out, ahead of the val that uses it.
      TAVRO_ASSIGN_OR_RETURN(prefix, declare_fallback_word_prefix(tag, out));
    }
  }
  append_attribute(out, prefix + ":val", value);
  return out;
}

Result<void, xml::OxmlError> rewrite_fragment_with_val(xml::Writer& writer, std::string_view fragment,
                                                       std::string_view value) {
  xml::Reader r(fragment);
  bool rebuilt = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) return Ok{};
    if (!rebuilt && ev.is_tag()) {
      rebuilt = true;
      TAVRO_ASSIGN_OR_RETURN(std::string tag, rebuild_start_tag_with_val(ev.content, value));
      // The rebuilt content is name and attributes without a closing slash, so the event's kind
      // decides whether the element stays empty.
      if (ev.is_start()) {
        writer.start_raw(tag);
      } else {
        writer.empty_raw(tag);
      }
      continue;
    }
    writer.write(ev);
  }
}

}  // namespace tavro::oxml
