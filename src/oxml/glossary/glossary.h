// The glossary document model: GlossaryDocument (`w:glossaryDocument`) with its
// building blocks (CT_DocPart), and its reader. The writer is glossary_writer.h.
//
// Built for change detection and byte-exact rewriting: the part's bytes, each entry's
// bytes and spans, the w:docPartPr with the source of every modelled child in its slot
// and everything else at its position, and copies of the values and of the body taken
// when the part was read. The writer rebuilds only what differs from those copies.
//
// The part's structure is checked (one root, one w:docParts, entries with a body), but
// a value does not fail the part: a w:guid or a gallery, type or behaviour token
// outside its lexical form is kept as written, and a modelled child that cannot be
// read as one (no w:val, repeated, out of order) stays unmodelled where it stood.
//
//   TAVRO_ASSIGN_OR_RETURN(GlossaryDocument glossary, read_glossary_document_part(bytes));
//
// Linear in the part: the gate, one structural pass, one pass per entry over its copy.
#ifndef TAVRO_OXML_GLOSSARY_GLOSSARY_H_
#define TAVRO_OXML_GLOSSARY_GLOSSARY_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/body/document_part.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// Byte offsets: start at the '<' of the element's first tag, end past its last '>'.
struct GlossarySpan {
  size_t start = 0;
  size_t end = 0;
  friend bool operator==(const GlossarySpan&, const GlossarySpan&) = default;
};

// The modelled values of a w:docPartPr.
struct DocPartPropertyValues {
  std::optional<std::string> name;              // slot 0, w:name
  std::optional<std::string> style;             // slot 1, w:style
  std::optional<std::string> category_name;     // slot 2, w:category/w:name
  std::optional<std::string> category_gallery;  // slot 2, w:category/w:gallery
  std::vector<std::string> types;               // slot 3, w:types/w:type
  std::vector<std::string> behaviors;           // slot 4, w:behaviors/w:behavior
  std::optional<std::string> description;       // slot 5, w:description
  std::optional<std::string> guid;              // slot 6, w:guid, as written
  friend bool operator==(const DocPartPropertyValues&, const DocPartPropertyValues&) = default;
};

inline constexpr size_t kDocPartPrSlots = 7;
// The local names of the slots, in schema order.
inline constexpr std::array<std::string_view, kDocPartPrSlots> kDocPartPrSlotNames = {
    "name", "style", "category", "types", "behaviors", "description", "guid"};

// The retained w:docPartPr.
struct GlossaryPropertyContainer {
  std::string source;                                        // the element as captured
  std::string start_tag;                                     // its start tag ("/>" made ">")
  std::string close_tag;                                     // its end tag
  std::array<std::optional<std::string>, kDocPartPrSlots> slots;  // modelled children as read
  std::vector<std::pair<size_t, std::string>> unmodeled;    // (slot after, bytes), in order
  bool has_unmodeled = false;                                // an unmodelled element was met
  WordPrefixScope word_prefixes;                             // in scope at the start tag
  std::string prefix;                                        // for generated children
  bool declare_prefix = false;                               // `prefix` must be declared
  friend bool operator==(const GlossaryPropertyContainer&, const GlossaryPropertyContainer&) = default;
};

struct CT_DocPartPr : DocPartPropertyValues {
  static constexpr std::string_view kXmlName = "w:docPartPr";
  std::optional<GlossaryPropertyContainer> container;  // exactly when the entry has one
  friend bool operator==(const CT_DocPartPr&, const CT_DocPartPr&) = default;
};

struct CT_DocPart {
  static constexpr std::string_view kXmlName = "w:docPart";

  GlossarySpan source_span;                 // in the part's source
  std::string source;                       // the w:docPart element
  bool has_properties = false;
  GlossarySpan properties_span;             // in `source`, when has_properties
  CT_DocPartPr properties;
  GlossarySpan body_span;                   // in `source`
  std::string body_xml;                     // the w:docPartBody element
  CT_Body body;                             // its blocks and final section properties
  WordPrefixScope word_prefixes;            // in scope at the w:docPart start tag
  DocPartPropertyValues as_read_properties;
  CT_Body as_read_body;
  friend bool operator==(const CT_DocPart&, const CT_DocPart&) = default;
};

struct GlossaryDocument {
  static constexpr std::string_view kXmlName = "w:glossaryDocument";

  std::vector<CT_DocPart> doc_parts;  // never empty once read
  std::string source;                 // the part as read
  friend bool operator==(const GlossaryDocument&, const GlossaryDocument&) = default;
};

// The slot of a w:docPartPr child by its Word local name, or none.
std::optional<size_t> classify_doc_part_property(std::string_view qname, const WordPrefixScope& scope);

// Reads the part after the gate (glossary_gate.h). Errors: the gate's; InvalidValue
// "multiple top-level glossary roots", "multiple direct w:docParts containers",
// "non-whitespace text in glossary element-only content", "character data in glossary
// element-only content", "character reference in glossary element-only content",
// "misplaced or duplicate glossary XML declaration", "glossary XML cannot contain a
// document type", "multiple direct w:docPartPr children", "w:docPartPr must precede
// w:docPartBody", "multiple direct w:docPartBody children"; MissingElement
// "w:glossaryDocument root", "nonempty w:glossaryDocument root", "w:glossaryDocument
// root with one direct w:docParts", "w:docPartBody"; XmlAttr, Utf8; the body reader's.
[[nodiscard]] Result<GlossaryDocument, xml::OxmlError> read_glossary_document_part(std::string_view bytes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_GLOSSARY_GLOSSARY_H_
