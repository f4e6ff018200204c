// Tested by tests/cpp/oxml/math/office_math_test.cpp.
//
// The source is read once into a detail::MathSource; a MathReader then walks its nodes.
// For each element, read_element first decides whether the element can be modelled
// (its property containers modelable, its known children in the kind's exact sequence,
// the run's m:t plain, the matrix rows plain) and only then builds the record, so that
// a modelled element is always one the writer reproduces. Every fragment the record
// does not model goes to its raw_children at the number of modelled children read
// before it.
#include "oxml/math/office_math.h"

#include <array>
#include <type_traits>
#include <utility>

#include "core/utf8.h"
#include "oxml/math/detail/math_containers.h"
#include "oxml/math/detail/math_source.h"
#include "oxml/math/retained_math_element.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

using detail::kNoNode;
using detail::MathNode;
using detail::MathNodeKind;
using detail::MathSource;

constexpr std::string_view kCanonicalConflict = "OfficeMath source conflicts with the canonical m prefix";
constexpr uint8_t kMany = 0xFF;

// One step of a kind's sequence of known children.
struct Step {
  // Local name without prefix. It is only compared after is_math_element has accepted the node, so
  // the name alone is enough here. `min` and `max` bound how many children of that name may follow
  // one another at this step.
  std::string_view name;
  uint8_t min = 1;
  uint8_t max = 1;
};

// One row per element kind: its tag, the name of its property container and the order of its
// argument children.
struct KindSpec {
  std::string_view local;
  MathElementKind kind;
  std::string_view container;
  std::array<Step, 3> steps;
  // Loops over `steps` must stop here. An unused entry keeps the defaults of Step, an empty name
  // with a minimum of 1, and no child could satisfy it.
  size_t step_count;
};

// Rows stand in the order of MathElementKind, because math_element_name indexes the table by the
// enum value. The steps stand in the order the children must have: sSubSup puts its base `e`
// first, sPre puts it last. A minimum of 0 marks a child that may be left out, as `deg` in rad or
// `sub` and `sup` in nary.
constexpr KindSpec kKinds[] = {
    {"r", MathElementKind::Run, "rPr", {{{"t"}}}, 1},
    {"f", MathElementKind::Fraction, "fPr", {{{"num"}, {"den"}}}, 2},
    {"sSub", MathElementKind::Subscript, "sSubPr", {{{"e"}, {"sub"}}}, 2},
    {"sSup", MathElementKind::Superscript, "sSupPr", {{{"e"}, {"sup"}}}, 2},
    {"sSubSup", MathElementKind::SubSuperscript, "sSubSupPr", {{{"e"}, {"sub"}, {"sup"}}}, 3},
    {"sPre", MathElementKind::PreSubSuperscript, "sPrePr", {{{"sub"}, {"sup"}, {"e"}}}, 3},
    {"rad", MathElementKind::Radical, "radPr", {{{"deg", 0, 1}, {"e"}}}, 2},
    {"m", MathElementKind::Matrix, "mPr", {{{"mr", 1, kMany}}}, 1},
    {"limLow", MathElementKind::LowerLimit, "limLowPr", {{{"e"}, {"lim"}}}, 2},
    {"limUpp", MathElementKind::UpperLimit, "limUppPr", {{{"e"}, {"lim"}}}, 2},
    {"nary", MathElementKind::Nary, "naryPr", {{{"sub", 0, 1}, {"sup", 0, 1}, {"e"}}}, 3},
    {"d", MathElementKind::Delimiter, "dPr", {{{"e", 1, kMany}}}, 1},
    {"acc", MathElementKind::Accent, "accPr", {{{"e"}}}, 1},
};
// Ties the row count to the value of Accent: 13 rows for index 12. It compares counts only, so the
// order of the rows has to be kept in step with the enum by hand, and a kind added after Accent
// needs this line changed too.
static_assert(std::size(kKinds) == static_cast<size_t>(MathElementKind::Accent) + 1);

// Null for a tag without a row. MathReader::element turns that into an empty result, so an
// unfamiliar element is retained as source bytes and is no error.
const KindSpec* find_kind(std::string_view local) {
  for (const KindSpec& k : kKinds)
    if (k.local == local) return &k;
  return nullptr;
}

bool is_step_name(const KindSpec& k, std::string_view local) {
  for (size_t i = 0; i < k.step_count; ++i)
    if (k.steps[i].name == local) return true;
  return false;
}

// The namespace flag matters as much as the node kind: an `e` or `num` from another namespace must
// not be taken for an argument.
bool is_math_element(const MathNode& n) { return n.kind == MathNodeKind::Element && n.math; }

