// Tested by tests/cpp/oxml/numbering/level_property_vocabulary_test.cpp.
//
// The scan walks the fragment with a stack of open elements (local name, scope and
// innermost container kind); each event is looked at once. Children of another
// namespace are skipped unread, since their mere presence already decides the answer.
#include "oxml/numbering/level_property_vocabulary.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/str_cat.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/next_event.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/namespaces.h"
#include "oxml/common/property_reading.h"
#include "oxml/properties/detail/property_slots.h"
#include "oxml/properties/property_order.h"
#include "xml/capture.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

using VocabularyNames = std::span<const std::string_view>;

// What CT_PPr and CT_RPr type (one field or record per child).
constexpr std::array<std::string_view, 18> kLevelPprModelled = {
    "pStyle", "keepNext", "keepLines", "pageBreakBefore", "widowControl", "numPr", "pBdr", "shd", "tabs",
    "suppressAutoHyphens", "bidi", "spacing", "ind", "jc", "outlineLvl", "rPr", "sectPr", "pPrChange",
};
// Both ins and del are named here because this list is matched by exact name. The schema order is
// looked up through property_schema_index, where del falls back to the slot of ins.
constexpr std::array<std::string_view, 26> kLevelRprModelled = {
    "rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike", "vanish", "color", "spacing",
    "w", "position", "sz", "szCs", "highlight", "u", "shd", "vertAlign", "rtl", "lang", "ins", "del", "rPrChange",
};

constexpr std::array<std::string_view, 8> kBorderEdges = {"top", "left", "start", "bottom", "right", "end",
                                                          "between", "bar"};
constexpr std::array<std::string_view, 1> kTabChildren = {"tab"};
constexpr std::array<std::string_view, 1> kColChildren = {"col"};
// numberingChange is in the schema list but not in the modelled one: it has a position (index 2)
// for ordering, yet its presence sets the scan's flag.
constexpr std::array<std::string_view, 4> kNumPrSchema = {"ilvl", "numId", "numberingChange", "ins"};
constexpr std::array<std::string_view, 3> kNumPrModelled = {"ilvl", "numId", "ins"};
constexpr std::array<std::string_view, 22> kSectPrSchema = {
    "headerReference", "footerReference", "footnotePr", "endnotePr", "type", "pgSz", "pgMar", "paperSrc",
    "pgBorders", "lnNumType", "pgNumType", "cols", "formProt", "vAlign", "noEndnote", "titlePg", "textDirection",
    "bidi", "rtlGutter", "docGrid", "printerSettings", "sectPrChange",
};
// A subset of the schema list above. A w:docGrid, for example, has schema index 19 but makes the
// scan report the container as unmodelled.
constexpr std::array<std::string_view, 7> kSectPrModelled = {"headerReference", "footerReference", "type", "pgSz",
                                                             "pgMar", "cols", "titlePg"};

// One composite element with its two child lists. The spans only point at the arrays, so those
// must have static storage.
struct CompositeChildren {
  std::string_view element;
  VocabularyNames schema;
  VocabularyNames modelled;
};
// An element without a row has empty lists, so a Word child inside it sets the flag. That is how
// w:pPrChange, itself modelled under w:pPr, is still reported once it holds the former w:pPr.
const std::array<CompositeChildren, 6> kCompositeChildren = {{
    {"rPr", detail::kRprSlots, kLevelRprModelled},
    {"pBdr", kBorderEdges, kBorderEdges},
    {"tabs", kTabChildren, kTabChildren},
    {"cols", kColChildren, kColChildren},
    {"numPr", kNumPrSchema, kNumPrModelled},
    {"sectPr", kSectPrSchema, kSectPrModelled},
}};

constexpr std::array<std::string_view, 1> kValOnly = {"val"};
constexpr std::array<std::string_view, 6> kParagraphSpacing = {"before", "after", "line", "lineRule",
                                                               "beforeAutospacing", "afterAutospacing"};
constexpr std::array<std::string_view, 4> kEdgeAttributes = {"val", "sz", "space", "color"};
constexpr std::array<std::string_view, 6> kIndAttributes = {"left", "start", "right", "end", "firstLine", "hanging"};
// An attribute left out of these lists sets the flag when it occurs: w:themeFill on w:shd does,
// w:fill does not.
constexpr std::array<std::string_view, 3> kShdAttributes = {"val", "color", "fill"};
constexpr std::array<std::string_view, 3> kTabAttributes = {"val", "pos", "leader"};
constexpr std::array<std::string_view, 2> kColorAttributes = {"val", "themeColor"};
constexpr std::array<std::string_view, 6> kFontAttributes = {"ascii", "hAnsi", "eastAsia", "cs", "asciiTheme",
                                                             "hAnsiTheme"};
