// Tested by tests/cpp/oxml/properties/numbering_reference_test.cpp.
//
// The children of w:numPr are read against an anchor state that moves through ilvl,
// numId, numberingChange and ins; each child counts one event index, and so does every
// text or comment event between them.
#include "oxml/properties/numbering_reference.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/parse_int.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/unescape.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// The result goes beside attribute values kept as written, so a decoded URI has to be escaped
// again before it can join them.
std::string escape_attribute(std::string_view s) {
  std::string out;
  xml::append_escaped(out, s);
  return out;
}

}  // namespace

WordPrefixScope numbering_child_scope(const WordPrefixScope& prefixes,
                                      const std::vector<NamespaceBinding>& bindings) {
  WordPrefixScope out;
  std::unordered_set<std::string> seen;
  // Duplicates are told by the whole record, prefix and URI together, so one prefix bound to two
  // URIs yields two entries. The order is that of first appearance, with the Word prefixes ahead
  // of the given bindings.
  const auto add = [&](std::string entry) {
    if (seen.insert(entry).second) out.push_back(std::move(entry));
  };
  // Entries that are already binding records are passed over here; the bindings come from the
  // second argument alone.
  for (const std::string& entry : prefixes)
    if (!is_binding_record(entry)) add(make_binding_record(entry, kWordMainNamespace));
  for (const NamespaceBinding& b : bindings) add(make_binding_record(b.prefix, b.namespace_uri));
  return out;
}

Result<NumPrAttributes, xml::OxmlError> read_num_pr_attributes(std::string_view tag,
                                                              const WordPrefixScope& prefixes,
                                                              const std::vector<NamespaceBinding>& bindings) {
  // The name and raw value are views into the tag, so a record must not outlive it; only the
  // decoded value is owned.
  struct Record {
    std::string_view name;
    std::string_view raw;
    std::string decoded;
  };
  std::vector<Record> records;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    if (auto valid = validate_utf8(attr.name); !valid) return Err(detail::from_utf8_error(valid.error()));
    TAVRO_ASSIGN_OR_RETURN(std::string decoded, decode_attribute_value(attr.value));
    records.push_back(Record{attr.name, attr.value, std::move(decoded)});
    return Ok{};
  }));
  NumPrAttributes out;
  // Own declarations are collected before the redundant xmlns:w is erased below, so that one still
  // counts as the tag's own although it is not kept. Values are stored decoded, to compare equal
  // with bindings in force.
  for (const Record& r : records) {
    if (r.name == "xmlns") out.own_declarations.push_back(NamespaceBinding{"", r.decoded});
    else if (r.name.starts_with("xmlns:"))
      out.own_declarations.push_back(NamespaceBinding{std::string(r.name.substr(6)), r.decoded});
  }
  // Both conditions matter: an xmlns:w that binds some other URI changes the meaning of the names
  // under it and stays.
  std::erase_if(records, [](const Record& r) { return r.name == "xmlns:w" && r.decoded == kWordMainNamespace; });
  for (const NamespaceBinding& b : collect_recorded_bindings(numbering_child_scope(prefixes, bindings)))
    out.in_force.push_back(b);
  std::unordered_set<std::string> names;  // hashed: a tag with many prefixes stays linear
  for (const Record& r : records) {
    out.kept.emplace_back(std::string(r.name), std::string(r.raw));
    names.insert(std::string(r.name));
  }
  std::unordered_map<std::string_view, std::string_view> in_force;
  for (const NamespaceBinding& b : out.in_force) in_force.emplace(b.prefix, b.namespace_uri);  // first wins
  for (const Record& r : records) {
    if (is_namespace_declaration(r.name)) continue;
    const size_t colon = r.name.find(':');
    // An attribute without a prefix is in no namespace and needs no declaration.
    if (colon == std::string_view::npos) continue;
    const std::string_view prefix = r.name.substr(0, colon);
    std::string decl = "xmlns:" + std::string(prefix);
    // The prefix is declared on the tag, or was added for an earlier attribute: two attributes a:x
    // and a:y bring in one xmlns:a.
    if (names.count(decl)) continue;
    auto found = in_force.find(prefix);
    // A prefix with no binding in force is left as it stands; it is not an error here.
    if (found == in_force.end()) continue;
    out.kept.emplace_back(decl, escape_attribute(found->second));
    names.insert(std::move(decl));
  }
  return out;
}

