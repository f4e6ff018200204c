// A DrawingML text body (in charts the c:txPr element, and the c:rich text of a title
// or data label): body properties, an optional list style, paragraphs, and every other
// child kept as retained XML in place. Written by drawing/text_body_writer.h. Tested by tests/cpp/drawing/text_body_test.cpp.
//
// The root's own attributes are not kept (the writer writes a bare root), and only
// the modelled attributes of a:bodyPr are: the others are dropped on write. Children
// may come in any order; a second a:bodyPr or a:lstStyle is an error. Linear in the
// element.
//
//   TAVRO_ASSIGN_OR_RETURN(TextBody body, read_text_body(captured_tx_pr));
#ifndef TAVRO_DRAWING_TEXT_BODY_H_
#define TAVRO_DRAWING_TEXT_BODY_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/retained_child.h"
#include "drawing/text_paragraph.h"
#include "drawing/text_paragraph_properties.h"

namespace tavro::drawing {

// Coordinate (index 0, EMU, any 32-bit value) or UniversalMeasure (index 1, as written).
using TextInset = std::variant<int32_t, std::string>;

enum class TextAnchor : uint8_t { T, Ctr, B, Just, Dist };
inline constexpr std::array<std::string_view, 5> kTextAnchorTokens = {"t", "ctr", "b", "just", "dist"};
enum class TextWrap : uint8_t { None, Square };
inline constexpr std::array<std::string_view, 2> kTextWrapTokens = {"none", "square"};
enum class TextVerticalType : uint8_t { Horz, Vert, Vert270, WordArtVert, EaVert, MongolianVert, WordArtVertRtl };
inline constexpr std::array<std::string_view, 7> kTextVerticalTypeTokens = {
    "horz", "vert", "vert270", "wordArtVert", "eaVert", "mongolianVert", "wordArtVertRtl"};

struct NoAutofit {
  friend bool operator==(const NoAutofit&, const NoAutofit&) = default;
};
struct NormalAutofit {
  std::optional<std::string> font_scale;        // as written: 90000 or "92.5%"
  std::optional<std::string> ln_spc_reduction;  // as written
  friend bool operator==(const NormalAutofit&, const NormalAutofit&) = default;
};
struct ShapeAutofit {
  friend bool operator==(const ShapeAutofit&, const ShapeAutofit&) = default;
};
using TextAutofit = std::variant<NoAutofit, NormalAutofit, ShapeAutofit>;

struct BodyProperties {  // a:bodyPr
  std::optional<TextInset> l_ins, t_ins, r_ins, b_ins;
  std::optional<TextAnchor> anchor;
  std::optional<TextWrap> wrap;
  std::optional<TextVerticalType> vert;
  std::optional<bool> spc_first_last_para;
  std::optional<TextAutofit> autofit;
  // Position: the highest rank met before the child: 1 prstTxWarp, 2 autofit,
  // 3 scene3d, 4 sp3d or flatTx, 5 extLst, 0 none.
  std::vector<RetainedChild> retained;
  friend bool operator==(const BodyProperties&, const BodyProperties&) = default;
};

struct ListStyle {  // a:lstStyle and the other list-style containers
  std::optional<DrawingParagraphProperties> def_ppr;
  std::array<std::optional<DrawingParagraphProperties>, 9> levels;  // entry N - 1: a:lvlNpPr
  ExtraAttributes extra_attributes;  // every attribute of the element, declarations included
  // Position: 0 before defPPr, N + 1 after level N, 10 after level 9 (always for extLst).
  std::vector<RetainedChild> retained;
  friend bool operator==(const ListStyle&, const ListStyle&) = default;
};

struct TextBody {
  std::optional<ListStyle> list_style;
  BodyProperties body_properties;
  std::vector<DrawingParagraph> paragraphs;
  // Position: 0 before bodyPr, 1 after it, 2 after lstStyle, k + 3 after paragraph k.
  std::vector<RetainedChild> retained;
  friend bool operator==(const TextBody&, const TextBody&) = default;
};

// The text body of `bytes`, whose root must be a txPr or a rich (any prefix).
// Errors: Xml MissingElement "DrawingML text body" (no element) or "closing DrawingML
// {local}"; MissingBodyProperties (no a:bodyPr, or an empty root); UnexpectedElement
// (another root, content inside an autofit element); Duplicate; InvalidAttribute for
// an inset, anchor, wrap, vert, spcFirstLastPara, fontScale or lnSpcReduction; those
// of the paragraph and list-style readers.
[[nodiscard]] Result<TextBody, TextError> read_text_body(std::string_view bytes);

// The list style of `bytes` (lstStyle, defaultTextStyle, titleStyle, bodyStyle,
// otherStyle or notesStyle).
// Errors: Xml MissingElement "DrawingML list style" or the closing phrase; the prefix
// guard; UnexpectedElement (another root, a level outside 1..9); Duplicate; those of
// the paragraph-properties reader.
[[nodiscard]] Result<ListStyle, TextError> read_drawing_list_style(std::string_view bytes);

// fontScale (`line_spacing` false: 1000..100000) or lnSpcReduction (true:
// 0..13200000), or any plain decimal followed by "%".
// Errors: InvalidAttribute (normAutofit, `attribute`, the value).
[[nodiscard]] Result<void, TextError> check_autofit_percent(std::string_view attribute, std::string_view value,
                                                            bool line_spacing);

// The attribute text of an inset. Errors: InvalidAttribute (bodyPr, inset, the text)
// for a measure that is no universal measure.
[[nodiscard]] Result<std::string, TextError> inset_text(const TextInset& inset);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_TEXT_BODY_H_
