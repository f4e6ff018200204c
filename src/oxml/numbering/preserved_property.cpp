// Tested by tests/cpp/oxml/numbering/preserved_property_test.cpp.
//
// Each builder splits its element into children once (split_property_element or
// split_tabs_element), sorts its attributes into declarations, modelled and kept ones
// by the level vocabulary, and writes what is left with a fresh event writer. A
// composite's modelled children are handed to the builder again one level deeper; the
// depth is bounded by kMaxPropertyDepth, so the recursion is too.
#include "oxml/numbering/preserved_property.h"

#include <algorithm>

#include "core/str_cat.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/next_event.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/namespaces.h"
#include "oxml/common/property_reading.h"
#include "xml/capture.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

// An element's attributes sorted as the residuals need them.
struct SortedAttributes {
  // Namespace declarations in tag order. build_preserved_property writes them ahead of the kept
  // attributes, so prefixes used by those attributes or by the raw children stay bound.
  std::vector<PropertyAttribute> declarations;
  // Attributes the level vocabulary does not know for this element. One entry here is enough for a
  // residual to be written; declarations have no such weight.
  std::vector<PropertyAttribute> kept;
  std::vector<PropertyAttribute> in_order;  // declarations and kept ones, as they stood
};

// A declaration is recognised before the vocabulary is asked, so it cannot be dropped as modelled.
// `scope` must already include the tag's own declarations, since they may bind the prefixes of its
// attributes. With xmlns:x, a modelled w:val and an unmodelled x:a, the result is declarations
// {xmlns:x}, kept {x:a} and in_order {xmlns:x, x:a}.
Result<SortedAttributes, xml::OxmlError> sort_attributes(std::string_view tag, const WordPrefixScope& scope,
                                                         PropertyContainerKind kind, std::string_view local) {
  SortedAttributes out;
  TAVRO_TRY(detail::for_each_decoded_attribute(
      tag, [&](const xml::Attribute& a, std::string value) -> Result<void, xml::OxmlError> {
        PropertyAttribute attribute{std::string(a.name), std::move(value)};
        if (a.name == "xmlns" || a.name.starts_with("xmlns:")) {
          out.declarations.push_back(attribute);
          out.in_order.push_back(std::move(attribute));
          return Ok{};
        }
        if (is_modelled_property_attribute(a.name, local, scope, kind)) return Ok{};
        out.kept.push_back(attribute);
        out.in_order.push_back(std::move(attribute));
        return Ok{};
      }));
  return out;
}

// Leaves the tag open: the caller has to follow with finish_empty or finish_start before it writes
// content.
void begin_element(xml::Writer& w, std::string_view name, const std::vector<PropertyAttribute>& attributes) {
  w.begin_tag(name);
  for (const PropertyAttribute& a : attributes) w.attribute(a.first, a.second);
}

// The raw bytes of a child: captured whole, or its empty-element tag again.
Result<std::string, xml::OxmlError> child_bytes(xml::Reader& reader, const xml::Event& ev) {
  // The capture consumes events through the child's matching end tag, so the caller's loop goes on
  // at the next sibling and the end event it meets belongs to the parent.
  if (ev.is_start()) return xml::capture_element_as_raw_xml(reader, ev);
  return xml::serialize_empty_element(ev.content);
}

}  // namespace

Result<ElementStart, xml::OxmlError> read_first_element_start(std::string_view bytes) {
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Err(detail::invalid_value("property child contains no element"));
    if (ev.is_tag()) return ElementStart{std::string(ev.content), std::string(ev.name), ev.is_empty()};
  }
}

std::optional<std::string_view> qualified_name_prefix(const ElementStart& start) {
  const size_t colon = start.name.find(':');
  // No colon gives nullopt, which merge_property_element turns into an error; "w:ind" gives "w".
  if (colon == std::string::npos) return std::nullopt;
  return std::string_view(start.name).substr(0, colon);
}

