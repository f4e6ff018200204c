// LayoutInput: everything one layout reads of a document, gathered into owned copies
// before the layout starts, so that the engine never touches the package, its
// relationships or the document's models again; and build_layout_input, which
// gathers it.
// Tested by tests/cpp/layout/input/layout_input_test.cpp.
//
// Gathering decides which header and footer parts, notes, images, charts, hyperlink
// targets, theme and embedded fonts take part, and completes each section's header
// and footer references with those inherited from earlier sections. It only reads
// the document and never fails: a missing or unreadable part is skipped, a chart
// problem becomes a Failed entry that carries its message.
//
//   LayoutInput input = build_layout_input(document);
//   const oxml::CT_HdrFtr* header = input.header("rId7");
#ifndef TAVRO_LAYOUT_INPUT_LAYOUT_INPUT_H_
#define TAVRO_LAYOUT_INPUT_LAYOUT_INPUT_H_

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "chart/chart_space.h"
#include "core/shared_bytes.h"
#include "document/model/word_document.h"
#include "drawing/colour_resolution.h"
#include "drawing/theme.h"
#include "layout/input/theme_colours.h"
#include "oxml/body/document_part.h"
#include "oxml/docprops/core_properties.h"
#include "oxml/header_footer/header_footer_part.h"
#include "oxml/notes/notes_part.h"
#include "oxml/numbering/numbering.h"
#include "oxml/settings/math_properties.h"
#include "oxml/styles/styles.h"

namespace tavro::layout {

// An image part as layout uses it: its bytes and the content type of the format its
// bytes (then its name) show.
struct LayoutImage {
  SharedBytes data;
  std::string content_type;  // "image/png", "image/jpeg", ... "image/wmf"
  friend bool operator==(const LayoutImage&, const LayoutImage&) = default;
};

// A chart related to the main part: read, or why it could not be.
struct ChartResource {
  struct Loaded {
    chart::ChartSpace chart_space;
    friend bool operator==(const Loaded&, const Loaded&) = default;
  };
  struct Failed {
    std::string message;  // "non-internal target {}", "missing target {}", "malformed target {}: {}"
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  std::variant<Loaded, Failed> value;
  friend bool operator==(const ChartResource&, const ChartResource&) = default;
};

// A font the document carries: its name in the font table and the plain font bytes.
struct EmbeddedFont {
  std::string name;
  SharedBytes data;
  friend bool operator==(const EmbeddedFont&, const EmbeddedFont&) = default;
};

// The key of an image related to a header or footer part: the story's main-part
// relationship id, U+0000, then the image's relationship id within that part. An image
// related to the main part is keyed by its relationship id alone.
std::string story_image_key(std::string_view story_rel_id, std::string_view image_rel_id);

struct LayoutInput {
  oxml::CT_Styles styles;
  std::optional<oxml::CT_Numbering> numbering;        // absent when the document has none
  // The main part's body with every section's header and footer references completed
  // (references inherited from earlier sections appended; even ones dropped unless
  // the settings ask for even and odd headers).
  oxml::DocumentBody body;
  drawing::Theme theme;                                // always present (built-in at worst)
  ThemeColours theme_colours;                          // of `theme`
  std::string major_latin_typeface;                    // of the theme's major font collection
  std::string minor_latin_typeface;                    // of its minor font collection
  std::optional<oxml::CT_MathPr> math_properties;      // the settings' math properties
  bool auto_hyphenation = false;                       // settings exist and w:autoHyphenation is on
  bool even_and_odd_headers = false;                   // settings exist and w:evenAndOddHeaders is on
  std::optional<oxml::CoreProperties> core_properties;
  std::vector<EmbeddedFont> embedded_fonts;            // in gathering order
  std::unordered_map<std::string, oxml::CT_HdrFtr> headers;  // by main-part relationship id
  std::unordered_map<std::string, oxml::CT_HdrFtr> footers;  // by main-part relationship id
  std::unordered_map<std::string, LayoutImage> images;       // by image key (story_image_key)
  // By main-part relationship id; a header's or footer's by story_image_key.
  std::unordered_map<std::string, ChartResource> charts;
  std::unordered_map<std::string, std::string> hyperlink_targets;  // external targets as written
  std::optional<oxml::NotesPart> footnotes;            // absent when no footnotes part was read
  std::optional<oxml::NotesPart> endnotes;             // absent when no endnotes part was read
  drawing::ColourMap colour_map = drawing::kDefaultColourMap;
  // Whether tracked changes are drawn as markup (insertions underlined, deletions
  // struck) rather than laid out as if accepted. The layout mode never asks for it.
  bool revision_markup = false;

  // Lookups by key; nullptr when absent.
  const oxml::CT_HdrFtr* header(std::string_view rel_id) const;
  const oxml::CT_HdrFtr* footer(std::string_view rel_id) const;
  const LayoutImage* image(std::string_view key) const;
  const std::string* hyperlink_target(std::string_view rel_id) const;
};

// Gathers the input of one layout from the document. Reads only; never fails. Linear
// in the body plus the gathered parts' bytes, which it copies.
LayoutInput build_layout_input(const document::WordDocument& document);

// Every field of `body` but its items: what a copy keeps when it fills the items its own way.
oxml::DocumentBody body_without_items(const oxml::DocumentBody& body);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_INPUT_LAYOUT_INPUT_H_
