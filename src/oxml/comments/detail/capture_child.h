// The one way the comment part readers keep a child they do not model. Internal to
// src/oxml/comments; tested through the reader tests.
#ifndef TAVRO_OXML_COMMENTS_DETAIL_CAPTURE_CHILD_H_
#define TAVRO_OXML_COMMENTS_DETAIL_CAPTURE_CHILD_H_

#include <string>

#include "core/result.h"
#include "xml/capture.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// The element whose start or empty-element tag `ev` the reader just delivered, whole;
// the reader then stands after it. Errors: Xml from the capture.
[[nodiscard]] inline Result<std::string, xml::OxmlError> capture_child(xml::Reader& reader, const xml::Event& ev) {
  if (ev.is_empty()) return xml::serialize_empty_element(ev.content);
  return xml::capture_element_as_raw_xml(reader, ev);
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMENTS_DETAIL_CAPTURE_CHILD_H_
