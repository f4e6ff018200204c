// Which revision elements an acceptance or rejection acts on, and the state that one
// part's transformation carries.
// Tested by tests/cpp/document/revision/revision_selection_test.cpp.
//
//   RevisionSelection only_alice = RevisionSelection::by_author("Alice");
//   revision_matches_selection(only_alice, attributes)  // exact bytes of w:author
#ifndef TAVRO_DOCUMENT_COMPARE_REVISION_SELECTION_H_
#define TAVRO_DOCUMENT_COMPARE_REVISION_SELECTION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "document/compare/revision_timestamp.h"

namespace tavro::document {

enum class RevisionElementKind : uint8_t {
  Insertion = 0,                // w:ins
  Deletion = 1,                 // w:del
  MoveSource = 2,               // w:moveFrom
  MoveDestination = 3,          // w:moveTo
  RunPropertyChange = 4,        // w:rPrChange
  ParagraphPropertyChange = 5,  // w:pPrChange
  TablePropertyChange = 6,      // w:tblPrChange
  SectionPropertyChange = 7,    // w:sectPrChange
  // Row and cell property changes: a resolution that left them would leave tracked
  // changes in a document whose changes were all accepted or rejected.
  RowPropertyChange = 8,        // w:trPrChange
  CellPropertyChange = 9,       // w:tcPrChange
};

// Insertions, deletions and moves; the others are property changes.
constexpr bool is_content_revision(RevisionElementKind k) { return k <= RevisionElementKind::MoveDestination; }

// A content revision that takes its content away in this mode: deletions and move
// sources when accepting, insertions and move destinations when rejecting.
constexpr bool is_removing_revision(RevisionElementKind k, bool reject) {
  if (reject) return k == RevisionElementKind::Insertion || k == RevisionElementKind::MoveDestination;
  return k == RevisionElementKind::Deletion || k == RevisionElementKind::MoveSource;
}

struct RevisionAttributes {
  int32_t id = 0;
  std::string author;               // escapes resolved
  std::optional<std::string> date;  // escapes resolved; absent when not written
  RevisionElementKind kind = RevisionElementKind::Insertion;
  friend bool operator==(const RevisionAttributes&, const RevisionAttributes&) = default;
};

struct RevisionSelection {
  enum class Kind : uint8_t { All, Author, Id, DateRange };
  Kind kind = Kind::All;
  std::string author;                  // Author: compared byte for byte
  int32_t id = 0;                      // Id
  RevisionTimestamp from, to;          // DateRange, inclusive at both ends

  static RevisionSelection all() { return {}; }
  static RevisionSelection by_author(std::string_view author) {
    RevisionSelection s;
    s.kind = Kind::Author;
    s.author = std::string(author);
    return s;
  }
  static RevisionSelection by_id(int32_t id) {
    RevisionSelection s;
    s.kind = Kind::Id;
    s.id = id;
    return s;
  }
  static RevisionSelection by_date_range(RevisionTimestamp from, RevisionTimestamp to) {
    RevisionSelection s;
    s.kind = Kind::DateRange;
    s.from = std::move(from);
    s.to = std::move(to);
    return s;
  }
};

// Whether the selection takes a revision with these attributes. DateRange never takes
// one whose w:date is absent or does not parse as a revision timestamp.
bool revision_matches_selection(const RevisionSelection& selection, const RevisionAttributes& revision);

// One part's resolution: the selection, the mode and the revision elements resolved so
// far (indices of the part's scan). An element is counted once however often visited.
struct RevisionResolutionContext {
  RevisionSelection selection;
  bool reject = false;
  std::unordered_set<uint32_t> resolved;
};

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_REVISION_SELECTION_H_
