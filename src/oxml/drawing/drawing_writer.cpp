// Tested by tests/cpp/oxml/drawing/drawing_writer_test.cpp.
#include "oxml/drawing/drawing_writer.h"
#include "oxml/common/namespaces.h"

#include <vector>

#include "core/str_cat.h"
#include "drawing/reader_conventions.h"
#include "drawing/shape_properties.h"
#include "drawing/shape_properties_writer.h"
#include "drawing/text_property_reading.h"
#include "oxml/common/detail/body_writing.h"
#include "xml/capture.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

// Where the first spPr of a captured inline or anchor stands (outside text-box
// content, as the reader types it): its bytes, its name, and whether `a` is bound to
// DrawingML there, since the typed writer writes the children under `a`.
struct CapturedShapeProperties {
  // Offsets count bytes in the captured string, half open: `begin` is the `<` of the start tag,
  // `end` lies just past the end tag, or past the tag itself when it is self-closed.
  size_t begin = 0;
  size_t end = 0;
  // Kept with its prefix as written, so the rewritten element still uses the prefix its
  // surroundings bind.
  std::string qname;
  bool a_is_drawingml = false;
};

// Walks forward and stops at the first match by local name, whatever its prefix. A read error, the
// end of input or an element that cannot be skipped gives nothing, and the caller then keeps the
// captured bytes.
std::optional<CapturedShapeProperties> find_captured_shape_properties(std::string_view raw) {
  xml::Reader reader(raw);
  // Only start tags the walk descends into are pushed, and skipped or self-closed elements never
  // are, so each end event pops exactly its own element.
  std::vector<bool> a_bound;  // per open element: `a` bound to DrawingML in its scope
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) return std::nullopt;
    if (ev->is_end()) {
      if (!a_bound.empty()) a_bound.pop_back();
      continue;
    }
    if (!ev->is_tag()) continue;
    // An element inherits the state of its parent, and outside any element `a` counts as unbound.
    bool bound = !a_bound.empty() && a_bound.back();
    // The element's own declaration overrides the inherited state in both directions. It is looked
    // up before the spPr test, so a declaration on the spPr itself counts too. Example: under an
    // a:graphic that binds `a` to DrawingML, a pic:spPr without declarations inherits true.
    if (const std::optional<std::string> a = drawing::find_attribute_value(*ev, "xmlns:a"))
      bound = *a == drawing::kDrawingMlNamespace;
    const std::string_view local = xml::local_name(ev->name);
    if (local == "spPr") {
      CapturedShapeProperties found{ev->begin, ev->end, std::string(ev->name), bound};
      if (ev->is_start()) {
        // Skipping consumes everything through the matching end tag, which is why the reader's
        // offset afterwards is the end of the element.
        if (!xml::skip_element(reader, ev->name)) return std::nullopt;
        found.end = reader.offset();
      }
      return found;
    }
    if (!ev->is_start()) continue;
    // A text box can hold drawings with their own spPr, which must not be mistaken for that of the
    // outer shape. The skip also takes the end tag, so nothing is pushed.
    if (local == "txbxContent") {
      if (!xml::skip_element(reader, ev->name)) return std::nullopt;
      continue;
    }
    a_bound.push_back(bound);
  }
}

// The captured drawing, with its first spPr written anew from the typed value when
// that value was edited: a read of the captured element no longer gives it. An
// unedited value keeps the bytes as read.
Result<std::string, xml::OxmlError> with_edited_shape_properties(
    const std::string& raw, const std::optional<drawing::ShapeProperties>& typed) {
  // Clearing the typed value does not remove the element: without a value to compare, the captured
  // bytes stand.
  if (!typed) return raw;
  const std::optional<CapturedShapeProperties> at = find_captured_shape_properties(raw);
  if (!at) return raw;
  const std::string_view captured = std::string_view(raw).substr(at->begin, at->end - at->begin);
  // There is no edited flag; a fresh read compared with the typed value decides. When the captured
  // bytes do not read, there is nothing to compare with and the typed value is written.
  if (auto as_read = drawing::read_shape_properties(captured); as_read && *as_read == *typed) return raw;
  drawing::ShapeProperties edited = *typed;
  if (!at->a_is_drawingml) {
    // Bind `a` on the element itself (replacing a binding to another namespace), so
    // its children keep their meaning.
    std::erase_if(edited.extra_attributes, [](const auto& pair) { return pair.first == "xmlns:a"; });
    // Any xmlns:a among the extra attributes was erased just before, because two declarations of
    // one prefix on an element are not well-formed XML.
    edited.extra_attributes.emplace_back("xmlns:a", std::string(drawing::kDrawingMlNamespace));
  }
  // Splices three parts: the bytes before the element, the element written anew, the bytes after
  // it. With an spPr at 40 to 70 in 100 bytes, bytes 0 to 39 and 70 to 99 are copied unchanged.
  std::string out = raw.substr(0, at->begin);
  xml::Writer writer(out);
  if (auto written = drawing::write_shape_properties(edited, at->qname, writer); !written)
    return Err(xml::OxmlError::invalid_value(str_cat({"edited shape properties: ", written.error().to_string()})));
  // `end` indexes `raw`, not `out`, so the new element may be longer or shorter than the old one.
  out.append(raw, at->end, std::string::npos);
  return out;
}


