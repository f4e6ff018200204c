// Tested by tests/cpp/drawing/theme_test.cpp.
#include "drawing/format_scheme.h"

#include "xml/event.h"

namespace tavro::drawing {

// Only the local name is compared, so the prefix does not matter; a:grpFill is not listed and
// gives false.
bool is_fill_element_name(std::string_view qname) {
  const std::string_view local = xml::local_name(qname);
  return local == "noFill" || local == "solidFill" || local == "gradFill" || local == "pattFill" ||
         local == "blipFill";
}

}  // namespace tavro::drawing
