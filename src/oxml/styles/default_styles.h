// The style set of a document that brings none of its own: document defaults (Calibri
// at 11 points, 8 points after each paragraph, lines of 259/240) and the paragraph
// styles Normal (the default) and Heading1 (based on Normal).
// Tested by tests/cpp/oxml/styles/default_styles_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string bytes, write_styles_part(build_default_styles()));
#ifndef TAVRO_OXML_STYLES_DEFAULT_STYLES_H_
#define TAVRO_OXML_STYLES_DEFAULT_STYLES_H_

#include "oxml/styles/styles.h"

namespace tavro::oxml {

// A fresh set built from constants; it has no kept text. Cannot fail.
CT_Styles build_default_styles();

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_STYLES_DEFAULT_STYLES_H_
