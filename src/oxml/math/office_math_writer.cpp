// Tested by tests/cpp/oxml/math/office_math_writer_test.cpp.
//
// Positions: a retained child of an element carries the number of modelled children
// read before it (a container read from the source counts as the first). The element
// writers write R(p), the raw children of position p, after the container and after
// each child in turn; matrices, delimiters and equations also write every larger
// position at their end. Writing recurses once per model level; a model deeper than
// the readers can produce is refused rather than followed down.
#include "oxml/math/office_math_writer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/unicode.h"
#include "core/utf8.h"
#include "oxml/math/detail/math_source.h"
#include "oxml/math/math_property_values.h"
#include "oxml/math/retained_math_element.h"
#include "oxml/math/unrenderable_math.h"

namespace tavro::oxml {
namespace {

using Items = std::vector<MathPropertyItem>;

// Gives the same wording as the readers' nesting error, so a model that is too deep fails alike
// whether it is being read or written.
xml::OxmlError too_deep() {
  return xml::OxmlError::invalid_value("OfficeMath XML nesting exceeds " + std::to_string(kMaxMathNesting) +
                                       " elements");
}

// Scans the whole list on each call, so children that share a position come out in their stored
// order and a position nobody holds writes nothing.
void write_raw_at(xml::Writer& w, const Preservation& p, size_t position) {
  for (const MathRawChild& c : p.raw_children)
    if (c.position == position) w.append_raw(c.xml);
}

// Takes the tail in stored order without sorting by position. Callers pass the first position they
// have not yet written, so that no child is written twice.
void write_raw_from(xml::Writer& w, const Preservation& p, size_t position) {
  for (const MathRawChild& c : p.raw_children)
    if (c.position >= position) w.append_raw(c.xml);
}

MathPropertyItem item(std::string_view child, std::string_view value) {
  return MathPropertyItem{child, "val", std::string(value)};
}

// Slots of a container's fixed item list: an item for a value that is set.
template <class T>
std::optional<MathPropertyItem> math_token_slot(std::string_view child, const std::optional<T>& value) {
  // An unset value leaves the slot empty, and collect_property_items later drops it, so no element
  // is written for it.
  if (!value) return std::nullopt;
  return item(child, math_token(*value));
}

// A value set to false still yields an item and is written out as an explicit off; only an unset
// optional is left out.
std::optional<MathPropertyItem> math_on_off_slot(std::string_view child, const std::optional<bool>& value) {
  if (!value) return std::nullopt;
  return item(child, on_off_token(*value));
}

template <class T>
std::optional<MathPropertyItem> math_numeric_slot(std::string_view child, const std::optional<T>& value) {
  if (!value) return std::nullopt;
  return numeric_property_item(child, *value);
}

// Decides whether m:t needs xml:space="preserve". The empty check comes first because text.size()
// - 1 below would wrap around for an empty string. A first scalar that cannot be decoded does not
// settle the answer; the last one is still tested.
bool starts_or_ends_with_white_space(std::string_view text) {
  if (text.empty()) return false;
  size_t pos = 0;
  const std::optional<char32_t> first = decode_utf8(text, pos);
  if (first && is_white_space(*first)) return true;
  // The last scalar starts at the last byte that is not a continuation byte.
  size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  const std::optional<char32_t> last = decode_utf8(text, start);
  return last && is_white_space(*last);
}

// Writes one property child. Without a source element it builds an empty tag from the model value;
// with one it rebuilds the source tag, replacing just the modelled attribute, so that foreign
// attributes and nested children survive an edit of the value.
Result<void, xml::OxmlError> write_item(xml::Writer& w, const MathPropertyItem& it, const Preservation& c) {
  const PreservedChild* source = find_modelled_child(c, it.child);
  if (!source) {
    w.begin_tag("m:" + std::string(it.child));
    if (it.value) w.attribute("m:" + std::string(it.attribute), *it.value);
    w.finish_empty();
    return Ok{};
  }
  TAVRO_ASSIGN_OR_RETURN(ScannedMathElement s, scan_retained_math_element(source->raw, source->bindings));
  // The value attribute is the model's now; every other attribute of the source stays.
  std::erase_if(s.preservation.attributes, [&](const auto& a) {
    // A default namespace does not apply to attributes, so a name without a prefix is never in the
    // math namespace and stays.
    if (a.first.find(':') == std::string::npos) return false;
    // Compares the namespace and not the prefix: if the source binds x to the math namespace,
    // x:val is removed here, while a val whose prefix is bound elsewhere is kept. Without the
    // removal the value would be written a second time below.
    const auto r = resolve_prefix_namespace(a.first, s.child_bindings);
    return r && r->first == kMathNamespace && r->second == it.attribute;
  });
  start_math_element(w, it.child, s.preservation, false);
  // No value means no attribute at all. For a brk whose alignment was cleared, the source's alnAt
  // has just been erased and nothing takes its place.
  if (it.value) w.attribute("m:" + std::string(it.attribute), *it.value);
  if (s.children.empty()) {
    w.finish_empty();
    return Ok{};
  }
  w.finish_start();
  for (const std::string& child : s.children) w.append_raw(child);
  w.end("m:" + std::string(it.child));
  return Ok{};
}

// Walks a model tree and writes it to the borrowed writer. element() is the one entry to the
// recursion for nested nodes, so the depth check there covers all kinds; argument() and
// expressions() lead back to it.
class ElementWriter {
 public:
  explicit ElementWriter(xml::Writer& w) : w_(w) {}