constexpr std::array<std::string_view, 3> kLangAttributes = {"val", "eastAsia", "bidi"};
constexpr std::array<std::string_view, 2> kColAttributes = {"w", "space"};
constexpr std::array<std::string_view, 4> kColsAttributes = {"num", "space", "equalWidth", "sep"};
constexpr std::array<std::string_view, 3> kPgSzAttributes = {"w", "h", "orient"};
constexpr std::array<std::string_view, 9> kPgMarAttributes = {"top", "right", "end", "bottom", "left",
                                                              "start", "gutter", "header", "footer"};
// The id of a reference is normally r:id, which is no Word attribute and so cannot match through
// this list; attributes_unmodelled accepts it by a test of its own.
constexpr std::array<std::string_view, 2> kReferenceAttributes = {"type", "id"};

// Elements whose only modelled attribute is val (w:spacing under Run is added below).
constexpr std::array<std::string_view, 31> kValElements = {
    "b", "i", "u", "w", "sz", "jc", "bCs", "iCs", "caps", "ilvl", "szCs", "type", "numId", "pStyle", "rStyle",
    "strike", "vanish", "dstrike", "keepNext", "position", "highlight", "keepLines", "smallCaps", "vertAlign",
    "outlineLvl", "widowControl", "pageBreakBefore", "suppressAutoHyphens", "bidi", "rtl", "titlePg",
};

struct AttributeRow {
  std::string_view element;
  VocabularyNames attributes;
};
// w:spacing has no row because its attributes depend on the container kind, which a row cannot
// express; modelled_property_attributes decides it first.
const std::array<AttributeRow, 16> kAttributeRows = {{
    {"top", kEdgeAttributes},       {"left", kEdgeAttributes},   {"start", kEdgeAttributes},
    {"bottom", kEdgeAttributes},    {"right", kEdgeAttributes},  {"end", kEdgeAttributes},
    {"between", kEdgeAttributes},   {"bar", kEdgeAttributes},    {"ind", kIndAttributes},
    {"shd", kShdAttributes},        {"tab", kTabAttributes},     {"color", kColorAttributes},
    {"rFonts", kFontAttributes},    {"lang", kLangAttributes},   {"col", kColAttributes},
    {"cols", kColsAttributes},
}};
const std::array<AttributeRow, 4> kSectionAttributeRows = {{
    {"pgSz", kPgSzAttributes},
    {"pgMar", kPgMarAttributes},
    {"headerReference", kReferenceAttributes},
    {"footerReference", kReferenceAttributes},
}};

// The namespace a prefix is bound to in `scope`, the innermost declaration first.
std::optional<std::string> scope_bound_namespace(const WordPrefixScope& scope, std::string_view prefix) {
  // The reverse walk relies on the bindings being listed outermost first: with r bound to A
  // outside and to B inside, B is found first and shadows A.
  const std::vector<NamespaceBinding> bindings = collect_recorded_bindings(scope);
  for (auto it = bindings.rbegin(); it != bindings.rend(); ++it)
    if (it->prefix == prefix) return it->namespace_uri;
  // An unbound prefix compares unequal to any namespace, so an attribute under it does not pass as
  // a relationship id.
  return std::nullopt;
}

// What the scan must remember of an open element to judge its children once the reader has moved
// past its tag.
struct ScanFrame {
  std::string local;               // local name of the open element
  WordPrefixScope scope;           // its scope, own declarations applied
  PropertyContainerKind kind;      // the innermost enclosing container's kind
};

