// The document outline: the flat heading list of the layout linked into a tree by
// level (larger is deeper; an entry's parent is the nearest earlier entry of a smaller
// level), each item opening its heading's page at the heading's top.
// Tested by tests/cpp/pdf/outline_writer_test.cpp.
#ifndef TAVRO_PDF_DETAIL_OUTLINE_WRITER_H_
#define TAVRO_PDF_DETAIL_OUTLINE_WRITER_H_

#include <optional>
#include <span>
#include <vector>

#include "pdf/detail/object_writer.h"
#include "pdf/pdf_input.h"

namespace tavro::pdf::detail {

inline constexpr ObjectNumber kOutlineRoot = 4;

struct OutlineTree {
  std::vector<std::optional<size_t>> parent;   // entry index
  std::vector<std::vector<size_t>> children;   // entry indices in entry order
  std::vector<size_t> roots;
};

// One pass with a stack; linear in the entries.
OutlineTree build_outline_tree(std::span<const OutlineEntry> entries);

// Writes object 4 and one item per entry under `numbers`; nothing for no entries.
void write_outline_objects(ObjectWriter& w, std::span<const OutlineEntry> entries,
                           std::span<const ObjectNumber> numbers, std::span<const ObjectNumber> page_objects,
                           std::span<const PdfPage> pages);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_OUTLINE_WRITER_H_
