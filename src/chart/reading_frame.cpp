// Tested by tests/cpp/chart/reading_frame_test.cpp.
#include "chart/reading_frame.h"

#include <algorithm>

#include "core/str_cat.h"
#include "core/utf8.h"
#include "xml/attributes.h"
#include "xml/reader.h"
#include "xml/unescape.h"
#include "xml/writer.h"

namespace tavro::chart {

namespace {

// Resolves element names and attributes of single start tags against a scope of prefix bindings. A
// tag's own declarations are collected first and then laid over the inherited scope, while lookups
// compare URIs and so accept any prefix bound to the right one. enter_chart_element chains these
// steps into the entry check of an element and hands back the scope for its children. No state is
// kept between calls; errors pass straight up to the caller.
constexpr std::string_view kXmlnsColon = "xmlns:";

// Whole-string comparison: a longer prefix such as "c14" is not fixed and is therefore collected
// as foreign.
bool is_fixed_prefix(std::string_view p) { return p == "a" || p == "c" || p == "r"; }

// Calls visit(name, unescaped value) for every attribute of the tag in order.
template <class Visit>
Result<void, ChartError> for_each_attribute(const xml::Event& tag, Visit&& visit) {
  xml::Attributes attrs(tag);
  // One buffer serves every attribute, so the value passed to `visit` may be overwritten by the
  // next round. A visitor that keeps it must copy it.
  std::string scratch;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
    // Running out of attributes is the only successful exit; a bad name, a bad value or an error
    // from the visitor ends the walk at once.
    if (!a) return Ok{};
    TAVRO_TRY(validate_utf8(a->name));
    TAVRO_ASSIGN_OR_RETURN(std::string_view value, xml::unescape(a->value, scratch));
    TAVRO_TRY(visit(a->name, value));
  }
}

// The declared URI of `attribute_name` on the tag, or none.
Result<std::optional<std::string>, ChartError> declared(const xml::Event& tag, std::string_view attribute_name) {
  return find_attribute_value(tag, attribute_name);
}

}  // namespace

NamespaceScope chart_default_namespace_scope() {
  return {{"c", std::string(kChartNamespace)},
          {"a", std::string(kDrawingMainNamespace)},
          {"r", std::string(kRelationshipsNamespace)}};
}

// Rewriting in place keeps one entry per prefix. That matters because this search runs from the
// front and lookups run from the end; they agree only while no prefix occurs twice. Starting from
// c, a, r, binding "c" again leaves three entries, and binding "x" makes four.
void bind_namespace_prefix(NamespaceScope& scope, std::string_view prefix, std::string_view uri) {
  for (auto& b : scope) {
    if (b.prefix == prefix) {
      b.uri = std::string(uri);
      return;
    }
  }
  scope.push_back({std::string(prefix), std::string(uri)});
}

Result<NamespaceScope, ChartError> collect_xmlns_declarations(const xml::Event& tag) {
  NamespaceScope out;
  xml::Attributes attrs(tag);
  std::string scratch;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
    if (!a) break;
    std::string_view prefix;
    if (a->name == "xmlns") {
      prefix = {};
    } else if (a->name.substr(0, kXmlnsColon.size()) == kXmlnsColon) {
      // "xmlns:c" gives "c". The substr in the test above clamps to short names, so a name like
      // "id" simply fails to match.
      prefix = a->name.substr(kXmlnsColon.size());
    } else {
      continue;
    }
    // Unescaping waits until the name is known to be a declaration, so a bad escape in an ordinary
    // attribute does not fail this call.
    TAVRO_ASSIGN_OR_RETURN(std::string_view value, xml::unescape(a->value, scratch));
    out.push_back({std::string(prefix), std::string(value)});
  }
  return out;
}

Result<bool, ChartError> element_namespace_matches(const xml::Event& tag, std::string_view uri,
                                                   const NamespaceScope& scope) {
  const std::string_view prefix = xml::name_prefix(tag.name);
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope own, collect_xmlns_declarations(tag));
  // The first binding found decides, even when its URI is wrong: a tag that rebinds its own prefix
  // elsewhere gives false without consulting `scope`. An unprefixed tag matches the empty prefix,
  // the default namespace.
  for (auto it = own.rbegin(); it != own.rend(); ++it)
    if (it->prefix == prefix) return it->uri == uri;
  for (auto it = scope.rbegin(); it != scope.rend(); ++it)
    if (it->prefix == prefix) return it->uri == uri;
  return false;
}