template <class T>
MathElement make(MathElementKind kind, T record) {
  MathElement e;
  // The alternative is chosen by index and not by type, since several kinds share a record:
  // Subscript and Superscript both hold a MathScript, and only the index tells them apart
  // afterwards.
  switch (kind) {
// Every record type T instantiates all the cases, and `if constexpr` drops the emplace wherever
// the alternative has another type, which would not compile. A kind paired with the wrong T
// therefore compiles as well and leaves `node` as it was initialised; callers must pass the record
// that belongs to the kind.
#define TAVRO_MATH_KIND_(K)                                                                   \
  case MathElementKind::K:                                                                    \
    if constexpr (std::is_same_v<std::variant_alternative_t<static_cast<size_t>(MathElementKind::K), \
                                                            MathElement::Node>,               \
                                 T>)                                                          \
      e.node.emplace<static_cast<size_t>(MathElementKind::K)>(std::move(record));             \
    break;
    TAVRO_MATH_KIND_(Run)
    TAVRO_MATH_KIND_(Fraction)
    TAVRO_MATH_KIND_(Subscript)
    TAVRO_MATH_KIND_(Superscript)
    TAVRO_MATH_KIND_(SubSuperscript)
    TAVRO_MATH_KIND_(PreSubSuperscript)
    TAVRO_MATH_KIND_(Radical)
    TAVRO_MATH_KIND_(Matrix)
    TAVRO_MATH_KIND_(LowerLimit)
    TAVRO_MATH_KIND_(UpperLimit)
    TAVRO_MATH_KIND_(Nary)
    TAVRO_MATH_KIND_(Delimiter)
    TAVRO_MATH_KIND_(Accent)
#undef TAVRO_MATH_KIND_
  }
  return e;
}

// Walks a parsed MathSource and builds the typed records. The recursion runs from element to
// build, argument, expressions and back to element, one round per nested structure. An empty
// optional from element means "retain the bytes", while an Err ends the whole read and reaches the
// caller. Only a reference to the source is held, so the MathSource must outlive the reader.
class MathReader {
 public:
  explicit MathReader(const MathSource& src) : src_(src) {}

  // Serves a standalone m:oMath as well as each one inside a paragraph. A child that cannot be
  // modelled does not fail the equation, and an m:oMath without children gives an empty expression
  // list.
  Result<CT_OMath, xml::OxmlError> office_math(int32_t node) {
    CT_OMath out;
    TAVRO_ASSIGN_OR_RETURN(out.preservation, src_.scan(node));
    TAVRO_TRY(require_root(node, "oMath"));
    TAVRO_TRY(expressions(node, out.expressions, out.preservation));
    return out;
  }

  // Accepts at least one m:oMath and at most one m:oMathParaPr, which must stand before the first
  // equation. The sequence oMathParaPr, oMath, oMath passes; oMath, oMathParaPr fails because
  // `equations` is already 1. Other children have no say here and are retained by
  // office_math_paragraph.
  Result<bool, xml::OxmlError> paragraph_is_modelable(int32_t node) {
    size_t equations = 0;
    bool properties = false;
    for (const int32_t c : src_.fragments(node)) {
      const MathNode& n = src_.node(c);
      if (!is_math_element(n)) continue;
      if (n.local == "oMath") {
        ++equations;
      } else if (n.local == "oMathParaPr") {
        if (properties || equations > 0) return false;
        properties = true;
        TAVRO_ASSIGN_OR_RETURN(bool ok, detail::container_is_modelable(src_, c, "oMathParaPr"));
        if (!ok) return false;
      }
    }
    return equations > 0;
  }

  Result<CT_OMathPara, xml::OxmlError> office_math_paragraph(int32_t node) {
    // The loop below does not judge the order of the children itself, so the sequence has to be
    // settled before anything is built.
    TAVRO_ASSIGN_OR_RETURN(bool modelable, paragraph_is_modelable(node));
    if (!modelable) return Err(xml::OxmlError::invalid_value("invalid OfficeMath paragraph child sequence"));
    CT_OMathPara out;
    TAVRO_ASSIGN_OR_RETURN(out.preservation, src_.scan(node));
    TAVRO_TRY(require_root(node, "oMathPara"));
    // Counts modelled children, the property container included. An unknown element between
    // m:oMathParaPr and the first m:oMath gets position 1; without the container it would get
    // position 0.
    size_t n = 0;
    for (const int32_t c : src_.fragments(node)) {
      const MathNode& child = src_.node(c);
      if (is_math_element(child) && child.local == "oMath") {
        TAVRO_ASSIGN_OR_RETURN(CT_OMath eq, office_math(c));
        out.equations.push_back(std::move(eq));
        ++n;
      } else if (is_math_element(child) && child.local == "oMathParaPr" && n == 0) {
        TAVRO_ASSIGN_OR_RETURN(out.properties, paragraph_properties(c));
        // The container is kept twice: as typed properties and, under its name, as its source
        // bytes.
        record(out.preservation, c, node);
        n = 1;
      } else {
        raw(out.preservation, n, c);
      }
    }
    return out;
  }

