// Tested by tests/cpp/oxml/common/prefix_bookkeeping_test.cpp.
#include "oxml/common/prefix_bookkeeping.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "core/str_cat.h"
#include "core/utf8.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/used_prefixes.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

// A Word val attribute: "P:val" with P a Word prefix entry of the scope (a look-up that
// stays constant time however many prefixes a hostile tag declares).
bool is_word_val_attribute(std::string_view name, const WordPrefixScope& scope) {
  // The split is at the first ':', so "a:b:val" leaves "b:val" and does not match.
  const size_t colon = name.find(':');
  return colon != std::string_view::npos && name.substr(colon + 1) == "val" &&
         scope.has_word_entry(name.substr(0, colon));
}

}  // namespace

// The loop ends because each binding can rule out at most one candidate. With "tavroWord" and
// "tavroWord1" bound, the base "tavroWord" gives "tavroWord2".
std::string allocate_fresh_prefix(const std::vector<NamespaceBinding>& bindings, std::string_view base) {
  std::string candidate(base);
  for (uint64_t n = 1;; ++n) {
    const bool taken = std::any_of(bindings.begin(), bindings.end(),
                                   [&](const NamespaceBinding& b) { return b.prefix == candidate; });
    if (!taken) return candidate;
    candidate = std::string(base) + std::to_string(n);
  }
}

// Only binding records declare a prefix, and once a prefix has a record on the path
// it keeps one (a redeclaration replaces the record, never drops it). So instead of a
// stack of scope copies the check keeps the prefixes recorded in `scope` and counts
// the declarations open inside the source, which keeps it linear on deep sources. The
// declarations are applied with the same checks and errors as extending the scope.
Result<void, xml::OxmlError> check_retained_source_prefixes(std::string_view source,
                                                           const WordPrefixScope& scope) {
  std::unordered_set<std::string> recorded;
  for (const NamespaceBinding& b : collect_recorded_bindings(scope)) recorded.insert(b.prefix);
  return detail::for_each_used_name(
      source,
      [&](std::string_view name, bool /*is_element*/,
          const detail::OpenDeclarations& open) -> Result<void, xml::OxmlError> {
        // Checked for unprefixed names too, and before the look-up, so the message below quotes
        // valid UTF-8.
        TAVRO_TRY(validate_utf8(name));
        if (name.find(':') == std::string_view::npos) return Ok{};
        const std::string_view prefix = detail::prefix_of(name);
        // XML itself binds "xml", so that prefix needs no declaration.
        if (prefix == "xml" || recorded.count(std::string(prefix)) != 0 || open.declares(prefix)) {
          return Ok{};
        }
        return Err(xml::OxmlError::invalid_value(
            str_cat({"typed numbering metadata uses undeclared prefix `", prefix, "`"})));
      });
}

Result<std::string, xml::OxmlError> write_val_attribute_over_retained_source(
    std::string_view tag, const WordPrefixScope& scope, std::optional<std::string_view> value,
    std::string_view preferred) {
  // The tag's own declarations count for its own attributes. If the tag rebinds "w" to another
  // namespace, its "w:val" is no longer the Word attribute and must be kept as a foreign one.
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope own, extend_namespace_scope(tag, scope));
  const std::string_view name = tag.substr(0, std::min(tag.size(), tag.find_first_of(" \t\r\n")));
  TAVRO_TRY(validate_utf8(name));

  std::string rebuilt(name);
  // Takes the value unescaped and escapes it here; passing the raw bytes of a source attribute
  // would escape its references a second time.
  const auto append_attribute = [&](std::string_view attr_name, std::string_view unescaped) {
    rebuilt.push_back(' ');
    rebuilt.append(attr_name);
    rebuilt.append("=\"");
    xml::append_escaped(rebuilt, unescaped);
    rebuilt.push_back('"');
  };

  bool written = false;
  std::string scratch;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& a) -> detail::AttributeStep {
    TAVRO_TRY(validate_utf8(a.name));
    if (is_word_val_attribute(a.name, own)) {
      // Two prefixes bound to the Word namespace can spell this attribute twice in one tag.
      // Keeping the second would leave the old value beside the new one.
      if (value && !written) {
        append_attribute(a.name, *value);
        written = true;
      }
      return Ok{};
    }
    // All attributes share scratch, so each value is appended before the next one is unescaped.
    auto unescaped = xml::unescape(a.value, scratch);
    if (!unescaped) return Err(xml::OxmlError::xml(std::move(unescaped).error()));
    append_attribute(a.name, *unescaped);
    return Ok{};
  }));

  if (value && !written) {
    std::string prefix;
    if (!preferred.empty() && has_word_entry(own, preferred)) {
      prefix = std::string(preferred);
    } else {
      // An empty entry stands for the default namespace, which does not apply to attributes: an
      // unprefixed "val" would be in no namespace. Binding records sit in the same list and are
      // not prefixes, so they are passed over as well.
      const auto usable = std::find_if(own.begin(), own.end(), [](const std::string& entry) {
        return !entry.empty() && !is_binding_record(entry);
      });
      if (usable != own.end()) {
        prefix = *usable;
      } else {
        // Chosen against the bindings of the tag's own scope, so the new declaration neither
        // repeats one of the tag nor hides an outer one that the content may use.
        prefix = allocate_fresh_prefix(collect_recorded_bindings(own), kFreshWordPrefixBase);
        append_attribute(str_cat({"xmlns:", prefix}), kWordMainNamespace);
      }
    }
    // With "w" as a Word prefix, the tag "w:sz" and the value "24" become w:sz w:val="24".
    append_attribute(str_cat({prefix, ":val"}), *value);
  }
  return rebuilt;
}

