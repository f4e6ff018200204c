// The custom properties writer: a CustomProperties (custom_properties.h) back as the
// part. Tested by tests/cpp/oxml/docprops/custom_properties_test.cpp.
//
//   std::string out = write_custom_properties_part(props);
//
// Linear in the model's size.
#ifndef TAVRO_OXML_DOCPROPS_CUSTOM_PROPERTIES_WRITER_H_
#define TAVRO_OXML_DOCPROPS_CUSTOM_PROPERTIES_WRITER_H_

#include <string>

#include "oxml/docprops/custom_properties.h"

namespace tavro::oxml {

// Writes the part with no whitespace added; values take the prefix "vt" and the
// canonical forms of numbers and Booleans. Cannot fail.
std::string write_custom_properties_part(const CustomProperties& props);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_DOCPROPS_CUSTOM_PROPERTIES_WRITER_H_
