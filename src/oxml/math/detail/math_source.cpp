// Tested by tests/cpp/oxml/math/retained_math_element_test.cpp.
//
// One pull-reader pass with an explicit stack of open elements. Each node is linked to
// its parent through the parent's last child, so building is linear; character data
// split by references and CDATA sections is merged into one node while it is
// contiguous.
#include "oxml/math/detail/math_source.h"

#include <algorithm>
#include <string>

#include "core/utf8.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml::detail {
namespace {

bool all_xml_space(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return xml::is_xml_space(c); });
}

}  // namespace

// Dropping the earlier pairs first keeps one pair per prefix, so redeclaring a prefix at every
// level does not lengthen the list. `prefix` and `uri` must not view strings held by `bindings`:
// the erase may destroy or move them before they are copied.
void bind_prefix(MathBindings& bindings, std::string_view prefix, std::string_view uri) {
  std::erase_if(bindings, [&](const NamespaceBinding& b) { return b.prefix == prefix; });
  bindings.push_back(NamespaceBinding{std::string(prefix), std::string(uri)});
}

// "m:r" splits into "m" and "r", "a:b:c" into "a" and "b:c". The returned namespace views a string
// of `bindings` and the local name views `qname`, so the result may outlive neither.
std::optional<std::pair<std::string_view, std::string_view>> resolve_in(std::string_view qname,
                                                                       const MathBindings& bindings) {
  const size_t colon = qname.find(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
  if (!is_valid_utf8(prefix)) return std::nullopt;
  // Walking backwards lets the innermost pair win even when a list supplied by a caller holds the
  // same prefix twice.
  for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
    if (it->prefix == prefix) return std::make_pair(std::string_view(it->namespace_uri), local);
  return std::nullopt;
}

Result<MathSource, xml::OxmlError> MathSource::parse(std::string_view source, SharedMathBindings bindings) {
  MathSource out;
  out.source_ = source;
  // Scope 0 is the caller's list; top-level elements stand in it, and scopes added later belong to
  // elements that declare namespaces.
  out.scopes_.push_back(std::move(bindings));
  xml::Reader reader(source);
  std::vector<int32_t> open;          // open elements, outermost first
  std::vector<int32_t> last_child;    // per open element, and one for the top level
  last_child.push_back(kNoNode);
  int32_t top_last = kNoNode;
  // Attaches node i to the innermost open element, so it must run before that node is itself
  // pushed on `open`. For <a><b/><c/></a>, with nodes 0, 1 and 2, it sets first_child of 0 to 1,
  // then next_sibling of 1 to 2. Top-level nodes are chained as siblings without a parent.
  const auto link = [&](int32_t i) {
    int32_t& last = open.empty() ? top_last : last_child.back();
    if (last != kNoNode) {
      out.nodes_[static_cast<size_t>(last)].next_sibling = i;
    } else if (!open.empty()) {
      out.nodes_[static_cast<size_t>(open.back())].first_child = i;
    }
    last = i;
  };
  const auto add = [&](MathNode n) {
    const auto i = static_cast<int32_t>(out.nodes_.size());
    out.nodes_.push_back(n);
    link(i);
    return i;
  };
  // Builds the node of a start or empty-element tag. The caller pushes the element afterwards, so
  // open.back() is still its parent here.
  const auto element = [&](const xml::Event& ev) -> Result<int32_t, xml::OxmlError> {
    MathNode n;
    n.begin = static_cast<uint32_t>(ev.begin);
    // For a start tag this is only the end of the tag; the matching End event moves it to the end
    // of the element.
    n.end = static_cast<uint32_t>(ev.end);
    n.tag = ev.content;
    n.local = xml::local_name(ev.name);
    n.outer_scope = open.empty() ? 0 : out.node(open.back()).scope;
    n.scope = n.outer_scope;
    const bool is_root = open.empty() && out.root_ == kNoNode;
    bool root_declares_m = false;
    // The outer list is copied at the first declaration only; an element without declarations
    // keeps its parent's scope index.
    std::optional<MathBindings> declared;  // the element's own scope, once it declares
    xml::Attributes attrs(ev);
    std::string scratch;
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
      if (!a) break;
      // The writers collect the attributes of recorded sources again; a name or value
      // they could not take fails here, so that no equation is modelled that cannot be
      // written back.
      TAVRO_TRY(validate_utf8(a->name));
      // The value may lie in `scratch`, which the next attribute reuses; bind_prefix copies it
      // before that happens.
      TAVRO_ASSIGN_OR_RETURN(std::string_view value, xml::unescape(a->value, scratch));
      std::string_view prefix;
      if (!xml::is_namespace_declaration(a->name, &prefix)) continue;
      // resolve_in refuses such a prefix as well, so binding it would have no effect on any
      // lookup.
      if (!is_valid_utf8(prefix)) continue;
      const std::string_view uri = value;
      // Checked on every element, not just the root: a single foreign binding of m clears the flag
      // for the whole source, and nothing sets it again.
      if (a->name == "xmlns:m") {
        root_declares_m = true;
        if (uri != kMathNamespace) out.m_canonical_ = false;
      }
      if (!declared) declared = out.scopes_[n.outer_scope].get();
      bind_prefix(*declared, prefix, uri);
    }
    if (declared) {
      // The index is taken before the append: the first declaring element gets scope 1, while its
      // outer_scope stays 0.
      n.scope = static_cast<uint32_t>(out.scopes_.size());
      out.scopes_.emplace_back(std::move(*declared));
    }
    // A root that does not declare m takes it from the caller's bindings. The local part "x" is
    // only there to form a name that can be looked up; an unbound m leaves the flag alone.
    if (is_root && !root_declares_m) {
      const auto m = resolve_in("m:x", out.scopes_[n.outer_scope]);
      if (m && m->first != kMathNamespace) out.m_canonical_ = false;
    }
    // Uses the scope with the element's own declarations applied, since a tag may declare the very
    // prefix it is named with.
    const auto resolved = resolve_in(ev.name, out.scopes_[n.scope]);
    n.math = resolved && resolved->first == kMathNamespace;
    n.empty_tag = ev.is_empty();
    const int32_t i = add(n);
    if (is_root) out.root_ = i;
    return i;
  };
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    switch (ev.kind) {
      case xml::EventKind::Eof:
        // Reaching the end with nothing open succeeds even when no element was seen; root() is
        // then kNoNode.
        if (!open.empty()) return Err(xml::OxmlError::missing_element("OfficeMath closing element"));
        return out;
      case xml::EventKind::Start: {
        TAVRO_ASSIGN_OR_RETURN(int32_t i, element(ev));
        open.push_back(i);
        last_child.push_back(kNoNode);
        // Tested after the push, so 128 open elements pass and the 129th start tag fails.
        // Empty-element tags never enter `open` and do not count.
        if (open.size() > kMaxMathNesting)
          return Err(xml::OxmlError::invalid_value(
              "OfficeMath XML nesting exceeds " + std::to_string(kMaxMathNesting) + " elements"));
        break;
      }
      case xml::EventKind::Empty: {
        TAVRO_TRY(element(ev));
        break;
      }
      case xml::EventKind::End:
        if (!open.empty()) {
          // Widens the range from the start tag to the whole element: in <a>x</a> it grows from
          // 0-3 to 0-8, which is what bytes() then returns.
          out.nodes_[static_cast<size_t>(open.back())].end = static_cast<uint32_t>(ev.end);
          open.pop_back();
          last_child.pop_back();
        }
        break;
      case xml::EventKind::Text:
      case xml::EventKind::CData:
      case xml::EventKind::Reference: {
        // White space written as a CDATA section or a reference is not blank, so for_each_fragment
        // still reports it.
        const bool blank = ev.kind == xml::EventKind::Text && all_xml_space(ev.content);
        const int32_t last = open.empty() ? top_last : last_child.back();
        if (last != kNoNode) {
          MathNode& prev = out.nodes_[static_cast<size_t>(last)];
          // Pieces merge only when their bytes touch: a&amp;b becomes one node over bytes 0-7. A
          // comment or element in between is itself the last child, so the text after it starts a
          // new node.
          if (prev.kind == MathNodeKind::CharData && prev.end == ev.begin) {
            prev.end = static_cast<uint32_t>(ev.end);
            // One piece that is not blank makes the merged run count as a fragment.
            prev.blank = prev.blank && blank;
            break;
          }
        }
        MathNode n;
        n.kind = MathNodeKind::CharData;
        n.blank = blank;
        n.begin = static_cast<uint32_t>(ev.begin);
        n.end = static_cast<uint32_t>(ev.end);
        add(n);
        break;
      }
      case xml::EventKind::Comment:
      case xml::EventKind::Pi: {
        MathNode n;
        n.kind = ev.kind == xml::EventKind::Comment ? MathNodeKind::Comment : MathNodeKind::Pi;
        n.begin = static_cast<uint32_t>(ev.begin);
        n.end = static_cast<uint32_t>(ev.end);
        add(n);
        break;
      }
      default:
        break;  // declarations and document types carry nothing of an equation
    }
  }
}