Result<std::optional<std::string>, ChartError> chartml_local_name(const xml::Event& tag,
                                                                  const NamespaceScope& scope) {
  // "c:ser" and "x:ser" both give "ser" if their prefixes are bound to the chart namespace. A
  // foreign element is an empty result, not an error, so callers can tell it from a tag that could
  // not be read.
  TAVRO_ASSIGN_OR_RETURN(bool in_chart, element_namespace_matches(tag, kChartNamespace, scope));
  if (!in_chart) return std::optional<std::string>();
  return std::optional<std::string>(std::string(xml::local_name(tag.name)));
}

Result<NamespaceScope, ChartError> extend_namespace_scope(const NamespaceScope& inherited, const xml::Event& tag) {
  // Works on a copy, so the inherited scope stays usable for the tag's siblings.
  NamespaceScope scope = inherited;
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope own, collect_xmlns_declarations(tag));
  for (const auto& b : own) bind_namespace_prefix(scope, b.prefix, b.uri);
  return scope;
}

Result<NamespaceScope, ChartError> chart_child_namespace_scope(const NamespaceScope& inherited,
                                                               const xml::Event& tag) {
  // The defaults go in first so that everything after can override them; they only fill prefixes
  // that neither the parent nor the tag binds.
  NamespaceScope scope = chart_default_namespace_scope();
  for (const auto& b : inherited) bind_namespace_prefix(scope, b.prefix, b.uri);
  return extend_namespace_scope(scope, tag);
}

Result<std::optional<std::string>, ChartError> read_chart_fragment_root(std::string_view fragment,
                                                                        const NamespaceScope& scope) {
  xml::Reader reader(fragment);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    // Events before the first tag are passed over, and reading stops at that tag, so the rest of
    // the fragment is not examined here.
    if (ev.is_eof()) return std::optional<std::string>();
    if (ev.is_tag()) return chartml_local_name(ev, scope);
  }
}

Result<void, ChartError> check_prefix_declaration(const xml::Event& tag, std::string_view prefix,
                                                  std::string_view uri) {
  const std::string attribute = str_cat({kXmlnsColon, prefix});
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> value, declared(tag, attribute));
  // An absent declaration passes; the prefix then takes its meaning from the scope, which this
  // check does not see.
  if (value && *value != uri) return Err(chart_invalid_attribute_error(element_qualified_name(tag), attribute, *value));
  return Ok{};
}

Result<std::string, ChartError> check_own_namespace_declaration(const xml::Event& tag) {
  const std::string_view prefix = xml::name_prefix(tag.name);
  // "c:chart" looks for "xmlns:c", and "chart" looks for plain "xmlns".
  const std::string attribute = prefix.empty() ? std::string("xmlns") : str_cat({kXmlnsColon, prefix});
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> value, declared(tag, attribute));
  if (value && *value != kChartNamespace)
    return Err(chart_invalid_attribute_error(element_qualified_name(tag), "namespace", *value));
  // Needed when the tag uses another prefix: an unprefixed tag with a correct xmlns could still
  // bind c to something else.
  TAVRO_TRY(check_prefix_declaration(tag, "c", kChartNamespace));
  return std::string(prefix);
}

Result<void, ChartError> require_scope_binding(const NamespaceScope& scope, std::string_view prefix,
                                               std::string_view uri, const xml::Event& tag) {
  for (auto it = scope.rbegin(); it != scope.rend(); ++it) {
    // Only the last binding of the prefix counts; an earlier one with the right URI does not
    // rescue it.
    if (it->prefix != prefix) continue;
    if (it->uri == uri) return Ok{};
    return Err(chart_invalid_attribute_error(element_qualified_name(tag), str_cat({kXmlnsColon, prefix}), it->uri));
  }
  return Err(chart_invalid_attribute_error(element_qualified_name(tag), str_cat({kXmlnsColon, prefix}), "<missing>"));
}

Result<NamespaceScope, ChartError> enter_chart_element(const xml::Event& tag, const NamespaceScope& inherited) {
  // Runs before the namespace test so that a tag rebinding its own prefix is reported as an
  // invalid declaration, not as an unexpected element.
  TAVRO_TRY(check_own_namespace_declaration(tag));
  TAVRO_ASSIGN_OR_RETURN(bool in_chart, element_namespace_matches(tag, kChartNamespace, inherited));
  if (!in_chart) return Err(ChartError::unexpected(element_qualified_name(tag)));
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope scope, chart_child_namespace_scope(inherited, tag));
  // The earlier checks read c only from the tag itself. This one also catches a c inherited with
  // another URI, as when "x:chart" resolves correctly through x while the parent scope binds c
  // elsewhere.
  TAVRO_TRY(require_scope_binding(scope, "c", kChartNamespace, tag));
  return scope;
}

