// One equation source read into a tree of byte ranges, in one pass. Internal to
// src/oxml/math.
//
// The equation readers descend through a formula many levels deep. Rather than read
// each level's bytes again with a fresh reader (which reads a node at depth d once per
// enclosing level), the source is tokenized once: every element, comment, processing
// instruction and run of character data becomes a node with its byte range, its raw
// tag and its namespace resolution, linked to its parent's children. The readers then
// walk the nodes and slice the source for the bytes they keep. Cost: one pass over the
// source, plus one binding list per element that declares namespaces (shared by every
// element below it that declares none).
//
// The same pass makes the two checks the readers need of a whole source: nesting
// (more than kMaxMathNesting open start tags fail) and whether prefix m is bound to
// anything but the OfficeMath namespace, on the root or anywhere inside.
//
// Lifetime: nodes hold views into the source, which must outlive the MathSource.
#ifndef TAVRO_OXML_MATH_DETAIL_MATH_SOURCE_H_
#define TAVRO_OXML_MATH_DETAIL_MATH_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/math/math_preservation.h"
#include "xml/oxml_error.h"

namespace tavro::oxml::detail {

enum class MathNodeKind : uint8_t { Element, CharData, Comment, Pi };

inline constexpr int32_t kNoNode = -1;

struct MathNode {
  MathNodeKind kind = MathNodeKind::Element;
  bool empty_tag = false;  // an element written as an empty-element tag
  bool blank = false;      // character data of XML white space only
  bool math = false;       // an element whose name is in the OfficeMath namespace
  uint32_t begin = 0;      // byte range of the whole node in the source
  uint32_t end = 0;
  std::string_view tag;    // element: the raw tag content (name and attributes)
  std::string_view local;  // element: the name after its first colon
  uint32_t outer_scope = 0;  // element: index of the bindings where it stands
  uint32_t scope = 0;        // element: index of the bindings with its declarations applied
  int32_t first_child = kNoNode;
  int32_t next_sibling = kNoNode;
};

class MathSource {
 public:
  // Reads `source` with `bindings` in force at its top.
  // Errors: InvalidValue "OfficeMath XML nesting exceeds 128 elements"; MissingElement
  // "OfficeMath closing element" (input ends with an element open); Xml (reader
  // errors, a bad escape in an attribute value); XmlAttr (a malformed or repeated attribute);
  // Utf8 (an attribute name that is not UTF-8). Bindings already shared are taken
  // without a copy: a fragment's bindings are often every declaration of its part's root.
  [[nodiscard]] static Result<MathSource, xml::OxmlError> parse(std::string_view source, SharedMathBindings bindings);
  template <class S, std::enable_if_t<std::is_same_v<S, std::string>, int> = 0>
  static Result<MathSource, xml::OxmlError> parse(S&& source, SharedMathBindings bindings) = delete;

  // The first element at the top, or kNoNode.
  int32_t root() const { return root_; }
  const MathNode& node(int32_t i) const { return nodes_[static_cast<size_t>(i)]; }
  std::string_view bytes(int32_t i) const {
    const MathNode& n = node(i);
    return source_.substr(n.begin, n.end - n.begin);
  }
  const SharedMathBindings& bindings(uint32_t scope) const { return scopes_[scope]; }
  // No m bound to another namespace, on the root (or inherited there) or below.
  bool m_prefix_canonical() const { return m_canonical_; }

  // The child nodes that count as fragments: all but blank character data.
  template <class F>
  void for_each_fragment(int32_t parent, F&& f) const {
    for (int32_t c = node(parent).first_child; c != kNoNode; c = node(c).next_sibling)
      if (!node(c).blank) f(c);
  }
  // The same as a list, for loops that return early.
  std::vector<int32_t> fragments(int32_t parent) const;

  // The element's attributes as (name, unescaped value), in order. Errors: Xml for a
  // bad escape, Utf8 for a name that is not UTF-8.
  [[nodiscard]] Result<std::vector<std::pair<std::string, std::string>>, xml::OxmlError> attributes(
      int32_t element) const;
  // The element's attributes, its declarations and the bindings where it stands.
  [[nodiscard]] Result<Preservation, xml::OxmlError> scan(int32_t element) const;
  // The unescaped value of the element's attribute `local` in the OfficeMath namespace.
  [[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> math_attribute(int32_t element,
                                                                                std::string_view local) const;
  // The first child element in the OfficeMath namespace named `local`, or kNoNode.
  int32_t find_math_child(int32_t parent, std::string_view local) const;

 private:
  std::string_view source_;
  std::vector<MathNode> nodes_;
  std::vector<SharedMathBindings> scopes_;
  int32_t root_ = kNoNode;
  bool m_canonical_ = true;
};

// (namespace, local name) of a qualified name through `bindings`: split at the first
// colon (no colon: the default namespace), the innermost binding of the prefix. Nothing
// when the prefix is unbound or not UTF-8.
std::optional<std::pair<std::string_view, std::string_view>> resolve_in(std::string_view qname,
                                                                       const MathBindings& bindings);

// Removes the pairs of `prefix` and appends (prefix, uri).
void bind_prefix(MathBindings& bindings, std::string_view prefix, std::string_view uri);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_MATH_DETAIL_MATH_SOURCE_H_
