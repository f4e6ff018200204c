// Tested by tests/cpp/oxml/math/retained_math_element_test.cpp.
//
// The string forms parse their input once (detail::MathSource) and answer from its
// nodes; the node forms are shared with the equation readers, so both read a container
// by the same rules.
#include "oxml/math/retained_math_element.h"

#include <algorithm>

#include "oxml/math/detail/math_containers.h"
#include "oxml/math/detail/math_source.h"
#include "oxml/math/math_property_values.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace detail {
namespace {

// Gives the place of the first entry equal to `name`. The result is optional because 0 is a real
// place. Callers use it as a rank in schema order, both for position codes and for order checks.
std::optional<size_t> index_of(std::span<const std::string_view> list, std::string_view name) {
  const auto it = std::find(list.begin(), list.end(), name);
  return it == list.end() ? std::nullopt : std::optional<size_t>(static_cast<size_t>(it - list.begin()));
}

}  // namespace

// Decides whether a child can be held as a typed value, by checking its attributes first and its
// value second. Attributes with another local name do not influence the answer. `child` is taken
// as given and not compared with the node's own name, so the caller must pass a matching pair.
Result<bool, xml::OxmlError> check_property_child(const MathSource& src, std::string_view container,
                                                std::string_view child, int32_t node) {
  const std::string_view attribute = math_property_value_attribute(container, child);
  const MathNode& n = src.node(node);
  xml::Attributes attrs(n.tag, 0, false);
  size_t counted = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
    if (!a) break;
    // Declarations have to be passed over before the local names are compared: `xmlns:val` has the
    // local part `val` and would otherwise be taken for a value attribute.
    if (xml::is_namespace_declaration(a->name)) continue;
    // The local part is what follows the first colon, as everywhere a name is resolved:
    // the writer then replaces exactly the attributes counted here.
    if (xml::local_name(a->name) != attribute) continue;
    // An unprefixed attribute belongs to no namespace, so the child is refused and its bytes can
    // be retained instead.
    if (a->name.find(':') == std::string_view::npos) return false;
    const auto r = resolve_in(a->name, src.bindings(n.scope));
    if (!r || r->first != kMathNamespace) return false;
    ++counted;
  }
  // Two prefixes may be bound to the same namespace, so `m:val` and `x:val` can both get this far
  // on one element. One typed value could not stand for both. A count of zero is let through and
  // settled by the implied value below.
  if (counted > 1) return false;
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> value, src.math_attribute(node, attribute));
  // Only a missing `val` may be filled in from the implied value. Any other value attribute that
  // is absent stays empty, and the acceptance check is asked about exactly that.
  if (!value && attribute == "val") {
    if (const auto implied = implied_math_property_value(container, child)) value = std::string(*implied);
  }
  return math_property_value_accepted(container, child,
                                      value ? std::optional<std::string_view>(*value) : std::nullopt);
}

// Walks the fragments in document order, and each ends up in exactly one list: captured as a
// modelled child, or kept raw with a position code. The code for schema index j is 3j+1 for a raw
// child standing in that slot and 3j+2 for what follows the slot; 0 means no schema child came
// before. With j = 2, a refused child gets 7, and a foreign element or text after it gets 8.
Result<Preservation, xml::OxmlError> classify_property_container(const MathSource& src, int32_t container_node,
                                                               std::string_view container,
                                                               std::span<const std::string_view> modelled,
                                                               bool check_values) {
  TAVRO_ASSIGN_OR_RETURN(Preservation p, src.scan(container_node));
  const std::span<const std::string_view> schema = math_property_schema_children(container);
  // These are the bindings with the container's own declarations applied. Each captured child
  // stores them so that its bytes can later be parsed alone.
  const SharedMathBindings& inner = src.bindings(src.node(container_node).scope);
  std::vector<std::string_view> captured;
  std::optional<size_t> last;  // schema index of the last schema child seen
  for (const int32_t c : src.fragments(container_node)) {
    const MathNode& n = src.node(c);
    const std::string_view bytes = src.bytes(c);
    // The default for text, foreign elements and names outside the schema: directly after the last
    // schema child seen, or 0 when there was none.
    size_t code = last ? 3 * *last + 2 : 0;
    if (n.kind == MathNodeKind::Element && n.math) {
      // Only captured names count as repeats. When the first child of a name is refused for its
      // value, a later one of the same name can still be captured.
      const bool repeat = std::find(captured.begin(), captured.end(), n.local) != captured.end();
      if (!repeat && index_of(modelled, n.local)) {
        bool take = true;
        if (check_values) {
          TAVRO_ASSIGN_OR_RETURN(take, check_property_child(src, container, n.local, c));
        }
        if (take) {
          captured.push_back(n.local);
          new_preserved_child(p, n.local, bytes, inner);
          // Set for captured children too, so that raw content following them is anchored behind
          // their slot.
          last = index_of(schema, n.local);
          continue;
        }
      }
      // A schema child that was not captured takes its own slot, 3j+1. A repeat of a captured one
      // goes behind it, 3j+2, because the typed item already fills the slot. With j = 0 these are
      // 1 and 2.
      if (const std::optional<size_t> j = index_of(schema, n.local)) {
        code = 3 * *j + (repeat ? 2 : 1);
        last = j;
      }
    }
    p.property_raw_children.push_back(MathRawChild{code, std::string(bytes)});
  }
  return p;
}

