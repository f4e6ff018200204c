// DocumentBody, the model of the main document part, and CT_Body, the block content of
// a body container. Tested by tests/cpp/oxml/body/document_part_test.cpp.
//
// The body is a list of blocks in document order. Paragraphs and tables are modelled,
// and content controls when they read (one that does not stays whole); every other
// block (a second w:sectPr, bookmarks directly in the body, elements of other
// namespaces) is retained as a self-contained fragment at its place among the items. The section properties of
// the body are read from its first w:sectPr wherever it stands and written after the
// last item.
//
// Plain values: copyable, compared field by field (retained XML included).
//
// The reader of the main document part (`word/document.xml`) and of body containers.
//
// `read_document_part` checks the part's shape (one Word `document` root holding a
// `body`, nothing but white space as text outside the body, nothing after the root) and
// reads the body's blocks with `read_body_blocks`; the glossary reader calls the latter
// for `w:docPartBody`. Children of the root other than the body and background are
// kept whole before or after the body (a second body among them: only the first is
// modelled); the writer declares the root and its namespaces
// itself. The root's
// attributes other than declarations are kept (`root_attributes`), and so are those of
// every w:p and w:r (their `extra_attributes`), so that a save loses none of them.
//
// One pass over the part; unmodelled blocks are copied once into their own buffers (once
// more when declarations are added). The result owns its bytes. An open reads a long
// body in chunks on several threads (DocumentPartRead below), to the same result.
//
//   TAVRO_ASSIGN_OR_RETURN(DocumentBody doc, read_document_part(bytes));
#ifndef TAVRO_OXML_BODY_DOCUMENT_PART_H_
#define TAVRO_OXML_BODY_DOCUMENT_PART_H_

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/result.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/raw_xml.h"
#include "oxml/content_control/content_control.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/section/section_properties.h"
#include "oxml/table/table.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

// One block of a story body. A RawXml block is completed with the namespace
// declarations the container inherited, so that it stands alone. A control is boxed:
// held in place, its many lists (over 200 bytes, where a paragraph takes 80) would set
// the size of every item, and nearly no item is one.
using BodyItem = std::variant<CT_P, CT_Tbl, Box<CT_Sdt>, RawXml>;

// The content control a body item is, or null.
inline CT_Sdt* body_item_control(BodyItem& item) {
  Box<CT_Sdt>* control = std::get_if<Box<CT_Sdt>>(&item);
  return control != nullptr ? &**control : nullptr;
}
inline const CT_Sdt* body_item_control(const BodyItem& item) {
  const Box<CT_Sdt>* control = std::get_if<Box<CT_Sdt>>(&item);
  return control != nullptr ? &**control : nullptr;
}
inline bool is_body_item_control(const BodyItem& item) { return std::holds_alternative<Box<CT_Sdt>>(item); }

// The property sets of paragraphs, runs, tables, cells and controls are kilobytes each
// and boxed, so that a body of plain paragraphs stays small (300,000 of them open in
// well under 1 GB): an item costs its paragraph's size and a tag, not the size of its
// largest possible member.
static_assert(sizeof(BodyItem) <= 96 && sizeof(CT_R) <= 256 && sizeof(RunContent) <= 64);

struct CT_Body {
  static constexpr std::string_view kXmlName = "w:body";

  std::vector<ExtraAttribute> attributes;        // of the container's tag (declarations
                                                 // above all: retained content uses them)
  std::vector<BodyItem> items;                   // in document order
  std::optional<CT_SectPr> section_properties;   // the first w:sectPr of the container

  friend bool operator==(const CT_Body&, const CT_Body&) = default;
};

struct DocumentBody {
  static constexpr std::string_view kXmlName = "w:document";

  CT_Body body;
  std::vector<std::pair<std::string, std::string>> extra_namespaces;  // declarations of
                                         // w:document other than those of w, r and mc (the
                                         // default one included): name as written, decoded
                                         // namespace name, in order
  std::vector<std::pair<std::string, std::string>> root_attributes;  // the other attributes
                                         // of w:document (mc:Ignorable, ...): name as
                                         // written, decoded value, in order
  std::optional<std::string> background;  // the last Word background child, as captured
  std::vector<std::string> extra_xml;     // other children before the body (other
                                          // backgrounds, unknown elements), as captured
  std::vector<std::string> after_body_xml;  // children after the body, as captured

  friend bool operator==(const DocumentBody&, const DocumentBody&) = default;
};

