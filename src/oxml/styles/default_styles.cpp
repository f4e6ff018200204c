// Tested by tests/cpp/oxml/styles/default_styles_test.cpp.
#include "oxml/styles/default_styles.h"

namespace tavro::oxml {

// Fills a CT_Styles from constants: the document defaults, then Normal, then Heading1, which
// states only what differs from them. Each part is built as a local and moved in once complete, so
// a local must not be read after its move.
CT_Styles build_default_styles() {
  CT_Styles styles;
  CT_DocDefaults defaults;
  CT_RPr run;
  run.font_ascii = "Calibri";
  run.font_hansi = "Calibri";
  run.font_east_asia = "Calibri";
  run.font_cs = "Times New Roman";
  run.sz = HalfPoint{22};
  run.sz_cs = HalfPoint{22};
  defaults.run_properties = std::move(run);
  CT_PPr paragraph;
  paragraph.space_after = Twips{160};
  paragraph.line_spacing = Twips{259};
  paragraph.line_rule = "auto";
  defaults.paragraph_properties = std::move(paragraph);
  styles.doc_defaults = std::move(defaults);

  CT_Style normal;
  normal.style_type = ST_StyleType::Paragraph;
  normal.style_id = "Normal";
  normal.is_default = true;
  normal.name = "Normal";
  styles.styles.push_back(std::move(normal));

  CT_Style heading;
  heading.style_type = ST_StyleType::Paragraph;
  heading.style_id = "Heading1";
  heading.name = "heading 1";
  // Holds a style_id, not a name: style_chain follows it, so from Heading1 it gives indexes 1,
  // then 0.
  heading.based_on = "Normal";
  heading.next_style = "Normal";
  CT_PPr heading_paragraph;
  heading_paragraph.keep_next = true;
  heading_paragraph.keep_lines = true;
  heading_paragraph.space_before = Twips{240};
  // The zero is set explicitly: left unset, the default 160 twips (160 / 20 = 8 points) would
  // apply after a heading.
  heading_paragraph.space_after = Twips{0};
  heading.paragraph_properties = std::move(heading_paragraph);
  CT_RPr heading_run;
  heading_run.bold = true;
  heading_run.bold_cs = true;
  heading_run.color = "2F5496";
  heading_run.sz = HalfPoint{32};
  heading_run.sz_cs = HalfPoint{32};
  heading.run_properties = std::move(heading_run);
  styles.styles.push_back(std::move(heading));
  return styles;
}

}  // namespace tavro::oxml
