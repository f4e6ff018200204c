// The records of a paragraph's numbering reference (`w:numPr`: `w:ilvl`, `w:numId`,
// `w:numberingChange`, `w:ins`) and the steps with which the paragraph-properties reader
// fills them. Tested by tests/cpp/oxml/properties/numbering_reference_test.cpp.
//
// Beside the two numbers the reader stores what it needs to write `w:numPr` back as it
// was read: the element's attributes, a copy of each w:ilvl and w:numId, every other
// child with its anchor among the modelled ones, and the numbering revision.
#ifndef TAVRO_OXML_PROPERTIES_NUMBERING_REFERENCE_H_
#define TAVRO_OXML_PROPERTIES_NUMBERING_REFERENCE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

struct CT_PPr;

// A place among the children of w:numPr in schema order (ilvl, numId, numberingChange, ins).
enum class NumberingAnchor : uint8_t {
  Start = 0,              // before anything modelled
  AfterIlvl = 1,
  AfterNumId = 2,
  AtNumberingChange = 3,  // at or after w:numberingChange
  AfterIns = 4,
};

struct NumberingChildCopy {
  std::string xml;                  // the completed child as read
  std::optional<uint32_t> value;    // the value stored in num_ilvl / num_id with it
  WordPrefixScope scope_entries;    // binding records of the child's Word prefixes and the
                                    // bindings in force at w:numPr

  friend bool operator==(const NumberingChildCopy&, const NumberingChildCopy&) = default;
};

struct NumberingExtraFragment {
  NumberingAnchor anchor = NumberingAnchor::Start;
  size_t index = 0;   // the child's event index inside w:numPr
  std::string xml;    // completed XML of the child

  friend bool operator==(const NumberingExtraFragment&, const NumberingExtraFragment&) = default;
};

struct NumberingPosition {
  NumberingAnchor anchor = NumberingAnchor::Start;
  size_t index = 0;

  friend bool operator==(const NumberingPosition&, const NumberingPosition&) = default;
};

// The numbering index of one read_paragraph_properties call: where the next superseded
// numbering revision goes back into numbering_revision_xml.
struct NumberingReadState {
  size_t numbering_index = 0;
};

struct NumPrAttributes {
  std::vector<std::pair<std::string, std::string>> kept;  // (qualified name, value as written)
  std::vector<NamespaceBinding> own_declarations;         // the tag's own declarations
  std::vector<NamespaceBinding> in_force;                 // bindings in force at the tag
};

// Reads a w:numPr tag's attributes: all but a redundant xmlns:w of the Word namespace,
// then a declaration for each prefix they use that is bound in force but not on the tag.
// Fails with XmlAttr, Utf8, Xml.
[[nodiscard]] Result<NumPrAttributes, xml::OxmlError> read_num_pr_attributes(
    std::string_view tag, const WordPrefixScope& prefixes, const std::vector<NamespaceBinding>& bindings);

// Binding records of the list's plain Word prefixes (bound to the Word namespace), then of
// the given bindings; no entry twice.
WordPrefixScope numbering_child_scope(const WordPrefixScope& prefixes,
                                      const std::vector<NamespaceBinding>& bindings);

// The decoded value of the only Word val attribute (scope extended by the tag's own
// declarations); nothing when there is none or more than one. Fails with XmlAttr, Xml.
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> read_val_attribute_in_scope(
    std::string_view tag, const WordPrefixScope& prefixes);

void insert_numbering_position(std::vector<NumberingPosition>& positions, size_t index,
                               NumberingPosition position);

// The empty-element form: only num_pr_extra_attributes changes.
[[nodiscard]] Result<void, xml::OxmlError> read_num_pr_empty_element(
    std::string_view tag, const WordPrefixScope& tag_prefixes,
    const std::vector<NamespaceBinding>& ppr_bindings, CT_PPr& ppr);

// The start-tag form: reads the children up to the w:numPr end tag. `ppr_scope` is the
// scope of the w:pPr, `ppr_bindings` the bindings of the read_paragraph_properties call.
[[nodiscard]] Result<void, xml::OxmlError> read_num_pr_start_tag(
    xml::Reader& reader, std::string_view tag, const WordPrefixScope& tag_prefixes,
    const WordPrefixScope& ppr_scope, const std::vector<NamespaceBinding>& ppr_bindings, CT_PPr& ppr,
    NumberingReadState& state);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_PROPERTIES_NUMBERING_REFERENCE_H_