  Result<MathParagraphProperties, xml::OxmlError> paragraph_properties(int32_t node) {
    MathParagraphProperties out;
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> jc,
                           detail::read_property_value(src_, node, "oMathParaPr", "jc"));
    // The justification stays unset when no value was read, and also when the token is not one the
    // parser knows.
    if (jc) out.justification = parse_math_justification(*jc);
    TAVRO_ASSIGN_OR_RETURN(out.preservation,
                           detail::classify_property_container(src_, node, "oMathParaPr",
                                                               math_property_known_children("oMathParaPr"), false));
    return out;
  }

  Result<std::optional<MathElement>, xml::OxmlError> element(int32_t node) {
    const MathNode& n = src_.node(node);
    if (!is_math_element(n)) return std::optional<MathElement>();
    const KindSpec* kind = find_kind(n.local);
    if (!kind) return std::optional<MathElement>();
    // This must come before build, which reads children by name and does not check their order or
    // number again.
    TAVRO_ASSIGN_OR_RETURN(bool modelable, can_model(node, *kind));
    if (!modelable) return std::optional<MathElement>();
    TAVRO_ASSIGN_OR_RETURN(MathElement e, build(node, *kind));
    return std::optional<MathElement>(std::move(e));
  }

 private:
  Result<void, xml::OxmlError> require_root(int32_t node, std::string_view local) {
    const MathNode& n = src_.node(node);
    if (!n.math || n.local != local)
      return Err(xml::OxmlError::missing_element("OfficeMath " + std::string(local) + " root"));
    return Ok{};
  }

  // Copies the bytes, so the record does not depend on the source text. Fragments that share a
  // position keep their source order, because they are appended as they are met.
  void raw(Preservation& p, size_t position, int32_t node) {
    p.raw_children.push_back(MathRawChild{position, std::string(src_.bytes(node))});
  }
  // The bindings come from the scope of the parent and not of the child: the child's bytes already
  // carry whatever its own tag declares.
  void record(Preservation& p, int32_t child, int32_t parent) {
    new_preserved_child(p, src_.node(child).local, src_.bytes(child), src_.bindings(src_.node(parent).scope));
  }

  Result<void, xml::OxmlError> expressions(int32_t node, std::vector<MathElement>& out, Preservation& p) {
    for (const int32_t c : src_.fragments(node)) {
      TAVRO_ASSIGN_OR_RETURN(std::optional<MathElement> e, element(c));
      if (e) {
        out.push_back(std::move(*e));
      } else {
        // No container is counted in this list, so the number of expressions so far is the
        // position: a fragment after two modelled expressions gets 2.
        raw(p, out.size(), c);
      }
    }
    return Ok{};
  }

  // No property container is read for an argument. An m:argPr has no row in kKinds, so it ends
  // among the raw children at the position where it stood.
  Result<MathArgument, xml::OxmlError> argument(int32_t node) {
    MathArgument out;
    TAVRO_ASSIGN_OR_RETURN(out.preservation, src_.scan(node));
    TAVRO_TRY(expressions(node, out.expressions, out.preservation));
    return out;
  }

  // Whether the m:t is plain: xml:space, when present, "preserve" or "default", and
  // nothing but character data inside.
  Result<bool, xml::OxmlError> plain_text(int32_t node) {
    // text_of answers a nested element with an error, which would end the whole read. Turning such
    // an m:t away here makes only the run that holds it fall back to raw bytes.
    for (int32_t c = src_.node(node).first_child; c != kNoNode; c = src_.node(c).next_sibling)
      if (src_.node(c).kind != MathNodeKind::CharData) return false;
    TAVRO_ASSIGN_OR_RETURN(auto attributes, src_.attributes(node));
    for (const auto& [name, value] : attributes)
      if (name == "xml:space" && value != "preserve" && value != "default") return false;
    return true;
  }

  // Judges one level only: the element's own children, plus its property container, its m:t or its
  // matrix rows. A structure nested in an argument is judged by its own call of element, so one
  // that cannot be modelled stays raw inside an outer element that can.
  Result<bool, xml::OxmlError> can_model(int32_t node, const KindSpec& kind) {
    // Only the container and the argument children are listed. Text, foreign elements and unknown
    // OfficeMath children are skipped, so they neither break the sequence nor prevent modelling;
    // they become raw children later.
    std::vector<std::string_view> known;
    for (const int32_t c : src_.fragments(node)) {
      const MathNode& n = src_.node(c);
      if (!is_math_element(n)) continue;
      if (n.local == kind.container) {
        TAVRO_ASSIGN_OR_RETURN(bool ok, detail::container_is_modelable(src_, c, kind.container));
        if (!ok) return false;
        known.push_back(n.local);
      } else if (is_step_name(kind, n.local)) {
        if (kind.kind == MathElementKind::Run) {
          TAVRO_ASSIGN_OR_RETURN(bool ok, plain_text(c));
          if (!ok) return false;
        }
        if (kind.kind == MathElementKind::Matrix && !plain_row(c)) return false;
        known.push_back(n.local);
      }
    }
    // For a nary with naryPr, sup, e the container moves `i` to 1, `sub` matches nothing and may
    // be absent, then `sup` and `e` move it to 3, the size of the list, so the element fits. For
    // an sSub with sub before e, the step `e` finds `sub`, counts 0 and fails.
    size_t i = 0;
    if (i < known.size() && known[i] == kind.container) ++i;
    for (size_t s = 0; s < kind.step_count; ++s) {
      const Step& step = kind.steps[s];
      size_t count = 0;
      // Taking as many as match is enough, without going back, because no name occurs twice among
      // the steps of a kind.
      while (i < known.size() && known[i] == step.name && count < step.max) {
        ++i;
        ++count;
      }
      if (count < step.min) return false;
    }
    // Leftover names mean a repeated or misplaced child, such as a second container or an argument
    // after the last step.
    return i == known.size();
  }

  // A matrix row: at least one child element in the OfficeMath namespace, all of them m:e.
  bool plain_row(int32_t node) {
    // Only OfficeMath children are judged. Text and foreign elements in the row do not count
    // against it; matrix_row retains them.
    size_t cells = 0;
    for (int32_t c = src_.node(node).first_child; c != kNoNode; c = src_.node(c).next_sibling) {
      const MathNode& n = src_.node(c);
      if (!is_math_element(n)) continue;
      if (n.local != "e") return false;
      ++cells;
    }
    return cells > 0;
  }

  // The common reading order: the container while nothing is modelled, then each
  // argument child through `on_argument`, everything else retained.
  template <class Container, class Argument>
  Result<void, xml::OxmlError> children(int32_t node, const KindSpec& kind, Preservation& p, Container on_container,
                                        Argument on_argument) {
    // Counts the container and the arguments alike. In a fraction with fPr, num, an unknown
    // element and den, the unknown one is retained at position 2.
    size_t n = 0;
    for (const int32_t c : src_.fragments(node)) {
      const MathNode& child = src_.node(c);
      if (is_math_element(child) && child.local == kind.container && n == 0) {
        TAVRO_TRY(on_container(c));
        record(p, c, node);
        n = 1;
      } else if (is_math_element(child) && is_step_name(kind, child.local)) {
        TAVRO_TRY(on_argument(child.local, c));
        ++n;
      } else {
        raw(p, n, c);
      }
    }
    return Ok{};
  }

  // The result has three states, so a caller can tell a child that gave no value from one that
  // says off.
  Result<std::optional<bool>, xml::OxmlError> on_off(int32_t container, std::string_view child) {
    return detail::read_on_off_child(src_, container, child);
  }
  Result<std::optional<std::string>, xml::OxmlError> value(int32_t container, const KindSpec& kind,
                                                           std::string_view child) {
    return detail::read_property_value(src_, container, kind.container, child);
  }

  // A record whose argument children each land in the field `field` names for them
  // (which may note that the argument was present), with `on_container` reading the
  // values of its container.
  template <class Record, class Container, class Field>
  Result<MathElement, xml::OxmlError> record_of(int32_t node, const KindSpec& kind, Container on_container,
                                                Field field) {
    Record r;
    TAVRO_ASSIGN_OR_RETURN(r.preservation, src_.scan(node));
    // Both callbacks fill `r` by reference, so it is moved into the element only after all
    // children have been read.
    TAVRO_TRY(children(
        node, kind, r.preservation, [&](int32_t c) { return on_container(r, c); },
        [&](std::string_view name, int32_t c) -> Result<void, xml::OxmlError> {
          // `field` runs before the argument is read and may note the presence of the child as a
          // side effect. An empty m:deg thus still sets degree_present, although its argument
          // holds no expressions.
          MathArgument& slot = field(r, name);
          TAVRO_ASSIGN_OR_RETURN(slot, argument(c));
          return Ok{};
        }));
    return make(kind.kind, std::move(r));
  }

  // The container of the script forms: alnScr alone.
  template <class Record>
  Result<void, xml::OxmlError> alignment(Record& r, int32_t c) {
    TAVRO_ASSIGN_OR_RETURN(r.alignment, on_off(c, "alnScr"));
    return Ok{};
  }

  // A character value: the child's text, or the record's default when it is absent.
  Result<void, xml::OxmlError> character(int32_t c, const KindSpec& kind, std::string_view child, std::string& out) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> v, value(c, kind, child));
    // The test is for presence, not for content: an empty string is a value too and replaces the
    // default.
    if (v) out = std::move(*v);
    return Ok{};
  }

  Result<MathElement, xml::OxmlError> build(int32_t node, const KindSpec& kind) {
    // Expects an element that can_model has accepted. Each case picks the record type that belongs
    // to the variant index of its kind.
    switch (kind.kind) {
      case MathElementKind::Run: return run(node, kind);
      case MathElementKind::Fraction:
        return record_of<MathFraction>(
            node, kind,
            [&](MathFraction& f, int32_t c) -> Result<void, xml::OxmlError> {
              TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> type, value(c, kind, "type"));
              // A token the parser does not know becomes Bar. When no value was read, the field
              // keeps the record's own default.
              if (type) f.fraction_type = parse_fraction_type(*type).value_or(MathFractionType::Bar);
              return Ok{};
            },
            [](MathFraction& f, std::string_view name) -> MathArgument& {
              return name == "num" ? f.numerator : f.denominator;
            });
      // The script argument is whatever is not `e`, either `sub` or `sup`. Which of the two it was
      // remains known only through the kind passed to make.
      case MathElementKind::Subscript:
      case MathElementKind::Superscript:
        return record_of<MathScript>(
            node, kind, [&](MathScript& s, int32_t c) { return alignment(s, c); },
            [](MathScript& s, std::string_view name) -> MathArgument& { return name == "e" ? s.base : s.script; });
      // The two kinds differ in the order of their children, which can_model has checked by now.
      // Here the arguments are placed by name, so one mapping serves both.
      case MathElementKind::SubSuperscript:
      case MathElementKind::PreSubSuperscript:
        return record_of<MathSubSuperscript>(
            node, kind, [&](MathSubSuperscript& s, int32_t c) { return alignment(s, c); },
            [](MathSubSuperscript& s, std::string_view name) -> MathArgument& {
              return name == "e" ? s.base : name == "sub" ? s.subscript : s.superscript;
            });
      case MathElementKind::Radical:
        return record_of<MathRadical>(
            node, kind,
            [&](MathRadical& r, int32_t c) -> Result<void, xml::OxmlError> {
              TAVRO_ASSIGN_OR_RETURN(std::optional<bool> hide, on_off(c, "degHide"));
              r.hide_degree = hide.value_or(false);
              return Ok{};
            },
            [](MathRadical& r, std::string_view name) -> MathArgument& {
              if (name != "deg") return r.base;
              r.degree_present = true;
              return r.degree;
            });
      case MathElementKind::Matrix: return matrix(node, kind);
      // No value is read from the containers of the limits. The container itself is still kept,
      // because children records it after the callback.
      case MathElementKind::LowerLimit:
      case MathElementKind::UpperLimit:
        return record_of<MathLimit>(
            node, kind, [](MathLimit&, int32_t) -> Result<void, xml::OxmlError> { return Ok{}; },
            [](MathLimit& l, std::string_view name) -> MathArgument& { return name == "e" ? l.base : l.limit; });
      case MathElementKind::Nary:
        return record_of<MathNary>(
            node, kind,
            [&](MathNary& y, int32_t c) -> Result<void, xml::OxmlError> {
              TAVRO_TRY(character(c, kind, "chr", y.character));
              TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> loc, value(c, kind, "limLoc"));
              if (loc) y.limit_location = parse_math_limit_location(*loc);
              // `grow` stays optional, so "not stated" is kept apart from "off". The two hide
              // flags below fall back to false instead.
              TAVRO_ASSIGN_OR_RETURN(y.grow, on_off(c, "grow"));
              TAVRO_ASSIGN_OR_RETURN(std::optional<bool> sub, on_off(c, "subHide"));
              TAVRO_ASSIGN_OR_RETURN(std::optional<bool> sup, on_off(c, "supHide"));
              y.hide_subscript = sub.value_or(false);
              y.hide_superscript = sup.value_or(false);
              return Ok{};
            },
            [](MathNary& y, std::string_view name) -> MathArgument& {
              if (name == "sub") {
                y.subscript_present = true;
                return y.subscript;
              }
              if (name == "sup") {
                y.superscript_present = true;
                return y.superscript;
              }
              return y.base;
            });
      case MathElementKind::Delimiter:
        // Each m:e appends a new argument. The reference returned by emplace_back stays valid
        // until it is assigned, because reading the argument fills records of its own and does not
        // touch this vector.
        return record_of<MathDelimiter>(
            node, kind,
            [&](MathDelimiter& d, int32_t c) -> Result<void, xml::OxmlError> {
              TAVRO_TRY(character(c, kind, "begChr", d.begin_character));
              TAVRO_TRY(character(c, kind, "endChr", d.end_character));
              TAVRO_TRY(character(c, kind, "sepChr", d.separator_character));
              TAVRO_ASSIGN_OR_RETURN(d.grow, on_off(c, "grow"));
              return Ok{};
            },
            [](MathDelimiter& d, std::string_view) -> MathArgument& { return d.arguments.emplace_back(); });
      case MathElementKind::Accent:
        return record_of<MathAccent>(
            node, kind, [&](MathAccent& a, int32_t c) { return character(c, kind, "chr", a.character); },
            [](MathAccent& a, std::string_view) -> MathArgument& { return a.base; });
    }
    // Every kind in kKinds returns from a case above, so this only closes the function after the
    // switch.
    return Err(xml::OxmlError::missing_element("OfficeMath element"));
  }

  Result<MathElement, xml::OxmlError> matrix(int32_t node, const KindSpec& kind) {
    MathMatrix m;
    TAVRO_ASSIGN_OR_RETURN(m.preservation, src_.scan(node));
    // Rows are not plain arguments, so the matrix calls children directly and does not go through
    // record_of.
    TAVRO_TRY(children(
        node, kind, m.preservation,
        [&](int32_t c) -> Result<void, xml::OxmlError> {
          TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> jc, value(c, kind, "baseJc"));
          if (jc) m.properties.base_justification = parse_math_base_justification(*jc);
          TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> rsp, value(c, kind, "rSp"));
          if (rsp) {
            // The bound guards the narrowing cast: "65535" is stored, while "65536" gives nothing
            // and leaves row_spacing untouched. The column spacing works the same way with a
            // 32-bit bound.
            if (const auto v = parse_math_decimal(*rsp, 0xFFFF)) m.properties.row_spacing = static_cast<uint16_t>(*v);
          }
          TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> csp, value(c, kind, "cSp"));
          if (csp) {
            if (const auto v = parse_math_decimal(*csp, 0xFFFFFFFF))
              m.properties.column_spacing = static_cast<uint32_t>(*v);
          }
          return Ok{};
        },
        [&](std::string_view, int32_t c) -> Result<void, xml::OxmlError> {
          TAVRO_ASSIGN_OR_RETURN(MathMatrixRow row, matrix_row(c));
          m.rows.push_back(std::move(row));
          return Ok{};
        }));
    return make(kind.kind, std::move(m));
  }

  Result<MathMatrixRow, xml::OxmlError> matrix_row(int32_t node) {
    MathMatrixRow row;
    TAVRO_ASSIGN_OR_RETURN(row.preservation, src_.scan(node));
    for (const int32_t c : src_.fragments(node)) {
      const MathNode& n = src_.node(c);
      if (is_math_element(n) && n.local == "e") {
        TAVRO_ASSIGN_OR_RETURN(MathArgument a, argument(c));
        row.cells.push_back(std::move(a));
      } else {
        // The position within a row is the number of cells so far, so a fragment between the first
        // and second m:e gets 1.
        raw(row.preservation, row.cells.size(), c);
      }
    }
    return row;
  }

  Result<MathElement, xml::OxmlError> run(int32_t node, const KindSpec& kind) {
    MathRun r;
    TAVRO_ASSIGN_OR_RETURN(r.preservation, src_.scan(node));
    TAVRO_TRY(children(
        node, kind, r.preservation, [&](int32_t c) { return run_properties(c, r.properties); },
        [&](std::string_view, int32_t c) -> Result<void, xml::OxmlError> {
          TAVRO_ASSIGN_OR_RETURN(std::string text, text_of(src_.bytes(c)));
          r.text += text;
          // Unlike the arguments of other kinds, the m:t is also kept as a preserved child with
          // its source bytes, which hold what `text` alone does not, such as an xml:space
          // attribute.
          record(r.preservation, c, node);
          return Ok{};
        }));
    return make(kind.kind, std::move(r));
  }

  Result<void, xml::OxmlError> run_properties(int32_t node, MathRunProperties& out) {
    // Classification has to come first, because the loop below reads just the children it lists as
    // modelled.
    TAVRO_ASSIGN_OR_RETURN(out.preservation,
                           detail::classify_property_container(src_, node, "rPr",
                                                               math_property_known_children("rPr"), true));
    for (const PreservedChild& child : out.preservation.modeled_children) {
      const int32_t c = src_.find_math_child(node, child.name);
      TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> v,
                             src_.math_attribute(c, child.name == "brk" ? "alnAt" : "val"));
      // In these branches a missing attribute and an unknown token differ: without the attribute
      // the child takes a fixed value (true, Roman or Italic), while a token the parser does not
      // know leaves the property empty.
      if (child.name == "lit" || child.name == "nor") {
        (child.name == "lit" ? out.literal : out.normal) = v ? parse_on_off(*v) : std::optional<bool>(true);
      } else if (child.name == "scr") {
        out.script = v ? parse_math_script(*v) : MathRunScript::Roman;
      } else if (child.name == "sty") {
        out.style = v ? parse_math_style(*v) : MathRunStyle::Italic;
      } else if (child.name == "brk") {
        // The presence of brk alone sets the flag. An alnAt of "255" is stored as well; "256"
        // exceeds the bound, so the alignment stays unset while the break remains.
        out.break_before = true;
        if (v) {
          if (const auto a = parse_math_decimal(*v, 255)) out.break_alignment = static_cast<uint8_t>(*a);
        }
      }
    }
    return Ok{};
  }

  // The text of an m:t, walked event by event from its start tag.
  static Result<std::string, xml::OxmlError> text_of(std::string_view bytes) {
    std::string out;
    xml::Reader reader(bytes);
    // Becomes true at the start tag of the m:t. Text or references met before it are passed over.
    bool inside = false;
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
      switch (ev.kind) {
        case xml::EventKind::Eof: return Err(xml::OxmlError::missing_element("OfficeMath text end"));
        case xml::EventKind::Start:
          if (inside) return Err(xml::OxmlError::unexpected_element("nested element in OfficeMath text"));
          inside = true;
          break;
        case xml::EventKind::Empty:
          // A self-closed m:t produces no End event, so the empty text is returned here.
          if (!inside) return out;
          return Err(xml::OxmlError::unexpected_element("nested empty element in OfficeMath text"));
        case xml::EventKind::End:
          // No depth has to be counted: nested start tags are refused above, so the first end tag
          // is the one of the m:t.
          if (inside) return out;
          break;
        case xml::EventKind::Text:
        case xml::EventKind::CData:
          if (!inside) break;
          // The content is checked before it is appended, so malformed UTF-8 ends the read with an
          // error.
          TAVRO_TRY(validate_utf8(ev.content));
          out += ev.content;
          break;
        case xml::EventKind::Reference: {
          if (!inside) break;
          // Character data and references arrive as separate events and are joined in order: "a",
          // the reference amp and "b" give "a&b".
          if (!xml::append_reference(ev.content, out)) {
            const std::string written = "&" + std::string(ev.content) + ";";
            // The reference is put back into its written form only to learn the reason for the
            // error. If unescape accepts it after all, the message says "unknown entity".
            auto decoded = xml::unescape(written);
            const std::string why = decoded ? std::string("unknown entity") : decoded.error().to_string();
            return Err(xml::OxmlError::invalid_value("invalid OfficeMath text entity: " + why));
          }
          break;
        }
        default:
          break;  // comments and processing instructions are passed over
      }
    }
  }

  const MathSource& src_;
};

