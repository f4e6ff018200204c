// Tested by tests/cpp/drawing/fill_test.cpp.
//
// One function per element, each taking the reader just after the element's start tag
// and consuming up to its end tag. A modelled child is taken once; `seen` flags make a
// repeat fall through to the retained list at the current slot.
#include "drawing/fill.h"

#include <algorithm>

#include <array>

#include "core/utf8.h"
#include "drawing/detail/child_reading.h"
#include "drawing/detail/tag_attributes.h"
#include "drawing/detail/values.h"
#include "drawing/reader_conventions.h"
#include "xml/event.h"

namespace tavro::drawing {
namespace {

using xml::Event;
using xml::EventKind;
using xml::local_name;

// Turns DrawingML fill elements into Fill values by pulling events from one shared xml::Reader.
// read_fill_element picks a variant reader by local name; that reader loops over next_child until
// the end tag, gives modelled children to nested readers and passes the others to
// detail::retain_child with a slot number. The reader's place in the input is the state they
// share, so a nested call must consume its whole element before the parent loop goes on. An
// empty-element tag brings no end event, so it has to be recognised before such a loop starts. The
// first error ends the whole read, and no partial fill is returned.
constexpr std::array<std::string_view, 4> kFlipTokens = {"none", "x", "y", "xy"};
constexpr int32_t kMaxStopPosition = 100000;

// Restates the outcome of the prefix check as a FillError result, so the element readers can run
// it with TAVRO_TRY before they look at attributes or children.
Result<void, FillError> guard(const Event& tag) {
  TAVRO_TRY(check_fixed_drawingml_prefix(tag.content));
  return Ok{};
}

// Copies the refused text into the error exactly as it stood in the tag, not in any parsed form.
FillError invalid(const Event& tag, std::string_view attribute, std::string_view value) {
  return FillError::invalid_attribute(element_local_name(tag.name), std::string(attribute), std::string(value));
}

// An optional attribute parsed by `parse`; a value it refuses is InvalidAttribute.
template <class T, class Parse>
Result<std::optional<T>, FillError> optional_value(const Event& tag, std::string_view attribute, Parse parse) {
  const std::optional<std::string> text = find_attribute_by_local_name(tag.content, attribute);
  // An absent attribute is a success that holds an empty optional, which keeps it apart from a
  // refused value. For flip, no attribute gives an empty optional, "xy" gives "xy", and "z" gives
  // InvalidAttribute.
  if (!text) return std::optional<T>();
  const std::optional<T> v = parse(*text);
  if (!v) return Err(invalid(tag, attribute, *text));
  return v;
}

Result<std::optional<int32_t>, FillError> optional_int32(const Event& tag, std::string_view attribute) {
  return optional_value<int32_t>(tag, attribute, detail::parse_decimal_int32);
}
Result<std::optional<int64_t>, FillError> optional_int64(const Event& tag, std::string_view attribute) {
  return optional_value<int64_t>(tag, attribute, detail::parse_decimal_int64);
}
Result<std::optional<bool>, FillError> optional_bool(const Event& tag, std::string_view attribute) {
  return optional_value<bool>(tag, attribute, detail::parse_xsd_boolean);
}
template <size_t N>
Result<std::optional<std::string>, FillError> optional_token(const Event& tag, std::string_view attribute,
                                                             const std::array<std::string_view, N>& tokens) {
  // The table only decides whether the token is accepted. The text itself is stored, so the writer
  // can put it back without a second lookup.
  return optional_value<std::string>(tag, attribute, [&](const std::string& t) -> std::optional<std::string> {
    if (!detail::token_index(tokens, t)) return std::nullopt;
    return t;
  });
}

// End of input becomes an error here because the loops that call this stop only on an end event;
// an eof event passed through would be handled as if it were a child. Callers take the end event
// as that of `start`, so each child must be consumed completely before the next call.
Result<Event, FillError> next_child(xml::Reader& reader, const Event& start) {
  TAVRO_ASSIGN_OR_RETURN(Event ev, detail::next_child(reader, local_name(start.name)));
  if (ev.is_eof()) return Err(xml::OxmlError::missing_element(detail::closing_text(local_name(start.name))));
  return ev;
}

// Every child of `start` retained at position 0 (nothing for an empty-element tag).
Result<std::vector<RetainedChild>, FillError> all_children(xml::Reader& reader, const Event& start) {
  std::vector<RetainedChild> out;
  // Without this test the loop would wait for an end tag that does not exist and take the
  // following siblings as children.
  if (start.is_empty()) return out;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_child(reader, start));
    if (ev.is_end()) return out;
    TAVRO_TRY(detail::retain_child(reader, ev, out, 0));
  }
}