// Goes through the writer event by event, where append_raw takes the bytes as one piece. A
// fragment without events writes nothing and succeeds.
Result<void, xml::OxmlError> copy_fragment_events(xml::Writer& writer, std::string_view bytes) {
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Ok{};
    writer.write(ev);
  }
}

// Positions are slots in the schema, made for a walk that writes unmodelled children before the
// modelled one at the same slot. With schema {a, b, c}, b modelled and c not, the Word children b
// and c among foreign x, y, z in the order x b y c z give x at 1, b at 1, y and c at 2, z at 3.
// `scope` is the one outside the element; its own declarations are added here.
Result<PropertyElementSplit, xml::OxmlError> split_property_element(std::string_view bytes, std::string_view local,
                                                                    std::span<const std::string_view> schema,
                                                                    std::span<const std::string_view> modelled,
                                                                    const WordPrefixScope& scope) {
  PropertyElementSplit out;
  xml::Reader reader(bytes);
  xml::Event root;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(root, detail::next_event(reader));
    if (root.is_eof()) {
      out.name = qualified_name("w", local);
      // The start tag is filled in as well, so a caller that writes start_raw(start_tag) and later
      // end(name) still gets a balanced element.
      out.start_tag = out.name;
      return out;
    }
    if (root.is_tag()) break;
  }
  out.name = std::string(root.name);
  out.start_tag = std::string(root.content);
  if (root.is_empty()) return out;
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope root_scope, extend_namespace_scope(root.content, scope));
  // Children without a schema index wait here until the next known child supplies one.
  std::vector<std::string> pending;
  std::optional<uint64_t> last;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof() || ev.is_end()) break;  // the children are captured whole
    // Text and comments directly under the element enter neither list.
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child_scope, extend_namespace_scope(ev.content, root_scope));
    TAVRO_ASSIGN_OR_RETURN(std::string raw, child_bytes(reader, ev));
    const std::string_view child = xml::local_name(ev.name);
    // The namespace decides together with the local name: a child of another namespace that
    // happens to share a property's local name stays unmodelled.
    const bool word = is_word_qname(ev.name, child, child_scope);
    const std::optional<uint64_t> index = word ? property_schema_index(schema, child) : std::nullopt;
    if (!index) {
      pending.push_back(std::move(raw));
      continue;
    }
    // Flushed before the known child itself is stored, so that entries sharing a position keep
    // their source order.
    for (std::string& p : pending) out.unmodelled_children.emplace_back(*index, std::move(p));
    pending.clear();
    if (property_names_contain(modelled, child)) {
      out.modelled_children.emplace_back(*index, std::move(raw));
    } else {
      out.unmodelled_children.emplace_back(*index, std::move(raw));
    }
    last = index;
  }
  // Trailing children go one past the last known child seen. If that was the last schema entry,
  // the position equals schema.size(), which is why the walks over positions run up to and
  // including that value.
  for (std::string& p : pending) out.unmodelled_children.emplace_back(last ? *last + 1 : 0, std::move(p));
  return out;
}

// Unlike split_property_element, a fragment without an element is an error here. Foreign children
// are placed by the number of tab stops before them, not by schema index: for x, tab, tab, y the
// slots are x at 0 and y at 2.
Result<TabsSplit, xml::OxmlError> split_tabs_element(std::string_view bytes, const WordPrefixScope& scope) {
  TabsSplit out;
  xml::Reader reader(bytes);
  xml::Event root;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(root, detail::next_event(reader));
    if (root.is_eof()) return Err(detail::invalid_value("repeated property contains no element"));
    if (root.is_tag()) break;
  }
  out.start_tag = std::string(root.content);
  // Kept in the result because the raw tab strings are read again on their own later, and their
  // prefixes may be declared on the tabs element.
  TAVRO_ASSIGN_OR_RETURN(out.scope, extend_namespace_scope(root.content, scope));
  if (root.is_empty()) return out;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof() || ev.is_end()) break;
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child_scope, extend_namespace_scope(ev.content, out.scope));
    TAVRO_ASSIGN_OR_RETURN(std::string raw, child_bytes(reader, ev));
    if (is_word_qname(ev.name, "tab", child_scope)) {
      out.tabs.push_back(std::move(raw));
    } else {
      out.other_children.emplace_back(out.tabs.size(), std::move(raw));
    }
  }
  return out;
}

