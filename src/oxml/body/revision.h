// CT_Revision, the model of one tracked-change element (`w:ins`, `w:del`, `w:moveFrom`,
// `w:moveTo`, `w:rPrChange`, `w:pPrChange`, `w:tblPrChange`, `w:sectPrChange`), the
// reader that makes one from the captured bytes of the element, and the attribute
// lookups that go with it. Tested by tests/cpp/oxml/body/revision_test.cpp.
//
// Whoever meets a tracked-change element (the paragraph reader, the table readers, the
// run, paragraph, section and table property readers) captures it whole and hands the
// bytes here with the scope in force at the element's parent. The reader works on those
// bytes alone, so a failure leaves the caller free to keep them as retained XML. A
// revision holds:
// - the element's identity: kind, w:id, w:author, w:date;
// - `raw_xml`, the element exactly as handed in: the source of truth for writing back;
// - a modelled view of its content for layout, comparison and editing: the runs it
//   wraps (directly or inside hyperlinks), or the properties that applied before the
//   change, or nothing (`RevisionMarker`);
// - for an insertion or a move to with content, `content_paragraph`: the inner markup
//   read as one paragraph, so that fields, bookmarks and the rest have a model too;
// - `nested_revisions`: the tracked changes directly inside it, each at the run it
//   stands before.
// What the model does not show is only in `raw_xml` (and, for insertions and moves to,
// in `content_paragraph`).
//
// Limits. At most kMaxRevisionNesting tracked-change elements may be nested in one
// another, the outermost included ("revision nesting depth exceeds reader limit").
// Nested elements are read again from their own bytes, so the work of a call grows with
// the square of the nesting depth. An insertion's content is read twice, as runs and as
// its content paragraph, and both views hold the changes nested in it, so every
// insertion nested in an insertion doubles the model and the work. The content
// paragraphs that one outermost call reads, with everything below it (nested changes,
// also those met by the run, paragraph and property readers it calls), may together
// hold at most kRevisionReadBudgetFactor times the size of its element; beyond that the
// outermost call fails with InvalidValue "revision content exceeds reader limit", and
// its caller keeps the element as retained XML. So the model of a change is at most
// that many times larger than a plain reading of its markup; insertions nested four or
// five deep still read. The budget lives on the calling thread for the duration of the
// outermost call only.
//
// Stack: each level of nesting costs a few kilobytes of stack, more when it passes
// through the property readers (up to about 25 KB a level through paragraph
// properties); the deepest chains stay under 1 MB.
//
//   auto r = read_revision_element("<w:rPrChange w:id=\"1\" w:author=\"A\"/>", {"w"}, true);
//   r->kind == RevisionKind::RunPropertyChange
#ifndef TAVRO_OXML_BODY_REVISION_H_
#define TAVRO_OXML_BODY_REVISION_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/box.h"
#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// The models a revision holds; each holds revisions in turn.
struct CT_R;
struct CT_RPr;
struct CT_PPr;
struct CT_TblPr;
struct CT_SectPr;
struct CT_P;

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
// What the content paragraphs of one outermost read may hold, nested ones included, in
// multiples of its size.
inline constexpr size_t kRevisionReadBudgetFactor = 16;

// The items of RevisionContent.
struct RevisionMarker {  // nothing modelled: an empty element, content without runs, a
                         // property change without its property child
  friend bool operator==(const RevisionMarker&, const RevisionMarker&) = default;
};
struct RevisionRuns {  // the runs inside the element or its hyperlinks; never empty
  Box<std::vector<CT_R>> runs;
  friend bool operator==(const RevisionRuns&, const RevisionRuns&) = default;
};
struct PriorRunProperties {  // the w:rPr of a w:rPrChange
  Box<CT_RPr> properties;
  friend bool operator==(const PriorRunProperties&, const PriorRunProperties&) = default;
};
struct PriorParagraphProperties {  // the w:pPr of a w:pPrChange
  Box<CT_PPr> properties;
  friend bool operator==(const PriorParagraphProperties&, const PriorParagraphProperties&) = default;
};
struct PriorTableProperties {  // the w:tblPr of a w:tblPrChange
  Box<CT_TblPr> properties;
  friend bool operator==(const PriorTableProperties&, const PriorTableProperties&) = default;
};
struct PriorSectionProperties {  // the w:sectPr of a w:sectPrChange
  Box<CT_SectPr> properties;
  friend bool operator==(const PriorSectionProperties&, const PriorSectionProperties&) = default;
};