// Accepts both start and empty-element tags, since all_children copes with either. Each inset may
// be missing on its own, and no range is enforced beyond what fits in an int32.
Result<RelativeRect, FillError> read_relative_rect(xml::Reader& reader, const Event& tag) {
  TAVRO_TRY(guard(tag));
  RelativeRect rect;
  TAVRO_ASSIGN_OR_RETURN(rect.l, optional_int32(tag, "l"));
  TAVRO_ASSIGN_OR_RETURN(rect.t, optional_int32(tag, "t"));
  TAVRO_ASSIGN_OR_RETURN(rect.r, optional_int32(tag, "r"));
  TAVRO_ASSIGN_OR_RETURN(rect.b, optional_int32(tag, "b"));
  TAVRO_ASSIGN_OR_RETURN(rect.retained, all_children(reader, tag));
  return rect;
}

// Carries the result of read_colour_holder to callers that store the two parts in differently
// named fields: a solid fill, a gradient stop, or the foreground or background of a pattern.
struct ColourHolder {
  std::optional<ColourChoice> colour;
  std::vector<RetainedChild> retained;  // 0 before the colour, 1 after it
};

// a:solidFill, a:gs, a:fgClr, a:bgClr: the first colour child is the colour; every
// other child, a second colour included, is retained.
Result<ColourHolder, FillError> read_colour_holder(xml::Reader& reader, const Event& start) {
  // `start` must be a real start tag. There is no empty-element test in this function, so a caller
  // that may hold either form checks is_start() first.
  ColourHolder out;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_child(reader, start));
    if (ev.is_end()) return out;
    if (!out.colour && is_colour_element_name(ev.name)) {
      TAVRO_ASSIGN_OR_RETURN(out.colour, read_colour_child(reader, ev));
      continue;
    }
    // The colour found so far decides the position. For the children X, colour, Y, second colour,
    // the retained positions are 0 for X, 1 for Y and 1 for the second colour.
    TAVRO_TRY(detail::retain_child(reader, ev, out.retained, out.colour ? 1 : 0));
  }
}

// The position is settled before any child is read, and each way it can fail has its own error: no
// pos is MissingAttribute, pos="abc" is InvalidAttribute, and pos="100001" is
// GradientStopOutOfRange.
Result<GradientFillStop, FillError> read_gradient_stop(xml::Reader& reader, const Event& tag) {
  TAVRO_TRY(guard(tag));
  const std::optional<std::string> pos_text = find_attribute_by_local_name(tag.content, "pos");
  if (!pos_text) return Err(FillError::missing_attribute("gs", "pos"));
  const std::optional<int32_t> pos = detail::parse_decimal_int32(*pos_text);
  if (!pos) return Err(invalid(tag, "pos", *pos_text));
  // Both ends are allowed: 0 and 100000 pass, -1 and 100001 do not.
  if (*pos < 0 || *pos > kMaxStopPosition) return Err(FillError::gradient_stop_out_of_range(*pos));
  GradientFillStop stop;
  stop.pos = *pos;
  // An empty-element stop simply has no colour. Calling read_colour_holder for it would read on
  // into the next stops of the list.
  if (tag.is_start()) {
    TAVRO_ASSIGN_OR_RETURN(ColourHolder h, read_colour_holder(reader, tag));
    stop.colour = std::move(h.colour);
    stop.retained = std::move(h.retained);
  }
  return stop;
}