// An alignment wins over the offset: when both are set, the offset is not written.
void write_position(xml::Writer& w, std::string_view name, std::string_view relative_from,
                    std::optional<std::string_view> align, int64_t offset) {
  w.start(name, {{"relativeFrom", relative_from}});
  if (align) {
    w.start("wp:align");
    w.text(*align);
    w.end("wp:align");
  } else {
    w.start("wp:posOffset");
    w.text(std::to_string(offset));
    w.end("wp:posOffset");
  }
  w.end(name);
}

}  // namespace

Result<GraphicTarget, xml::OxmlError> choose_graphic_target(std::string_view embed_id,
                                                            const std::optional<std::string>& chart_rel_id) {
  const bool picture = !embed_id.empty();
  // An empty chart id counts as absent, so a picture beside an empty chart id is still a valid
  // picture target.
  const bool chart = chart_rel_id && !chart_rel_id->empty();
  if (picture && chart)
    return Err(xml::OxmlError::invalid_value("a Word drawing cannot contain both picture and chart relationships"));
  if (!picture && !chart)
    return Err(xml::OxmlError::invalid_value("a Word drawing requires exactly one picture or chart relationship"));
  // The two checks above leave exactly one of the flags true, so past this line the chart id is
  // known to hold a value.
  if (picture) return GraphicTarget(PictureTarget{std::string(embed_id)});
  return GraphicTarget(ChartTarget{*chart_rel_id});
}

void write_drawing_extent(xml::Writer& w, int64_t cx, int64_t cy) {
  w.empty("wp:extent", {{"cx", std::to_string(cx)}, {"cy", std::to_string(cy)}});
}

void write_drawing_doc_pr(xml::Writer& w, uint32_t id, const std::optional<std::string>& name,
                          const std::optional<std::string>& description) {
  w.begin_tag("wp:docPr");
  w.attribute("id", std::to_string(id));
  // Only an absent name becomes "Picture"; a name that is present but empty is written empty.
  w.attribute("name", name.value_or("Picture"));
  if (description) w.attribute("descr", *description);
  w.finish_empty();
}

void write_anchor_positions(xml::Writer& w, const CT_Anchor& d) {
  write_position(w, "wp:positionH", st_rel_from_h_token(d.pos_h_relative_from),
                 d.pos_h_align ? std::optional(st_align_h_token(*d.pos_h_align)) : std::nullopt, d.pos_h_offset);
  write_position(w, "wp:positionV", st_rel_from_v_token(d.pos_v_relative_from),
                 d.pos_v_align ? std::optional(st_align_v_token(*d.pos_v_align)) : std::nullopt, d.pos_v_offset);
}

