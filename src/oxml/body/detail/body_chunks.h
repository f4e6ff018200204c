// Where a long body's children may be cut into chunks that several threads read at
// once (oxml/body/document_part.cpp). Tested by tests/cpp/oxml/body/body_chunks_test.cpp.
//
// The scan counts markup only: a '<' that starts a tag opens an element, "</" closes
// one and "/>" closes the one just opened. It does not tokenise: comments, CDATA
// sections, quoted values and text holding '<' or "/>" can mislead it. A cut it gets
// wrong costs time and nothing else, since the chunk reader that should end there
// finds that it does not and the read goes on from the chunk before it in one piece.
//
//   std::vector<size_t> cuts = find_body_chunk_ends(part, reader.offset(), kBodyChunkBytes);
#ifndef TAVRO_OXML_BODY_DETAIL_BODY_CHUNKS_H_
#define TAVRO_OXML_BODY_DETAIL_BODY_CHUNKS_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace tavro::oxml::detail {

// The offsets, increasing, each just after the end of a child of the container whose
// content begins at `begin` (the depth there is the container's): of the first child
// whose end tag (or the "/>" of its empty tag) begins `chunk_bytes` or more past
// `begin`, then of the first whose end begins `chunk_bytes` or more past the cut before;
// none at or after the container's end tag as the scan sees it. Linear in the bytes
// scanned, sixteen at a time; `chunk_bytes` of 0 is taken as 1.
//
// With `threads` other than 1 (0: as many as run_parallel_jobs gives), the markup of
// an input of two blocks or more past `begin` is first counted on that many threads,
// in blocks of `count_block_bytes` from `begin` (0 is taken as 1), and the scan takes
// the counts of the blocks it passes whole: a long body is then mostly counted on the
// helpers, which are idle before its chunks are known. The cuts are the same, whatever
// the threads and the blocks.
inline constexpr size_t kChunkCountBlockBytes = size_t{16} << 10;
std::vector<size_t> find_body_chunk_ends(std::string_view input, size_t begin, size_t chunk_bytes,
                                         unsigned threads = 1, size_t count_block_bytes = kChunkCountBlockBytes);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_BODY_DETAIL_BODY_CHUNKS_H_