// Looks at `val` only, then at the implied value. An absent child and a child with neither value
// both give nothing, so a caller that must tell them apart has to look for the child itself.
Result<std::optional<std::string>, xml::OxmlError> read_property_value(const MathSource& src, int32_t container_node,
                                                                     std::string_view container,
                                                                     std::string_view child) {
  const int32_t c = src.find_math_child(container_node, child);
  if (c == kNoNode) return std::optional<std::string>();
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> value, src.math_attribute(c, "val"));
  if (value) return value;
  if (const auto implied = implied_math_property_value(container, child))
    return std::optional<std::string>(std::string(*implied));
  return std::optional<std::string>();
}

Result<std::optional<bool>, xml::OxmlError> read_on_off_child(const MathSource& src, int32_t container_node,
                                                            std::string_view child) {
  const int32_t c = src.find_math_child(container_node, child);
  // Absence of the child has to be settled before its attribute is read: no child gives nothing,
  // while a child without `val` means true.
  if (c == kNoNode) return std::optional<bool>();
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> value, src.math_attribute(c, "val"));
  if (!value) return std::optional<bool>(true);
  return parse_on_off(*value);
}

// Holds when the known children stand in strictly rising order and each passes the value check.
// Text, foreign elements and unknown names are skipped and do not make it fail. An empty container
// passes.
Result<bool, xml::OxmlError> container_is_modelable(const MathSource& src, int32_t container_node,
                                                  std::string_view container) {
  const std::span<const std::string_view> known = math_property_known_children(container);
  std::optional<size_t> last;
  for (const int32_t c : src.fragments(container_node)) {
    const MathNode& n = src.node(c);
    if (n.kind != MathNodeKind::Element || !n.math) continue;
    const std::optional<size_t> j = index_of(known, n.local);
    if (!j) continue;
    // The comparison refuses equality as well, which catches duplicates: indices 0, 2, 2 fail at
    // the second 2, and 0, 3, 1 fail at the 1.
    if (last && *j <= *last) return false;
    TAVRO_ASSIGN_OR_RETURN(bool ok, check_property_child(src, container, n.local, c));
    if (!ok) return false;
    last = j;
  }
  return true;
}

}  // namespace detail

namespace {

// Parsing succeeds on input that holds no element and leaves the root unset. This turns that case
// into an error before the root is used as a node index.
Result<int32_t, xml::OxmlError> require_root(const detail::MathSource& src) {
  if (src.root() == detail::kNoNode) return Err(xml::OxmlError::missing_element("OfficeMath element"));
  return src.root();
}

}  // namespace

// Name and bytes are copied into strings, so the entry does not depend on the buffer or parsed
// source they came from.
void new_preserved_child(Preservation& p, std::string_view name, std::string_view raw, SharedMathBindings bindings) {
  p.modeled_children.push_back(PreservedChild{std::string(name), std::string(raw), std::move(bindings)});
}

// The first entry wins when a name occurs twice. The pointer leads into the vector of `p`, so
// adding a child to `p` may invalidate it.
const PreservedChild* find_modelled_child(const Preservation& p, std::string_view name) {
  for (const PreservedChild& c : p.modeled_children)
    if (c.name == name) return &c;
  return nullptr;
}

bool has_modelled_child(const Preservation& p, std::string_view name) { return find_modelled_child(p, name); }

Result<ScannedMathElement, xml::OxmlError> scan_retained_math_element(std::string_view raw,
                                                                    const MathBindings& bindings) {
  TAVRO_ASSIGN_OR_RETURN(detail::MathSource src, detail::MathSource::parse(raw, bindings));
  TAVRO_ASSIGN_OR_RETURN(int32_t root, require_root(src));
  ScannedMathElement out;
  TAVRO_ASSIGN_OR_RETURN(out.preservation, src.scan(root));
  out.child_bindings = src.bindings(src.node(root).scope).get();
  // The fragments are copied into owned strings because `src` ends with this call.
  src.for_each_fragment(root, [&](int32_t c) { out.children.emplace_back(src.bytes(c)); });
  return out;
}