// Whether the attributes of an element set the flag. `root`: the container itself.
Result<bool, xml::OxmlError> attributes_unmodelled(std::string_view tag, std::string_view local,
                                                   const WordPrefixScope& scope, PropertyContainerKind kind,
                                                   bool root) {
  // The flag only goes from false to true, and each path of the callback returns Ok, so an
  // unmodelled attribute does not end the walk and a later one that cannot be decoded is still
  // reported.
  bool unmodelled = false;
  TAVRO_TRY(detail::for_each_decoded_attribute(
      tag, [&](const xml::Attribute& a, std::string value) -> Result<void, xml::OxmlError> {
        if (a.name.starts_with("xmlns")) {
          // Redeclaring the main namespace loses nothing, whatever the prefix. A declaration of
          // another namespace sets the flag, even one of the relationships namespace that a
          // following r:id needs.
          unmodelled = unmodelled || value != kWordMainNamespace;
          return Ok{};
        }
        // This stands after the declaration test, so that a container that only declares the main
        // namespace still passes. Its record has no place for other attributes, Word ones
        // included.
        if (root) {
          unmodelled = true;
          return Ok{};
        }
        if (is_modelled_property_attribute(a.name, local, scope, kind)) return Ok{};
        const size_t colon = a.name.rfind(':');
        const std::string_view attribute_local = colon == std::string_view::npos ? a.name : a.name.substr(colon + 1);
        // The prefix is resolved through the scope instead of being compared with "r", so another
        // prefix bound to the relationships namespace is accepted too. An unprefixed id is not.
        if ((local == "headerReference" || local == "footerReference") && attribute_local == "id" &&
            colon != std::string_view::npos &&
            scope_bound_namespace(scope, a.name.substr(0, a.name.find(':'))) == kRelationshipsNamespace)
          return Ok{};
        unmodelled = true;
        return Ok{};
      }));
  return unmodelled;
}

bool is_blank_property_text(std::string_view text) {
  // Empty text counts as blank, since all_of holds for an empty range.
  return std::all_of(text.begin(), text.end(), [](char c) { return xml::is_xml_space(c); });
}

}  // namespace

VocabularyNames container_modelled_children(PropertyContainerKind kind) {
  if (kind == PropertyContainerKind::Paragraph) return kLevelPprModelled;
  return kLevelRprModelled;
}

VocabularyNames container_schema_order(PropertyContainerKind kind) {
  if (kind == PropertyContainerKind::Paragraph) return detail::kPprSlots;
  return detail::kRprSlots;
}

std::optional<size_t> container_schema_index(PropertyContainerKind kind, std::string_view local) {
  if (kind == PropertyContainerKind::Paragraph) {
    const uint8_t slot = ppr_child_schema_slot(local);
    // A slot at or past the end of the list stands for a name without a place, so a returned index
    // can be used on container_schema_order directly.
    return slot < detail::kPprSlots.size() ? std::optional<size_t>(slot) : std::nullopt;
  }
  const uint8_t slot = rpr_child_schema_slot(local);
  return slot < detail::kRprSlots.size() ? std::optional<size_t>(slot) : std::nullopt;
}

VocabularyNames property_child_schema_order(std::string_view element) {
  for (const CompositeChildren& c : kCompositeChildren)
    if (c.element == element) return c.schema;
  return {};
}

VocabularyNames modelled_property_children(std::string_view element) {
  for (const CompositeChildren& c : kCompositeChildren)
    if (c.element == element) return c.modelled;
  return {};
}

VocabularyNames modelled_property_attributes(PropertyContainerKind kind, std::string_view element) {
  // The one element whose answer depends on the kind: under Run only val is modelled, under
  // Paragraph before, after, line and the rest. No element name stands in two of the tables
  // searched below, so their order does not matter; a name added to two would take the first.
  if (element == "spacing") {
    if (kind == PropertyContainerKind::Run) return kValOnly;
    return kParagraphSpacing;
  }
  if (property_names_contain(kValElements, element)) return kValOnly;
  for (const AttributeRow& row : kAttributeRows)
    if (row.element == element) return row.attributes;
  for (const AttributeRow& row : kSectionAttributeRows)
    if (row.element == element) return row.attributes;
  return {};
}

std::optional<uint64_t> property_schema_index(VocabularyNames schema, std::string_view local) {
  auto at = std::find(schema.begin(), schema.end(), local);
  // del shares the position of ins in a list that has no del of its own. In the w:numPr list both
  // give 3; in the w:tabs list, which has neither, the second search fails too and the result is
  // nothing.
  if (at == schema.end() && local == "del") at = std::find(schema.begin(), schema.end(), "ins");
  if (at == schema.end()) return std::nullopt;
  return static_cast<uint64_t>(at - schema.begin());
}