  // declare_m is true when the equation is written on its own and false inside an m:oMathPara,
  // whose start tag has already declared the prefix.
  Result<void, xml::OxmlError> equation(const CT_OMath& eq, bool declare_m) {
    start_math_element(w_, "oMath", eq.preservation, declare_m);
    w_.finish_start();
    TAVRO_TRY(expressions(eq.expressions, eq.preservation));
    w_.end("m:oMath");
    return Ok{};
  }

  // Writes the tag even for an argument with no expressions, so a fraction with an empty numerator
  // still gets its m:num. Callers that may omit an argument decide that first, as
  // optional_argument does.
  Result<void, xml::OxmlError> argument(std::string_view name, const MathArgument& a) {
    start_math_element(w_, name, a.preservation, false);
    w_.finish_start();
    TAVRO_TRY(expressions(a.expressions, a.preservation));
    w_.end("m:" + std::string(name));
    return Ok{};
  }

  // depth_ counts modelled elements on the current path, not siblings, since it drops back after
  // each success. With a limit of 128, the 128th nested element is written and the 129th is
  // refused before its start tag. After an error the count is not restored, as the error ends the
  // whole write.
  Result<void, xml::OxmlError> element(const MathElement& e) {
    if (++depth_ > kMaxMathNesting) return Err(too_deep());
    TAVRO_TRY(element_at_depth(e));
    --depth_;
    return Ok{};
  }

 private:
  // Writes R(0), then each element followed by the raw children recorded after it.
  Result<void, xml::OxmlError> expressions(const std::vector<MathElement>& list, const Preservation& p) {
    write_raw_at(w_, p, 0);
    for (size_t i = 0; i < list.size(); ++i) {
      TAVRO_TRY(element(list[i]));
      write_raw_at(w_, p, i + 1);
    }
    // Positions come from the source, so they can exceed the list once expressions are removed
    // from the model. If three were read and one remains, the loop above covers positions 0 and 1,
    // and those at 2 and 3 are written here instead of being lost.
    for (const MathRawChild& c : p.raw_children)
      if (c.position > list.size()) w_.append_raw(c.xml);
    return Ok{};
  }

  // The element's start tag and container; returns k, the position after it.
  Result<size_t, xml::OxmlError> open(std::string_view name, const Preservation& p, std::string_view container,
                                      const Items& items, bool condition) {
    // The start tag must be finished before the container is written as its child. With a false
    // condition no container is written and k is 0.
    start_math_element(w_, name, p, false);
    w_.finish_start();
    return write_element_property_container(w_, container, items, p, condition);
  }