std::optional<std::pair<std::string, std::string>> resolve_prefix_namespace(std::string_view qname,
                                                                          const MathBindings& bindings) {
  const auto r = detail::resolve_in(qname, bindings);
  if (!r) return std::nullopt;
  return std::make_pair(std::string(r->first), std::string(r->second));
}

// Reads events only up to the first tag instead of parsing the whole input, so errors further on
// go unreported here.
Result<std::optional<std::pair<std::string, std::string>>, xml::OxmlError> resolve_first_element_name(
    std::string_view raw, const MathBindings& bindings) {
  using Name = std::optional<std::pair<std::string, std::string>>;
  xml::Reader reader(raw);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    if (ev.is_eof()) return Name();
    if (!ev.is_tag()) continue;
    // A cheap text search that spares copying the bindings and reading the attributes. A chance
    // match inside an attribute value only leads to the slower path, which binds real declarations
    // alone. On the quick path malformed attributes are not noticed.
    if (ev.raw_attributes().find("xmlns") == std::string_view::npos) return resolve_prefix_namespace(ev.name, bindings);
    // An element's declarations apply to its own name, so they must be bound before it is
    // resolved. The copy keeps the caller's bindings unchanged.
    MathBindings own = bindings;
    xml::Attributes attrs(ev);
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
      if (!a) break;
      std::string_view prefix;
      if (!xml::is_namespace_declaration(a->name, &prefix) || !is_valid_utf8(prefix)) continue;
      // Unescaped first, so that a namespace written with character references still compares
      // equal to the plain one.
      TAVRO_ASSIGN_OR_RETURN(std::string uri, xml::unescape(a->value));
      detail::bind_prefix(own, prefix, uri);
    }
    return resolve_prefix_namespace(ev.name, own);
  }
}

Result<std::optional<std::string>, xml::OxmlError> resolve_math_element_name(std::string_view raw,
                                                                           const MathBindings& bindings) {
  TAVRO_ASSIGN_OR_RETURN(auto name, resolve_first_element_name(raw, bindings));
  if (!name || name->first != kMathNamespace) return std::optional<std::string>();
  return std::optional<std::string>(utf8_lossy(name->second));
}

Result<bool, xml::OxmlError> is_math_element_named(std::string_view raw, const MathBindings& bindings,
                                                   std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(auto name, resolve_first_element_name(raw, bindings));
  return name && name->first == kMathNamespace && name->second == local;
}

// The test is on namespace and local name: `x:mathPr` passes when `x` is bound to the OfficeMath
// namespace. The `m:` appears only in the error text.
Result<void, xml::OxmlError> check_canonical_math_prefix(std::string_view raw, const MathBindings& bindings,
                                                         std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(bool named, is_math_element_named(raw, bindings, local));
  if (!named) return Err(xml::OxmlError::missing_element("m:" + std::string(local)));
  return Ok{};
}

Result<Preservation, xml::OxmlError> read_retained_property_container(std::string_view raw,
                                                                    const MathBindings& bindings,
                                                                    std::string_view container,
                                                                    std::span<const std::string_view> modelled,
                                                                    bool check_values) {
  TAVRO_ASSIGN_OR_RETURN(detail::MathSource src, detail::MathSource::parse(raw, bindings));
  TAVRO_ASSIGN_OR_RETURN(int32_t root, require_root(src));
  return detail::classify_property_container(src, root, container, modelled, check_values);
}

Result<std::optional<std::string>, xml::OxmlError> math_attribute_value(std::string_view raw,
                                                                      SharedMathBindings bindings,
                                                                      std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(detail::MathSource src, detail::MathSource::parse(raw, std::move(bindings)));
  // Input without an element gives nothing here, where the neighbouring functions that call
  // `require_root` return an error.
  if (src.root() == detail::kNoNode) return std::optional<std::string>();
  return src.math_attribute(src.root(), local);
}

Result<std::optional<bool>, xml::OxmlError> read_on_off_property_child(std::string_view raw,
                                                                     const MathBindings& bindings,
                                                                     std::string_view child) {
  TAVRO_ASSIGN_OR_RETURN(detail::MathSource src, detail::MathSource::parse(raw, bindings));
  TAVRO_ASSIGN_OR_RETURN(int32_t root, require_root(src));
  return detail::read_on_off_child(src, root, child);
}

// Here `raw` is the child itself, not its container, so the parsed root is the node to check.
Result<bool, xml::OxmlError> check_math_property_child(std::string_view container, std::string_view child,
                                                     std::string_view raw, const MathBindings& bindings) {
  TAVRO_ASSIGN_OR_RETURN(detail::MathSource src, detail::MathSource::parse(raw, bindings));
  TAVRO_ASSIGN_OR_RETURN(int32_t root, require_root(src));
  return detail::check_property_child(src, container, child, root);
}

}  // namespace tavro::oxml
