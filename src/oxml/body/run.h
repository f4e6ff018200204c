// CT_R, the model of a `w:r` element (a run), its reader and the run that editing
// inserts for new text. Tested by tests/cpp/oxml/body/run_test.cpp.
//
// The children the model knows become content items in document order: text, deleted
// text, tabs, breaks, note and comment references, drawings. Every other child is kept as its
// exact bytes with the number of modelled children read before it, so that the run
// writer puts it back in place; a tab, break or reference written with a start and an
// end tag is such a retained child too. Text is never trimmed, normalised or
// re-encoded. Alternate content and VML pictures stay retained children, with the
// drawing of an alternate content's choice modelled beside them (oxml/drawing/).
//
// One pass over the run's events: linear in its size. The model owns all its bytes.
//
//   after the <w:r> start tag, with the run's scope:
//   TAVRO_ASSIGN_OR_RETURN(CT_R run, read_run(reader, scope));
#ifndef TAVRO_OXML_BODY_RUN_H_
#define TAVRO_OXML_BODY_RUN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/box.h"
#include "core/boxed_optional.h"
#include "core/compact_vector.h"
#include "core/inline_one_vector.h"
#include "core/result.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/properties/run_properties.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/drawing/drawing.h"
#include "oxml/field/field.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

// The content of a `w:t` or `w:delText`.
struct CT_Text {
  std::string text;             // references resolved, otherwise exactly as written
  bool preserve_space = false;  // the element carried xml:space="preserve"

  friend bool operator==(const CT_Text&, const CT_Text&) = default;
};

enum class BreakType : uint8_t {
  Line,    // no w:type, or any value but the two below
  Page,    // "page"
  Column,  // "column"
};

// The items of RunContent. Drawings join them with their reader. A Field (a whole
// simple or complex field) is never read from a w:r: the paragraph reader and field
// assembly put it alone into a run of its own.
struct RunText {
  CT_Text value;  // w:t
  friend bool operator==(const RunText&, const RunText&) = default;
};
struct RunDeletedText {
  CT_Text value;  // w:delText
  friend bool operator==(const RunDeletedText&, const RunDeletedText&) = default;
};
struct RunTab {  // an empty-element w:tab
  friend bool operator==(const RunTab&, const RunTab&) = default;
};
struct RunBreak {  // an empty-element w:br
  BreakType type = BreakType::Line;
  friend bool operator==(const RunBreak&, const RunBreak&) = default;
};
struct FootnoteRef {  // an empty-element w:footnoteReference
  int32_t id = 0;     // 0 when absent or not a number
  friend bool operator==(const FootnoteRef&, const FootnoteRef&) = default;
};
struct EndnoteRef {  // an empty-element w:endnoteReference
  int32_t id = 0;
  friend bool operator==(const EndnoteRef&, const EndnoteRef&) = default;
};
struct CommentReference {  // w:commentReference
  int32_t id = 0;
  size_t raw_before = 0;  // retained fragments of the run read before it
  friend bool operator==(const CommentReference&, const CommentReference&) = default;
};

struct Drawing {  // w:drawing
  Box<CT_Drawing> value;  // boxed: a drawing is kilobytes, most run items are text
  friend bool operator==(const Drawing&, const Drawing&) = default;
};

using RunContent = std::variant<RunText, RunDeletedText, RunTab, RunBreak, FootnoteRef, EndnoteRef,
                                CommentReference, Drawing, Box<Field>>;

// A run's modelled children. Nearly every run holds one (its text), kept in place in
// the run instead of in a block of its own.
using RunContentList = InlineOneVector<RunContent>;

// Attributes of a modelled empty-element child that its item has no field for (the
// w:clear of a text-wrapping break, the w:customMarkFollows of a note reference), kept
// so that a save loses nothing.
struct RunContentAttributes {
  size_t content_index = 0;               // the item in `content` they belong to
  std::vector<ExtraAttribute> attributes;  // in attribute order

  friend bool operator==(const RunContentAttributes&, const RunContentAttributes&) = default;
};

// Bit 63 of a retained position: the horizontal-rule flag of a retained VML picture.
inline constexpr uint64_t kHorizontalRuleBit = uint64_t{1} << 63;
inline constexpr uint64_t kRunPositionMask = kHorizontalRuleBit - 1;

struct CT_R {
  static constexpr std::string_view kXmlName = "w:r";

  BoxedOptional<CT_RPr> properties;         // the last non-empty w:rPr
  RunContentList content;                     // modelled children in document order
  CompactVector<std::string> extra_xml;       // retained children, exact bytes, in order
  CompactVector<uint64_t> extra_xml_positions;  // one per fragment: bits 0..62 count the
                                              // modelled children before it (every w:rPr
                                              // start tag counts); bit 63 as above
  CompactVector<RunContentAttributes> content_attributes;  // by content index, ascending
  StartTagAttributes extra_attributes;  // of the w:r start tag, in order (rsids,
                                        // declarations but those of w)
  CompactVector<CT_Drawing> alt_drawings;  // the drawings of retained mc:AlternateContent
                                           // choices, in document order; not written

  friend bool operator==(const CT_R&, const CT_R&) = default;
};

// Reads the children of a `w:r` whose start tag the reader has just delivered, up to the
// first end tag whose local name is "r" (whatever its prefix) or the end of input.
// `scope` is the run's own scope. Text, comments and processing instructions directly
// inside the run are dropped.
// Errors: InvalidValue "cannot decode input using UTF-8: {}" (w:t or w:delText content
// that is not UTF-8); for w:commentReference MissingElement "id attribute", ParseInt and
// XmlAttr (require_word_id_attribute); Xml (reader errors, bad entities in attribute
// values); Utf8 (a declared prefix that is not UTF-8); the errors of the run-properties
// reader and of capturing.
[[nodiscard]] Result<CT_R, xml::OxmlError> read_run(xml::Reader& reader, const WordPrefixScope& scope);

// The run that editing inserts for `text`: one Text item, preserve_space set exactly
// when the text begins or ends with XML white space (space, tab, line feed, carriage
// return), which a consumer may otherwise trim; no properties and nothing retained.
CT_R new_text_run(std::string text);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_RUN_H_