// The prefix is checked before the root, so a source with both troubles reports the prefix
// conflict.
Result<int32_t, xml::OxmlError> checked_root(const MathSource& src) {
  if (!src.m_prefix_canonical()) return Err(xml::OxmlError::invalid_value(std::string(kCanonicalConflict)));
  if (src.root() == kNoNode) return Err(xml::OxmlError::missing_element("OfficeMath element"));
  return src.root();
}

}  // namespace

// Relies on the row order of kKinds and does no search.
std::string_view math_element_name(MathElementKind kind) { return kKinds[static_cast<size_t>(kind)].local; }

// `src` is a local that lives until the return, which is what the temporary MathReader needs, as
// it only refers to it.
Result<CT_OMath, xml::OxmlError> read_office_math(std::string_view raw, const MathBindings& bindings) {
  TAVRO_ASSIGN_OR_RETURN(MathSource src, MathSource::parse(raw, bindings));
  TAVRO_ASSIGN_OR_RETURN(int32_t root, checked_root(src));
  return MathReader(src).office_math(root);
}

Result<CT_OMathPara, xml::OxmlError> read_office_math_paragraph(std::string_view raw, const MathBindings& bindings) {
  TAVRO_ASSIGN_OR_RETURN(MathSource src, MathSource::parse(raw, bindings));
  TAVRO_ASSIGN_OR_RETURN(int32_t root, checked_root(src));
  return MathReader(src).office_math_paragraph(root);
}

