// Tested by tests/cpp/document/revision/revision_selection_test.cpp.
#include "document/compare/revision_selection.h"

namespace tavro::document {

// Decides whether a selection takes a revision, comparing only the one criterion that the
// selection's kind names.
bool revision_matches_selection(const RevisionSelection& selection, const RevisionAttributes& revision) {
  switch (selection.kind) {
    case RevisionSelection::Kind::All: return true;
    case RevisionSelection::Kind::Author: return revision.author == selection.author;
    case RevisionSelection::Kind::Id: return revision.id == selection.id;
    case RevisionSelection::Kind::DateRange: {
      if (!revision.date) return false;
      // Parsing first makes the comparison one of instants, not spellings: 12:00:00+02:00 and
      // 10:00:00Z on the same day are equal.
      const auto at = parse_revision_timestamp(*revision.date);
      return at && compare_revision_timestamps(selection.from, *at) <= 0 &&
             compare_revision_timestamps(*at, selection.to) <= 0;
    }
  }
  return false;
}

}  // namespace tavro::document