Result<std::optional<std::string>, xml::OxmlError> read_val_attribute_in_scope(std::string_view tag,
                                                                              const WordPrefixScope& prefixes) {
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(tag, prefixes));
  std::optional<std::string> value;
  int count = 0;
  // Each matching attribute is decoded, also after the first, so a malformed second val fails the
  // read instead of counting as a duplicate.
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    if (!is_word_attribute(attr.name, "val", scope)) return Ok{};
    // Printable ASCII without '&' unescapes to itself and is UTF-8: nearly every value.
    if (attribute_decodes_as_itself(attr.value)) {
      if (++count == 1) value.emplace(attr.value);
      return Ok{};
    }
    auto decoded = xml::unescape(attr.value);
    if (!decoded) return Err(xml::OxmlError::xml(std::move(decoded).error()));
    if (!is_valid_utf8(*decoded)) return Err(xml::OxmlError::xml(xml::Error(xml::ErrorKind::NonUtf8Name, 0)));
    if (++count == 1) value = std::move(decoded).value();
    return Ok{};
  }));
  // Two prefixes can both mean the Word namespace, so a tag may carry two val attributes with
  // different names. Neither is preferred: with 1 and 2 given, count is 2 and the result is empty.
  if (count != 1) return std::optional<std::string>();
  return value;
}

// An index past the end appends: index 5 into two positions inserts at 2.
void insert_numbering_position(std::vector<NumberingPosition>& positions, size_t index, NumberingPosition p) {
  positions.insert(positions.begin() + static_cast<std::ptrdiff_t>(std::min(index, positions.size())), p);
}

Result<void, xml::OxmlError> read_num_pr_empty_element(std::string_view tag, const WordPrefixScope& tag_prefixes,
                                                      const std::vector<NamespaceBinding>& ppr_bindings,
                                                      CT_PPr& ppr) {
  TAVRO_ASSIGN_OR_RETURN(NumPrAttributes attrs, read_num_pr_attributes(tag, tag_prefixes, ppr_bindings));
  ppr.num_pr_extra_attributes = std::move(attrs.kept);
  return Ok{};
}

