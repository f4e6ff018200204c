// The paragraph sequence of a document body and the index of its bookmarks, through
// which field evaluation addresses the body.
// Tested by tests/cpp/document/field/bookmark_index_test.cpp.
//
// The paragraph sequence lists every body paragraph in document order: table cells
// row by row, and the content controls among rows and cells where they are anchored.
// Headers, footers, notes and comments are not part of it. The bookmark index maps the
// name of each well-formed bookmark (one start with a name and one end, not before the
// start, under one id; the name used once) to the position of its start paragraph.
//
// The text a bookmark encloses is built the first time a field asks for it and kept:
// indexing costs one pass over the markers, and a bookmark nobody references costs no
// text. An index may serve several evaluation contexts one after another (the
// table-of-contents rebuild makes one per TOC field), so each text is built once per
// document, not once per context.
//
//   ParagraphSequence paragraphs = build_paragraph_sequence(body);
//   BookmarkIndex index = index_bookmarks(paragraphs);
//   if (const BookmarkTarget* t = index.find("_Ref1")) use(index.text(*t));
//
// The sequence and the index hold pointers into the body: valid while it is not
// changed. Building either is linear in the body's items and markers (the walks use an
// explicit stack); a text costs the runs it spans.
#ifndef TAVRO_DOCUMENT_FIELD_BOOKMARK_INDEX_H_
#define TAVRO_DOCUMENT_FIELD_BOOKMARK_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "oxml/body/document_part.h"
#include "oxml/body/paragraph.h"
#include "oxml/content_control/content_control.h"
#include "oxml/table/table.h"

namespace tavro::document {

using ParagraphSequence = std::vector<const oxml::CT_P*>;

// Where a content control stands, which decides what of its content counts.
enum class ControlLevel : uint8_t { Block, Row, Cell };

// Appends the paragraphs of a table in sequence order: for each row index up to and
// including the row count, the row-level controls anchored there, then the row's
// cells, each preceded by the cell-level controls anchored before it.
void collect_table_paragraphs(const oxml::CT_Tbl& table, ParagraphSequence& list);

// Appends the paragraphs of a content control standing at `level`: at block level its
// paragraphs and tables, at row level its rows, at cell level its cells; nested
// controls at the same level; every other item is skipped.
void collect_control_paragraphs(const oxml::CT_Sdt& control, ControlLevel level, ParagraphSequence& list);

// The paragraph `countdown` places further on in the walk of a content control at
// `level` (or of a row), in the order of the collectors above: each paragraph passed
// lowers the countdown by one, and the one reached at 0 is the result. Null when the
// walk ends first, with the countdown lowered by the paragraphs passed, so that a
// caller walking the body item by item goes on with the next item. Allocates only the
// walk's stack.
const oxml::CT_P* find_nth_paragraph_in_content_control(const oxml::CT_Sdt& control, ControlLevel level,
                                                       size_t& countdown);
const oxml::CT_P* find_nth_paragraph_in_row(const oxml::CT_Row& row, size_t& countdown);

// The paragraph sequence of a body.
ParagraphSequence build_paragraph_sequence(const oxml::CT_Body& body);

// A bookmark of the index.
struct BookmarkTarget {
  size_t paragraph = 0;      // position of the paragraph holding the start
  size_t start_run = 0;      // the start's projected run index
  size_t end_paragraph = 0;  // position of the paragraph holding the end
  size_t end_run = 0;        // the end's projected run index
  // The enclosed text, built on first use by BookmarkIndex::text; a cache, so that
  // looking a text up stays a read of the index.
  mutable std::optional<std::string> text;
};

class BookmarkIndex {
 public:
  BookmarkIndex() = default;
  BookmarkIndex(ParagraphSequence paragraphs, std::map<std::string, BookmarkTarget, std::less<>> entries)
      : paragraphs_(std::move(paragraphs)), entries_(std::move(entries)) {}

  // The bookmark of exactly this name (bytes compared), or null.
  const BookmarkTarget* find(std::string_view name) const;
  // The text the bookmark encloses: the projected runs from the start to the end,
  // paragraphs joined by one line feed. Built on the first call for each target.
  // Like the index, not safe to call from two threads at once.
  const std::string& text(const BookmarkTarget& target) const;
  size_t size() const { return entries_.size(); }
  // The names, in byte order.
  std::vector<std::string_view> names() const;

 private:
  ParagraphSequence paragraphs_;  // the sequence the positions refer to
  std::map<std::string, BookmarkTarget, std::less<>> entries_;
};

// The index of the bookmarks whose markers the paragraphs carry. Never fails:
// markers without an id, ids without exactly one start and one end, a start without a
// name, an end before its start and a name used by two bookmarks keep the bookmarks
// concerned out.
BookmarkIndex index_bookmarks(ParagraphSequence paragraphs);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_BOOKMARK_INDEX_H_
