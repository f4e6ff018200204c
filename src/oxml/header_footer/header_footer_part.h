// CT_HdrFtr, the model of a header or footer part (root `w:hdr` or `w:ftr`), and its
// reader. Tested by tests/cpp/oxml/header_footer/header_footer_part_test.cpp.
//
// The model is flat: the paragraphs, tables and content controls that are direct
// children of the root, and every other child of the root (empty-element tables,
// controls that do not read, ...) kept whole as XML. Tables, controls and retained
// children each record the number of paragraphs before them, and a table or control
// also the retained children before it at that place, so that a save puts everything
// back where it stood. Tables and controls are read by the body's readers, so a logo
// beside a title in a header table, or a page number in a footer's control, lays out
// like body content. The root keeps its namespace declarations (except those of w and
// r, which the writer makes) and its other attributes.
//
// Watermarks are VML shapes in `w:pict` whose text path or image data
// `scan_vml_watermarks` turns into `VmlWatermark` values; the scan is a separate pass
// over the same bytes that never fails (malformed XML gives no watermarks).
//
// Plain values: copyable, compared field by field. Reading is one pass over the part
// (two with the watermark scan); retained children are copied once.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_HdrFtr header, read_header_footer_part(bytes));
#ifndef TAVRO_OXML_HEADER_FOOTER_HEADER_FOOTER_PART_H_
#define TAVRO_OXML_HEADER_FOOTER_HEADER_FOOTER_PART_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "oxml/body/paragraph.h"
#include "oxml/common/root_attributes.h"
#include "oxml/content_control/content_control.h"
#include "oxml/table/table.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// A text watermark: a VML text path.
struct VmlTextWatermark {
  std::string text;                        // the text path's `string`
  double width_pt = 0;                     // finite, > 0
  double height_pt = 0;                    // finite, > 0
  double rotation_degrees = 0;             // finite, as written in the shape style
  std::string color;                       // fill colour without leading '#'; "D9D9D9" by default
  std::optional<std::string> font_family;  // from the text path's style, quotes removed
  double opacity = 1;                      // in [0, 1]
  friend bool operator==(const VmlTextWatermark&, const VmlTextWatermark&) = default;
};

// A picture watermark: VML image data.
struct VmlImageWatermark {
  std::string relationship_id;  // r:id of the image data
  double width_pt = 0;
  double height_pt = 0;
  double rotation_degrees = 0;
  double opacity = 1;
  friend bool operator==(const VmlImageWatermark&, const VmlImageWatermark&) = default;
};

using VmlWatermark = std::variant<VmlTextWatermark, VmlImageWatermark>;

// A table or content control standing directly in a header or footer, with its place
// among the root's other children.
struct StoryBlock {
  std::variant<CT_Tbl, CT_Sdt> content;
  size_t position = 0;         // paragraphs before it
  size_t retained_before = 0;  // retained children (extra_xml) at the same position before it
  friend bool operator==(const StoryBlock&, const StoryBlock&) = default;
};

struct CT_HdrFtr {
  static constexpr std::string_view kHeaderXmlName = "w:hdr";
  static constexpr std::string_view kFooterXmlName = "w:ftr";

  std::vector<CT_P> paragraphs;             // the Word p children of the root, in order
  std::vector<StoryBlock> blocks;           // the Word tbl children with content and the
                                            // sdt children that read, in order
  std::vector<VmlWatermark> watermarks;     // in document order; a view for layout, not written
  RootAttributeList extra_namespaces;       // declarations of the root but xmlns:w and
                                            // xmlns:r, in order, values decoded
  RootAttributeList root_attributes;        // the root's other attributes (mc:Ignorable, ...)
  std::vector<std::string> extra_xml;       // other children of the root, whole, in order
  std::vector<size_t> extra_xml_positions;  // parallel to extra_xml: paragraphs before it;
                                            // when the lengths differ, all after the last
  friend bool operator==(const CT_HdrFtr&, const CT_HdrFtr&) = default;
};

// Reads the bytes of a header or footer part. A part with another root element, or
// none, is not an error: its elements end up in `extra_xml`.
// Errors: Xml (malformed XML), XmlAttr and Utf8 (the declarations of a start tag), the
// errors of capturing and of the paragraph reader.
[[nodiscard]] Result<CT_HdrFtr, xml::OxmlError> read_header_footer_part(std::string_view bytes);

// The watermarks of a story part, in document order; nothing on malformed XML.
std::vector<VmlWatermark> scan_vml_watermarks(std::string_view bytes);

// The value of the first `key: value` declaration of a CSS-like style whose key equals
// `key` ignoring ASCII case, trimmed.
std::optional<std::string_view> style_declaration_value(std::string_view style, std::string_view key);

// The number of a style declaration whose value ends in `suffix` (case-sensitive; ""
// always matches), the part before it a decimal floating-point number.
std::optional<double> style_length_value(std::string_view style, std::string_view key, std::string_view suffix);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_HEADER_FOOTER_HEADER_FOOTER_PART_H_