// Appends to `fill` instead of returning a list, so a second a:gsLst continues after the stops of
// the first. The caller must pass a start tag, because the loop ends only on the closing one.
Result<void, FillError> read_stop_list(xml::Reader& reader, const Event& start, GradientFill& fill) {
  TAVRO_TRY(guard(start));
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_child(reader, start));
    if (ev.is_end()) return Ok{};
    if (local_name(ev.name) == "gs") {
      TAVRO_ASSIGN_OR_RETURN(GradientFillStop stop, read_gradient_stop(reader, ev));
      fill.stops.push_back(std::move(stop));
    } else {
      // The position is the number of stops read so far, counted over all lists. A child between
      // the second and third stop gets 2, and the writer puts it back just before stops[2].
      TAVRO_TRY(detail::retain_child(reader, ev, fill.stop_list_retained, static_cast<uint32_t>(fill.stops.size())));
    }
  }
}

// The angle is required while scaled may be absent. Any int32 angle is kept as it is, with no
// reduction to a single turn.
Result<LinearShading, FillError> read_linear_shading(xml::Reader& reader, const Event& tag) {
  TAVRO_TRY(guard(tag));
  const std::optional<std::string> ang_text = find_attribute_by_local_name(tag.content, "ang");
  if (!ang_text) return Err(FillError::missing_attribute("lin", "ang"));
  const std::optional<int32_t> ang = detail::parse_decimal_int32(*ang_text);
  if (!ang) return Err(invalid(tag, "ang", *ang_text));
  LinearShading lin;
  lin.ang = *ang;
  TAVRO_ASSIGN_OR_RETURN(lin.scaled, optional_bool(tag, "scaled"));
  TAVRO_ASSIGN_OR_RETURN(lin.retained, all_children(reader, tag));
  return lin;
}

// a:path and a:stretch: one optional rectangle child, everything else retained before
// (0) or after (1) it.
template <class Record>
Result<void, FillError> read_rect_holder(xml::Reader& reader, const Event& start, std::string_view rect_name,
                                         std::optional<RelativeRect>& rect, Record& record) {
  // Handles the empty-element form here, so callers can pass either kind of tag without testing
  // it.
  if (start.is_empty()) return Ok{};
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_child(reader, start));
    if (ev.is_end()) return Ok{};
    if (!rect && local_name(ev.name) == rect_name) {
      TAVRO_ASSIGN_OR_RETURN(rect, read_relative_rect(reader, ev));
      continue;
    }
    // `rect` serves as both the result and the marker for the position, so a second rectangle
    // lands here and is retained at 1. It must therefore be empty when the function is entered.
    TAVRO_TRY(detail::retain_child(reader, ev, record.retained, rect ? 1 : 0));
  }
}

Result<PathShading, FillError> read_path_shading(xml::Reader& reader, const Event& tag) {
  TAVRO_TRY(guard(tag));
  const std::optional<std::string> path_text = find_attribute_by_local_name(tag.content, "path");
  if (!path_text) return Err(FillError::missing_attribute("path", "path"));
  const std::optional<size_t> kind = detail::token_index(detail::kPathShadeTokens, *path_text);
  if (!kind) return Err(invalid(tag, "path", *path_text));
  PathShading path;
  // The index in the token table is used directly as the enum value, so kPathShadeTokens and
  // PathShadeType must keep the same order.
  path.path = static_cast<PathShadeType>(*kind);
  TAVRO_TRY(read_rect_holder(reader, tag, "fillToRect", path.fill_to_rect, path));
  return path;
}

// Fills in only what the tag itself carries and leaves the child fields at their defaults, so the
// start-tag and empty-element paths share the same attribute checks.
Result<GradientFill, FillError> gradient_attributes(const Event& tag) {
  GradientFill fill;
  TAVRO_ASSIGN_OR_RETURN(fill.flip, optional_token(tag, "flip", kFlipTokens));
  TAVRO_ASSIGN_OR_RETURN(fill.rot_with_shape, optional_bool(tag, "rotWithShape"));
  return fill;
}

