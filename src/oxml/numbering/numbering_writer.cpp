// Tested by tests/cpp/oxml/numbering/numbering_writer_test.cpp.
//
// Two passes over the model: the first collects the declarations of every retained
// byte string to choose the prefixes, the second writes. Writes go to a local buffer
// that is returned only when every step succeeded.
#include "oxml/numbering/numbering_writer.h"

#include "core/str_cat.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/numbering/detail/numbering_slots.h"
#include "oxml/numbering/numbering_level_writer.h"
#include "oxml/common/prefix_bookkeeping.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// The colon belongs to the constant, so a plain `xmlns` attribute never matches: it binds no
// prefix and cannot collide with one.
constexpr std::string_view kXmlnsColon = "xmlns:";

// Gathers into one flat list the prefix bindings that the model carries: fragment() parses raw
// bytes, attributes() takes name and value pairs that are already decoded, and level() and model()
// walk the records. Where a binding stands and how often it occurs do not matter, since the list
// only serves to choose prefixes. A retained field added to the model has to be visited here too,
// or its bindings go unseen and a chosen prefix may clash with them.
struct Declarations {
  std::vector<NamespaceBinding> list;

  Result<void, xml::OxmlError> fragment(std::string_view bytes) {
    return collect_fragment_namespace_declarations(bytes, list);
  }
  void attributes(const std::vector<NumberingAttribute>& a) { collect_attribute_namespace_declarations(a, list); }
  Result<void, xml::OxmlError> fragments(const std::vector<NumberingFragment>& f) {
    for (const NumberingFragment& x : f) TAVRO_TRY(fragment(x.xml));
    return Ok{};
  }
  // An absent source adds nothing. The source is scanned whether or not its value was edited
  // since, because an edited child is still written from its source with the declarations kept.
  template <class Held>  // std::optional or BoxedOptional of a RetainedSource
  Result<void, xml::OxmlError> source(const Held& s) {
    if (s) TAVRO_TRY(fragment(s->raw));
    return Ok{};
  }
  Result<void, xml::OxmlError> level(const CT_Lvl& l) {
    attributes(l.extra_attributes);
    TAVRO_TRY(source(l.start_source));
    TAVRO_TRY(source(l.num_fmt_source));
    TAVRO_TRY(source(l.lvl_restart_source));
    TAVRO_TRY(source(l.p_style_source));
    TAVRO_TRY(source(l.is_lgl_source));
    TAVRO_TRY(source(l.suffix_source));
    TAVRO_TRY(source(l.lvl_text_source));
    TAVRO_TRY(source(l.lvl_jc_source));
    TAVRO_TRY(source(l.p_pr_source));
    TAVRO_TRY(source(l.r_pr_source));
    return fragments(l.extra_xml);
  }
  Result<void, xml::OxmlError> model(const CT_Numbering& n) {
    attributes(n.extra_attributes);
    TAVRO_TRY(fragments(n.extra_xml));
    for (const CT_AbstractNum& a : n.abstract_nums) {
      attributes(a.extra_attributes);
      TAVRO_TRY(source(a.nsid_source));
      TAVRO_TRY(source(a.multi_level_type_source));
      TAVRO_TRY(source(a.tmpl_source));
      TAVRO_TRY(fragments(a.extra_xml));
      for (const CT_Lvl& l : a.levels) TAVRO_TRY(level(l));
    }
    for (const CT_Num& num : n.nums) {
      attributes(num.extra_attributes);
      TAVRO_TRY(source(num.abstract_num_id_source));
      TAVRO_TRY(fragments(num.extra_xml));
      for (const CT_NumLvl& o : num.lvl_overrides) {
        attributes(o.extra_attributes);
        // Both the override's whole text and its separate fields are scanned, because
        // level_override writes one or the other. Counting both can at worst avoid a prefix that
        // would have been free.
        if (o.as_read) TAVRO_TRY(fragment(o.as_read->raw));
        TAVRO_TRY(source(o.start_override_source));
        TAVRO_TRY(fragments(o.extra_xml));
        if (o.lvl) TAVRO_TRY(level(*o.lvl));
      }
    }
    return Ok{};
  }
};

// Writes the records below the root through one xml::Writer, which write_numbering_part also uses
// for the root tag, so that nesting and indentation carry on from one to the other. The Word
// prefix and the preserve context are fixed at construction: the root has to declare the same
// prefix that these methods put on element names.
class PartWriter {
 public:
  PartWriter(std::string& out, std::string w, PreserveContext context)
      : writer_(out, xml::Indent{' ', 2}), w_(std::move(w)), context_(std::move(context)) {}

