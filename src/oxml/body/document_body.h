// DocumentBody, the model of the main document part, and CT_Body, the block content of
// a body container. Tested by tests/cpp/oxml/body/document_part_reader_test.cpp.
//
// The body is a list of blocks in document order. Paragraphs and tables are modelled;
// every other block (block-level content controls until their reader joins, a second
// w:sectPr, bookmarks directly in the body, elements of other namespaces) is retained as
// a self-contained fragment at its place among the items. The section properties of
// the body are read from its first w:sectPr wherever it stands and written after the
// last item.
//
// Plain values: copyable, compared field by field (retained XML included).
#ifndef TAVRO_OXML_BODY_DOCUMENT_BODY_H_
#define TAVRO_OXML_BODY_DOCUMENT_BODY_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "oxml/body/paragraph.h"
#include "oxml/section/section_properties.h"
#include "oxml/table/table.h"

namespace tavro::oxml {

// A block the model does not represent, completed with the namespace declarations the
// container inherited, so that it stands alone; written back verbatim.
struct RawXml {
  std::string xml;
  friend bool operator==(const RawXml&, const RawXml&) = default;
};

// One block of a story body. Content controls join as their own variant, before
// RawXml, when their reader does.
using BodyItem = std::variant<CT_P, CT_Tbl, RawXml>;

struct CT_Body {
  static constexpr std::string_view kXmlName = "w:body";

  std::vector<BodyItem> items;                   // in document order
  std::optional<CT_SectPr> section_properties;   // the first w:sectPr of the container

  friend bool operator==(const CT_Body&, const CT_Body&) = default;
};

struct DocumentBody {
  static constexpr std::string_view kXmlName = "w:document";

  CT_Body body;
  std::vector<std::pair<std::string, std::string>> extra_namespaces;  // xmlns:p declarations
                                         // of w:document other than w, r and mc: name as
                                         // written, decoded namespace name, in order
  std::vector<std::pair<std::string, std::string>> root_attributes;  // the other attributes
                                         // of w:document (mc:Ignorable, ...): name as
                                         // written, decoded value, in order
  std::optional<std::string> background;  // the last Word background child, as captured
  std::vector<std::string> extra_xml;     // other children named background, as captured

  friend bool operator==(const DocumentBody&, const DocumentBody&) = default;
};

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_DOCUMENT_BODY_H_
