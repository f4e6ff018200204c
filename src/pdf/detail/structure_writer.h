// The logical structure of a tagged file (the structure tree root, one element per
// node, a list body under every list item, one parent-tree array per page) and the
// link annotations of every file.
// Tested by tests/cpp/pdf/structure_writer_test.cpp.
//
// Marked-content ids are given per page, in the depth-first order in which the
// content streams meet the Groups of a structure node that draw something; the
// numbers here and the content streams must count alike.
#ifndef TAVRO_PDF_DETAIL_STRUCTURE_WRITER_H_
#define TAVRO_PDF_DETAIL_STRUCTURE_WRITER_H_

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "pdf/detail/object_writer.h"
#include "pdf/detail/page_summary.h"
#include "pdf/pdf_input.h"

namespace tavro::pdf::detail {

// (page index, MCID)
using ContentPosition = std::pair<uint32_t, uint32_t>;

// Flat, by node index: a tree of thousands of paragraphs is numbered for every file,
// and a map node and a list of its own per node cost more than writing them.
struct StructureNumbers {
  ObjectNumber root = 0;
  std::vector<ObjectNumber> elements;             // by node index
  std::vector<ObjectNumber> list_bodies;          // by node index: a list item's list body, else 0
  std::vector<ObjectNumber> parent_trees;         // by page
  // Where node index i's marked content lies, in page then MCID order:
  // marked_positions[marked_first[i], marked_first[i + 1]). Nodes outside the tree have none.
  std::vector<uint32_t> marked_first;             // node count + 1 entries
  std::vector<ContentPosition> marked_positions;
  // Each page's marked content by MCID, as node ids (those outside the tree included):
  // page p's are page_marked[page_marked_first[p], page_marked_first[p + 1]).
  std::vector<uint32_t> page_marked_first;        // page count + 1 entries
  std::vector<uint32_t> page_marked;

  std::span<const ContentPosition> marked_content(uint32_t id) const {
    if (id == 0 || id >= marked_first.size()) return {};
    return std::span<const ContentPosition>(marked_positions).subspan(marked_first[id - 1],
                                                                      marked_first[id] - marked_first[id - 1]);
  }
};

// Numbers the structure objects of a tagged document and records where each node's
// marked content lies, from the pages' summaries.
StructureNumbers assign_structure_numbers(const StructureTree& tree, std::span<const PageSummary> pages,
                                          ObjectNumber& next_number);

// `page_objects` holds the object number of every page. `threads`: the most threads
// the elements are written on, the caller's among them (0: as many as the process may
// use); the bytes are the same for any number.
void write_structure_tree(ObjectWriter& w, const StructureTree& tree, const StructureNumbers& numbers,
                          std::span<const ObjectNumber> page_objects, unsigned threads = 1);

// (page index, leaf ordinal) -> annotation object. The leaf ordinal counts every leaf
// of the page in walk order, drawable or not.
using LinkNumbers = std::map<std::pair<uint32_t, uint32_t>, ObjectNumber>;

// The links of every page, from the pages' summaries.
LinkNumbers register_link_annotations(std::span<const PageSummary> pages, ObjectNumber& next_number);
// The annotations of a page's links, in walk order.
std::vector<ObjectNumber> collect_link_annotation_refs(const PageSummary& page, uint32_t page_index,
                                                       const LinkNumbers& links);
// `summaries` holds one per page; only pages with links are walked.
void write_link_annotations(ObjectWriter& w, std::span<const PdfPage> pages, std::span<const PageSummary> summaries,
                            const LinkNumbers& links);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_STRUCTURE_WRITER_H_