  // R(k), then each argument followed by the raw children of the next position.
  Result<void, xml::OxmlError> arguments(const Preservation& p, size_t k,
                                         std::initializer_list<std::pair<std::string_view, const MathArgument*>> args) {
    // k is a copy, raised before each write. For a fraction whose fPr came from the source, k
    // starts at 1: R(1), m:num, R(2), m:den, R(3). R(0) was already written ahead of the
    // container.
    write_raw_at(w_, p, k);
    for (const auto& [name, a] : args) {
      TAVRO_TRY(argument(name, *a));
      write_raw_at(w_, p, ++k);
    }
    return Ok{};
  }

  // An optional argument (degree, n-ary script): written in its place when it was read,
  // or, without raw children, when it holds something after all.
  Result<void, xml::OxmlError> optional_argument(const Preservation& p, size_t& s, std::string_view name,
                                                 const MathArgument& a, bool present) {
    // s is the caller's position and advances only for an argument the source had, because only
    // those were counted while reading. The raw children after the argument are left to the next
    // call, which starts with R(s). An argument filled in later is written without using up a
    // position, and an absent empty one writes nothing.
    if (present) {
      write_raw_at(w_, p, s);
      TAVRO_TRY(argument(name, a));
      ++s;
    } else if (!a.expressions.empty() || math_argument_has_unrenderable_preservation(a)) {
      TAVRO_TRY(argument(name, a));
    }
    return Ok{};
  }

  // Keeps a container that was in the source even when no value is set, since it may hold retained
  // children; otherwise a container is written only if it has an item.
  static bool has_source_or(const Preservation& p, std::string_view container, const Items& items) {
    return has_modelled_child(p, container) || !items.empty();
  }

  static Items alignment_items(const std::optional<bool>& alignment) {
    const std::optional<MathPropertyItem> slots[] = {math_on_off_slot("alnScr", alignment)};
    return collect_property_items(slots);
  }

