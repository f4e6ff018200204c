// The next event of a model reader with the reader's error mapped to Xml. Internal to
// src/oxml; tested through the reader tests. A header of its own so that readers that
// need nothing else of property_xml.h (the document-property parts) can take it.
#ifndef TAVRO_OXML_COMMON_DETAIL_NEXT_EVENT_H_
#define TAVRO_OXML_COMMON_DETAIL_NEXT_EVENT_H_

#include <utility>

#include "core/result.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// Inline: every model reader calls it once per event, and the call and the copy between
// the two results showed in the profile of a large body.
[[nodiscard]] inline Result<xml::Event, xml::OxmlError> next_event(xml::Reader& reader) {
  auto ev = reader.next();
  if (!ev) [[unlikely]]
    return Err(xml::OxmlError::xml(std::move(ev).error()));
  return *ev;
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_NEXT_EVENT_H_