Result<PictureFill, FillError> picture_attributes(const Event& tag) {
  // The entries of `known` follow the order of the name list, so [0] is dpi and [1] is
  // rotWithShape; reordering the list means changing the indexes below. Matching on the qualified
  // name leaves a prefixed dpi among the extra attributes.
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs,
                         detail::split_attributes(tag.content, {"dpi", "rotWithShape"}, detail::MatchBy::QualifiedName));
  PictureFill fill;
  if (attrs.known[0]) {
    fill.dpi = detail::parse_decimal_uint32(*attrs.known[0]);
    // The outer test has already established that the attribute exists, so an empty field at this
    // point can only mean that its text was refused.
    if (!fill.dpi) return Err(invalid(tag, "dpi", *attrs.known[0]));
  }
  if (attrs.known[1]) {
    fill.rot_with_shape = detail::parse_xsd_boolean(*attrs.known[1]);
    if (!fill.rot_with_shape) return Err(invalid(tag, "rotWithShape", *attrs.known[1]));
  }
  fill.extra_attributes = std::move(attrs.extra);
  return fill;
}

Result<Blip, FillError> read_blip(xml::Reader& reader, const Event& tag) {
  TAVRO_TRY(guard(tag));
  // The ids are matched by local name because a document may bind any prefix to the relationships
  // namespace. The writer puts them back as r:embed and r:link.
  TAVRO_ASSIGN_OR_RETURN(detail::SplitAttributes attrs,
                         detail::split_attributes(tag.content, {"embed", "link"}, detail::MatchBy::LocalName));
  Blip blip;
  blip.embed = std::move(attrs.known[0]);
  blip.link = std::move(attrs.known[1]);
  // The writer declares the relationships prefix itself when it writes an id.
  for (auto& [name, value] : attrs.extra)
    if (!(name == "xmlns:r" && (blip.embed || blip.link))) blip.extra_attributes.emplace_back(name, value);
  TAVRO_ASSIGN_OR_RETURN(blip.retained, all_children(reader, tag));
  return blip;
}

// The offsets are parsed as 64-bit numbers and the scales as 32-bit ones, matching the fields of
// TileMode. A flip or algn outside its token table fails the whole fill.
Result<TileMode, FillError> read_tile(xml::Reader& reader, const Event& tag) {
  TAVRO_TRY(guard(tag));
  TileMode tile;
  TAVRO_ASSIGN_OR_RETURN(tile.tx, optional_int64(tag, "tx"));
  TAVRO_ASSIGN_OR_RETURN(tile.ty, optional_int64(tag, "ty"));
  TAVRO_ASSIGN_OR_RETURN(tile.sx, optional_int32(tag, "sx"));
  TAVRO_ASSIGN_OR_RETURN(tile.sy, optional_int32(tag, "sy"));
  TAVRO_ASSIGN_OR_RETURN(tile.flip, optional_token(tag, "flip", kFlipTokens));
  TAVRO_ASSIGN_OR_RETURN(tile.algn, optional_token(tag, "algn", detail::kRectAlignmentTokens));
  TAVRO_ASSIGN_OR_RETURN(tile.retained, all_children(reader, tag));
  return tile;
}

Result<StretchMode, FillError> read_stretch(xml::Reader& reader, const Event& tag) {
  TAVRO_TRY(guard(tag));
  StretchMode stretch;
  // Passes two references into the same record: fill_rect receives the first a:fillRect, and the
  // record's own retained list receives everything else.
  TAVRO_TRY(read_rect_holder(reader, tag, "fillRect", stretch.fill_rect, stretch));
  return stretch;
}

}  // namespace

// This list has to agree with the branches of read_fill_element and read_empty_fill_element. A
// name added only here would pass this test and then fail there as UnexpectedElement.
bool is_fill_element_name(std::string_view qname) {
  const std::string_view local = xml::local_name(qname);
  return local == "noFill" || local == "solidFill" || local == "gradFill" || local == "pattFill" ||
         local == "blipFill";
}

