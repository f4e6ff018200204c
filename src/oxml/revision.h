// CT_Revision: one tracked-change element (`w:ins`, `w:del`, `w:rPrChange`, `w:pPrChange`,
// `w:sectPrChange`, ...) as the property readers store it, and the reader that makes one
// from the completed bytes of the element.
// Tested by tests/cpp/oxml/revision_test.cpp.
//
// The property readers rely on two things only: whether an element reads as a revision
// (success) or is kept as retained XML (failure), and `raw_xml`, the element exactly as
// handed in, which is what the writers put back. The record here holds the element's
// identity (kind, id, author, date); the modelled view of the changed content (runs,
// prior properties, nested changes) is added with the body reader, which owns it.
//
//   auto r = read_revision_element("<w:rPrChange w:id=\"1\" w:author=\"A\"/>", {"w"}, true);
//   r->kind == RevisionKind::RunPropertyChange
#ifndef TAVRO_OXML_REVISION_H_
#define TAVRO_OXML_REVISION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "oxml/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

enum class RevisionKind : uint8_t {
  Insertion,                // ins
  Deletion,                 // del
  MoveFrom,                 // moveFrom
  MoveTo,                   // moveTo
  RunPropertyChange,        // rPrChange
  ParagraphPropertyChange,  // pPrChange
  TablePropertyChange,      // tblPrChange
  SectionPropertyChange,    // sectPrChange
};

// Nesting of tracked-change elements inside one another, the outermost included.
inline constexpr int kMaxRevisionNesting = 32;

struct CT_Revision {
  RevisionKind kind = RevisionKind::Insertion;
  int32_t id = 0;                        // w:id
  std::string author;                    // w:author; empty when absent (and allowed)
  std::optional<std::string> timestamp;  // w:date as written, decoded, never parsed
  std::string raw_xml;                   // the element as handed in: the source of truth

  friend bool operator==(const CT_Revision&, const CT_Revision&) = default;
};

// The kind of a Word-prefixed tracked-change element name, else nothing.
std::optional<RevisionKind> classify_revision_element(std::string_view qname,
                                                      const WordPrefixScope& scope);

// Reads one completed, self-contained tracked-change element. `scope` is the Word prefix
// list in force at the element's parent. Fails with
//   InvalidValue "revision nesting depth exceeds reader limit" (more than 32 nested),
//   MissingElement "revision element" (no element), InvalidValue "unsupported revision
//   element" (the root is no Word tracked-change element), MissingElement "w:id attribute"
//   or "w:author attribute" (the latter only with `require_author`), ParseInt (w:id not
//   a signed 32-bit number), XmlAttr, Xml, Utf8.
// Linear in the size of `bytes`.
[[nodiscard]] Result<CT_Revision, xml::OxmlError> read_revision_element(std::string bytes,
                                                                       const WordPrefixScope& scope,
                                                                       bool require_author);

// read_revision_element with `require_author` set; nothing where it fails.
std::optional<CT_Revision> read_revision_element_lenient(std::string bytes,
                                                         const WordPrefixScope& scope);

// The raw XML of a superseded revision, which the readers keep as a retained fragment.
std::string take_read_value(CT_Revision revision);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_REVISION_H_