bool property_names_contain(VocabularyNames names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_modelled_property_attribute(std::string_view qname, std::string_view element, const WordPrefixScope& scope,
                                    PropertyContainerKind kind) {
  const size_t colon = qname.rfind(':');
  const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
  return is_word_attribute(qname, local, scope) &&
         property_names_contain(modelled_property_attributes(kind, element), local);
}

xml::OxmlError property_depth_exceeded() {
  return detail::invalid_value(str_cat({"property XML depth exceeds ", std::to_string(kMaxPropertyDepth)}));
}

std::string qualified_name(std::string_view prefix, std::string_view local) { return str_cat({prefix, ":", local}); }

std::string_view start_tag_local_name(std::string_view tag) {
  // The slash ends the name of an empty tag written without a space: both "w:b/" and "w:b
  // w:val=..." give "b".
  size_t end = 0;
  while (end < tag.size() && !xml::is_xml_space(tag[end]) && tag[end] != '/') ++end;
  return xml::local_name(tag.substr(0, end));
}

// The stack holds one frame per open Word element, the container at the bottom. Each child is
// judged against its parent's frame: its namespace, its name in the parent's list, then its
// attributes. The flag gathers the findings, while faults and excess depth end the scan at once.
// The container's own name is not checked; `kind` is taken on trust from the caller.
Result<bool, xml::OxmlError> scan_property_fragment(std::string_view fragment, PropertyContainerKind kind,
                                                  const WordPrefixScope& scope) {
  xml::Reader reader(fragment);
  bool unmodelled = false;
  std::vector<ScanFrame> open;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return unmodelled;
    if (open.empty()) {
      // Events before the container are not the container's.
      if (!ev.is_tag()) continue;
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope root_scope, extend_namespace_scope(ev.content, scope));
      const std::string_view local = xml::local_name(ev.name);
      TAVRO_ASSIGN_OR_RETURN(bool root_unmodelled, attributes_unmodelled(ev.content, local, root_scope, kind, true));
      unmodelled = unmodelled || root_unmodelled;
      if (ev.is_empty()) return unmodelled;
      open.push_back(ScanFrame{std::string(local), std::move(root_scope), kind});
      continue;
    }
    // A reference into the vector: it must not be used after the pop_back or push_back below,
    // which is why the inner kind is worked out before the push.
    const ScanFrame& parent = open.back();
    switch (ev.kind) {
      case xml::EventKind::End:
        open.pop_back();
        // The container has closed, so whatever follows it in the fragment is not read.
        if (open.empty()) return unmodelled;
        continue;
      case xml::EventKind::Text:
        unmodelled = unmodelled || !is_blank_property_text(ev.content);
        continue;
      case xml::EventKind::Start:
      case xml::EventKind::Empty:
        break;
      default:  // comments, CDATA, declarations, processing instructions, references
        unmodelled = true;
        continue;
    }
    // The scope is extended before the name is judged, because an element may declare its own
    // prefix.
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child_scope, extend_namespace_scope(ev.content, parent.scope));
    const std::string_view local = xml::local_name(ev.name);
    if (!is_word_qname(ev.name, local, child_scope)) {
      unmodelled = true;
      // No frame was pushed for this element, so its content and end tag must be consumed here;
      // otherwise that end tag would pop the parent's frame. An empty tag has nothing to skip.
      if (ev.is_start()) TAVRO_TRY(xml::skip_element(reader, ev.name));
      continue;
    }
    // Direct children need the container's own list, since pPr has no row among the composites.
    // Deeper ones go by the parent's name: in w:pPr, w:rPr is found in the paragraph list, and a
    // w:b inside it in the run list.
    const bool is_listed = open.size() == 1 ? property_names_contain(container_modelled_children(kind), local)
                                            : property_names_contain(modelled_property_children(parent.local), local);
    unmodelled = unmodelled || !is_listed;
    // From w:rPr downwards the run vocabulary holds, the w:rPr itself included, so a w:spacing
    // there is judged by val and not by before and after.
    const PropertyContainerKind inner = local == "rPr" ? PropertyContainerKind::Run : parent.kind;
    // With 64 frames open, the container and 63 levels below it, a further start tag is refused,
    // while an empty tag at that level still passes. The test precedes the attribute walk, so
    // excess depth is reported before a fault in the same tag.
    if (ev.is_start() && open.size() >= kMaxPropertyDepth)
      return Err(property_depth_exceeded());
    // Called on its own and not behind the flag's short circuit, so that malformed attributes are
    // reported even when the answer is already true.
    TAVRO_ASSIGN_OR_RETURN(bool attributes, attributes_unmodelled(ev.content, local, child_scope, inner, false));
    unmodelled = unmodelled || attributes;
    // An unlisted Word element is pushed as well, so its content is still read for faults and
    // counted for depth.
    if (ev.is_start()) open.push_back(ScanFrame{std::string(local), std::move(child_scope), inner});
  }
}

}  // namespace tavro::oxml