Result<std::vector<std::pair<std::string, std::string>>, ChartError> collect_foreign_bindings(
    const NamespaceScope& scope) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& b : scope) {
    if (is_fixed_prefix(b.prefix)) continue;
    TAVRO_TRY(validate_utf8(b.prefix));
    out.emplace_back(b.prefix.empty() ? std::string("xmlns") : str_cat({kXmlnsColon, b.prefix}), b.uri);
  }
  return out;
}

Result<AttributeList, ChartError> collect_element_attributes(const xml::Event& tag) {
  AttributeList out;
  TAVRO_TRY(for_each_attribute(tag, [&](std::string_view name, std::string_view value) -> Result<void, ChartError> {
    out.push_back({std::string(name), std::string(value)});
    return Ok{};
  }));
  return out;
}

Result<AttributeList, ChartError> collect_attributes_except(const xml::Event& tag, std::string_view except) {
  AttributeList out;
  TAVRO_TRY(for_each_attribute(tag, [&](std::string_view name, std::string_view value) -> Result<void, ChartError> {
    if (name != except) out.push_back({std::string(name), std::string(value)});
    return Ok{};
  }));
  return out;
}

Result<AttributeList, ChartError> collect_number_format_extra_attributes(const xml::Event& tag) {
  AttributeList out;
  TAVRO_TRY(for_each_attribute(tag, [&](std::string_view name, std::string_view value) -> Result<void, ChartError> {
    // Qualified names are compared whole, so a prefixed "x:formatCode" stays in the list.
    if (name != "formatCode" && name != "sourceLinked") out.push_back({std::string(name), std::string(value)});
    return Ok{};
  }));
  return out;
}

Result<std::optional<std::string>, ChartError> find_attribute_value(const xml::Event& tag, std::string_view name) {
  xml::Attributes attrs(tag);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
    if (!a) return std::optional<std::string>();
    // Non-matching attributes are skipped without unescaping, and the search ends at the first
    // match, so a bad escape elsewhere does not fail the lookup.
    if (a->name != name) continue;
    TAVRO_ASSIGN_OR_RETURN(std::string value, xml::unescape(a->value));
    return std::optional<std::string>(std::move(value));
  }
}

// The pointer refers into `list` and is valid only while the list lives and is not modified.
const std::string* find_attribute(const AttributeList& list, std::string_view name) {
  for (const auto& a : list)
    if (a.name == name) return &a.value;
  return nullptr;
}

Result<SplitAttributes, ChartError> split_chart_attributes(const xml::Event& tag) {
  SplitAttributes out;
  TAVRO_TRY(for_each_attribute(tag, [&](std::string_view name, std::string_view value) -> Result<void, ChartError> {
    // Must come before the classification below, which would otherwise file these three under
    // declarations. They are dropped by name, whatever URI they carry.
    if (name == "xmlns:c" || name == "xmlns:a" || name == "xmlns:r") return Ok{};
    const bool declaration = name == "xmlns" || name.substr(0, kXmlnsColon.size()) == kXmlnsColon;
    (declaration ? out.declarations : out.attributes).push_back({std::string(name), std::string(value)});
    return Ok{};
  }));
  return out;
}

// Lossy conversion cannot fail, which lets the error paths above name a tag even when its bytes
// are not valid UTF-8.
std::string element_qualified_name(const xml::Event& tag) { return utf8_lossy(tag.name); }

std::string serialize_chart_event(const xml::Event& event) {
  std::string out;
  xml::Writer(out).write(event);
  return out;
}

// Sorts indices and copies each item once at the end. The two vectors of `items` are read in
// parallel and must be equally long. Positions 2, 0, 2, 5 with `highest` 3 keep indices 0, 1, 2,
// which sort to 1, 0, 2: the two items at position 2 stay in their original order.
RetainedXml order_retained_by_position(const RetainedXml& items, uint32_t highest) {
  // A stable sort rather than one pass per position: positions grow with the number of
  // series, which the input decides.
  std::vector<size_t> order;
  for (size_t i = 0; i < items.extra_xml.size(); ++i)
    if (items.extra_xml_positions[i] <= highest) order.push_back(i);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return items.extra_xml_positions[a] < items.extra_xml_positions[b];
  });
  RetainedXml out;
  for (size_t i : order) out.add(items.extra_xml[i], items.extra_xml_positions[i]);
  return out;
}

}  // namespace tavro::chart
