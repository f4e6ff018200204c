// CT_Drawing, the model of a run's `w:drawing` (an inline and an anchored DrawingML
// object), and the run-level readers of drawings, alternate content and VML pictures.
// Written by oxml/drawing/drawing_writer.h. Tested by tests/cpp/oxml/drawing/drawing_test.cpp.
//
// Each wp:inline and wp:anchor is captured whole and kept as `raw_xml`, which the
// writer puts back; the fields beside it are a view for layout and editing: identity,
// size, placement, wrapping, the picture or chart relationship, the typed shape
// properties (drawing/shape_properties.h) of its first spPr, and the paragraphs of a
// text box. The capture is completed with the declarations of its ancestors
// (analyze_fragment_namespaces) and walked with the scope each element stands in, so a
// text box's paragraphs, and drawings inside them, see every prefix bound above them.
//
// Walks keep an explicit stack, one scope per open element: no recursion over the
// input's depth except where a text box holds paragraphs (the paragraph reader's own,
// bounded by how drawings nest in text boxes). Linear in the drawing per walk.
//
//   after the <w:drawing> start tag, with its scope:
//   TAVRO_ASSIGN_OR_RETURN(CT_Drawing d, read_drawing(reader, scope));
#ifndef TAVRO_OXML_DRAWING_DRAWING_H_
#define TAVRO_OXML_DRAWING_DRAWING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/box.h"
#include "oxml/common/namespaces.h"
#include "core/result.h"
#include "drawing/shape_properties.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

struct CT_P;  // oxml/body/paragraph.h: text-box paragraphs hold runs, which hold drawings

inline constexpr std::string_view kVmlNamespace = "urn:schemas-microsoft-com:vml";
inline constexpr std::string_view kVmlOfficeNamespace = "urn:schemas-microsoft-com:office:office";

enum class WrapType : uint8_t { None, Square, TopAndBottom, Tight, Through };
enum class ST_RelFromH : uint8_t {
  Page, Margin, Column, Character, LeftMargin, RightMargin, InsideMargin, OutsideMargin,
};
enum class ST_RelFromV : uint8_t { Page, Margin, Paragraph, Line, TopMargin, BottomMargin, InsideMargin, OutsideMargin };
enum class ST_AlignH : uint8_t { Left, Center, Right, Inside, Outside };
enum class ST_AlignV : uint8_t { Top, Center, Bottom, Inside, Outside };

// Tokens compared exactly; another relativeFrom is Page, another align nothing.
ST_RelFromH parse_st_rel_from_h(std::string_view token);
ST_RelFromV parse_st_rel_from_v(std::string_view token);
std::optional<ST_AlignH> parse_st_align_h(std::string_view token);
std::optional<ST_AlignV> parse_st_align_v(std::string_view token);
std::string_view st_rel_from_h_token(ST_RelFromH v);
std::string_view st_rel_from_v_token(ST_RelFromV v);
std::string_view st_align_h_token(ST_AlignH v);
std::string_view st_align_v_token(ST_AlignV v);
// The element name of a wrap type without prefix ("wrapNone", ...).
std::string_view wrap_type_name(WrapType v);

// A shape's summary and its text box.
struct CT_Shape {
  std::optional<std::string> preset;      // prst of its a:prstGeom
  std::optional<std::string> solid_fill;  // val of the a:srgbClr of its a:solidFill (outside a:ln), as written
  std::vector<Box<CT_P>> text;            // the text box's paragraphs, flat, in document order
  friend bool operator==(const CT_Shape&, const CT_Shape&) = default;
};

struct CT_Inline {
  uint32_t doc_pr_id = 0;
  int64_t extent_cx = 0, extent_cy = 0;  // EMU
  std::string embed_id;                  // r:embed of the single picture; empty without one
  std::optional<std::string> link_id;
  std::optional<std::string> chart_rel_id;
  std::optional<std::string> description;
  std::optional<std::string> name;
  std::optional<std::string> raw_xml;  // the captured wp:inline; what the writer puts back
  // The first spPr of the graphic, typed; absent when there is none or it does not read
  // (its bytes stay in raw_xml either way).
  std::optional<drawing::ShapeProperties> shape_properties;
  friend bool operator==(const CT_Inline&, const CT_Inline&) = default;
};

struct CT_Anchor {
  uint32_t doc_pr_id = 0;
  bool behind_doc = false;
  int64_t pos_h_offset = 0;
  ST_RelFromH pos_h_relative_from = ST_RelFromH::Page;
  std::optional<ST_AlignH> pos_h_align;
  int64_t pos_v_offset = 0;
  ST_RelFromV pos_v_relative_from = ST_RelFromV::Page;
  std::optional<ST_AlignV> pos_v_align;
  int64_t extent_cx = 0, extent_cy = 0;
  int64_t dist_t = 0, dist_b = 0, dist_l = 0, dist_r = 0;
  WrapType wrap = WrapType::None;
  std::string embed_id;
  std::optional<std::string> link_id;
  std::optional<std::string> chart_rel_id;
  uint32_t relative_height = 0;
  std::optional<std::string> description;
  std::optional<std::string> name;
  std::optional<std::string> raw_xml;  // the captured wp:anchor
  std::optional<CT_Shape> shape;       // present when it holds an spPr or a txbxContent
  std::optional<drawing::ShapeProperties> shape_properties;  // as in CT_Inline
  friend bool operator==(const CT_Anchor&, const CT_Anchor&) = default;
};

struct CT_Drawing {
  static constexpr std::string_view kXmlName = "w:drawing";
  std::optional<CT_Inline> inline_;  // the last wp:inline (`inline` is a keyword)
  std::optional<CT_Anchor> anchor;   // the last wp:anchor
  friend bool operator==(const CT_Drawing&, const CT_Drawing&) = default;
};

// Reads the children of a `w:drawing` whose start tag the reader has just delivered,
// up to its end tag or the end of input; `scope` is the w:drawing element's scope.
// Other children are skipped and dropped.
// Errors: MissingElement "wp:docPr/@id" (no docPr id in an inline or anchor) or
// "wp:docPr"; InvalidValue "wp:docPr requires an unqualified id attribute";
// ParseInt for a docPr id or an extent that is no number; Utf8 for an anchor or
// relativeFrom value that is not UTF-8; XmlAttr; Xml; the paragraph reader's errors
// for a text-box paragraph.
[[nodiscard]] Result<CT_Drawing, xml::OxmlError> read_drawing(xml::Reader& reader, const WordPrefixScope& scope);

// The drawing of the first w:drawing start tag inside any mc:Choice of a captured
// mc:AlternateContent, read with `scope` (the element's own); nothing when there is
// none or it does not read. Never fails.
std::optional<CT_Drawing> read_alternate_content_drawing(std::string_view captured, const WordPrefixScope& scope);

// Whether a captured w:pict holds nothing but one VML rect flagged as a horizontal
// rule (o:hr "t" or "true") with no element inside, and whitespace. Prefixes resolve
// through the recorded bindings of `scope` and the fragment's own. Never fails.
bool is_horizontal_rule_pict(std::string_view captured, const WordPrefixScope& scope);

// The shape summary of a captured spPr: the last a:prstGeom's prst, the first a:srgbClr
// val of an a:solidFill outside a:ln. Never fails.
struct ShapeSummary {
  std::optional<std::string> preset;
  std::optional<std::string> solid_fill;
};
ShapeSummary summarize_shape_properties(std::string_view captured);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_DRAWING_DRAWING_H_