  xml::Writer& writer() { return writer_; }

  // The cursor wants increasing positions, so the order of calls here is also the order of the
  // slots. At each slot the retained fragments come first, then the typed child of that slot.
  // Moving a child means moving its slot along with it.
  Result<void, xml::OxmlError> abstract_num(const CT_AbstractNum& a) {
    const std::string name = open_element("abstractNum", "abstractNumId", a.abstract_num_id, a.extra_attributes);
    RetainedFragmentCursor retained(a.extra_xml);
    using detail::abstract_num_slot;
    using detail::kAbstractNumFirstLevelSlot;
    retained.write_at(writer_, abstract_num_slot("nsid"));
    TAVRO_TRY(text_child("nsid", a.nsid, a.nsid_source));
    retained.write_at(writer_, abstract_num_slot("multiLevelType"));
    TAVRO_TRY(text_child("multiLevelType", a.multi_level_type, a.multi_level_type_source));
    retained.write_at(writer_, abstract_num_slot("tmpl"));
    TAVRO_TRY(text_child("tmpl", a.tmpl, a.tmpl_source));
    // name, styleLink and numStyleLink are not modelled: only their fragments stand here.
    for (uint64_t p = abstract_num_slot("name"); p < kAbstractNumFirstLevelSlot; ++p) retained.write_at(writer_, p);
    for (size_t i = 0; i < a.levels.size(); ++i) {
      // With two levels, the fragments at the first level slot go before level 0 and those one
      // further before level 1; the call after the loop takes those two further, which follow the
      // last level.
      retained.write_at(writer_, kAbstractNumFirstLevelSlot + i);
      TAVRO_TRY(write_numbering_level(writer_, a.levels[i], w_, context_));
    }
    // Without levels the loop does nothing and this asks for the first level slot itself, so
    // fragments that follow the head children are still written.
    retained.write_at(writer_, kAbstractNumFirstLevelSlot + a.levels.size());
    writer_.end(name);
    return Ok{};
  }

  Result<void, xml::OxmlError> num(const CT_Num& n) {
    const std::string name = open_element("num", "numId", n.num_id, n.extra_attributes);
    RetainedFragmentCursor retained(n.extra_xml);
    retained.write_at(writer_, detail::kNumAbstractNumIdSlot);
    const std::string id = std::to_string(n.abstract_num_id);
    const auto& s = n.abstract_num_id_source;
    // The id is not optional, so this child is written even without a source. `id` is a named
    // local because the view passed here points into it. Without a source both pointers are null
    // and `unchanged` is false.
    TAVRO_TRY(write_typed_child(writer_, w_, "abstractNumId", std::string_view(id), s ? &s->raw : nullptr,
                                s ? &s->bindings : nullptr, s && s->as_read == n.abstract_num_id));
    for (size_t i = 0; i < n.lvl_overrides.size(); ++i) {
      retained.write_at(writer_, detail::kNumFirstOverrideSlot + i);
      TAVRO_TRY(level_override(n.lvl_overrides[i]));
    }
    // Fragments after the last override, or directly after abstractNumId when there is none.
    retained.write_at(writer_, detail::kNumFirstOverrideSlot + n.lvl_overrides.size());
    writer_.end(name);
    return Ok{};
  }

 private:
  // The start tag of a numbering element: its number attribute, then the attributes it
  // kept. Returns the element's name for its end tag.
  std::string open_element(std::string_view local, std::string_view id_local, uint32_t id,
                           const std::vector<NumberingAttribute>& kept) {
    std::string name = str_cat({w_, ":", local});
    writer_.begin_tag(name);
    writer_.attribute(str_cat({w_, ":", id_local}), std::to_string(id));
    for (const NumberingAttribute& x : kept) writer_.attribute(x.first, x.second);
    writer_.finish_start();
    return name;
  }

  // The comparison is between optionals, so absent equals absent: a source from which no value was
  // read gives its bytes back until a value is set. A value cleared after reading counts as
  // changed. With neither value nor source nothing is written.
  Result<void, xml::OxmlError> text_child(std::string_view local, const std::optional<std::string>& value,
                                          const std::optional<RetainedSource<std::optional<std::string>>>& s) {
    std::optional<std::string_view> v;
    if (value) v = *value;
    return write_typed_child(writer_, w_, local, v, s ? &s->raw : nullptr, s ? &s->bindings : nullptr,
                             s && s->as_read == value);
  }

