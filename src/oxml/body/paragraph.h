// CT_P, the model of a `w:p` element (a paragraph), and its reader.
// Tested by tests/cpp/oxml/body/paragraph_test.cpp.
//
// A paragraph is kept lossless. The children the model knows become typed items:
// properties, runs (its own, those of its hyperlinks, in document order), hyperlink
// spans, comment range markers, bookmark markers and tracked changes. Every other child
// (and every comment or processing instruction among them) is retained verbatim as a
// fragment anchored at a run index, the number of runs read before it; among the
// fragments of one run index, order is document order. Bookmarks and the tracked
// changes of the paragraph keep their element among the fragments too, the item
// recording which one is its own (its raw before); a tracked change that does not read
// is only that fragment. The tracked changes inside a hyperlink belong to its span,
// and the span's element is kept as a fragment only when it holds no run.
//
// Fields become runs of their own holding one Field: a `w:fldSimple` where it stands,
// complex fields (field characters spread over runs) once the paragraph is read
// (oxml/field/field_assembly.h); field characters that cannot be modelled stay inside
// their runs. Equations (`m:oMath`, `m:oMathPara`) keep their fragment too; those that
// read become `equations` entries naming it, and one that does not read stays only the
// fragment. Content controls (`w:sdt`) that read are modelled the same way.
//
// One pass over the paragraph's events; every modelled child with content is captured
// once and read again from its own bytes (a hyperlink's runs are captured once more from
// the hyperlink's copy), but for a run that reads from the part's reader as its copy
// would (its tag declares nothing, nothing in it would be copied otherwise): that one is
// read in place. Linear in the paragraph's size. While a part is read, a w:pPr
// (or a run's w:rPr) repeating one read before shares its value instead of being read
// again (oxml/body/detail/property_interning.h).
//
//   after the <w:p> start tag, with the paragraph's scope:
//   TAVRO_ASSIGN_OR_RETURN(CT_P p, read_paragraph(reader, scope));
#ifndef TAVRO_OXML_BODY_PARAGRAPH_H_
#define TAVRO_OXML_BODY_PARAGRAPH_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/box.h"
#include "core/boxed_optional.h"
#include "core/compact_vector.h"
#include "core/result.h"
#include "oxml/body/bookmark_marker.h"
#include "oxml/body/comment_range_marker.h"
#include "oxml/body/hyperlink_span.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/body/revision.h"
#include "oxml/body/run.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/math/office_math.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

// One retained child of a paragraph.
struct ParagraphFragment {
  size_t run_index = 0;  // runs of the paragraph read before it
  std::string xml;       // exact bytes: an element as captured, a serialized empty-element
                         // tag, a comment or a processing instruction

  friend bool operator==(const ParagraphFragment&, const ParagraphFragment&) = default;
};

// Bit 63 of a revision's owner: the change stands inside the hyperlink span whose index
// in `hyperlinks` the other bits give.
inline constexpr uint64_t kHyperlinkRevisionOwner = uint64_t{1} << 63;

// One tracked change of a paragraph (w:ins, w:del, w:moveFrom, w:moveTo).
struct ParagraphRevision {
  size_t run_index = 0;  // runs of the paragraph read before it; inside a hyperlink, the
                         // span's run_start plus the span's runs read before it
  uint64_t owner = 0;    // a change of the paragraph: its raw before, the index of its own
                         // source among the fragments at run_index; inside a hyperlink:
                         // the span's index | kHyperlinkRevisionOwner
  CT_Revision revision;

  friend bool operator==(const ParagraphRevision&, const ParagraphRevision&) = default;
};

struct CT_Sdt;

// A run-level content control of a paragraph that reads; its source stays the fragment
// it replaces when written.
struct ParagraphContentControl {
  size_t run_index = 0;   // runs of the paragraph read before it
  size_t raw_before = 0;  // the index of its own source among the fragments at run_index
  Box<CT_Sdt> control;
  friend bool operator==(const ParagraphContentControl&, const ParagraphContentControl&) = default;
};

struct CT_P {
  static constexpr std::string_view kXmlName = "w:p";

  BoxedOptional<CT_PPr> properties;               // the last w:pPr with a start tag
  // Lists are compact (one pointer while empty): most paragraphs hold runs and the
  // attributes of their tag, and nothing else.
  CompactVector<CT_R> runs;                         // in document order
  CompactVector<HyperlinkSpan> hyperlinks;          // in document order, not overlapping
  CompactVector<CommentRangeMarker> comment_ranges;  // in document order
  CompactVector<BookmarkMarker> bookmark_markers;   // in the order met
  CompactVector<ParagraphFragment> extra_xml;       // run indexes never decrease
  StartTagAttributes extra_attributes;              // of the w:p tag, in order (rsids,
                                                    // w14:paraId, declarations but those of w)
  CompactVector<ParagraphRevision> revisions;       // in document order; run indexes never
                                                    // decrease
  CompactVector<ParagraphEquation> equations;       // in document order, each naming its own
                                                    // fragment
  CompactVector<ParagraphContentControl> content_controls;  // in document order

  friend bool operator==(const CT_P&, const CT_P&) = default;
};

// Reads the children of a `w:p` whose start tag the reader has just delivered (its
// attributes are the caller's), up to the first end tag whose local name is "p" or the
// end of input; `scope` is the paragraph's scope. Switches the reader's text trimming
// off at both ends and leaves it off. Non-whitespace text, CDATA and references directly
// inside the paragraph or a hyperlink are dropped, and so is an empty-element `p`.
// Errors: Xml (reader errors, a bad entity in a declaration or a value read here);
// XmlAttr (a malformed attribute of a child, a hyperlink or a comment range); Utf8 (a
// declared prefix, a hyperlink attribute name or the prefix of an undeclared run prefix
// that is not UTF-8); MissingElement "id attribute" and ParseInt (a comment range
// without a usable Word id); the errors of the run and paragraph-properties readers.
// A tracked change that does not read is not an error: it stays a retained fragment.
[[nodiscard]] Result<CT_P, xml::OxmlError> read_paragraph(xml::Reader& reader, const WordPrefixScope& scope);

// The same for the `w:p` start tag `start` just delivered, whose attributes are kept in
// `extra_attributes` (collect_start_tag_attributes with `inherited`, the declarations
// of unwritten ancestors). An empty-element `w:p` gives a paragraph with only them.
// Errors: those of read_paragraph and of collect_start_tag_attributes.
[[nodiscard]] Result<CT_P, xml::OxmlError> read_paragraph_element(xml::Reader& reader, const xml::Event& start,
                                                                const WordPrefixScope& scope,
                                                                const std::vector<NamespaceBinding>& inherited);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_PARAGRAPH_H_