Result<GradientFill, FillError> read_gradient_fill(xml::Reader& reader, const Event& start) {
  TAVRO_ASSIGN_OR_RETURN(GradientFill fill, gradient_attributes(start));
  uint32_t slot = 0;  // never lowered, so a repeat of a modelled child goes after it
  for (;;) {
    // The slot records the furthest modelled child seen, not the latest. If a:lin comes first and
    // a:gsLst second, the slot goes to 2 and stays there, as max(2, 1) is 2, so an unmodelled
    // child that follows is retained at 2. The writer then puts out the stop list, the shading and
    // that child, in this order.
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_child(reader, start));
    if (ev.is_end()) return fill;
    const std::string_view name = local_name(ev.name);
    // Stops accumulate over every a:gsLst; an empty-element one is no stop list.
    if (name == "gsLst" && ev.is_start()) {
      TAVRO_TRY(read_stop_list(reader, ev, fill));
      fill.stop_list = true;
      slot = std::max<uint32_t>(slot, 1);
    } else if (name == "lin" && !fill.shading) {
      // a:lin and a:path share one optional variant, so whichever comes first becomes the shading
      // and a later one of either kind is retained.
      TAVRO_ASSIGN_OR_RETURN(LinearShading lin, read_linear_shading(reader, ev));
      fill.shading = std::move(lin);
      slot = std::max<uint32_t>(slot, 2);
    } else if (name == "path" && !fill.shading) {
      TAVRO_ASSIGN_OR_RETURN(PathShading path, read_path_shading(reader, ev));
      fill.shading = std::move(path);
      slot = std::max<uint32_t>(slot, 2);
    } else if (name == "tileRect" && !fill.tile_rect) {
      TAVRO_ASSIGN_OR_RETURN(fill.tile_rect, read_relative_rect(reader, ev));
      slot = std::max<uint32_t>(slot, 3);
    } else {
      TAVRO_TRY(detail::retain_child(reader, ev, fill.retained, slot));
    }
  }
}

Result<PatternFill, FillError> read_pattern_fill(xml::Reader& reader, const Event& start) {
  TAVRO_TRY(guard(start));
  PatternFill fill;
  // The preset name is not checked against a table, so an unknown one is kept as text and causes
  // no error.
  fill.prst = find_attribute_by_local_name(start.content, "prst");
  uint32_t slot = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_child(reader, start));
    if (ev.is_end()) return fill;
    const std::string_view name = local_name(ev.name);
    // At most one of these two flags can be true, since both test the same name. That lets the
    // conditional targets below treat "not fg" as bg.
    const bool fg = name == "fgClr" && !fill.fg_clr;
    const bool bg = name == "bgClr" && !fill.bg_clr;
    if (fg || bg) {
      TAVRO_TRY(guard(ev));
      ColourHolder holder;
      // For an empty-element tag the holder stays empty, and only the flag set below records that
      // the element was there.
      if (ev.is_start()) {
        TAVRO_ASSIGN_OR_RETURN(holder, read_colour_holder(reader, ev));
      }
      (fg ? fill.fg_colour : fill.bg_colour) = std::move(holder.colour);
      (fg ? fill.fg_retained : fill.bg_retained) = std::move(holder.retained);
      (fg ? fill.fg_clr : fill.bg_clr) = true;
      // With a:bgClr before a:fgClr the slot goes to 2 and stays at 2, so whatever follows is
      // written after both colours.
      slot = std::max<uint32_t>(slot, fg ? 1 : 2);
      continue;
    }
    TAVRO_TRY(detail::retain_child(reader, ev, fill.retained, slot));
  }
}

