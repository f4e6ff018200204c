// Tested by tests/cpp/oxml/font_table/font_table_writer_test.cpp.
#include "oxml/font_table/font_table_writer.h"

#include <array>

#include "oxml/body/fragment_readers.h"
#include "oxml/common/detail/body_writing.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/section/page_setup.h"
#include "xml/well_formedness.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// Absent content closes the tag as an empty one, while an engaged but empty string still gives a
// separate start and end tag, so both forms survive a rewrite. The content is kept markup and goes
// out raw; escaping it here would turn its child tags into text.
void finish(xml::Writer& w, std::string_view name, const std::optional<std::string>& content) {
  if (!content) {
    w.finish_empty();
    return;
  }
  w.finish_start();
  w.append_raw(*content);
  w.end(name);
}

void write_font_value_element(xml::Writer& w, std::string_view name, const std::optional<std::string>& value,
                              const std::vector<FontAttribute>& attributes, const std::optional<std::string>& content) {
  // The value decides whether the element exists: without it the kept attributes and content of
  // that element are dropped too.
  if (!value) return;
  w.begin_tag(name);
  w.attribute("w:val", *value);
  w.attributes(attributes);
  finish(w, name, content);
}

// Indexed by the numeric value of EmbeddedFontKind, so the order here has to follow the enum.
constexpr std::array<std::string_view, 4> kEmbedNames = {"w:embedRegular", "w:embedBold", "w:embedItalic",
                                                         "w:embedBoldItalic"};

void write_face(xml::Writer& w, const CT_FontRel& f) {
  const std::string_view name = kEmbedNames[static_cast<size_t>(f.kind)];
  w.begin_tag(name);
  w.attribute("r:id", f.relationship_id);
  w.attribute("w:fontKey", f.font_key);
  // An unset flag writes no attribute, which differs from a flag set to false. The model holds a
  // bool and not the spelling, so the output is "true" or "false".
  if (f.subsetted) w.attribute("w:subsetted", *f.subsetted ? "true" : "false");
  if (f.authorized) w.attribute("tavro:authorized", *f.authorized ? "true" : "false");
  if (f.license) w.attribute("tavro:license", *f.license);
  w.attributes(f.extra_attributes);
  finish(w, name, f.content);
}

void write_font(xml::Writer& w, const CT_Font& font) {
  w.begin_tag("w:font");
  w.attribute("w:name", font.name);
  w.attributes(font.extra_attributes);
  w.finish_start();
  // Positions have to lie between 0 and kFontAfterAllIndex (11), because a fragment is written
  // when a pass asks for exactly its position.
  auto kept_at = [&](size_t position) {
    for (const PositionedFragment& f : font.retained_children)
      if (f.position == position) w.append_raw(f.xml);
  };
  // Walks the schema indexes 0 to 10 and puts kept fragments ahead of the typed element with the
  // same index: one at position 3 lands just before w:family, one at 4 between w:family and
  // w:pitch.
  for (size_t i = 0; i < kFontAfterAllIndex; ++i) {
    kept_at(i);
    if (i == 0) write_font_value_element(w, "w:altName", font.alt_name, font.alt_name_attributes, font.alt_name_content);
    if (i == 3) write_font_value_element(w, "w:family", font.family, font.family_attributes, font.family_content);
    if (i == 5) write_font_value_element(w, "w:pitch", font.pitch, font.pitch_attributes, font.pitch_content);
    // Indexes 7 to 10 are the four faces, kind 0 to 3: at i = 8 the Bold faces (kind 1) are
    // written. Faces thus come out grouped by kind, whatever their order in the vector, and keep
    // their relative order within a kind.
    if (i >= 7)
      for (const CT_FontRel& f : font.embedded_fonts)
        if (static_cast<size_t>(f.kind) == i - 7) write_face(w, f);
  }
  kept_at(kFontAfterAllIndex);
  w.end("w:font");
}

}  // namespace

Result<std::string, xml::OxmlError> write_font_table_part(const CT_FontsList& fonts) {
  std::string out;
  xml::Writer w(out);
  detail::begin_word_part_root(w, "w:fonts");
  w.attribute("xmlns:tavro", kFontEmbeddingNamespace);
  w.attribute("xmlns:mc", kMarkupCompatibilityNamespace);
  std::string ignorable;
  bool has_private = false;
  for (const std::string& p : fonts.ignorable_prefixes) {
    if (!ignorable.empty()) ignorable += ' ';
    ignorable += p;
    has_private = has_private || p == "tavro";
  }
  // The private attributes use the tavro prefix, so it has to be listed as ignorable for consumers
  // that do not know its namespace. {"w14", "w15"} becomes "w14 w15 tavro", and an empty list
  // becomes "tavro".
  if (!has_private) ignorable += ignorable.empty() ? "tavro" : " tavro";
  w.attribute("mc:Ignorable", ignorable);
  w.attributes(fonts.extra_attributes);
  w.finish_start();
  // Fragments kept after fonts that were removed since come after the last font.
  size_t next = 0;
  // `next` moves forward and stops at the first fragment positioned beyond `written`, so
  // retained_children must be in ascending position order. A fragment at position 2 comes out
  // after the second font.
  auto kept_up_to = [&](size_t written) {
    while (next < fonts.retained_children.size() && fonts.retained_children[next].position <= written)
      w.append_raw(fonts.retained_children[next++].xml);
  };
  kept_up_to(0);
  for (size_t i = 0; i < fonts.fonts.size(); ++i) {
    write_font(w, fonts.fonts[i]);
    kept_up_to(i + 1);
  }
  while (next < fonts.retained_children.size()) w.append_raw(fonts.retained_children[next++].xml);
  w.end("w:fonts");
  TAVRO_TRY(detail::refuse_forbidden_character(w));
  // Kept fragments were appended unparsed, so the complete text is parsed once here, and the
  // caller gets an error in place of an ill-formed part.
  if (auto gate = xml::check_xml_well_formed(out); !gate.ok())
    return Err(detail::invalid_value("invalid serialized font-table XML: " + xml::error_text(gate.error())));
  return out;
}

}  // namespace tavro::oxml