  Result<void, xml::OxmlError> level_override(const CT_NumLvl& o) {
    // The raw text covers the whole override, nested level included, so every field has to match
    // before it can be used. One edit, such as ilvl going from 0 to 1, sends the override through
    // the field by field path below, where unchanged children can still fall back on their own
    // sources.
    if (o.as_read && o.ilvl == o.as_read->ilvl && o.start_override == o.as_read->start_override &&
        o.lvl == o.as_read->lvl && o.extra_xml == o.as_read->extra_xml &&
        o.extra_attributes == o.as_read->extra_attributes) {
      writer_.append_raw(o.as_read->raw);
      return Ok{};
    }
    const std::string name = open_element("lvlOverride", "ilvl", o.ilvl, o.extra_attributes);
    // Slots 0, 1 and 2 are before startOverride, between it and the level, and after the level.
    // They stay the same when either child is absent. Fragments at other positions are not
    // written.
    write_retained_xml_at_position(writer_, o.extra_xml, 0);
    // Declared outside the branch because `v` is a view into it and is read later by
    // write_typed_child.
    std::string start;
    std::optional<std::string_view> v;
    if (o.start_override) {
      start = std::to_string(*o.start_override);
      v = start;
    }
    const auto& s = o.start_override_source;
    TAVRO_TRY(write_typed_child(writer_, w_, "startOverride", v, s ? &s->raw : nullptr,
                                s ? &s->bindings : nullptr, s && s->as_read == o.start_override));
    write_retained_xml_at_position(writer_, o.extra_xml, 1);
    if (o.lvl) TAVRO_TRY(write_numbering_level(writer_, *o.lvl, w_, context_));
    write_retained_xml_at_position(writer_, o.extra_xml, 2);
    writer_.end(name);
    return Ok{};
  }

  xml::Writer writer_;
  std::string w_;
  PreserveContext context_;
};

}  // namespace

// The values are taken as they stand: these attributes were resolved when read, unlike those in a
// raw fragment.
void collect_attribute_namespace_declarations(const std::vector<NumberingAttribute>& attributes,
                                              std::vector<NamespaceBinding>& declarations) {
  for (const NumberingAttribute& a : attributes)
    if (a.first.starts_with(kXmlnsColon))
      declarations.push_back({a.first.substr(kXmlnsColon.size()), a.second});
}

// Pairs found before an error stay in `declarations`.
Result<void, xml::OxmlError> collect_fragment_namespace_declarations(std::string_view fragment,
                                                                   std::vector<NamespaceBinding>& declarations) {
  // Strict: a fragment cut off by the end of its part (the readers keep what they
  // read) would leave the written part unbalanced.
  xml::ReaderSettings settings;
  settings.strict = true;
  xml::Reader reader(fragment, settings);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    if (ev.is_eof()) return Ok{};
    if (!ev.is_tag()) continue;
    TAVRO_TRY(detail::for_each_attribute(ev.content, [&](const xml::Attribute& attr) -> detail::AttributeStep {
      const std::string_view name = attr.name;
      // Other attributes are skipped before the UTF-8 check and the decoding, so their names and
      // values are not examined here.
      if (!name.starts_with(kXmlnsColon)) return Ok{};
      if (!is_valid_utf8(name)) return Err(detail::from_utf8_error(validate_utf8(name).error()));
      // Decoded so that a namespace spelled with character references compares equal to the same
      // namespace in plain text.
      TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
      declarations.push_back({std::string(name.substr(kXmlnsColon.size())), std::move(value)});
      return Ok{};
    }));
  }
}

// If `w` and `w1` are both bound to foreign namespaces somewhere, the result is `w2`. A binding of
// `w` to `uri` itself does not rule it out.
std::string choose_canonical_prefix(const std::vector<NamespaceBinding>& declarations, std::string_view p,
                                    std::string_view uri) {
  // Scope is ignored: one foreign binding deep inside a fragment rules the candidate out for the
  // whole part.
  auto usable = [&](std::string_view candidate) {
    for (const NamespaceBinding& d : declarations)
      if (d.prefix == candidate && d.namespace_uri != uri) return false;
    return true;
  };
  if (usable(p)) return std::string(p);
  // Each declaration rules out at most one candidate, so this ends within
  // declarations.size() + 1 tries.
  for (size_t n = 1;; ++n) {
    std::string candidate(p);
    candidate += std::to_string(n);
    if (usable(candidate)) return candidate;
  }
}

