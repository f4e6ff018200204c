// The level writer: one CT_Lvl (numbering_level.h) back as a `w:lvl` element, and the
// typed-child rule that the numbering part writer shares.
// Tested by tests/cpp/oxml/numbering/numbering_writer_test.cpp.
//
// Typed-child rule, for a typed value v and its optional source s:
// - no source: an empty element w:N with w:val = v (nothing when v is absent);
// - v equal to s.as_read: the source bytes, appended unchanged;
// - v changed: the source written again with its Word val set to v (removed when v is
//   absent), every other attribute, declaration and content kept.
// Retained children are appended at their slots as bytes; everything else goes
// through the event writer, which indents.
//
// The paragraph and run properties of a level are written back as the bytes they were
// read from while their records are unchanged. An edited or new record goes through
// write_property_container (property_container_writer.h), which merges it with its
// source child by child; a removed one leaves the residual of its source
// (preserved_property.h), so that an edit neither loses content nor writes a child
// twice.
//
//   xml::Writer w(out, xml::Indent{' ', 2});
//   TAVRO_TRY(write_numbering_level(w, lvl, "w", PreserveContext{}));
//
// Linear in the level and its sources.
#ifndef TAVRO_OXML_NUMBERING_NUMBERING_LEVEL_WRITER_H_
#define TAVRO_OXML_NUMBERING_NUMBERING_LEVEL_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/numbering/numbering_level.h"
#include "oxml/numbering/preserved_property.h"
#include "oxml/properties/paragraph_properties.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// "true" or "false".
std::string_view on_off_text(bool value);

// True when the records are equal and their tab lists carry the same source
// occurrences in the same order (no tab list on either side counts as equal).
bool level_paragraph_properties_unchanged(const CT_PPr& current, const CT_PPr& as_read);

// Appends the raw bytes of every fragment at `position`, in list order. Linear in the
// list; writers that visit many positions use RetainedFragmentCursor.
void write_retained_xml_at_position(xml::Writer& writer, const std::vector<NumberingFragment>& fragments,
                                    uint64_t position);

// The retained fragments of one record, handed out by position. Positions must be
// asked for in increasing order; each call writes the fragments at that position in
// list order, and fragments at positions never asked for are not written. One sort
// (O(m log m)) and then O(1) per fragment, so a record with many levels and many
// fragments stays cheap. The list must outlive the cursor.
class RetainedFragmentCursor {
 public:
  explicit RetainedFragmentCursor(const std::vector<NumberingFragment>& fragments);
  void write_at(xml::Writer& writer, uint64_t position);

 private:
  const std::vector<NumberingFragment>& fragments_;
  std::vector<size_t> order_;  // indices, stably sorted by position
  size_t next_ = 0;
};

// The typed-child rule for one child named `w_prefix`:`local`. `value` is the value
// text (nothing when absent), `unchanged` whether the value equals the source's.
// Errors: those of write_typed_attributes_over_retained_source (among them
// InvalidValue "typed numbering metadata uses undeclared prefix `{}`").
[[nodiscard]] Result<void, xml::OxmlError> write_typed_child(xml::Writer& writer, std::string_view w_prefix,
                                                           std::string_view local,
                                                           std::optional<std::string_view> value,
                                                           const std::string* source_raw,
                                                           const WordPrefixScope* source_bindings,
                                                           bool unchanged);

// Writes the level. Errors: InvalidValue "typed numbering template code conflicts with
// a retained attribute" (tplc set beside a kept attribute named tplc) and "typed
// numbering tentative flag conflicts with a retained attribute"; the errors of reading
// an edited record's source again and of the property writers; the typed-child rule's.
[[nodiscard]] Result<void, xml::OxmlError> write_numbering_level(xml::Writer& writer, const CT_Lvl& lvl,
                                                               std::string_view w_prefix,
                                                               const PreserveContext& context);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_NUMBERING_NUMBERING_LEVEL_WRITER_H_