// The result uses the preserve prefix without declaring it; the element that receives it does so
// through declare_preserved_namespace. For a leaf with xmlns:x, a modelled w:val and x:a, the
// output is a preservedProperty element with xmlns:x and x:a.
Result<std::optional<std::string>, xml::OxmlError> build_preserved_property(std::string_view bytes,
                                                                            const WordPrefixScope& scope,
                                                                            PropertyContainerKind kind,
                                                                            std::string_view preserve_prefix) {
  TAVRO_ASSIGN_OR_RETURN(ElementStart start, read_first_element_start(bytes));
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope own, extend_namespace_scope(start.tag, scope));
  const std::string_view local = xml::local_name(start.name);
  TAVRO_ASSIGN_OR_RETURN(SortedAttributes attributes, sort_attributes(start.tag, own, kind, local));
  // The empty schema and modelled lists leave each child unindexed, so the whole content lands in
  // unmodelled_children in source order. The outer `scope` is passed, since the split adds the
  // element's own declarations itself.
  TAVRO_ASSIGN_OR_RETURN(PropertyElementSplit split, split_property_element(bytes, local, {}, {}, scope));
  if (attributes.kept.empty() && split.unmodelled_children.empty()) return std::optional<std::string>();
  std::vector<PropertyAttribute> written = std::move(attributes.declarations);
  written.insert(written.end(), attributes.kept.begin(), attributes.kept.end());
  std::string out;
  xml::Writer w(out);
  const std::string name = qualified_name(preserve_prefix, "preservedProperty");
  begin_element(w, name, written);
  if (split.unmodelled_children.empty()) {
    w.finish_empty();
  } else {
    w.finish_start();
    for (const auto& child : split.unmodelled_children) w.append_raw(child.second);
    w.end(name);
  }
  return std::optional<std::string>(std::move(out));
}

// Each tab stop is treated as a leaf and may leave a preservedProperty at its old place among the
// foreign children.
Result<std::optional<std::string>, xml::OxmlError> build_tabs_residual(std::string_view bytes,
                                                                       const WordPrefixScope& scope,
                                                                       PropertyContainerKind kind,
                                                                       std::string_view word_prefix,
                                                                       const PreserveContext& context) {
  TAVRO_ASSIGN_OR_RETURN(ElementStart start, read_first_element_start(bytes));
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope own, extend_namespace_scope(start.tag, scope));
  TAVRO_ASSIGN_OR_RETURN(SortedAttributes attributes, sort_attributes(start.tag, own, kind, "tabs"));
  TAVRO_ASSIGN_OR_RETURN(TabsSplit split, split_tabs_element(bytes, scope));
  std::vector<std::optional<std::string>> residuals;
  bool any = false;
  for (const std::string& tab : split.tabs) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> r,
                           build_preserved_property(tab, split.scope, kind, context.preserve_prefix));
    any = any || r.has_value();
    // Stops without a residual are stored too, so that index i here stays the i-th stop and
    // matches the slots of other_children.
    residuals.push_back(std::move(r));
  }
  if (split.other_children.empty() && !any && attributes.kept.empty()) return std::optional<std::string>();
  std::vector<PropertyAttribute> written = std::move(attributes.in_order);
  // Only residuals of stops use the preserve prefix; with foreign children or kept attributes
  // alone the attributes go out as they stood.
  if (any) written = declare_preserved_namespace(std::move(written), context, collect_recorded_bindings(scope));
  std::string out;
  xml::Writer w(out);
  const std::string name = qualified_name(word_prefix, "tabs");
  begin_element(w, name, written);
  w.finish_start();
  // The other children stand in slot order, so one pass hands them out.
  size_t next = 0;
  // Runs one slot past the last stop to reach the children behind it. With two stops, x before the
  // second and a residual for the first, slot 0 writes the residual, slot 1 writes x and slot 2
  // finds nothing.
  for (size_t slot = 0; slot <= split.tabs.size(); ++slot) {
    for (; next < split.other_children.size() && split.other_children[next].first == slot; ++next)
      w.append_raw(split.other_children[next].second);
    if (slot < residuals.size() && residuals[slot]) w.append_raw(*residuals[slot]);
  }
  w.end(name);
  return std::optional<std::string>(std::move(out));
}

