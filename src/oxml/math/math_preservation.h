// The retention records of the equation model: what an OfficeMath element kept from
// its source beyond the values the model holds, so that the writer can give it back.
// Tested by tests/cpp/oxml/math/office_math_test.cpp.
//
// Every modelled math node owns one `Preservation`. Its lists are filled by the
// readers (oxml/math/office_math.h) and read by the writer
// (oxml/math/office_math_writer.h); the settings part's `m:mathPr` uses the same
// records. Plain values: each record owns its strings and copies deeply.
#ifndef TAVRO_OXML_MATH_MATH_PRESERVATION_H_
#define TAVRO_OXML_MATH_MATH_PRESERVATION_H_

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "oxml/common/word_prefix_scope.h"

namespace tavro::oxml {

// The OfficeMath namespace (58 bytes); its canonical prefix is m.
inline constexpr std::string_view kMathNamespace = "http://schemas.openxmlformats.org/officeDocument/2006/math";
static_assert(kMathNamespace.size() == 58);

// Start tags an equation source may nest, its root's included; one more is refused.
inline constexpr size_t kMaxMathNesting = 128;

// The (prefix, namespace) pairs in scope at an element, innermost last; the empty prefix
// is the default namespace. A new declaration of a prefix removes its earlier pairs.
using MathBindings = std::vector<NamespaceBinding>;

// An immutable binding list shared by the records that hold it: every node of an
// equation keeps the bindings in scope where it stood, and nearly all of them stand in
// the same few scopes (a document's root alone often declares some thirty prefixes).
// Copying shares the list; comparing compares contents. Behaves as a const MathBindings.
class SharedMathBindings {
 public:
  SharedMathBindings() = default;
  SharedMathBindings(MathBindings bindings)  // NOLINT(google-explicit-constructor)
      : list_(bindings.empty() ? nullptr : std::make_shared<const MathBindings>(std::move(bindings))) {}
  SharedMathBindings(std::initializer_list<NamespaceBinding> bindings) : SharedMathBindings(MathBindings(bindings)) {}

  const MathBindings& get() const { return list_ ? *list_ : empty_list(); }
  operator const MathBindings&() const { return get(); }  // NOLINT(google-explicit-constructor)
  bool empty() const { return get().empty(); }
  size_t size() const { return get().size(); }
  MathBindings::const_iterator begin() const { return get().begin(); }
  MathBindings::const_iterator end() const { return get().end(); }

  friend bool operator==(const SharedMathBindings& a, const SharedMathBindings& b) {
    return a.list_ == b.list_ || a.get() == b.get();
  }
  friend bool operator==(const SharedMathBindings& a, const MathBindings& b) { return a.get() == b; }

 private:
  static const MathBindings& empty_list() {
    static const MathBindings kEmpty;
    return kEmpty;
  }
  std::shared_ptr<const MathBindings> list_;  // null for the empty list
};

// One retained child node: its place and its bytes exactly as captured.
struct MathRawChild {
  size_t position = 0;  // raw_children: modelled children of the parent read before it;
                        // property_raw_children: the position code (0, 3J+1 or 3J+2
                        // around schema child J of the container)
  std::string xml;

  friend bool operator==(const MathRawChild&, const MathRawChild&) = default;
};

// The source of a modelled child, kept so the writer can write its value over it.
struct PreservedChild {
  std::string name;       // local name of the child
  std::string raw;        // its complete XML as read
  SharedMathBindings bindings;  // the bindings in scope where it stood

  friend bool operator==(const PreservedChild&, const PreservedChild&) = default;
};

struct Preservation {
  std::vector<std::pair<std::string, std::string>> attributes;  // (qualified name, unescaped
                                                                // value) in source order,
                                                                // declarations included
  std::vector<MathRawChild> raw_children;              // retained child nodes
  std::vector<PreservedChild> modeled_children;        // sources of modelled children
  SharedMathBindings inherited_bindings;               // in scope where the element stood
  std::vector<MathRawChild> property_raw_children;     // unmodelled container children

  // True when no list holds an entry.
  bool empty() const {
    return attributes.empty() && raw_children.empty() && modeled_children.empty() && inherited_bindings.empty() &&
           property_raw_children.empty();
  }
  friend bool operator==(const Preservation&, const Preservation&) = default;
};

// Appends a PreservedChild {name, raw, bindings} to `p.modeled_children`.
void new_preserved_child(Preservation& p, std::string_view name, std::string_view raw, SharedMathBindings bindings);

// Whether `p.modeled_children` holds an entry named `name`; the first such entry.
bool has_modelled_child(const Preservation& p, std::string_view name);
const PreservedChild* find_modelled_child(const Preservation& p, std::string_view name);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_MATH_MATH_PRESERVATION_H_