bool has_namespace_declaration(const std::vector<NumberingAttribute>& attributes, std::string_view prefix,
                               std::string_view uri) {
  // The length test makes the match exact, so `xmlns:w1` does not pass for prefix `w`.
  for (const NumberingAttribute& a : attributes)
    if (a.first.size() == kXmlnsColon.size() + prefix.size() && a.first.starts_with(kXmlnsColon) &&
        std::string_view(a.first).substr(kXmlnsColon.size()) == prefix && a.second == uri)
      return true;
  return false;
}

Result<std::string, xml::OxmlError> write_numbering_part(const CT_Numbering& numbering) {
  // The root tag is written first and must already name the prefixes, so the whole model is
  // scanned before any output.
  Declarations declarations;
  TAVRO_TRY(declarations.model(numbering));
  const std::string w = choose_canonical_prefix(declarations.list, "w", kWordMainNamespace);
  const std::string r = choose_canonical_prefix(declarations.list, "r", kRelationshipsNamespace);
  PreserveContext context{allocate_fresh_prefix(declarations.list, "tavroPreserve"),
                          allocate_fresh_prefix(declarations.list, "mc")};

  std::string out;
  PartWriter part(out, w, std::move(context));
  xml::Writer& writer = part.writer();
  writer.declaration();
  const std::string root = str_cat({w, ":numbering"});
  writer.begin_tag(root);
  // The root may have kept this very declaration, for example `xmlns:w1` for the Word namespace
  // when `w1` is chosen. It is then written with the kept attributes below, and a second copy
  // would make the XML malformed.
  if (!has_namespace_declaration(numbering.extra_attributes, w, kWordMainNamespace))
    writer.attribute(str_cat({"xmlns:", w}), kWordMainNamespace);
  if (!has_namespace_declaration(numbering.extra_attributes, r, kRelationshipsNamespace))
    writer.attribute(str_cat({"xmlns:", r}), kRelationshipsNamespace);
  // The reader drops the root's own xmlns:w and xmlns:r, but retained bytes may still
  // use those prefixes. When a rebinding elsewhere moved the writer to w1 or r1, the
  // canonical binding is declared on the root as well (a nested rebinding still
  // shadows it where it stands), so such bytes keep their meaning.
  auto restore = [&](std::string_view prefix, const std::string& chosen, std::string_view uri, bool declared) {
    if (!declared || chosen == prefix) return;
    const std::string name = str_cat({"xmlns:", prefix});
    // Only the name is compared, whatever the value: an element cannot carry two attributes of one
    // name, so the kept one stands.
    for (const NumberingAttribute& a : numbering.extra_attributes)
      if (a.first == name) return;
    writer.attribute(name, uri);
  };
  restore("w", w, kWordMainNamespace, numbering.root_declares_w);
  restore("r", r, kRelationshipsNamespace, numbering.root_declares_r);
  for (const NumberingAttribute& a : numbering.extra_attributes) writer.attribute(a.first, a.second);
  writer.finish_start();
  RetainedFragmentCursor retained(numbering.extra_xml);
  retained.write_at(writer, 0);
  // Root slots run on from abstract numberings to numberings. With two abstract numberings and one
  // numbering, slots 1 and 2 precede the abstract ones, 3 precedes the numbering and 4 closes the
  // root. In a model without records slots 0 and 1 are still written, which brings back a foreign
  // document element kept at slot 1.
  const size_t a = numbering.abstract_nums.size();
  for (size_t k = 0; k < a; ++k) {
    retained.write_at(writer, k + 1);
    TAVRO_TRY(part.abstract_num(numbering.abstract_nums[k]));
  }
  for (size_t j = 0; j < numbering.nums.size(); ++j) {
    retained.write_at(writer, a + j + 1);
    TAVRO_TRY(part.num(numbering.nums[j]));
  }
  retained.write_at(writer, a + numbering.nums.size() + 1);
  writer.end(root);
  // Comes after the last write so that it covers the whole output; on an error here `out` is
  // dropped, as on any earlier one.
  TAVRO_TRY(detail::refuse_forbidden_character(writer));
  return out;
}

}  // namespace tavro::oxml
