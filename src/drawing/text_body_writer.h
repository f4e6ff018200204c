// Writing a TextBody (drawing/text_body.h) back: the body properties, list style and
// paragraphs under the prefix `a` in schema order, retained children at their
// positions, no default written for an absent value. Tested by
// tests/cpp/drawing/text_body_writer_test.cpp.
//
// Every modelled value is checked again against what the readers accept, since a
// model may be edited between reading and writing; a value that does not fit stops
// the write with the reader's error, and the output appended so far is unusable.
//
//   TAVRO_TRY(write_chart_text_properties(axis.text_properties, writer));
#ifndef TAVRO_DRAWING_TEXT_BODY_WRITER_H_
#define TAVRO_DRAWING_TEXT_BODY_WRITER_H_

#include <string_view>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/text_body.h"
#include "xml/writer.h"

namespace tavro::drawing {

// The body as the element `name` (no attributes), its a:bodyPr always written.
// Errors: InvalidAttribute for a value out of its grammar or range (an inset,
// fontScale, lnSpcReduction, marL, marR, lvl, indent, sz, spc, baseline, a spacing,
// bullet size, start number, bullet character, typeface or field id); Fill.
[[nodiscard]] Result<void, TextError> write_text_body(const TextBody& body, std::string_view name,
                                                      xml::Writer& writer);

// write_text_body as c:txPr.
[[nodiscard]] Result<void, TextError> write_chart_text_properties(const TextBody& body, xml::Writer& writer);

// write_text_body as c:rich, the rich text of a chart title or data label.
[[nodiscard]] Result<void, TextError> write_chart_rich_text(const TextBody& body, xml::Writer& writer);

// The paragraph properties as `name` (a:pPr, a:defPPr, a:lvl1pPr ... a:lvl9pPr).
[[nodiscard]] Result<void, TextError> write_drawing_paragraph_properties(const DrawingParagraphProperties& ppr,
                                                                         std::string_view name,
                                                                         xml::Writer& writer);

// The run properties as `name` (a:rPr, a:defRPr, a:endParaRPr).
[[nodiscard]] Result<void, TextError> write_drawing_run_properties(const DrawingRunProperties& rpr,
                                                                   std::string_view name, xml::Writer& writer);

// One a:p.
[[nodiscard]] Result<void, TextError> write_drawing_paragraph(const DrawingParagraph& paragraph,
                                                              xml::Writer& writer);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_TEXT_BODY_WRITER_H_
