// One DrawingML paragraph (a:p) of a text body: its paragraph properties, its run items
// (a:r, a:br, a:fld with their run properties and text), its end-of-paragraph run
// properties, and every other child kept as retained XML in place. Written by
// drawing/text_body_writer.h. Tested by tests/cpp/drawing/text_paragraph_test.cpp.
//
// Children may come in any order. Text is kept exactly as read, references resolved
// and never trimmed; a text that begins or ends with White_Space is marked to be
// written with xml:space="preserve". Linear in the element.
//
//   TAVRO_ASSIGN_OR_RETURN(DrawingParagraph p, read_drawing_paragraph(captured));
#ifndef TAVRO_DRAWING_TEXT_PARAGRAPH_H_
#define TAVRO_DRAWING_TEXT_PARAGRAPH_H_

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/retained_child.h"
#include "drawing/text_paragraph_properties.h"
#include "drawing/text_run_properties.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::drawing {

struct DrawingText {  // a:t
  std::string text;            // as accumulated; empty for an empty tag
  bool preserve_space = false;  // xml:space="preserve", or White_Space at either end
  ExtraAttributes extra_attributes;  // every attribute but xml:space
  friend bool operator==(const DrawingText&, const DrawingText&) = default;
};

struct TextRun {  // a:r
  std::optional<DrawingRunProperties> rpr;
  DrawingText text;
  std::vector<RetainedChild> retained;  // 0 before rPr, 1 after it, 2 after the text
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

struct LineBreak {  // a:br
  std::optional<DrawingRunProperties> rpr;
  std::vector<RetainedChild> retained;  // 0 before rPr, 1 after it
  friend bool operator==(const LineBreak&, const LineBreak&) = default;
};

struct TextField {  // a:fld
  std::string id;                         // a braced GUID, as written
  std::optional<std::string> field_type;  // @type, unchecked
  std::optional<DrawingRunProperties> rpr;
  std::optional<DrawingParagraphProperties> ppr;
  std::optional<DrawingText> text;
  std::vector<RetainedChild> retained;  // 0 first, 1 after rPr, 2 after pPr, 3 after the text
  friend bool operator==(const TextField&, const TextField&) = default;
};

using DrawingRunItem = std::variant<TextRun, LineBreak, TextField>;

struct DrawingParagraph {
  std::optional<DrawingParagraphProperties> ppr;
  std::vector<DrawingRunItem> items;  // document order
  std::optional<DrawingRunProperties> end_para_rpr;
  // Position: 0 before pPr, 1 after it, k + 2 after item k.
  std::vector<RetainedChild> retained;
  friend bool operator==(const DrawingParagraph&, const DrawingParagraph&) = default;
};

// True for the 38-byte braced GUID form "{8-4-4-4-12}", hexadecimal digits of either case.
bool is_braced_guid(std::string_view text);

// The a:p of `bytes`.
// Errors: Xml MissingElement "p" (no element) or "closing DrawingML p"; UnexpectedElement
// (another root); the prefix guard; Duplicate pPr or endParaRPr; those of the run items
// and of the property readers.
[[nodiscard]] Result<DrawingParagraph, TextError> read_drawing_paragraph(std::string_view bytes);

// One run item of `bytes`, whose local name the caller found: "r", "br" or "fld".
// Errors: UnexpectedElement (another name, an empty a:r, a child inside a:t);
// Xml MissingElement "DrawingML run text" (an a:r without a:t); Duplicate rPr, pPr, t;
// MissingAttribute or InvalidAttribute for the field id; InvalidAttribute xml:space.
[[nodiscard]] Result<DrawingRunItem, TextError> read_drawing_paragraph_content(std::string_view bytes,
                                                                             std::string_view local);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_TEXT_PARAGRAPH_H_