Result<PictureFill, FillError> read_picture_fill(xml::Reader& reader, const Event& start) {
  TAVRO_TRY(guard(start));
  TAVRO_ASSIGN_OR_RETURN(PictureFill fill, picture_attributes(start));
  uint32_t slot = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(Event ev, next_child(reader, start));
    if (ev.is_end()) return fill;
    const std::string_view name = local_name(ev.name);
    if (name == "blip" && !fill.blip) {
      TAVRO_ASSIGN_OR_RETURN(fill.blip, read_blip(reader, ev));
      slot = std::max<uint32_t>(slot, 1);
    } else if (name == "srcRect" && !fill.src_rect) {
      TAVRO_ASSIGN_OR_RETURN(fill.src_rect, read_relative_rect(reader, ev));
      slot = std::max<uint32_t>(slot, 2);
    } else if (name == "stretch" && !fill.mode) {
      TAVRO_ASSIGN_OR_RETURN(StretchMode stretch, read_stretch(reader, ev));
      // Stretch and tile exclude each other: the first one read takes the mode, and a later one of
      // either kind is retained at slot 3.
      fill.mode = std::move(stretch);
      slot = std::max<uint32_t>(slot, 3);
    } else if (name == "tile" && !fill.mode) {
      TAVRO_ASSIGN_OR_RETURN(TileMode tile, read_tile(reader, ev));
      fill.mode = std::move(tile);
      slot = std::max<uint32_t>(slot, 3);
    } else {
      TAVRO_TRY(detail::retain_child(reader, ev, fill.retained, slot));
    }
  }
}

Result<Fill, FillError> read_fill_element(xml::Reader& reader, const Event& start) {
  // This check covers every branch below, including noFill, solidFill and gradFill, whose readers
  // do not check the prefix of the fill tag themselves.
  TAVRO_TRY(guard(start));
  const std::string_view name = local_name(start.name);
  if (name == "noFill") {
    TAVRO_ASSIGN_OR_RETURN(std::vector<RetainedChild> retained, all_children(reader, start));
    return Fill(NoFill{std::move(retained)});
  }
  if (name == "solidFill") {
    TAVRO_ASSIGN_OR_RETURN(ColourHolder h, read_colour_holder(reader, start));
    return Fill(SolidFill{std::move(h.colour), std::move(h.retained)});
  }
  if (name == "gradFill") {
    TAVRO_ASSIGN_OR_RETURN(GradientFill g, read_gradient_fill(reader, start));
    return Fill(std::move(g));
  }
  if (name == "pattFill") {
    TAVRO_ASSIGN_OR_RETURN(PatternFill p, read_pattern_fill(reader, start));
    return Fill(std::move(p));
  }
  if (name == "blipFill") {
    TAVRO_ASSIGN_OR_RETURN(PictureFill p, read_picture_fill(reader, start));
    return Fill(std::move(p));
  }
  return Err(FillError::unexpected_element(utf8_lossy(start.name)));
}

// Takes no reader because the tag is the whole element, so nothing can be consumed by mistake.
// Gradient and picture attributes go through the same helpers as in the start-tag form and fail in
// the same way.
Result<Fill, FillError> read_empty_fill_element(const Event& tag) {
  TAVRO_TRY(guard(tag));
  const std::string_view name = local_name(tag.name);
  if (name == "noFill") return Fill(NoFill{});
  if (name == "solidFill") return Fill(SolidFill{});
  if (name == "gradFill") {
    TAVRO_ASSIGN_OR_RETURN(GradientFill g, gradient_attributes(tag));
    return Fill(std::move(g));
  }
  if (name == "pattFill") {
    PatternFill p;
    p.prst = find_attribute_by_local_name(tag.content, "prst");
    return Fill(std::move(p));
  }
  if (name == "blipFill") {
    TAVRO_ASSIGN_OR_RETURN(PictureFill p, picture_attributes(tag));
    return Fill(std::move(p));
  }
  return Err(FillError::unexpected_element(utf8_lossy(tag.name)));
}

Result<Fill, FillError> read_fill_fragment(std::string_view bytes) {
  xml::Reader reader(bytes);
  TAVRO_ASSIGN_OR_RETURN(Event ev, detail::first_tag(reader));
  if (ev.is_eof()) return Err(xml::OxmlError::missing_element("DrawingML fill"));
  // The two forms must be kept apart, because the start-tag path would look for a closing tag that
  // an empty element does not have.
  return ev.is_start() ? read_fill_element(reader, ev) : read_empty_fill_element(ev);
}

}  // namespace tavro::drawing