  // The std::get indexes must match the order of MathElementKind and of the variant. Several kinds
  // share a record type, so access by type would not compile; moving an enumerator means changing
  // both lists and these numbers.
  Result<void, xml::OxmlError> element_at_depth(const MathElement& e) {
    const std::string_view name = math_element_name(e.kind());
    switch (e.kind()) {
      // Returns directly because run() writes its own end tag; breaking out to the common one
      // below would close m:r twice.
      case MathElementKind::Run: return run(std::get<0>(e.node));
      case MathElementKind::Fraction: {
        const MathFraction& f = std::get<1>(e.node);
        // The type is written even when it is the default Bar, and the condition is true, so every
        // fraction gets an m:fPr.
        const Items items{item("type", math_token(f.fraction_type))};
        TAVRO_ASSIGN_OR_RETURN(size_t k, open(name, f.preservation, "fPr", items, true));
        TAVRO_TRY(arguments(f.preservation, k, {{"num", &f.numerator}, {"den", &f.denominator}}));
        break;
      }
      case MathElementKind::Subscript:
      case MathElementKind::Superscript: {
        const bool sub = e.kind() == MathElementKind::Subscript;
        const MathScript& s = sub ? std::get<2>(e.node) : std::get<3>(e.node);
        const std::string_view container = sub ? "sSubPr" : "sSupPr";
        const Items items = alignment_items(s.alignment);
        // The container is optional here: a script with no alignment and no source container goes
        // straight from its start tag to R(0), because k is then 0.
        TAVRO_ASSIGN_OR_RETURN(size_t k, open(name, s.preservation, container, items,
                                              has_source_or(s.preservation, container, items)));
        TAVRO_TRY(arguments(s.preservation, k, {{"e", &s.base}, {sub ? "sub" : "sup", &s.script}}));
        break;
      }
      case MathElementKind::SubSuperscript:
      case MathElementKind::PreSubSuperscript: {
        const bool pre = e.kind() == MathElementKind::PreSubSuperscript;
        const MathSubSuperscript& s = pre ? std::get<5>(e.node) : std::get<4>(e.node);
        const std::string_view container = pre ? "sPrePr" : "sSubSupPr";
        const Items items = alignment_items(s.alignment);
        TAVRO_ASSIGN_OR_RETURN(size_t k, open(name, s.preservation, container, items,
                                              has_source_or(s.preservation, container, items)));
        // The two kinds share a record but not an element order: m:sPre puts both scripts ahead of
        // the base, m:sSubSup puts the base first.
        if (pre) {
          TAVRO_TRY(arguments(s.preservation, k, {{"sub", &s.subscript}, {"sup", &s.superscript}, {"e", &s.base}}));
        } else {
          TAVRO_TRY(arguments(s.preservation, k, {{"e", &s.base}, {"sub", &s.subscript}, {"sup", &s.superscript}}));
        }
        break;
      }
      case MathElementKind::Radical: {
        const MathRadical& r = std::get<6>(e.node);
        const Items items{item("degHide", on_off_token(r.hide_degree))};
        TAVRO_ASSIGN_OR_RETURN(size_t s, open(name, r.preservation, "radPr", items, true));
        // s passes through both calls. With radPr and m:deg in the source it goes 1, then 2,
        // giving radPr, R(1), m:deg, R(2), m:e, R(3). Without m:deg it stays 1 and R(1) stands
        // right before m:e.
        TAVRO_TRY(optional_argument(r.preservation, s, "deg", r.degree, r.degree_present));
        TAVRO_TRY(arguments(r.preservation, s, {{"e", &r.base}}));
        break;
      }
      case MathElementKind::Matrix: {
        const MathMatrix& m = std::get<7>(e.node);
        // Checked before open(), so a refused matrix leaves no start tag of its own; tags of its
        // ancestors may already be in the writer.
        const bool rows_ok = !m.rows.empty() && std::all_of(m.rows.begin(), m.rows.end(), [](const MathMatrixRow& r) {
          return !r.cells.empty();
        });
        if (!rows_ok) return Err(xml::OxmlError::invalid_value("OfficeMath matrix requires at least one nonempty row"));
        const std::optional<MathPropertyItem> slots[] = {
            math_token_slot("baseJc", m.properties.base_justification),
            math_numeric_slot("rSp", m.properties.row_spacing), math_numeric_slot("cSp", m.properties.column_spacing)};
        const Items items = collect_property_items(slots);
        TAVRO_ASSIGN_OR_RETURN(size_t k, open(name, m.preservation, "mPr", items,
                                              has_source_or(m.preservation, "mPr", items)));
        write_raw_at(w_, m.preservation, k);
        for (size_t i = 0; i < m.rows.size(); ++i) {
          TAVRO_TRY(row(m.rows[i]));
          write_raw_at(w_, m.preservation, k + i + 1);
        }
        // The loop ends at position k + rows.size(), so the rest starts one higher. With a source
        // mPr and two rows, R(1) to R(3) are written above and everything from 4 on here. This
        // keeps raw children whose rows were removed.
        write_raw_from(w_, m.preservation, k + m.rows.size() + 1);
        break;
      }
      case MathElementKind::LowerLimit:
      case MathElementKind::UpperLimit: {
        const bool low = e.kind() == MathElementKind::LowerLimit;
        const MathLimit& l = low ? std::get<8>(e.node) : std::get<9>(e.node);
        const std::string_view container = low ? "limLowPr" : "limUppPr";
        // Limits have no modelled properties, so the item list is empty and the container appears
        // only if the source had one.
        TAVRO_ASSIGN_OR_RETURN(size_t k,
                               open(name, l.preservation, container, {}, has_modelled_child(l.preservation, container)));
        TAVRO_TRY(arguments(l.preservation, k, {{"e", &l.base}, {"lim", &l.limit}}));
        break;
      }
      case MathElementKind::Nary: {
        const MathNary& n = std::get<10>(e.node);
        // Zero scalars are allowed: an empty character means no character and is written as a chr
        // with an empty value.
        if (count_unicode_scalars(n.character) > 1)
          return Err(xml::OxmlError::invalid_value("OfficeMath n-ary character must contain at most one Unicode scalar"));
        // The order of slots is the order in the output when the container has no
        // property_raw_children, so it follows the schema sequence. limLoc and grow vanish when
        // unset; the other three are always written.
        const std::optional<MathPropertyItem> slots[] = {
            item("chr", n.character), math_token_slot("limLoc", n.limit_location), math_on_off_slot("grow", n.grow),
            item("subHide", on_off_token(n.hide_subscript)), item("supHide", on_off_token(n.hide_superscript))};
        const Items items = collect_property_items(slots);
        TAVRO_ASSIGN_OR_RETURN(size_t s, open(name, n.preservation, "naryPr", items, true));
        // Subscript, superscript and base share s. If the source had naryPr and only m:sup, s
        // stays 1 past the subscript, R(1) and m:sup follow, s becomes 2, and the last call writes
        // R(2), m:e, R(3).
        TAVRO_TRY(optional_argument(n.preservation, s, "sub", n.subscript, n.subscript_present));
        TAVRO_TRY(optional_argument(n.preservation, s, "sup", n.superscript, n.superscript_present));
        TAVRO_TRY(arguments(n.preservation, s, {{"e", &n.base}}));
        break;
      }
      case MathElementKind::Delimiter: {
        const MathDelimiter& d = std::get<11>(e.node);
        // All three characters may be empty, but none may hold two scalars. An empty argument list
        // is refused too, since m:d needs at least one m:e.
        if (d.arguments.empty() || count_unicode_scalars(d.begin_character) > 1 ||
            count_unicode_scalars(d.separator_character) > 1 || count_unicode_scalars(d.end_character) > 1)
          return Err(xml::OxmlError::invalid_value("OfficeMath delimiter requires arguments and scalar characters"));
        const std::optional<MathPropertyItem> slots[] = {item("begChr", d.begin_character),
                                                         item("sepChr", d.separator_character),
                                                         item("endChr", d.end_character), math_on_off_slot("grow", d.grow)};
        const Items items = collect_property_items(slots);
        TAVRO_ASSIGN_OR_RETURN(size_t k, open(name, d.preservation, "dPr", items, true));
        write_raw_at(w_, d.preservation, k);
        for (size_t i = 0; i < d.arguments.size(); ++i) {
          TAVRO_TRY(argument("e", d.arguments[i]));
          write_raw_at(w_, d.preservation, k + i + 1);
        }
        write_raw_from(w_, d.preservation, k + d.arguments.size() + 1);
        break;
      }
      case MathElementKind::Accent: {
        const MathAccent& a = std::get<12>(e.node);
        if (count_unicode_scalars(a.character) > 1)
          return Err(xml::OxmlError::invalid_value("OfficeMath accent character must contain at most one Unicode scalar"));
        const Items items{item("chr", a.character)};
        TAVRO_ASSIGN_OR_RETURN(size_t k, open(name, a.preservation, "accPr", items, true));
        TAVRO_TRY(arguments(a.preservation, k, {{"e", &a.base}}));
        break;
      }
    }
    w_.end("m:" + std::string(name));
    return Ok{};
  }

