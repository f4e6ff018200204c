// Tested by tests/cpp/drawing/fill_writer_test.cpp.
#include "drawing/fill_writer.h"

#include <array>
#include <string>

#include "drawing/detail/values.h"

namespace tavro::drawing {
namespace {

// Writes a Fill as one DrawingML element, with write_fill choosing the branch from the alternative
// the variant holds. Modelled fields are interleaved with retained children in rising slot order,
// so the slots given by the reader decide where each child reappears. The modelled children
// themselves come out in a fixed order, whatever order the source had. Whether an element is empty
// must be known before its start tag is finished, which is why the content tests come first. Only
// the gradient branch can return an error, and by then part of the element has been written.
constexpr int32_t kMaxWrittenStopPosition = 100000;

// Writes content only: the caller opens the element and closes it. Positions 0 and 1 are the only
// ones asked for, so retained children of a colour holder must use no others.
void write_colour_content(const std::optional<ColourChoice>& colour, const std::vector<RetainedChild>& retained,
                          xml::Writer& writer) {
  write_retained_at_position(retained, 0, writer);
  if (colour) write_colour_choice(*colour, writer);
  write_retained_at_position(retained, 1, writer);
}

Result<void, FillError> write_gradient(const GradientFill& g, xml::Writer& writer) {
  writer.begin_tag("a:gradFill");
  write_optional_attribute(writer, "flip", g.flip);
  write_optional_attribute(writer, "rotWithShape", g.rot_with_shape);
  // The contents count as well as the flag, so a gradient built in code with stops but without
  // stop_list set still gets its a:gsLst.
  const bool stop_list = g.stop_list || !g.stops.empty() || !g.stop_list_retained.empty();
  if (!stop_list && !g.shading && !g.tile_rect && g.retained.empty()) {
    writer.finish_empty();
    return Ok{};
  }
  writer.finish_start();
  write_retained_at_position(g.retained, 0, writer);
  if (stop_list) {
    writer.start("a:gsLst");
    const size_t n = g.stops.size();
    // Runs one step past the last stop on purpose. With two stops k takes 0, 1 and 2, and the last
    // pass writes only the children retained after both stops before it breaks off.
    for (size_t k = 0; k <= n; ++k) {
      write_retained_at_position(g.stop_list_retained, static_cast<uint32_t>(k), writer);
      if (k == n) break;
      const GradientFillStop& stop = g.stops[k];
      // The range is tested here as well because a gradient may have been built or changed in code
      // and never have passed through the reader.
      if (stop.pos < 0 || stop.pos > kMaxWrittenStopPosition) return Err(FillError::gradient_stop_out_of_range(stop.pos));
      writer.begin_tag("a:gs");
      writer.attribute("pos", std::to_string(stop.pos));
      if (!stop.colour && stop.retained.empty()) {
        writer.finish_empty();
        continue;
      }
      writer.finish_start();
      write_colour_content(stop.colour, stop.retained, writer);
      writer.end("a:gs");
    }
    writer.end("a:gsLst");
  }
  // The retained slots are written outside the tests for the modelled fields, so clearing the stop
  // list, shading or tile rectangle does not drop the children that stood after it.
  write_retained_at_position(g.retained, 1, writer);
  if (g.shading) {
    if (const auto* lin = std::get_if<LinearShading>(&*g.shading)) {
      writer.begin_tag("a:lin");
      writer.attribute("ang", std::to_string(lin->ang));
      write_optional_attribute(writer, "scaled", lin->scaled);
      finish_with_retained("a:lin", lin->retained, writer);
    } else {
      const auto& path = std::get<PathShading>(*g.shading);
      writer.begin_tag("a:path");
      // The enum value indexes the table directly, so it must be one of the declared enumerators.
      writer.attribute("path", detail::kPathShadeTokens[static_cast<size_t>(path.path)]);
      if (!path.fill_to_rect && path.retained.empty()) {
        writer.finish_empty();
      } else {
        writer.finish_start();
        write_retained_at_position(path.retained, 0, writer);
        if (path.fill_to_rect) write_relative_rect("a:fillToRect", *path.fill_to_rect, writer);
        write_retained_at_position(path.retained, 1, writer);
        writer.end("a:path");
      }
    }
  }
  write_retained_at_position(g.retained, 2, writer);
  if (g.tile_rect) write_relative_rect("a:tileRect", *g.tile_rect, writer);
  write_retained_at_position(g.retained, 3, writer);
  writer.end("a:gradFill");
  return Ok{};
}

void write_pattern(const PatternFill& p, xml::Writer& writer) {
  writer.begin_tag("a:pattFill");
  write_optional_attribute(writer, "prst", p.prst);
  // The flag matters when a colour element was read with nothing in it; otherwise the colour or
  // its retained children are enough to have the element written.
  const bool fg = p.fg_clr || p.fg_colour || !p.fg_retained.empty();
  const bool bg = p.bg_clr || p.bg_colour || !p.bg_retained.empty();
  if (!fg && !bg && p.retained.empty()) {
    writer.finish_empty();
    return;
  }
  writer.finish_start();
  write_retained_at_position(p.retained, 0, writer);
  if (fg) write_colour_holder("a:fgClr", p.fg_colour, p.fg_retained, writer);
  write_retained_at_position(p.retained, 1, writer);
  if (bg) write_colour_holder("a:bgClr", p.bg_colour, p.bg_retained, writer);
  write_retained_at_position(p.retained, 2, writer);
  writer.end("a:pattFill");
}

void write_blip(const Blip& blip, xml::Writer& writer) {
  writer.begin_tag("a:blip");
  // Declaring the prefix on the blip itself makes r:embed and r:link resolve whatever the
  // surrounding document declares. The reader leaves xmlns:r out of the extra attributes when an
  // id is present, as the attribute would otherwise appear twice.
  if (blip.embed || blip.link) writer.attribute("xmlns:r", kRelationshipsNamespace);
  write_optional_attribute(writer, "r:embed", blip.embed);
  write_optional_attribute(writer, "r:link", blip.link);
  write_extra_attributes(writer, blip.extra_attributes);
  finish_with_retained("a:blip", blip.retained, writer);
}

void write_picture(const PictureFill& p, xml::Writer& writer) {
  writer.begin_tag("a:blipFill");
  write_optional_attribute(writer, "dpi", p.dpi);
  write_optional_attribute(writer, "rotWithShape", p.rot_with_shape);
  write_extra_attributes(writer, p.extra_attributes);
  // The attributes are already out at this point and do not count as content, so a picture fill
  // with only a dpi still becomes an empty-element tag.
  if (!p.blip && !p.src_rect && !p.mode && p.retained.empty()) {
    writer.finish_empty();
    return;
  }
  writer.finish_start();
  write_retained_at_position(p.retained, 0, writer);
  if (p.blip) write_blip(*p.blip, writer);
  write_retained_at_position(p.retained, 1, writer);
  if (p.src_rect) write_relative_rect("a:srcRect", *p.src_rect, writer);
  write_retained_at_position(p.retained, 2, writer);
  if (p.mode) {
    if (const auto* stretch = std::get_if<StretchMode>(&*p.mode)) {
      writer.begin_tag("a:stretch");
      if (!stretch->fill_rect && stretch->retained.empty()) {
        writer.finish_empty();
      } else {
        writer.finish_start();
        write_retained_at_position(stretch->retained, 0, writer);
        if (stretch->fill_rect) write_relative_rect("a:fillRect", *stretch->fill_rect, writer);
        write_retained_at_position(stretch->retained, 1, writer);
        writer.end("a:stretch");
      }
    } else {
      const auto& tile = std::get<TileMode>(*p.mode);
      writer.begin_tag("a:tile");
      write_optional_attribute(writer, "tx", tile.tx);
      write_optional_attribute(writer, "ty", tile.ty);
      write_optional_attribute(writer, "sx", tile.sx);
      write_optional_attribute(writer, "sy", tile.sy);
      write_optional_attribute(writer, "flip", tile.flip);
      write_optional_attribute(writer, "algn", tile.algn);
      finish_with_retained("a:tile", tile.retained, writer);
    }
  }
  write_retained_at_position(p.retained, 3, writer);
  writer.end("a:blipFill");
}

}  // namespace

// Writes the element even when no inset is set, so whether a rectangle exists at all is decided by
// the caller's optional.
void write_relative_rect(std::string_view name, const RelativeRect& rect, xml::Writer& writer) {
  writer.begin_tag(name);
  write_optional_attribute(writer, "l", rect.l);
  write_optional_attribute(writer, "t", rect.t);
  write_optional_attribute(writer, "r", rect.r);
  write_optional_attribute(writer, "b", rect.b);
  finish_with_retained(name, rect.retained, writer);
}

// Uses a start and an end tag even when there is nothing between them. An empty-element a:fgClr
// therefore comes back as a pair of tags, which reads to the same value.
void write_colour_holder(std::string_view name, const std::optional<ColourChoice>& colour,
                         const std::vector<RetainedChild>& retained, xml::Writer& writer) {
  writer.start(name);
  write_colour_content(colour, retained, writer);
  writer.end(name);
}

Result<void, FillError> write_fill(const Fill& fill, xml::Writer& writer) {
  if (const auto* no = std::get_if<NoFill>(&fill)) {
    writer.begin_tag("a:noFill");
    finish_with_retained("a:noFill", no->retained, writer);
  } else if (const auto* solid = std::get_if<SolidFill>(&fill)) {
    if (!solid->colour && solid->retained.empty()) {
      writer.empty("a:solidFill");
    } else {
      writer.start("a:solidFill");
      write_colour_content(solid->colour, solid->retained, writer);
      writer.end("a:solidFill");
    }
  } else if (const auto* grad = std::get_if<GradientFill>(&fill)) {
    return write_gradient(*grad, writer);
  } else if (const auto* patt = std::get_if<PatternFill>(&fill)) {
    write_pattern(*patt, writer);
  } else {
    // Reached by elimination, so PictureFill must stay the only alternative not tested above.
    // Another type added to Fill without its own branch would end up in this std::get and fail at
    // run time.
    write_picture(std::get<PictureFill>(fill), writer);
  }
  return Ok{};
}

}  // namespace tavro::drawing
