// The next event of a model reader with the reader's error mapped to Xml. Internal to
// src/oxml; tested through the reader tests. A header of its own so that readers that
// need nothing else of property_xml.h (the document-property parts) can take it.
#ifndef TAVRO_OXML_COMMON_DETAIL_NEXT_EVENT_H_
#define TAVRO_OXML_COMMON_DETAIL_NEXT_EVENT_H_

#include "core/result.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// The error branch of next_event, out of line: built inline, the error's construction
// gave next_event a large frame that every event paid for.
[[gnu::cold, gnu::noinline]] inline void set_next_event_error(Result<xml::Event, xml::OxmlError>& result,
                                                              const xml::Error& e) {
  result = Err(xml::OxmlError::xml(e));
}

// Inline, and the reader writes the event straight into the result handed back: every
// model reader calls it once per event, and the call and a copy between two results
// showed in the profile of a large body.
[[nodiscard]] inline Result<xml::Event, xml::OxmlError> next_event(xml::Reader& reader) {
  Result<xml::Event, xml::OxmlError> result = xml::Event();
  if (const xml::Error* e = reader.next_into(*result)) [[unlikely]]
    set_next_event_error(result, *e);
  return result;
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_NEXT_EVENT_H_