Result<std::optional<MathElement>, xml::OxmlError> read_math_element(std::string_view raw,
                                                                   const MathBindings& bindings) {
  TAVRO_ASSIGN_OR_RETURN(MathSource src, MathSource::parse(raw, bindings));
  // A source without a root gives an empty result here, not an error as in the other readers. An
  // Err is left for a failed parse or a failure while building.
  if (src.root() == kNoNode) return std::optional<MathElement>();
  return MathReader(src).element(src.root());
}

// The name of the root is not tested, so the caller has to pass an m:oMathParaPr.
Result<MathParagraphProperties, xml::OxmlError> read_math_paragraph_properties(std::string_view raw,
                                                                             const MathBindings& bindings) {
  TAVRO_ASSIGN_OR_RETURN(MathSource src, MathSource::parse(raw, bindings));
  if (src.root() == kNoNode) return Err(xml::OxmlError::missing_element("OfficeMath element"));
  return MathReader(src).paragraph_properties(src.root());
}

Result<void, xml::OxmlError> check_math_nesting(std::string_view raw) {
  // The parse is the whole check: its error is handed on and the tree is dropped. No outer
  // bindings are supplied.
  TAVRO_TRY(MathSource::parse(raw, {}));
  return Ok{};
}

Result<bool, xml::OxmlError> math_prefix_is_canonical(std::string_view raw, const MathBindings& bindings) {
  TAVRO_ASSIGN_OR_RETURN(MathSource src, MathSource::parse(raw, bindings));
  return src.m_prefix_canonical();
}