std::vector<int32_t> MathSource::fragments(int32_t parent) const {
  std::vector<int32_t> out;
  for_each_fragment(parent, [&](int32_t c) { out.push_back(c); });
  return out;
}

Result<std::vector<std::pair<std::string, std::string>>, xml::OxmlError> MathSource::attributes(
    int32_t element) const {
  std::vector<std::pair<std::string, std::string>> out;
  xml::Attributes attrs(node(element).tag, 0, false);
  attrs.set_check_duplicates(false);  // checked when the source was read
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
    if (!a) break;
    TAVRO_TRY(validate_utf8(a->name));
    TAVRO_ASSIGN_OR_RETURN(std::string value, xml::unescape(a->value));
    out.emplace_back(std::string(a->name), std::move(value));
  }
  return out;
}

// Fills the attributes and inherited bindings only; the lists of children stay empty for the
// caller. The bindings are those outside the element, because its own declarations are already
// among the attributes.
Result<Preservation, xml::OxmlError> MathSource::scan(int32_t element) const {
  Preservation p;
  TAVRO_ASSIGN_OR_RETURN(p.attributes, attributes(element));
  p.inherited_bindings = bindings(node(element).outer_scope);
  return p;
}

Result<std::optional<std::string>, xml::OxmlError> MathSource::math_attribute(int32_t element,
                                                                            std::string_view local) const {
  const MathNode& n = node(element);
  xml::Attributes attrs(n.tag, 0, false);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
    if (!a) return std::optional<std::string>();
    // An unprefixed attribute is in no namespace, but resolve_in would give it the default one, so
    // it is skipped before the lookup.
    if (a->name.find(':') == std::string_view::npos) continue;
    const auto r = resolve_in(a->name, bindings(n.scope));
    if (!r || r->first != kMathNamespace || r->second != local) continue;
    TAVRO_ASSIGN_OR_RETURN(std::string value, xml::unescape(a->value));
    return std::optional<std::string>(std::move(value));
  }
}

// Looks at direct children only and compares the resolved namespace, so any prefix bound to
// OfficeMath matches.
int32_t MathSource::find_math_child(int32_t parent, std::string_view local) const {
  for (int32_t c = node(parent).first_child; c != kNoNode; c = node(c).next_sibling) {
    const MathNode& n = node(c);
    if (n.kind == MathNodeKind::Element && n.math && n.local == local) return c;
  }
  return kNoNode;
}

}  // namespace tavro::oxml::detail