  // A row has no property container, so its positions count cells alone and start at 0. As in
  // expressions(), raw children beyond the last cell go to the end.
  Result<void, xml::OxmlError> row(const MathMatrixRow& r) {
    start_math_element(w_, "mr", r.preservation, false);
    w_.finish_start();
    write_raw_at(w_, r.preservation, 0);
    for (size_t j = 0; j < r.cells.size(); ++j) {
      TAVRO_TRY(argument("e", r.cells[j]));
      write_raw_at(w_, r.preservation, j + 1);
    }
    for (const MathRawChild& c : r.preservation.raw_children)
      if (c.position > r.cells.size()) w_.append_raw(c.xml);
    w_.end("m:mr");
    return Ok{};
  }

  // Both m:rPr and m:t count as modelled children, so the raw positions depend on whether the
  // source had an m:rPr. With one the order is R(0), m:rPr, R(1), m:t, R(2); without one it is
  // R(0), m:t, R(1).
  Result<void, xml::OxmlError> run(const MathRun& r) {
    start_math_element(w_, "r", r.preservation, false);
    w_.finish_start();
    size_t after_text = 1;
    const MathRunProperties& props = r.properties;
    // A new m:rPr goes ahead of R(0) so that it stays the first child of the run, and it is
    // written only if some property or retained content calls for it.
    if (!has_modelled_child(r.preservation, "rPr")) {
      if (props.style || props.normal || props.literal || props.script || props.break_before ||
          props.break_alignment || !props.preservation.empty())
        TAVRO_TRY(write_math_run_properties(w_, props));
      write_raw_at(w_, r.preservation, 0);
    } else {
      write_raw_at(w_, r.preservation, 0);
      // Unlike the containers written through open(), this one takes its retained content from
      // props.preservation and not from a fresh scan of the source element.
      TAVRO_TRY(write_math_run_properties(w_, props));
      write_raw_at(w_, r.preservation, 1);
      after_text = 2;
    }
    Preservation text_tag;
    if (const PreservedChild* t = find_modelled_child(r.preservation, "t")) {
      TAVRO_ASSIGN_OR_RETURN(ScannedMathElement s, scan_retained_math_element(t->raw, t->bindings));
      text_tag.attributes = std::move(s.preservation.attributes);
      // The source's xml:space is dropped because the text may have changed since reading; the
      // check below sets it again from the current text. Other attributes of the source tag are
      // kept.
      std::erase_if(text_tag.attributes, [](const auto& a) { return a.first == "xml:space"; });
    }
    start_math_element(w_, "t", text_tag, false);
    if (starts_or_ends_with_white_space(r.text)) w_.attribute("xml:space", "preserve");
    w_.finish_start();
    // Always a text event, so that an indenting writer puts no line break inside an
    // empty m:t: a reader would keep that layout as the text.
    w_.text(r.text);
    w_.end("m:t");
    write_raw_at(w_, r.preservation, after_text);
    w_.end("m:r");
    return Ok{};
  }