Result<void, xml::OxmlError> require_math_root(std::string_view raw, const MathBindings& bindings,
                                               std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(bool named, is_math_element_named(raw, bindings, local));
  if (!named) return Err(xml::OxmlError::missing_element("OfficeMath " + std::string(local) + " root"));
  return Ok{};
}

// `container` selects the rules to apply and is not compared with the name of the root here.
Result<bool, xml::OxmlError> math_property_container_is_modelable(std::string_view raw,
                                                                const MathBindings& bindings,
                                                                std::string_view container) {
  TAVRO_ASSIGN_OR_RETURN(MathSource src, MathSource::parse(raw, bindings));
  if (src.root() == kNoNode) return Err(xml::OxmlError::missing_element("OfficeMath element"));
  return detail::container_is_modelable(src, src.root(), container);
}

// Gives the same verdict that office_math_paragraph asks for before it builds, so a caller can
// learn it without reading the equations.
Result<bool, xml::OxmlError> math_paragraph_is_modelable(std::string_view raw, const MathBindings& bindings) {
  TAVRO_ASSIGN_OR_RETURN(MathSource src, MathSource::parse(raw, bindings));
  if (src.root() == kNoNode) return Err(xml::OxmlError::missing_element("OfficeMath element"));
  return MathReader(src).paragraph_is_modelable(src.root());
}

