// Small pieces the body writers share: the attributes a modelled element carries
// beyond its model, on/off children, shading, and the attributes that the source copy
// of a dual-recorded child (w:rtl, w:bidi) adds to the modelled element.
// Tested through tests/cpp/oxml/properties/run_properties_writer_test.cpp and
// paragraph_properties_writer_test.cpp.
#ifndef TAVRO_OXML_COMMON_DETAIL_BODY_WRITING_H_
#define TAVRO_OXML_COMMON_DETAIL_BODY_WRITING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml::detail {

// Adds kept attributes to the tag being built: Word ones under "w:" with their local
// name, the others under their name as written.
void write_extra_attributes(xml::Writer& w, const std::vector<ExtraAttribute>& extras);
// The same for the entry of `slot`, when there is one.
void write_slot_extra_attributes(xml::Writer& w, const std::vector<ModelledChildAttributes>& list,
                                 uint8_t slot);

// An empty on/off element: bare for true, w:val="false" for false, with the slot's
// kept attributes. Nothing when the value is absent.
void write_on_off(xml::Writer& w, std::string_view name, const std::optional<bool>& value,
                  const std::vector<ModelledChildAttributes>& extras, uint8_t slot);

// An empty element with w:val = `value` and the slot's kept attributes.
void write_val_element(xml::Writer& w, std::string_view name, std::string_view value,
                       const std::vector<ModelledChildAttributes>& extras, uint8_t slot);

// The XML declaration and the open root tag `root` of a Word part with the two
// bindings every part writer declares, xmlns:w (the main namespace) and xmlns:r
// (relationships); the caller adds the rest of the root's attributes and finishes it.
void begin_word_part_root(xml::Writer& w, std::string_view root);

// An empty w:shd: w:val, w:color and w:fill when present, then its kept attributes.
void write_shading(xml::Writer& w, const CT_Shd& shd);

// An empty border edge `name` with its attributes (write_border_edge_attributes);
// nothing when the edge is absent.
void write_border_edge(xml::Writer& w, std::string_view name, const std::optional<CT_BorderEdge>& edge);

// Adds to the tag being built every attribute of the first tag of the source copy of
// `slot` (the entry with kLiveCopyBit), except a val attribute under a prefix bound to
// the Word namespace there ("w" unless the tag rebinds it). Values are decoded and
// escaped again. Nothing when there is no such copy. Fails with XmlAttr (malformed
// attributes) and Xml (a bad reference in a value, a source that does not read); bytes
// that are not UTF-8 are copied as the reader took them.
[[nodiscard]] Result<void, xml::OxmlError> append_source_copy_attributes(
    xml::Writer& w, const std::vector<std::string>& fragments,
    const std::vector<RetainedChildPosition>& positions, uint8_t slot);

// Appends `fragment`; when `word_namespace` is set and the fragment uses the prefix w
// without binding it, with xmlns:w = `word_namespace` added to its first tag, so it
// keeps the meaning it had where it was read. Fails with the reader's errors on a
// fragment that must be completed and does not read.
[[nodiscard]] Result<void, xml::OxmlError> write_retained_fragment(
    xml::Writer& w, std::string_view fragment, const std::optional<std::string>& word_namespace);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_BODY_WRITING_H_