  xml::Writer& w_;
  // Starts at 0 for every public write call, as each of them makes its own ElementWriter.
  size_t depth_ = 0;
};

}  // namespace

// Keeps the slot order, which the container writer relies on when it has no other ordering to go
// by.
std::vector<MathPropertyItem> collect_property_items(std::span<const std::optional<MathPropertyItem>> slots) {
  std::vector<MathPropertyItem> items;
  for (const std::optional<MathPropertyItem>& slot : slots)
    if (slot) items.push_back(*slot);
  return items;
}

MathPropertyItem numeric_property_item(std::string_view child, uint64_t value) {
  return MathPropertyItem{child, "val", std::to_string(value)};
}

// Leaves the start tag open so that callers can add attributes; they must then call finish_start
// or finish_empty.
void start_math_element(xml::Writer& w, std::string_view local, const Preservation& p, bool declare_m) {
  w.begin_tag("m:" + std::string(local));
  if (declare_m) {
    w.attribute("xmlns:m", kMathNamespace);
    // Retained XML below may use prefixes that were declared outside this element in its source,
    // so a root that stands alone declares them again. m has just been declared, and xml is bound
    // by definition.
    for (const NamespaceBinding& b : p.inherited_bindings) {
      if (b.prefix == "m" || b.prefix == "xml") continue;
      const std::string name = b.prefix.empty() ? std::string("xmlns") : "xmlns:" + b.prefix;
      // The element's own declaration of a prefix overrides the inherited one. Writing both would
      // give the tag a duplicate attribute, which is not well-formed.
      const bool own = std::any_of(p.attributes.begin(), p.attributes.end(),
                                   [&](const auto& a) { return a.first == name; });
      if (!own) w.attribute(name, b.namespace_uri);
    }
  }
  // A source xmlns:m is skipped in either case: the root has declared the prefix above, and a
  // nested element relies on its ancestor's declaration.
  for (const auto& [name, value] : p.attributes)
    if (name != "xmlns:m") w.attribute(name, value);
}

Result<void, xml::OxmlError> write_office_math(xml::Writer& w, const CT_OMath& equation, bool declare_m) {
  return ElementWriter(w).equation(equation, declare_m);
}

Result<void, xml::OxmlError> write_math_element(xml::Writer& w, const MathElement& element) {
  return ElementWriter(w).element(element);
}

Result<void, xml::OxmlError> write_math_argument(xml::Writer& w, std::string_view name, const MathArgument& argument) {
  return ElementWriter(w).argument(name, argument);
}

Result<void, xml::OxmlError> write_office_math_paragraph(xml::Writer& w, const CT_OMathPara& display) {
  if (display.equations.empty())
    return Err(xml::OxmlError::invalid_value("OfficeMath display requires at least one equation"));
  const Preservation& p = display.preservation;
  start_math_element(w, "oMathPara", p, true);
  w.finish_start();
  // Properties that were read take position 0 to 1, so the equations start at base 1: R(0),
  // m:oMathParaPr, R(1), equation, R(2). New properties were never counted; they go before R(0)
  // and base stays 0.
  const bool retained = has_modelled_child(p, "oMathParaPr");
  if (!retained && (display.properties.justification || !display.properties.preservation.empty()))
    TAVRO_TRY(write_math_paragraph_properties(w, display.properties));
  write_raw_at(w, p, 0);
  size_t base = 0;
  if (retained) {
    TAVRO_TRY(write_math_paragraph_properties(w, display.properties));
    write_raw_at(w, p, 1);
    base = 1;
  }
  for (size_t j = 0; j < display.equations.size(); ++j) {
    TAVRO_TRY(write_office_math(w, display.equations[j], false));
    write_raw_at(w, p, base + j + 1);
  }
  for (const MathRawChild& c : p.raw_children)
    if (c.position > base + display.equations.size()) w.append_raw(c.xml);
  w.end("m:oMathPara");
  return Ok{};
}

// Either form is the root of what is written here, so both declare m: the inline one through the
// flag, the display one by itself.
Result<void, xml::OxmlError> write_office_math_content(xml::Writer& w, const OfficeMathContent& content) {
  if (const CT_OMath* eq = std::get_if<0>(&content)) return write_office_math(w, *eq, true);
  return write_office_math_paragraph(w, std::get<1>(content));
}

Result<void, xml::OxmlError> write_math_run_properties(xml::Writer& w, const MathRunProperties& p) {
  // m:brk carries m:alnAt when an alignment is set, and stands alone for a break only.
  std::optional<MathPropertyItem> brk;
  // An alignment implies a break, so it yields an m:brk even when break_before is false.
  if (p.break_alignment) {
    brk = MathPropertyItem{"brk", "alnAt", std::to_string(*p.break_alignment)};
  } else if (p.break_before) {
    brk = MathPropertyItem{"brk", "alnAt", std::nullopt};
  }
  const std::optional<MathPropertyItem> slots[] = {math_on_off_slot("lit", p.literal),
                                                   math_on_off_slot("nor", p.normal), math_token_slot("scr", p.script),
                                                   math_token_slot("sty", p.style), std::move(brk)};
  return write_math_property_container(w, "rPr", collect_property_items(slots), p.preservation);
}

Result<void, xml::OxmlError> write_math_paragraph_properties(xml::Writer& w, const MathParagraphProperties& p) {
  const std::optional<MathPropertyItem> slots[] = {math_token_slot("jc", p.justification)};
  return write_math_property_container(w, "oMathParaPr", collect_property_items(slots), p.preservation);
}

// Merges model items with the container's retained children. It writes the tag even when both are
// empty, so callers decide beforehand whether the container is wanted. Only mathPr declares the
// prefix itself.
Result<void, xml::OxmlError> write_math_property_container(xml::Writer& w, std::string_view container,
                                                         std::span<const MathPropertyItem> items,
                                                         const Preservation& c) {
  start_math_element(w, container, c, container == "mathPr");
  w.finish_start();
  // property_raw_children carry sort codes on the same scale as the items, which lets a new item
  // land in its schema place among them. Without them, the plain positions of raw_children are
  // counted against the item list.
  if (!c.property_raw_children.empty()) {
    const std::span<const std::string_view> schema = math_property_schema_children(container);
    // Exactly one of raw and item is set; index is the place in its own list and breaks ties
    // between equal codes.
    struct Entry {
      size_t code;
      size_t index;
      const MathRawChild* raw;
      const MathPropertyItem* item;
    };
    std::vector<Entry> entries;
    for (size_t i = 0; i < c.property_raw_children.size(); ++i)
      entries.push_back(Entry{c.property_raw_children[i].position, i, &c.property_raw_children[i], nullptr});
    for (size_t j = 0; j < items.size(); ++j) {
      size_t code = 1;
      if (!schema.empty()) {
        const auto at = std::find(schema.begin(), schema.end(), items[j].child);
        // The child at schema index i gets code 3i + 1. For index 2 that is 7, so a raw child
        // coded 6 comes before it and one coded 8 after it. A name missing from the schema gets 3
        // * size + 1 and sorts after all the listed ones.
        code = 3 * static_cast<size_t>(at - schema.begin()) + 1;
      }
      entries.push_back(Entry{code, j, nullptr, &items[j]});
    }
    // The sort is stable and the raw entries were added first, so at equal code and index the raw
    // child precedes the item.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.code != b.code ? a.code < b.code : a.index < b.index;
    });
    for (const Entry& e : entries) {
      if (e.raw) {
        w.append_raw(e.raw->xml);
      } else {
        TAVRO_TRY(write_item(w, *e.item, c));
      }
    }
  } else {
    // With two items the order is R(0), first item, R(1), second item, then everything from 2 on.
    // The lower bound of 1 in the last loop matters when there are no items: R(0) has already been
    // written and must not be repeated.
    write_raw_at(w, c, 0);
    for (size_t i = 0; i < items.size(); ++i) {
      TAVRO_TRY(write_item(w, items[i], c));
      if (i + 1 < items.size()) write_raw_at(w, c, i + 1);
    }
    for (const MathRawChild& r : c.raw_children)
      if (r.position >= std::max<size_t>(items.size(), 1)) w.append_raw(r.xml);
  }
  w.end("m:" + std::string(container));
  return Ok{};
}