// Every failure, from an unresolved name to a parse or read error, becomes nullopt, so a caller
// learns that the child is not typed content but not why.
std::optional<OfficeMathContent> read_office_math_content(std::string_view raw, const MathBindings& bindings) {
  // Most retained children of a paragraph are no equations: their first tag decides.
  auto name = resolve_math_element_name(raw, bindings);
  // Three cases are told apart in this order: the name could not be resolved, there is no
  // OfficeMath name, or it is neither of the two roots handled below. The order matters, because
  // each test dereferences what the one before it has checked.
  if (!name || !*name || (**name != "oMath" && **name != "oMathPara")) return std::nullopt;
  auto src = MathSource::parse(raw, bindings);
  if (!src || !src->m_prefix_canonical() || src->root() == kNoNode) return std::nullopt;
  // The part's root declares what the paragraph's bindings hold; repeating all of them
  // on every equation written back would only grow the part, and change it again
  // whenever the root's declarations change. The equation declares m alone.
  MathReader reader(*src);
  if (**name == "oMath") {
    auto eq = reader.office_math(src->root());
    if (!eq) return std::nullopt;
    eq->preservation.inherited_bindings = SharedMathBindings();
    // Index 0 of the variant holds a single equation and index 1 a paragraph of equations, as in
    // the return at the end.
    return OfficeMathContent(std::in_place_index<0>, std::move(eq).value());
  }
  auto modelable = reader.paragraph_is_modelable(src->root());
  if (!modelable || !*modelable) return std::nullopt;
  auto para = reader.office_math_paragraph(src->root());
  if (!para) return std::nullopt;
  para->preservation.inherited_bindings = SharedMathBindings();
  return OfficeMathContent(std::in_place_index<1>, std::move(para).value());
}

}  // namespace tavro::oxml