namespace {

Result<void, xml::OxmlError> write_inline(xml::Writer& w, const CT_Inline& d,
                                          const std::optional<std::string>& word_namespace) {
  // With captured bytes, `shape_properties` is the only model field that can change the output.
  // The extents, names and relationship ids beside it are not consulted.
  if (d.raw_xml) {
    TAVRO_ASSIGN_OR_RETURN(std::string raw, with_edited_shape_properties(*d.raw_xml, d.shape_properties));
    return detail::write_retained_fragment(w, raw, word_namespace);
  }
  // Chosen before wp:inline is opened, so a model with no target, or with two, fails without
  // leaving that element half written.
  TAVRO_ASSIGN_OR_RETURN(GraphicTarget target, choose_graphic_target(d.embed_id, d.chart_rel_id));
  w.start("wp:inline", {{"xmlns:wp", kWordprocessingDrawingNamespace}});
  write_drawing_extent(w, d.extent_cx, d.extent_cy);
  write_drawing_doc_pr(w, d.doc_pr_id, d.name, d.description);
  write_run_graphic(w, target, d.extent_cx, d.extent_cy, d.name);
  w.end("wp:inline");
  return Ok{};
}

Result<void, xml::OxmlError> write_anchor(xml::Writer& w, const CT_Anchor& d,
                                          const std::optional<std::string>& word_namespace) {
  if (d.raw_xml) {
    TAVRO_ASSIGN_OR_RETURN(std::string raw, with_edited_shape_properties(*d.raw_xml, d.shape_properties));
    return detail::write_retained_fragment(w, raw, word_namespace);
  }
  TAVRO_ASSIGN_OR_RETURN(GraphicTarget target, choose_graphic_target(d.embed_id, d.chart_rel_id));
  // Declares `wp` on the element itself, so the anchor does not depend on an enclosing binding of
  // that prefix.
  w.start("wp:anchor", {{"xmlns:wp", kWordprocessingDrawingNamespace},
                        {"distT", std::to_string(d.dist_t)},
                        {"distB", std::to_string(d.dist_b)},
                        {"distL", std::to_string(d.dist_l)},
                        {"distR", std::to_string(d.dist_r)},
                        {"simplePos", "0"},
                        {"relativeHeight", std::to_string(d.relative_height)},
                        {"behindDoc", d.behind_doc ? "1" : "0"},
                        {"locked", "0"},
                        {"layoutInCell", "1"},
                        {"allowOverlap", "1"}});
  // The schema fixes the order of an anchor's children: simplePos, positionH, positionV, extent,
  // the wrap element, docPr, graphic. The zero point here is ignored by consumers because the
  // simplePos attribute is "0", but the element is still required.
  w.empty("wp:simplePos", {{"x", "0"}, {"y", "0"}});
  write_anchor_positions(w, d);
  write_drawing_extent(w, d.extent_cx, d.extent_cy);
  w.empty(str_cat({"wp:", wrap_type_name(d.wrap)}));
  write_drawing_doc_pr(w, d.doc_pr_id, d.name, d.description);
  write_run_graphic(w, target, d.extent_cx, d.extent_cy, d.name);
  w.end("wp:anchor");
  return Ok{};
}

}  // namespace

// The target's type selects the branch. The extents and the name are used for a picture only; a
// chart reference carries just its relationship id and declares both `c` and `r` itself.
void write_run_graphic(xml::Writer& w, const GraphicTarget& target, int64_t extent_cx, int64_t extent_cy,
                       const std::optional<std::string>& name) {
  w.start("a:graphic", {{"xmlns:a", kDrawingMainNamespace}});
  if (const auto* chart = std::get_if<ChartTarget>(&target)) {
    w.start("a:graphicData", {{"uri", kDrawingChartNamespace}});
    w.empty("c:chart",
            {{"xmlns:c", kDrawingChartNamespace}, {"xmlns:r", kRelationshipsNamespace}, {"r:id", chart->relationship_id}});
  } else {
    // The variant has two alternatives and the chart was ruled out above, so this get finds a
    // picture.
    const auto& picture = std::get<PictureTarget>(target);
    w.start("a:graphicData", {{"uri", kDrawingPictureNamespace}});
    w.start("pic:pic", {{"xmlns:pic", kDrawingPictureNamespace}});
    w.start("pic:nvPicPr");
    w.empty("pic:cNvPr", {{"id", "0"}, {"name", name.value_or("Picture")}});
    w.empty("pic:cNvPicPr");
    w.end("pic:nvPicPr");
    w.start("pic:blipFill");
    w.empty("a:blip", {{"r:embed", picture.relationship_id}});
    w.start("a:stretch");
    w.empty("a:fillRect");
    w.end("a:stretch");
    w.end("pic:blipFill");
    w.start("pic:spPr");
    w.start("a:xfrm");
    w.empty("a:off", {{"x", "0"}, {"y", "0"}});
    // Callers in this file pass the same extents to wp:extent, so the picture's own size matches
    // the space the drawing reserves.
    w.empty("a:ext", {{"cx", std::to_string(extent_cx)}, {"cy", std::to_string(extent_cy)}});
    w.end("a:xfrm");
    w.start("a:prstGeom", {{"prst", "rect"}});
    w.empty("a:avLst");
    w.end("a:prstGeom");
    w.end("pic:spPr");
    w.end("pic:pic");
  }
  w.end("a:graphicData");
  w.end("a:graphic");
}

Result<void, xml::OxmlError> write_drawing(xml::Writer& writer, const CT_Drawing& drawing,
                                           const std::optional<std::string>& word_namespace) {
  writer.start("w:drawing");
  // An error returns at once, with the w:drawing start tag already written and not closed, so
  // output written up to then is incomplete.
  if (drawing.inline_) TAVRO_TRY(write_inline(writer, *drawing.inline_, word_namespace));
  if (drawing.anchor) TAVRO_TRY(write_anchor(writer, *drawing.anchor, word_namespace));
  writer.end("w:drawing");
  return Ok{};
}

}  // namespace tavro::oxml
