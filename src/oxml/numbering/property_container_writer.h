// The typed property writer of numbering levels: an edited `w:pPr` or `w:rPr` record
// merged with the element it was read from, child by child, so that what the record
// does not carry survives the edit. Tested by
// tests/cpp/oxml/numbering/property_container_writer_test.cpp.
//
// The record is written by the body's property writers and split into its children;
// the source is split by the level vocabulary (level_property_vocabulary.h). Children
// are matched by schema index: an unchanged child comes back as the source's bytes, a
// changed one takes its modelled values from the record and keeps the source's other
// attributes and content, a new one is written as generated, a removed one leaves its
// residual (preserved_property.h), and the source's unmodelled children stay at their
// schema positions.
//
//   TAVRO_TRY(write_property_container(writer, PropertyContainerKind::Paragraph, *lvl.p_pr,
//                                      &*lvl.p_pr_source, "w", context));
//
// Each fragment is read a bounded number of times; merges nest at most
// kMaxPropertyDepth levels.
#ifndef TAVRO_OXML_NUMBERING_PROPERTY_CONTAINER_WRITER_H_
#define TAVRO_OXML_NUMBERING_PROPERTY_CONTAINER_WRITER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/numbering/numbering_level.h"
#include "oxml/numbering/preserved_property.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// A child of a generated container: its schema index and its bytes.
struct GeneratedChild {
  uint64_t index = 0;
  std::string bytes;
};

// The record as a complete element under the prefix w (an empty-element tag for an
// empty record). Errors: those of the body's property writers.
[[nodiscard]] Result<std::string, xml::OxmlError> serialize_typed_properties(const CT_PPr& typed);
[[nodiscard]] Result<std::string, xml::OxmlError> serialize_typed_properties(const CT_RPr& typed);

// Every element and attribute name beginning "w:" renamed to `word_prefix` + ":";
// unchanged for "w". Errors: Xml.
[[nodiscard]] Result<std::string, xml::OxmlError> apply_word_prefix(std::string_view bytes,
                                                                  std::string_view word_prefix);

// The children of a generated container with their schema index. Children outside
// `modelled` are left out: they are the record's copies of unmodelled children of the
// source, which the source's own split gives back, so taking both would write them
// twice. Errors: Xml.
[[nodiscard]] Result<std::vector<GeneratedChild>, xml::OxmlError> split_generated_container(
    std::string_view bytes, std::span<const std::string_view> schema, std::span<const std::string_view> modelled);

// The tab stops' source occurrences of a paragraph record (nothing without a tab list).
std::optional<std::vector<std::optional<size_t>>> tab_source_occurrences(const CT_PPr& typed);

// The generated element G with the attributes of the source element S that the model
// does not carry added after its own (one of a name only once). Errors: Xml, XmlAttr.
[[nodiscard]] Result<std::string, xml::OxmlError> merge_leaf_property_element(std::string_view source,
                                                                            std::string_view generated,
                                                                            const WordPrefixScope& scope,
                                                                            PropertyContainerKind kind);

// The record written over its source (or alone without one) into `writer`.
// Errors: InvalidValue "property XML depth exceeds 64", "generated property QName has no
// prefix", and those of preserved_property.h; Xml, XmlAttr, Utf8; the body writers'.
[[nodiscard]] Result<void, xml::OxmlError> write_property_container(xml::Writer& writer, PropertyContainerKind kind,
                                                                  const CT_PPr& typed,
                                                                  const RetainedSource<CT_PPr>* source,
                                                                  std::string_view word_prefix,
                                                                  const PreserveContext& context);
[[nodiscard]] Result<void, xml::OxmlError> write_property_container(xml::Writer& writer, PropertyContainerKind kind,
                                                                  const CT_RPr& typed,
                                                                  const RetainedSource<CT_RPr>* source,
                                                                  std::string_view word_prefix,
                                                                  const PreserveContext& context);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_NUMBERING_PROPERTY_CONTAINER_WRITER_H_