// Reads the bytes of a main document part.
// Errors: UnexpectedElement "w:document" (a second root start tag), the qualified name
// (an empty-element root, an element before the root or after its end), "w:document
// end" (an end tag of the root when it is not open) and "text
// outside w:body" (text other than space, tab, line feed, form feed and carriage return
// outside the body); MissingElement "w:document end" (the input ends inside the root or
// before it), "w:body" (no body); Xml, XmlAttr and Utf8 from reading; the errors of
// read_body_blocks.
[[nodiscard]] Result<DocumentBody, xml::OxmlError> read_document_part(std::string_view bytes);

// Reads the main document part as read_document_part does, with the children of a long
// body read in chunks of about `chunk_bytes` on up to `threads` threads (0: as many as
// run_parallel_jobs gives). The result is the one read_document_part gives, whatever
// the threads; the chunk size only decides which repeated property elements share one
// box (each chunk keeps a table of its own). Not for a job of run_parallel_jobs.
[[nodiscard]] Result<DocumentBody, xml::OxmlError> read_document_part_in_chunks(std::string_view bytes,
                                                                              unsigned threads,
                                                                              size_t chunk_bytes);

// A body of fewer bytes than kBodyChunkMinimum is read in one piece; a longer one in
// chunks of about kBodyChunkBytes, or of body_chunk_bytes(size) in an open.
inline constexpr size_t kBodyChunkBytes = size_t{512} << 10;
inline constexpr size_t kBodyChunkMinimum = 2 * kBodyChunkBytes;
// The chunks a long body is cut into for an open, at most kMaxBodyChunks of them: each
// chunk's thread fills a table of repeated properties and a memory store of its own
// from cold, and the join moves its items, so past a few chunks the processor time an
// open costs grows faster than its wall time falls (a 10 MB body in 20 chunks cost a
// tenth more processor time than in 6, and saved a few milliseconds of wall time; 10
// chunks cost about what 6 do and took the wall time of 20).
inline constexpr size_t kMaxBodyChunks = 10;
inline constexpr size_t body_chunk_bytes(size_t part_size) {
  return std::max(kBodyChunkBytes, part_size / kMaxBodyChunks);
}

// One read of a main document part in steps, for a caller that runs the chunks of its
// body among jobs of its own: the constructor reads up to the body's start tag and finds
// the chunks (none for a short body, or when the part ends or fails before its body),
// the body's markup counted on up to `threads` threads (as detail::find_body_chunk_ends
// counts it: the chunks are the same whatever the threads);
// `read_chunk` reads one, on any thread, each at most once and none after `finish`;
// `finish`, on any thread once every `read_chunk` has returned, joins the chunks read and reads the rest
// of the part, in one piece from the first chunk that was not read, failed or did not
// end where its successor begins. Its result is read_document_part's: where a chunk
// failed, the part read in one piece from that chunk on reports the first error in
// document order.
//
//   DocumentPartRead read(bytes, kBodyChunkBytes);
//   run_parallel_jobs(read.chunk_count(), 0, [&](size_t i) { read.read_chunk(i); });
//   TAVRO_ASSIGN_OR_RETURN(DocumentBody doc, read.finish());
class DocumentPartRead {
 public:
  DocumentPartRead(std::string_view bytes, size_t chunk_bytes, unsigned threads = 1);
  ~DocumentPartRead();
  DocumentPartRead(const DocumentPartRead&) = delete;
  DocumentPartRead& operator=(const DocumentPartRead&) = delete;

  size_t chunk_count() const;
  // The bytes of chunk `i`, for ordering jobs by size.
  size_t chunk_size(size_t i) const;
  // Reads chunk `i`. Throws only what allocation throws; a chunk that threw counts as
  // not read.
  void read_chunk(size_t i);
  // May be called once.
  [[nodiscard]] Result<DocumentBody, xml::OxmlError> finish();
  // After finish: the chunks it took as read, in order up to the first it read again
  // in one piece from, or up to the error before it (all of them when the read went
  // as the scan cut it). For tests.
  size_t chunks_taken() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Reads the children of a body container whose start tag the reader has just delivered,
// up to its end tag (local name `container`, Word-prefixed in `scope`). `scope` is the
// container's scope; `inherited` the declarations retained blocks are completed with.
// Errors: MissingElement "w:{container} end" (the input ends first); those of the
// paragraph, table and section-properties readers, of capturing and of completing
// fragments.
[[nodiscard]] Result<CT_Body, xml::OxmlError> read_body_blocks(xml::Reader& reader, const WordPrefixScope& scope,
                                                             const std::vector<NamespaceBinding>& inherited,
                                                             std::string_view container);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_DOCUMENT_PART_H_
