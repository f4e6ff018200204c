// Tested by tests/cpp/drawing/theme_writer_test.cpp and theme_corpus_test.cpp.
//
// Each container is written as its start tag, then for each slot the retained children
// of that slot followed by the modelled child that comes next, then its end tag. The
// slot numbers are those the reader gave the retained children.
#include "drawing/theme_writer.h"

#include <string_view>

#include "core/str_cat.h"
#include "drawing/colour.h"
#include "drawing/effect_list_writer.h"
#include "drawing/fill_writer.h"
#include "drawing/line_properties_writer.h"
#include "drawing/retained_child.h"
#include "xml/forbidden_character.h"
#include "xml/writer.h"

namespace tavro::drawing {
namespace {

// Streams a Theme into one string through a single xml::Writer, front to back and with no second
// pass over the model. write_theme_part drives it: it opens the root and a:themeElements, then
// hands the colour, font and format schemes to their helpers in that order. Of the three only the
// format scheme can fail, so its helpers return a Result that TAVRO_TRY passes up, and the text
// written so far is dropped. Characters XML cannot carry are looked for once, after the last end
// tag, so none of the helpers check their strings.
void open_tag(xml::Writer& w, std::string_view name, const ExtraAttributes& extra) {
  w.begin_tag(name);
  write_extra_attributes(w, extra);
  w.finish_start();
}

// Leaves the start tag open after the attributes: finish_with_retained takes the element name
// because it completes the tag and ends the element too, so no w.end follows here.
void write_text_font(xml::Writer& w, std::string_view name, const TextFont& font) {
  w.begin_tag(name);
  write_attribute(w, "typeface", font.typeface);
  write_extra_attributes(w, font.extra_attributes);
  finish_with_retained(name, font.retained, w);
}

// The slots after a:cs depend on the number of script fonts: slot 3 + k comes before font k. With
// two fonts the calls ask for slots 0, 1, 2, 3, 4 and 5. Code that adds or removes a script font
// must renumber `retained` as well, since no call asks for a slot above 3 + n.
void write_font_collection(xml::Writer& w, std::string_view name, const FontCollection& fonts) {
  open_tag(w, name, fonts.extra_attributes);
  write_retained_at_position(fonts.retained, 0, w);
  write_text_font(w, "a:latin", fonts.latin);
  write_retained_at_position(fonts.retained, 1, w);
  write_text_font(w, "a:ea", fonts.ea);
  write_retained_at_position(fonts.retained, 2, w);
  write_text_font(w, "a:cs", fonts.cs);
  for (size_t k = 0; k < fonts.script_fonts.size(); ++k) {
    write_retained_at_position(fonts.retained, static_cast<uint32_t>(3 + k), w);
    const ScriptFont& font = fonts.script_fonts[k];
    w.begin_tag("a:font");
    write_attribute(w, "script", font.script);
    write_attribute(w, "typeface", font.typeface);
    write_extra_attributes(w, font.extra_attributes);
    finish_with_retained("a:font", font.retained, w);
  }
  // The slot after the last script font; with no script fonts this is slot 3, directly behind
  // a:cs.
  write_retained_at_position(fonts.retained, static_cast<uint32_t>(3 + fonts.script_fonts.size()), w);
  w.end(name);
}

void write_colour_scheme(xml::Writer& w, const ColourScheme& scheme) {
  w.begin_tag("a:clrScheme");
  // Written unconditionally, even when empty, because the reader refuses an a:clrScheme or
  // a:fontScheme without `name`. The name of a:fmtScheme is optional and is left out when absent.
  write_attribute(w, "name", scheme.name);
  write_extra_attributes(w, scheme.extra_attributes);
  w.finish_start();
  // One index serves the slot, its element name and the retained position, so the order of
  // kColourSlotNames is the order of the elements in the output.
  for (size_t k = 0; k < kColourSlotCount; ++k) {
    write_retained_at_position(scheme.retained, static_cast<uint32_t>(k), w);
    const ColourSlot& slot = scheme.slots[k];
    const std::string name = str_cat({"a:", kColourSlotNames[k]});
    open_tag(w, name, slot.extra_attributes);
    // A colour slot holds exactly one modelled child, which leaves two places for retained ones: 0
    // before the colour and 1 after it.
    write_retained_at_position(slot.retained, 0, w);
    write_colour_choice(slot.colour, w);
    write_retained_at_position(slot.retained, 1, w);
    w.end(name);
  }
  write_retained_at_position(scheme.retained, static_cast<uint32_t>(kColourSlotCount), w);
  w.end("a:clrScheme");
}

void write_font_scheme(xml::Writer& w, const FontScheme& scheme) {
  w.begin_tag("a:fontScheme");
  write_attribute(w, "name", scheme.name);
  write_extra_attributes(w, scheme.extra_attributes);
  w.finish_start();
  write_retained_at_position(scheme.retained, 0, w);
  write_font_collection(w, "a:majorFont", scheme.major_font);
  write_retained_at_position(scheme.retained, 1, w);
  write_font_collection(w, "a:minorFont", scheme.minor_font);
  write_retained_at_position(scheme.retained, 2, w);
  w.end("a:fontScheme");
}

// A list of entries with retained children between them: slot k before entry k, slot
// n after the last.
template <class Entries, class WriteEntry>
Result<void, ThemeError> write_list(xml::Writer& w, std::string_view name, const ExtraAttributes& extra,
                                    const Entries& entries, const std::vector<RetainedChild>& retained,
                                    WriteEntry write_entry) {
  // An empty list still gets its start and end tag, with the retained children of slot 0 between
  // them.
  open_tag(w, name, extra);
  for (size_t k = 0; k < entries.size(); ++k) {
    write_retained_at_position(retained, static_cast<uint32_t>(k), w);
    // A failing entry returns at once with the element still open, so after an error the writer's
    // output is unfinished and of no use to the caller.
    TAVRO_TRY(write_entry(entries[k]));
  }
  write_retained_at_position(retained, static_cast<uint32_t>(entries.size()), w);
  w.end(name);
  return Ok{};
}

Result<void, ThemeError> write_format_scheme(xml::Writer& w, const FormatScheme& scheme) {
  w.begin_tag("a:fmtScheme");
  if (scheme.name) write_attribute(w, "name", *scheme.name);
  write_extra_attributes(w, scheme.extra_attributes);
  w.finish_start();
  write_retained_at_position(scheme.retained, 0, w);
  TAVRO_TRY(write_fill_style_list("a:fillStyleLst", scheme.fill_styles, w));
  write_retained_at_position(scheme.retained, 1, w);
  const LineStyleList& lines = scheme.line_styles;
  // The wrapper gives the outcome of write_line_properties the Result<void, ThemeError> type that
  // write_list passes on; write_fill and the effect styles are wrapped for the same reason.
  const auto write_line = [&](const LineProperties& line) -> Result<void, ThemeError> {
    TAVRO_TRY(write_line_properties(line, w));
    return Ok{};
  };
  TAVRO_TRY(write_list(w, "a:lnStyleLst", lines.extra_attributes, lines.lines, lines.retained, write_line));
  write_retained_at_position(scheme.retained, 2, w);
  const EffectStyleList& effects = scheme.effect_styles;
  const auto write_style = [&](const EffectStyle& style) -> Result<void, ThemeError> {
    open_tag(w, "a:effectStyle", style.extra_attributes);
    write_retained_at_position(style.retained, 0, w);
    // An effect style without an effect list is valid in the model; its retained children of slots
    // 0 and 1 then follow each other directly.
    if (style.effect_list) TAVRO_TRY(write_effect_list(*style.effect_list, w));
    write_retained_at_position(style.retained, 1, w);
    w.end("a:effectStyle");
    return Ok{};
  };
  TAVRO_TRY(write_list(w, "a:effectStyleLst", effects.extra_attributes, effects.styles, effects.retained,
                       write_style));
  write_retained_at_position(scheme.retained, 3, w);
  TAVRO_TRY(write_fill_style_list("a:bgFillStyleLst", scheme.background_fill_styles, w));
  write_retained_at_position(scheme.retained, 4, w);
  w.end("a:fmtScheme");
  return Ok{};
}

}  // namespace

// Serves both fill lists of the format scheme, which differ only in the element name. `name` is
// used for the start tag and the end tag, so it must carry its prefix.
Result<void, ThemeError> write_fill_style_list(std::string_view name, const FillStyleList& list, xml::Writer& w) {
  const auto write_entry = [&](const Fill& fill) -> Result<void, ThemeError> {
    TAVRO_TRY(write_fill(fill, w));
    return Ok{};
  };
  return write_list(w, name, list.extra_attributes, list.fills, list.retained, write_entry);
}

Result<std::string, ThemeError> write_theme_part(const Theme& theme) {
  std::string out;
  xml::Writer w(out);
  w.declaration();
  w.begin_tag("a:theme");
  // The binding of `a` comes from its own field, and the reader keeps `xmlns:a` out of the extra
  // attributes. Putting it there too would write the attribute twice, which is not well-formed
  // XML.
  write_attribute(w, "xmlns:a", theme.drawingml_namespace);
  if (theme.name) write_attribute(w, "name", *theme.name);
  write_extra_attributes(w, theme.extra_attributes);
  w.finish_start();
  write_retained_at_position(theme.retained, 0, w);

  const ThemeElements& elements = theme.elements;
  open_tag(w, "a:themeElements", elements.extra_attributes);
  write_retained_at_position(elements.retained, 0, w);
  write_colour_scheme(w, elements.colour_scheme);
  write_retained_at_position(elements.retained, 1, w);
  write_font_scheme(w, elements.font_scheme);
  write_retained_at_position(elements.retained, 2, w);
  TAVRO_TRY(write_format_scheme(w, elements.format_scheme));
  write_retained_at_position(elements.retained, 3, w);
  w.end("a:themeElements");

  write_retained_at_position(theme.retained, 1, w);
  w.end("a:theme");
  // Must stay after the last write, so that it covers names, typefaces and retained text alike; on
  // a refusal the finished string is not returned.
  TAVRO_TRY(xml::refuse_forbidden_character(w));
  return out;
}

}  // namespace tavro::drawing
