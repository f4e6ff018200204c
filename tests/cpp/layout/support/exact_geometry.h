// Bodies of exact geometry for the pagination tests: paragraphs whose lines are 12 pt
// tall whatever their font (exact line spacing), made of forced line breaks so that
// their line counts do not depend on the text's width, on a page whose body holds
// exactly `lines_per_page` such lines.
#ifndef TAVRO_TESTS_LAYOUT_SUPPORT_EXACT_GEOMETRY_H_
#define TAVRO_TESTS_LAYOUT_SUPPORT_EXACT_GEOMETRY_H_

#include <string>

namespace tavro::layout::testing {

inline constexpr double kLineHeight = 12;  // points
inline constexpr double kTopMargin = 72;
inline constexpr double kLeftMargin = 90;

// Paragraph properties of every test paragraph: exact 12 pt lines, no spacing.
inline std::string exact_ppr(const std::string& extra = "") {
  return "<w:pPr>" + extra +
         "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/></w:pPr>";
}

// A paragraph of `lines` lines ("name-1" ... "name-N", one per line).
inline std::string exact_paragraph(const std::string& name, int lines, const std::string& extra_ppr = "") {
  std::string runs;
  for (int i = 1; i <= lines; ++i) {
    if (i > 1) runs += "<w:r><w:br/></w:r>";
    runs += "<w:r><w:rPr><w:rFonts w:ascii=\"Liberation Serif\" w:hAnsi=\"Liberation Serif\"/><w:sz w:val=\"20\"/>"
            "</w:rPr><w:t>" + name + "-" + std::to_string(i) + "</w:t></w:r>";
  }
  return "<w:p>" + exact_ppr(extra_ppr) + runs + "</w:p>";
}

// Section properties: Letter width, a body of `lines_per_page` exact lines.
inline std::string exact_section(int lines_per_page, const std::string& extra = "") {
  int height_twips = static_cast<int>((kTopMargin * 2 + lines_per_page * kLineHeight) * 20);
  return "<w:sectPr>" + extra + "<w:pgSz w:w=\"12240\" w:h=\"" + std::to_string(height_twips) +
         "\"/><w:pgMar w:top=\"1440\" w:right=\"1800\" w:bottom=\"1440\" w:left=\"1800\" w:header=\"720\" "
         "w:footer=\"720\" w:gutter=\"0\"/></w:sectPr>";
}

}  // namespace tavro::layout::testing

#endif  // TAVRO_TESTS_LAYOUT_SUPPORT_EXACT_GEOMETRY_H_
