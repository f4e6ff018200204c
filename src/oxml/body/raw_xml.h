// RawXml, a retained block: an element the model does not represent, kept as bytes
// and written back verbatim. Shared by the body, table-cell and content-control models.
#ifndef TAVRO_OXML_BODY_RAW_XML_H_
#define TAVRO_OXML_BODY_RAW_XML_H_

#include <string>

namespace tavro::oxml {

struct RawXml {
  std::string xml;
  friend bool operator==(const RawXml&, const RawXml&) = default;
};

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_RAW_XML_H_
