// Where the owner scan of a long part may cut the children of its body into chunks
// that several threads scan at once. Tested by
// tests/cpp/document/merge/child_cuts_test.cpp.
//
// The cuts are guesses taken from the markup alone: a '<' that starts a tag opens an
// element, "</" closes one and "/>" closes the one just opened. Comments, CDATA
// sections, quoted values and text holding '<' or "/>" can mislead the count. A wrong
// cut costs time and nothing else: the scan of the chunk before a cut proves that its
// reader stands there at the body's level before the chunk after it is taken, and
// reads on in place of that chunk where it does not.
//
//   std::vector<size_t> cuts = find_child_cuts(part, body_content_begin, size_t{1} << 19, 0);
#ifndef TAVRO_DOCUMENT_MERGE_DETAIL_CHILD_CUTS_H_
#define TAVRO_DOCUMENT_MERGE_DETAIL_CHILD_CUTS_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavro::document::detail {

// Increasing offsets, each just after the end of a child of the container whose
// content begins at `begin`: for every k >= 1, the end of the first child that ends at
// or after begin + k * chunk_bytes, duplicates dropped; none past the start of the
// container's end tag as the count sees it, nor at the end of input. The counting is
// shared out over `threads` threads of core/parallel_jobs.h (0: as many as the pool
// has; 1: this thread only); the answer does not depend on `threads`. `chunk_bytes`
// of 0 is taken as 1.
std::vector<size_t> find_child_cuts(std::string_view input, size_t begin, size_t chunk_bytes, unsigned threads);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_MERGE_DETAIL_CHILD_CUTS_H_
