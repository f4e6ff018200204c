// The switch of the paragraph reader's in-place run read (oxml/body/paragraph.cpp): a
// paragraph's runs are read straight from the part's reader where that reads as their
// captured copies do, unless a RunsInPlaceOff lives on the thread. The switch is for the
// checks that compare the two readings; readers never turn it off.
// Exercised by tests/cpp/oxml/body/paragraph_test.cpp and body_corpus_test.cpp.
//
//   { detail::RunsInPlaceOff off; auto copied = read_document_part(bytes); }
#ifndef TAVRO_OXML_BODY_DETAIL_RUNS_IN_PLACE_H_
#define TAVRO_OXML_BODY_DETAIL_RUNS_IN_PLACE_H_

#include "oxml/common/detail/thread_scope.h"

namespace tavro::oxml::detail {

struct RunsInPlace {};  // names the switch; holds nothing

using RunsInPlaceOff = ThreadScopeOff<RunsInPlace>;

inline bool runs_in_place() { return !ThreadScopeSlot<RunsInPlace>::off; }

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_BODY_DETAIL_RUNS_IN_PLACE_H_