Result<void, xml::OxmlError> write_typed_attributes_over_retained_source(
    xml::Writer& writer, std::string_view source, const WordPrefixScope& scope,
    std::optional<std::string_view> value, std::string_view preferred) {
  TAVRO_TRY(check_retained_source_prefixes(source, scope));

  // Read everything first: a reader error must not leave half a source written.
  std::vector<xml::Event> events;
  std::optional<size_t> root;
  xml::Reader reader(source);
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(xml::OxmlError::xml(std::move(next).error()));
    if (next->is_eof()) break;
    events.push_back(*next);
    if (!root && next->is_tag()) {
      root = events.size() - 1;
      // An empty-element tag is the whole element, so reading ends here. After a start tag it runs
      // to the end of the input, as the matching end tag is not looked for.
      if (next->is_empty()) break;
    }
  }
  std::string rebuilt;
  if (root) {
    // Rebuilt ahead of the write loop, because the rewrite can still fail. Without a tag there is
    // nothing to rebuild and the events are written as read.
    TAVRO_ASSIGN_OR_RETURN(rebuilt, write_val_attribute_over_retained_source(
                                        events[*root].content, scope, value, preferred));
  }
  for (size_t i = 0; i < events.size(); ++i) {
    if (root && i == *root) {
      // The rebuilt content does not show which kind of tag it came from, so the event decides
      // between the two forms.
      if (events[i].is_empty()) {
        writer.empty_raw(rebuilt);
      } else {
        writer.start_raw(rebuilt);
      }
    } else {
      writer.write(events[i]);
    }
  }
  return Ok{};
}

Result<bool, xml::OxmlError> fragment_root_is_word_element(std::string_view fragment,
                                                          const WordPrefixScope& scope,
                                                          std::string_view local) {
  xml::Reader reader(fragment);
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(xml::OxmlError::xml(std::move(next).error()));
    if (next->is_eof()) return false;
    // The first tag settles the answer, so a fault later in the fragment is not reported.
    if (next->is_tag()) return is_word_qname(next->name, local, scope);
  }
}

Result<bool, xml::OxmlError> needs_retained_source(std::string_view tag, const WordPrefixScope& scope,
                                                   bool has_content) {
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope own, extend_namespace_scope(tag, scope));
  // Counted rather than flagged: two Word val attributes under different prefixes are more than
  // the model's single value can give back.
  size_t word_vals = 0;
  bool other = false;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& a) {
    if (!own.empty() && is_word_val_attribute(a.name, own)) {
      ++word_vals;
    } else {
      other = true;
    }
  }));
  // The tag w:sz w:val="24" counts one and nothing else, so without content it needs no source. A
  // bare w:b counts none and keeps its source, as does a tag that also declares a namespace.
  return word_vals != 1 || other || own.empty() || has_content;
}

}  // namespace tavro::oxml
