// Writing a CT_Drawing (oxml/drawing/drawing.h) back as `w:drawing`: each wp:inline and
// wp:anchor as its captured bytes when it has them, else built from the model with a
// minimal graphic (write_run_graphic). Tested by tests/cpp/oxml/drawing/drawing_writer_test.cpp.
//
//   TAVRO_TRY(write_drawing(writer, drawing, word_namespace));
#ifndef TAVRO_OXML_DRAWING_DRAWING_WRITER_H_
#define TAVRO_OXML_DRAWING_DRAWING_WRITER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/result.h"
#include "oxml/drawing/drawing.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

struct PictureTarget {
  std::string relationship_id;  // of the image part
};
struct ChartTarget {
  std::string relationship_id;  // of the chart part
};
using GraphicTarget = std::variant<PictureTarget, ChartTarget>;

// a:graphic with a picture (a stretched blip on a rectangle, pic:cNvPr id "0" and the
// name or "Picture") or a chart reference. The picture's r:embed relies on an
// enclosing binding of `r`. Cannot fail.
void write_run_graphic(xml::Writer& writer, const GraphicTarget& target, int64_t extent_cx, int64_t extent_cy,
                       const std::optional<std::string>& name);

// The one graphic a drawing form built from the model refers to: the picture when
// `embed_id` is not empty, else the chart of a non-empty `chart_rel_id`.
// Errors: InvalidValue "a Word drawing cannot contain both picture and chart
// relationships" (both), "a Word drawing requires exactly one picture or chart
// relationship" (neither; a link_id does not count).
[[nodiscard]] Result<GraphicTarget, xml::OxmlError> choose_graphic_target(
    std::string_view embed_id, const std::optional<std::string>& chart_rel_id);

// The pieces of a drawing form built from the model: wp:extent; wp:docPr with id,
// name ("Picture" when absent) and descr when present; an anchor's wp:positionH and
// wp:positionV, each with wp:align when aligned, else wp:posOffset.
void write_drawing_extent(xml::Writer& writer, int64_t cx, int64_t cy);
void write_drawing_doc_pr(xml::Writer& writer, uint32_t id, const std::optional<std::string>& name,
                          const std::optional<std::string>& description);
void write_anchor_positions(xml::Writer& writer, const CT_Anchor& anchor);

// `w:drawing` with its inline, then its anchor. A captured child goes back as read,
// completed with xmlns:w = `word_namespace` when it uses w without binding it.
// Errors: InvalidValue "a Word drawing cannot contain both picture and chart
// relationships" or "a Word drawing requires exactly one picture or chart
// relationship" for a child built from the model; the errors of completing a
// captured child.
[[nodiscard]] Result<void, xml::OxmlError> write_drawing(xml::Writer& writer, const CT_Drawing& drawing,
                                                         const std::optional<std::string>& word_namespace);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_DRAWING_DRAWING_WRITER_H_