// Returns how many positions the container used up. If it came from the source, R(0) belongs in
// front of it and the caller goes on at 1. If it is new, nothing is written ahead of it and the
// caller writes R(0) after it.
Result<size_t, xml::OxmlError> write_element_property_container(xml::Writer& w, std::string_view container,
                                                              std::span<const MathPropertyItem> items,
                                                              const Preservation& owner, bool condition) {
  if (!condition) return size_t{0};
  const bool source = has_modelled_child(owner, container);
  if (source) write_raw_at(w, owner, 0);
  TAVRO_TRY(write_math_property_container_from_source(w, container, items, owner.modeled_children));
  return source ? size_t{1} : size_t{0};
}

Result<void, xml::OxmlError> write_math_property_container_from_source(
    xml::Writer& w, std::string_view container, std::span<const MathPropertyItem> items,
    const std::vector<PreservedChild>& modeled_children) {
  // Uses the first source child of that name and reads its retained content again from the stored
  // XML, so foreign children and attributes are kept while the items supply the values. Without a
  // match the container holds the items alone.
  for (const PreservedChild& source : modeled_children) {
    if (source.name != container) continue;
    TAVRO_ASSIGN_OR_RETURN(Preservation c, read_retained_property_container(source.raw, source.bindings, container,
                                                                            math_property_known_children(container)));
    return write_math_property_container(w, container, items, c);
  }
  return write_math_property_container(w, container, items, Preservation{});
}

}  // namespace tavro::oxml
