// EarlyPartReads: the larger part reads of an open, made several at once on the pool's
// threads before the open goes through the parts in its fixed order.
// Tested by tests/cpp/document/open/early_part_reads_test.cpp.
//
// Each read is a function of the part's bytes alone, so a result taken from here is the
// one the open would have made itself, and the open still meets each failure where its
// order puts it: a read it never reaches (after an earlier failure) is work lost,
// nothing more. A body of oxml::kBodyChunkMinimum bytes or more is read in chunks, each
// a job of its own, and joined when all jobs are done. Memory: the results wait here
// until taken, as long as the open.
//
//   EarlyPartReads reads;
//   reads.styles.bytes = styles_bytes;  // empty: not read early
//   read_parts_early(reads);
//   auto styles = reads.styles.take(styles_bytes, oxml::read_styles_part);
#ifndef TAVRO_DOCUMENT_OPEN_DETAIL_EARLY_PART_READS_H_
#define TAVRO_DOCUMENT_OPEN_DETAIL_EARLY_PART_READS_H_

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "core/result.h"
#include "oxml/body/document_part.h"
#include "oxml/comments/comments_part.h"
#include "oxml/notes/notes_part.h"
#include "oxml/numbering/numbering.h"
#include "oxml/settings/settings.h"
#include "oxml/styles/styles.h"
#include "xml/oxml_error.h"

namespace tavro::document::detail {

// Below this many bytes in all the parts together, they are read on the caller's
// thread as the open reaches them: handing them to helpers would cost more.
inline constexpr size_t kEarlyReadMinimum = size_t{16} << 10;
// Each thread beyond the caller's is asked for only when it gets about this many bytes
// to read: a helper woken for less costs more than it takes off the caller.
inline constexpr size_t kEarlyReadShare = size_t{32} << 10;

template <class Model>
struct EarlyPartRead {
  std::string_view bytes;                                  // the part's bytes; empty: none
  std::optional<Result<Model, xml::OxmlError>> result;  // made by read_parts_early

  // The read of `part`: the early result when it was made from these very bytes (it is
  // then handed over once), else `read(part)` now.
  template <class Read>
  Result<Model, xml::OxmlError> take(std::string_view part, Read read) {
    if (result && part.data() == bytes.data() && part.size() == bytes.size()) {
      Result<Model, xml::OxmlError> r = std::move(*result);
      result.reset();
      return r;
    }
    return read(part);
  }
};

struct EarlyPartReads {
  EarlyPartRead<oxml::DocumentBody> body;
  EarlyPartRead<oxml::CT_Styles> styles;
  EarlyPartRead<oxml::CT_Numbering> numbering;
  EarlyPartRead<oxml::CT_Settings> settings;
  EarlyPartRead<oxml::NotesPart> footnotes;
  EarlyPartRead<oxml::CommentsPartModel> comments;
};

// Reads every part whose bytes are set, on several threads, when there are at least
// two and they hold kEarlyReadMinimum bytes or more; otherwise reads none.
void read_parts_early(EarlyPartReads& reads);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_OPEN_DETAIL_EARLY_PART_READS_H_