// Chooses between three forms: tabs, a leaf when the schema is empty, and a composite, which calls
// itself for its modelled children. `kind` selects the vocabulary and is passed by value, so a
// change made below does not reach the siblings.
Result<std::optional<std::string>, xml::OxmlError> build_property_residual(std::string_view bytes,
                                                                           const WordPrefixScope& scope,
                                                                           PropertyContainerKind kind,
                                                                           std::string_view word_prefix, size_t depth,
                                                                           const PreserveContext& context) {
  // Checked before any parsing, so nesting beyond the limit ends in an error instead of deeper
  // recursion.
  if (depth >= kMaxPropertyDepth) return Err(property_depth_exceeded());
  TAVRO_ASSIGN_OR_RETURN(ElementStart start, read_first_element_start(bytes));
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope own, extend_namespace_scope(start.tag, scope));
  const std::string local(xml::local_name(start.name));
  if (local == "tabs") return build_tabs_residual(bytes, scope, kind, word_prefix, context);
  std::span<const std::string_view> schema, modelled;
  if (local == "pPr" && kind == PropertyContainerKind::Paragraph) {
    schema = container_schema_order(kind);
    modelled = container_modelled_children(kind);
  } else if (local == "rPr") {
    // Run properties nested in a paragraph container are judged by the run vocabulary from here
    // down, attributes included.
    kind = PropertyContainerKind::Run;
    schema = container_schema_order(kind);
    modelled = container_modelled_children(kind);
  } else {
    schema = property_child_schema_order(local);
    modelled = modelled_property_children(local);
  }
  if (schema.empty()) return build_preserved_property(bytes, scope, kind, context.preserve_prefix);
  TAVRO_ASSIGN_OR_RETURN(SortedAttributes attributes, sort_attributes(start.tag, own, kind, local));
  TAVRO_ASSIGN_OR_RETURN(PropertyElementSplit split, split_property_element(bytes, local, schema, modelled, scope));
  std::vector<std::pair<uint64_t, std::string>> residuals;
  for (const auto& child : split.modelled_children) {
    // Children get `own`, the scope with this element's declarations, because their raw bytes no
    // longer show what the parent declared.
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> r,
                           build_property_residual(child.second, own, kind, word_prefix, depth + 1, context));
    if (r) residuals.emplace_back(child.first, std::move(*r));
  }
  if (split.unmodelled_children.empty() && residuals.empty() && attributes.kept.empty())
    return std::optional<std::string>();
  std::vector<PropertyAttribute> written = std::move(attributes.in_order);
  if (!residuals.empty())
    written = declare_preserved_namespace(std::move(written), context, collect_recorded_bindings(scope));
  std::string out;
  xml::Writer w(out);
  // The name takes the caller's word prefix, whatever prefix the source element had.
  const std::string name = qualified_name(word_prefix, local);
  begin_element(w, name, written);
  if (split.unmodelled_children.empty() && residuals.empty()) {
    w.finish_empty();
    return std::optional<std::string>(std::move(out));
  }
  w.finish_start();
  // At one position the unmodelled children come first, matching the split, which gives a foreign
  // child the index of the known child after it.
  for (uint64_t p = 0; p <= schema.size(); ++p) {
    for (const auto& child : split.unmodelled_children)
      if (child.first == p) w.append_raw(child.second);
    for (const auto& r : residuals)
      if (r.first == p) w.append_raw(r.second);
  }
  w.end(name);
  return std::optional<std::string>(std::move(out));
}