Result<void, xml::OxmlError> read_num_pr_start_tag(xml::Reader& reader, std::string_view tag,
                                                  const WordPrefixScope& tag_prefixes,
                                                  const WordPrefixScope& ppr_scope,
                                                  const std::vector<NamespaceBinding>& ppr_bindings, CT_PPr& ppr,
                                                  NumberingReadState& state) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls, collect_word_namespace_declarations(tag, ppr_scope));
  // Declarations on w:numPr itself are laid over those of the w:pPr, since they also hold for the
  // children.
  const std::vector<NamespaceBinding> numpr_bindings = apply_namespace_declarations(ppr_bindings, decls);
  TAVRO_ASSIGN_OR_RETURN(NumPrAttributes attrs, read_num_pr_attributes(tag, tag_prefixes, numpr_bindings));
  ppr.num_pr_extra_attributes = attrs.kept;
  // The bindings handed on to the child copies. Those that w:numPr declares itself are left out,
  // as is the usual w binding. The comparison takes prefix and URI together.
  std::vector<NamespaceBinding> child_bindings;
  for (const NamespaceBinding& b : attrs.in_force) {
    if (std::find(attrs.own_declarations.begin(), attrs.own_declarations.end(), b) != attrs.own_declarations.end())
      continue;
    if (b.prefix == "w" && b.namespace_uri == kWordMainNamespace) continue;
    child_bindings.push_back(b);
  }

  NumberingAnchor anchor = NumberingAnchor::Start;
  // The place of a w:ins, taken from the anchor before that child moves it, so call this before
  // assigning AfterIns. After numId (2 is below 4) it gives AtNumberingChange; directly after
  // another ins it gives AfterIns.
  const auto revision_anchor = [&anchor] {
    return anchor < NumberingAnchor::AfterIns ? NumberingAnchor::AtNumberingChange : NumberingAnchor::AfterIns;
  };
  size_t index = 0;
  // The index advances on continue too, so skipped events leave gaps: ilvl, whitespace, numId get
  // 0, 1 and 2. It restarts for each w:numPr.
  for (;; ++index) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    // Input that ends before the end tag is no error here; what was read so far stays in the
    // record.
    if (ev.is_eof()) break;
    if (ev.is_end()) {
      if (is_word_qname(ev.name, "numPr", tag_prefixes)) break;
      continue;
    }
    if (!ev.is_tag()) continue;
    // The child's own declarations count, so a child that declares its Word prefix on its own tag
    // is still recognised.
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, collect_word_namespace_prefixes(ev.content, tag_prefixes));
    WordPrefixScope entries = numbering_child_scope(child, numpr_bindings);
    const std::string name(ev.name);
    const std::string tag_text(ev.content);
    TAVRO_ASSIGN_OR_RETURN(std::string copy, detail::retain_completed(reader, ev, child_bindings));
    const auto is = [&](std::string_view local) { return is_word_qname(name, local, child); };
    if (is("ilvl") || is("numId")) {
      const bool ilvl = is("ilvl");
      TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_val_attribute_in_scope(tag_text, tag_prefixes));
      // A missing, doubled or non-numeric val such as "abc" leaves the value empty without
      // failing; the copy still preserves what was written.
      std::optional<uint32_t> value;
      if (val) {
        auto n = parse_int<uint32_t>(*val);
        if (n) value = *n;
      }
      std::optional<NumberingChildCopy>& raw = ilvl ? ppr.num_ilvl_raw : ppr.num_id_raw;
      // The last child of a kind wins. The earlier copy moves to the extras, anchored just before
      // its kind's place: Start for ilvl, AfterIlvl for numId. This must precede the assignment
      // that overwrites it.
      if (raw) {
        ppr.num_pr_extra_xml.push_back(NumberingExtraFragment{
            ilvl ? NumberingAnchor::Start : NumberingAnchor::AfterIlvl, index, std::move(raw->xml)});
      }
      // The number and the copy's value are set together and must agree. A repeat without a usable
      // value therefore clears the number read before.
      raw = NumberingChildCopy{std::move(copy), value, std::move(entries)};
      (ilvl ? ppr.num_ilvl : ppr.num_id) = value;
      // The anchor follows the latest child and can move back: an ilvl after numId sets it to
      // AfterIlvl again.
      anchor = ilvl ? NumberingAnchor::AfterIlvl : NumberingAnchor::AfterNumId;
    } else if (is("numberingChange")) {
      ppr.num_pr_extra_xml.push_back(NumberingExtraFragment{NumberingAnchor::AtNumberingChange, index, std::move(copy)});
      anchor = NumberingAnchor::AtNumberingChange;
    } else if (is("ins")) {
      auto r = read_revision_element(copy, child, true);
      // An unreadable w:ins does not fail the paragraph; its copy is kept as text. Texts and
      // positions are parallel lists, so each push or insert on one needs its match on the other.
      if (!r) {
        ppr.numbering_revision_xml.push_back(std::move(copy));
        ppr.numbering_revision_xml_positions.push_back(NumberingPosition{revision_anchor(), index});
      } else {
        // A newer readable revision displaces the modelled one, which returns to its reading place
        // among the texts. With A readable, B unreadable and C readable, A was met at size 0, so
        // it goes in before B, giving A, B, and C becomes the modelled one.
        if (ppr.numbering_revision) {
          insert_retained_fragment(ppr.numbering_revision_xml, state.numbering_index,
                                   take_read_value(std::move(*ppr.numbering_revision)));
          insert_numbering_position(ppr.numbering_revision_xml_positions, state.numbering_index,
                                    ppr.numbering_revision_position.value_or(NumberingPosition{}));
        }
        ppr.numbering_revision = std::move(r).value();
        // Taken after the insert above, so that the size counts the displaced revision: 2 in that
        // example. The state belongs to the caller and carries over to a further w:numPr of the
        // same paragraph.
        state.numbering_index = ppr.numbering_revision_xml.size();
        ppr.numbering_revision_position = NumberingPosition{revision_anchor(), index};
      }
      anchor = NumberingAnchor::AfterIns;
    } else if (xml::local_name(name) == "ins") {
      // An ins whose prefix is not a Word prefix is never modelled, yet it is stored with the
      // revisions and moves the anchor as a Word one does.
      ppr.numbering_revision_xml.push_back(std::move(copy));
      ppr.numbering_revision_xml_positions.push_back(NumberingPosition{revision_anchor(), index});
      anchor = NumberingAnchor::AfterIns;
    } else {
      // Other children take the current anchor and leave it unchanged, so several in a row share
      // it and differ by index.
      ppr.num_pr_extra_xml.push_back(NumberingExtraFragment{anchor, index, std::move(copy)});
    }
  }
  return Ok{};
}

}  // namespace tavro::oxml