// Marker comes first, so that a revision made without content holds none.
using RevisionContent = std::variant<RevisionMarker, RevisionRuns, PriorRunProperties, PriorParagraphProperties,
                                     PriorTableProperties, PriorSectionProperties>;

struct NestedRevision;

// Plain value: copyable (deeply) and compared field by field wherever this header is
// included; the models it holds need to be complete only where they are put in.
struct CT_Revision {
  RevisionKind kind = RevisionKind::Insertion;
  int32_t id = 0;                        // w:id
  std::string author;                    // w:author; empty when absent (and allowed)
  std::optional<std::string> timestamp;  // w:date as written, decoded, never parsed
  std::string raw_xml;                   // the element as handed in: the source of truth
  RevisionContent content;               // RevisionMarker unless something was read
  std::optional<Box<CT_P>> content_paragraph;  // insertions and moves to with content only
  std::vector<NestedRevision> nested_revisions;  // the changes directly inside, in order

  friend bool operator==(const CT_Revision&, const CT_Revision&) = default;
};

// A tracked change inside another one.
struct NestedRevision {
  size_t run_index = 0;  // runs of the outer content read before it (at most their count)
  CT_Revision revision;

  friend bool operator==(const NestedRevision&, const NestedRevision&) = default;
};

// The kind of a Word-prefixed tracked-change element name (local names compared
// exactly), else nothing.
std::optional<RevisionKind> classify_revision_element(std::string_view qname,
                                                      const WordPrefixScope& scope);

// Reads one captured, self-contained tracked-change element; `bytes` become `raw_xml`
// unchanged. `scope` is the scope in force at the element's parent. `require_author` is
// clear only for the paragraph reader; nested elements always require an author, and a
// nested element that does not read is left out of `nested_revisions` without error.
// Fails with
//   InvalidValue "revision nesting depth exceeds reader limit" (more than 32 nested),
//   InvalidValue "revision content exceeds reader limit" (the read budget above),
//   MissingElement "revision element" (no element), InvalidValue "unsupported revision
//   element" (the root is no Word tracked-change element), MissingElement "w:id
//   attribute", ParseInt (w:id not a signed 32-bit decimal), MissingElement "w:author
//   attribute" (only with `require_author`), in that order among the attributes;
//   MissingElement "insertion element", "insertion close tag" or "insertion content"
//   (the content paragraph of an insertion cannot be framed); XmlAttr, Xml, Utf8; and
//   the errors of the run, paragraph and property readers it calls.
[[nodiscard]] Result<CT_Revision, xml::OxmlError> read_revision_element(std::string bytes,
                                                                       const WordPrefixScope& scope,
                                                                       bool require_author);

// read_revision_element with `require_author` set; nothing where it fails.
std::optional<CT_Revision> read_revision_element_lenient(std::string bytes,
                                                         const WordPrefixScope& scope);

// Whether read_revision_element with `require_author` set accepts a copy of `bytes`.
bool revision_xml_is_readable(std::string_view bytes, const WordPrefixScope& scope);

// The decoded value of the first attribute of `tag` (the raw content of a start or
// empty-element tag) named P:`local` with P a Word prefix of `scope`; unprefixed
// attributes never match. Attributes before it are checked for duplicates.
// Errors: XmlAttr (a malformed or repeated attribute met first), Xml (a bad reference in
// the value), Utf8 (a value that is not UTF-8).
[[nodiscard]] Result<std::optional<std::string>, xml::OxmlError> read_word_attribute_value(
    std::string_view tag, std::string_view local, const WordPrefixScope& scope);

// The same, and a missing attribute fails with MissingElement "w:{local} attribute",
// whatever prefix the document uses.
[[nodiscard]] Result<std::string, xml::OxmlError> require_word_attribute_value(std::string_view tag,
                                                                              std::string_view local,
                                                                              const WordPrefixScope& scope);

// The raw XML of a superseded revision, which the readers keep as a retained fragment.
std::string take_read_value(CT_Revision revision);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_REVISION_H_
