// The characters a face of a database maps, read without loading the face into a
// context: what fallback scores candidates by.
#ifndef TAVRO_TEXT_FONT_DETAIL_FACE_COVERAGE_H_
#define TAVRO_TEXT_FONT_DETAIL_FACE_COVERAGE_H_

#include <cstddef>
#include <memory>

#include "text/font/font_context.h"
#include "text/font/font_database.h"

namespace tavro::text::detail {

// Faces of files whose coverage the process keeps; others are read again when asked.
inline constexpr size_t kMaxCachedFileCoverages = 16384;

// The character map of the face, as HarfBuzz reads it; empty when the face would not
// load (a file that cannot be read, tables our reader rejects, units per em 0, no
// glyphs). A file face's coverage is kept for the process, keyed by its canonical path
// and index, and its bytes are dropped after reading: a fallback search over every
// installed face reads each file once per process and keeps none of them.
std::shared_ptr<const CharacterCoverage> compute_face_coverage(const FaceRecord& face);

}  // namespace tavro::text::detail

#endif  // TAVRO_TEXT_FONT_DETAIL_FACE_COVERAGE_H_
