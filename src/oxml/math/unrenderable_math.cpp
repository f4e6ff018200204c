// Tested by tests/cpp/oxml/math/unrenderable_math_test.cpp.
#include "oxml/math/unrenderable_math.h"

#include "oxml/math/math_property_values.h"
#include "oxml/math/retained_math_element.h"

namespace tavro::oxml {
namespace {

// Walks a math tree down from an equation through its elements to their arguments, and from an
// argument back into elements, looking for retained XML the layout cannot draw. At each node the
// cheap look at its own retained attributes and children comes first, then its properties, then
// its content. The first hit ends the walk with true; no state is kept between calls.
bool is_declaration(std::string_view name) {
  return name == "xmlns" || (name.size() >= 6 && name.starts_with("xmlns:"));
}

// Foreign attributes or retained children on the node itself.
bool own_retention(const Preservation& p) {
  // Declarations only bind prefixes and have nothing to draw, so a node holding just "xmlns:m"
  // still passes.
  for (const auto& [name, value] : p.attributes)
    if (!is_declaration(name)) return true;
  return !p.raw_children.empty() || !p.property_raw_children.empty();
}

bool any_argument(std::initializer_list<const MathArgument*> args) {
  for (const MathArgument* a : args)
    if (math_argument_has_unrenderable_preservation(*a)) return true;
  return false;
}

// Each std::get index has to name the alternative that belongs to the case's kind, since std::get
// throws on a mismatch. A new kind needs its case here and its entry in kPropertyContainerNames.
bool content_unrenderable(const MathElement& e) {
  switch (e.kind()) {
    case MathElementKind::Run:
      return math_text_has_unrenderable_attributes(std::get<0>(e.node).preservation.modeled_children);
    case MathElementKind::Fraction: {
      const auto& f = std::get<1>(e.node);
      return any_argument({&f.numerator, &f.denominator});
    }
    case MathElementKind::Subscript:
    case MathElementKind::Superscript: {
      const MathScript& s = e.kind() == MathElementKind::Subscript ? std::get<2>(e.node) : std::get<3>(e.node);
      return any_argument({&s.base, &s.script});
    }
    case MathElementKind::SubSuperscript:
    case MathElementKind::PreSubSuperscript: {
      const MathSubSuperscript& s =
          e.kind() == MathElementKind::SubSuperscript ? std::get<4>(e.node) : std::get<5>(e.node);
      return any_argument({&s.base, &s.subscript, &s.superscript});
    }
    case MathElementKind::Radical: {
      const auto& r = std::get<6>(e.node);
      return any_argument({&r.degree, &r.base});
    }
    case MathElementKind::Matrix:
      for (const MathMatrixRow& row : std::get<7>(e.node).rows) {
        // A row is no MathElement, so its own retained XML is looked at here; its cells go through
        // the argument test.
        if (own_retention(row.preservation)) return true;
        for (const MathArgument& cell : row.cells)
          if (math_argument_has_unrenderable_preservation(cell)) return true;
      }
      return false;
    case MathElementKind::LowerLimit:
    case MathElementKind::UpperLimit: {
      const MathLimit& l = e.kind() == MathElementKind::LowerLimit ? std::get<8>(e.node) : std::get<9>(e.node);
      return any_argument({&l.base, &l.limit});
    }
    case MathElementKind::Nary: {
      const auto& n = std::get<10>(e.node);
      return any_argument({&n.base, &n.subscript, &n.superscript});
    }
    case MathElementKind::Delimiter:
      for (const MathArgument& a : std::get<11>(e.node).arguments)
        if (math_argument_has_unrenderable_preservation(a)) return true;
      return false;
    case MathElementKind::Accent: return any_argument({&std::get<12>(e.node).base});
  }
  // Reached only with a kind outside the cases above, which then counts as unrenderable instead of
  // passing unnoticed.
  return true;
}

// The lambda's explicit reference return type matters: without it the preservation would be copied
// and the function would return a dangling reference. The result is valid as long as `e` is.
const Preservation& own_preservation(const MathElement& e) {
  return std::visit([](const auto& record) -> const Preservation& { return record.preservation; }, e.node);
}

// Indexed by the numeric value of MathElementKind: Accent is 12 and finds "accPr", the thirteenth
// entry. The assertion below compares the length only, so the order has to follow the enum by
// hand.
constexpr std::string_view kPropertyContainerNames[] = {"rPr",   "fPr", "sSubPr",   "sSupPr",   "sSubSupPr", "sPrePr", "radPr",
                                            "mPr",   "limLowPr", "limUppPr", "naryPr", "dPr", "accPr"};
static_assert(std::size(kPropertyContainerNames) == static_cast<size_t>(MathElementKind::Accent) + 1);

}  // namespace

bool math_element_has_unrenderable_preservation(const MathElement& e) {
  const Preservation& p = own_preservation(e);
  if (own_retention(p)) return true;
  // A run's properties are held in the model with a preservation of their own, so they are tested
  // directly; other kinds have their recorded property element read again from modeled_children.
  if (e.kind() == MathElementKind::Run) {
    if (math_properties_have_unrenderable_preservation(std::get<0>(e.node).properties.preservation, "rPr"))
      return true;
  } else if (retained_container_has_unrenderable_preservation(p.modeled_children,
                                                              kPropertyContainerNames[static_cast<size_t>(e.kind())])) {
    return true;
  }
  return content_unrenderable(e);
}

bool math_argument_has_unrenderable_preservation(const MathArgument& a) {
  if (own_retention(a.preservation)) return true;
  for (const MathElement& e : a.expressions)
    if (math_element_has_unrenderable_preservation(e)) return true;
  return false;
}

bool retained_container_has_unrenderable_preservation(const std::vector<PreservedChild>& modeled_children,
                                                      std::string_view container) {
  for (const PreservedChild& c : modeled_children) {
    if (c.name != container) continue;
    auto p = read_retained_property_container(c.raw, c.bindings, container, math_property_known_children(container));
    if (!p) return true;
    // Returning inside the loop means that a second child of the same name is not looked at. A
    // node without such a child has no properties to object to and ends in false.
    return math_properties_have_unrenderable_preservation(*p, container);
  }
  return false;
}

bool math_properties_have_unrenderable_preservation(const Preservation& q, std::string_view container) {
  if (own_retention(q)) return true;
  for (const PreservedChild& c : q.modeled_children) {
    auto scanned = scan_retained_math_element(c.raw, c.bindings);
    if (!scanned) return true;
    const std::string_view expected = math_property_value_attribute(container, c.name);
    for (const auto& [name, value] : scanned->preservation.attributes) {
      if (is_declaration(name)) continue;
      // An attribute without a prefix is in no namespace, so a plain "val" does not count as the
      // math attribute.
      if (name.empty() || name.find(':') == std::string::npos) return true;
      // Comparing the resolved namespace rather than the prefix lets any prefix bound to
      // kMathNamespace pass.
      const auto r = resolve_prefix_namespace(name, scanned->child_bindings);
      if (!r || r->first != kMathNamespace || r->second != expected) return true;
    }
    if (!scanned->children.empty()) return true;
  }
  return false;
}

bool math_text_has_unrenderable_attributes(const std::vector<PreservedChild>& modeled_children) {
  for (const PreservedChild& c : modeled_children) {
    if (c.name != "t") continue;
    auto scanned = scan_retained_math_element(c.raw, c.bindings);
    if (!scanned) return true;
    for (const auto& [name, value] : scanned->preservation.attributes) {
      if (is_declaration(name)) continue;
      // The prefix xml is bound by the XML namespaces standard itself, so this name can be
      // compared as text without resolving it.
      if (name != "xml:space" || (value != "preserve" && value != "default")) return true;
    }
    return false;
  }
  return false;
}

bool office_math_has_unrenderable_preservation(const OfficeMathContent& content) {
  const auto equation = [](const CT_OMath& eq) {
    if (own_retention(eq.preservation)) return true;
    for (const MathElement& e : eq.expressions)
      if (math_element_has_unrenderable_preservation(e)) return true;
    return false;
  };
  // Alternative 0 is a single equation; otherwise the paragraph's own retention and properties are
  // tested before its equations.
  if (const CT_OMath* eq = std::get_if<0>(&content)) return equation(*eq);
  const CT_OMathPara& para = std::get<1>(content);
  if (own_retention(para.preservation)) return true;
  if (math_properties_have_unrenderable_preservation(para.properties.preservation, "oMathParaPr")) return true;
  for (const CT_OMath& eq : para.equations)
    if (equation(eq)) return true;
  return false;
}

}  // namespace tavro::oxml