std::vector<PropertyAttribute> declare_preserved_namespace(std::vector<PropertyAttribute> attributes,
                                                           const PreserveContext& context,
                                                           const std::vector<NamespaceBinding>& in_scope) {
  const std::string& p = context.preserve_prefix;
  const std::string& m = context.markup_compatibility_prefix;
  // The element's own declarations decide first, the last one first; then the scope.
  auto resolves_to_mc = [&](std::string_view prefix) {
    // The nearest declaration settles the matter even when it binds another namespace: the search
    // then returns false and does not go on to the outer scope.
    const std::string declaration = str_cat({"xmlns:", prefix});
    for (auto it = attributes.rbegin(); it != attributes.rend(); ++it)
      if (it->first == declaration) return it->second == kMarkupCompatibilityNamespace;
    for (auto it = in_scope.rbegin(); it != in_scope.rend(); ++it)
      if (it->prefix == prefix) return it->namespace_uri == kMarkupCompatibilityNamespace;
    return false;
  };
  auto is_ignorable = [&](const PropertyAttribute& a) {
    // Matched by namespace, not by the literal prefix, so an Ignorable under a different prefix
    // bound to markup compatibility counts. An unprefixed one does not.
    const size_t colon = a.first.find(':');
    return colon != std::string::npos && a.first.substr(colon + 1) == "Ignorable" &&
           resolves_to_mc(std::string_view(a.first).substr(0, colon));
  };
  std::vector<bool> ignorable;  // decided before any attribute moves
  for (const PropertyAttribute& a : attributes) ignorable.push_back(is_ignorable(a));
  std::vector<std::string> tokens;
  bool had_ignorable = false;
  // Collects the prefixes of each Ignorable attribute without repeats, in order of first
  // appearance. "x y" and "y z" give x, y, z, and with the default preserve prefix the joined
  // value is "x y z tavroPreserve".
  for (size_t k = 0; k < attributes.size(); ++k) {
    if (!ignorable[k]) continue;
    const PropertyAttribute& a = attributes[k];
    had_ignorable = true;
    size_t i = 0;
    const std::string& v = a.second;
    while (i < v.size()) {
      while (i < v.size() && xml::is_xml_space(v[i])) ++i;
      size_t j = i;
      while (j < v.size() && !xml::is_xml_space(v[j])) ++j;
      if (j > i) {
        std::string token = v.substr(i, j - i);
        if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) tokens.push_back(std::move(token));
      }
      i = j;
    }
  }
  if (std::find(tokens.begin(), tokens.end(), p) == tokens.end()) tokens.push_back(p);
  std::string joined;
  for (const std::string& t : tokens) joined += joined.empty() ? t : " " + t;
  std::vector<PropertyAttribute> out;
  bool first_ignorable = true;
  for (size_t k = 0; k < attributes.size(); ++k) {
    PropertyAttribute& a = attributes[k];
    // The first one keeps its name and place and takes the joined list; its prefix already
    // resolves, so no further declaration is needed for it.
    if (ignorable[k]) {
      if (!first_ignorable) continue;
      first_ignorable = false;
      a.second = joined;
    }
    out.push_back(std::move(a));
  }
  auto has = [&](const std::string& name) {
    return std::any_of(out.begin(), out.end(), [&](const PropertyAttribute& a) { return a.first == name; });
  };
  const std::string preserve_declaration = str_cat({"xmlns:", p});
  // Looks at the element's own attributes only. A binding inherited from outside does not count,
  // so the element carries the declaration itself.
  if (!has(preserve_declaration)) out.emplace_back(preserve_declaration, std::string(kPreservedPropertyNamespace));
  if (!had_ignorable) {
    const std::string mc_declaration = str_cat({"xmlns:", m});
    if (!has(mc_declaration)) out.emplace_back(mc_declaration, std::string(kMarkupCompatibilityNamespace));
    out.emplace_back(str_cat({m, ":Ignorable"}), joined);
  }
  return out;
}

}  // namespace tavro::oxml
