// Tested by tests/cpp/pdf/structure_writer_test.cpp.
//
// The first-content position of a node (the smallest position among its own marked
// content and that of everything below it) orders the kids of its parent; it is
// computed once for every node, children before parents, with an explicit stack.
#include "pdf/detail/structure_writer.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/parallel_jobs.h"
#include "pdf/detail/marked_content.h"
#include "pdf/detail/page_walk.h"

namespace tavro::pdf::detail {
namespace {

// Elements one job writes.
constexpr size_t kElementsPerJob = 256;

// No position compares greater than this, so std::min replaces it with any real one and a child
// without content sorts to the end.
constexpr ContentPosition kNoPosition{std::numeric_limits<uint32_t>::max(), std::numeric_limits<uint32_t>::max()};

// The first-content position of every node, kNoPosition where there is none.
std::vector<ContentPosition> first_positions(const StructureTree& tree, const StructureNumbers& numbers) {
  const size_t count = tree.nodes.size();
  std::vector<ContentPosition> first(count, kNoPosition);
  for (uint32_t id = 1; id <= count; ++id) {
    const std::span<const ContentPosition> positions = numbers.marked_content(id);
    // Positions are stored in page order, then MCID order, so the front one is the node's
    // smallest.
    if (!positions.empty()) first[id - 1] = positions.front();
  }
  // Post-order over the tree from the root (the tree is checked: no node twice).
  std::vector<std::pair<uint32_t, bool>> stack{{tree.root, false}};
  while (!stack.empty()) {
    // A copy, so it outlives the pop below.
    const auto [id, expanded] = stack.back();
    stack.pop_back();
    const StructureNode& node = tree.nodes[id - 1];
    if (!expanded) {
      // The node goes back under its children and is met again only after they are done, when
      // their positions are final.
      stack.emplace_back(id, true);
      for (const uint32_t child : node.children) stack.emplace_back(child, false);
      continue;
    }
    // With (2, 5) of its own and children at (1, 9) and (3, 0), a node ends at (1, 9).
    for (const uint32_t child : node.children) first[id - 1] = std::min(first[id - 1], first[child - 1]);
  }
  return first;
}

// Names the page in each reference, since one element's content can lie on several pages. The
// caller checks that p.first is inside page_objects.
void write_mcr(ObjectWriter& w, const ContentPosition& p, std::span<const ObjectNumber> page_objects) {
  w.begin_dict();
  w.key("Type"); w.name("MCR");
  w.key("Pg"); w.ref(page_objects[p.first]);
  w.key("MCID"); w.integer(p.second);
  w.end_dict();
}

// One node's element object (and its list body's), written where `w` stands.
void write_element(ObjectWriter& w, const StructureNode& node, const StructureNumbers& numbers,
                   const std::vector<ObjectNumber>& parent, const std::vector<ContentPosition>& first,
                   std::span<const ObjectNumber> page_objects) {
  const uint32_t page_count = static_cast<uint32_t>(page_objects.size());
  const std::span<const ContentPosition> own = numbers.marked_content(node.id);
  const bool list_item = node.kind == static_cast<uint8_t>(StructureKind::ListItem);
  w.begin_object(numbers.elements[node.id - 1]);
  w.begin_dict();
  w.key("Type"); w.name("StructElem");
  w.key("S"); w.name(role_name(node.kind, node.heading_level));
  w.key("P"); w.ref(parent[node.id - 1]);
  if (node.alt_text) {
    w.key("Alt"); w.text_string(*node.alt_text);
  }
  if (node.kind == static_cast<uint8_t>(StructureKind::TableHeaderCell)) {
    w.key("A");
    w.begin_array();
    w.begin_dict();
    w.key("O"); w.name("Table");
    w.key("Scope"); w.name("Column");
    w.end_dict();
    w.end_array();
  }
  // A list item becomes two elements. This one holds the list body, put first whatever the
  // positions say, and the item's own marked content; the children go into the body, written
  // further down.
  if (list_item) {
    w.key("K");
    w.begin_array();
    w.ref(numbers.list_bodies[node.id - 1]);
    for (const ContentPosition& p : own) {
      // A position on a page beyond page_objects has no page object to name.
      if (p.first < page_count) write_mcr(w, p, page_objects);
    }
    w.end_array();
  } else if (!node.children.empty() || !own.empty()) {
    w.key("K");
    w.begin_array();
    // With no marked content to merge in, the children keep their order in the tree.
    if (own.empty()) {
      for (const uint32_t child : node.children) w.ref(numbers.elements[child - 1]);
    } else {
      // One entry of the K array, either a child element or a piece of the node's own content,
      // with the position it is sorted by.
      struct Kid {
        ContentPosition key;
        size_t sequence;
        bool child;
        size_t index;  // child position or own-pair position
      };
      std::vector<Kid> kids;
      for (size_t i = 0; i < node.children.size(); ++i) {
        kids.push_back({first[node.children[i] - 1], i, true, i});
      }
      // Own pieces share a sequence number above that of every child, so a child goes first on an
      // equal key.
      for (size_t i = 0; i < own.size(); ++i) kids.push_back({own[i], node.children.size(), false, i});
      // Puts the kids in reading order: own content at (0, 0) and (0, 3) with children starting at
      // (0, 2) and (0, 4) gives own, child, own, child.
      std::stable_sort(kids.begin(), kids.end(), [](const Kid& a, const Kid& b) {
        if (a.key != b.key) return a.key < b.key;
        return a.sequence < b.sequence;
      });
      for (const Kid& kid : kids) {
        if (kid.child) {
          w.ref(numbers.elements[node.children[kid.index] - 1]);
        } else if (own[kid.index].first < page_count) {
          write_mcr(w, own[kid.index], page_objects);
        }
      }
    }
    w.end_array();
  }
  w.end_dict();
  w.end_object();

  if (list_item) {
    w.begin_object(numbers.list_bodies[node.id - 1]);
    w.begin_dict();
    w.key("Type"); w.name("StructElem");
    w.key("S"); w.name("LBody");
    w.key("P"); w.ref(numbers.elements[node.id - 1]);
    // An item without children still gets its body object, because its K array already refers to
    // it; the body just has no K.
    if (!node.children.empty()) {
      w.key("K");
      w.begin_array();
      for (const uint32_t child : node.children) w.ref(numbers.elements[child - 1]);
      w.end_array();
    }
    w.end_dict();
    w.end_object();
  }
}

}  // namespace

// Hands out object numbers without writing anything, in the order root, elements, list bodies, one
// parent array per page, and moves the caller's counter past them. It also indexes the marked
// content both ways, by node and by page, for write_structure_tree.
StructureNumbers assign_structure_numbers(const StructureTree& tree, std::span<const PageSummary> pages,
                                          ObjectNumber& next_number) {
  StructureNumbers n;
  n.root = next_number++;
  for (size_t i = 0; i < tree.nodes.size(); ++i) n.elements.push_back(next_number++);
  // Node ids are positions in a checked tree (node i carries id i + 1).
  n.list_bodies.assign(tree.nodes.size(), 0);
  for (const StructureNode& node : tree.nodes) {
    if (node.kind == static_cast<uint8_t>(StructureKind::ListItem) && node.id >= 1 && node.id <= tree.nodes.size()) {
      // Nodes of other kinds keep 0, which write_structure_tree reads as having no list body.
      n.list_bodies[node.id - 1] = next_number++;
    }
  }
  for (size_t i = 0; i < pages.size(); ++i) n.parent_trees.push_back(next_number++);
  // Counted, then placed: each node's positions in page order, as the pages meet them.
  const size_t count = tree.nodes.size();
  n.marked_first.assign(count + 1, 0);
  for (const PageSummary& page : pages) {
    for (const uint32_t node : page.marked) {
      // Counted at index `node`, one above the node's own slot node - 1, so that the running sum
      // below turns each slot into the start of a run.
      if (node >= 1 && node <= count) ++n.marked_first[node];
    }
  }
  // Counts of 2, 0 and 3 for three nodes, held as 0 2 0 3, become 0 2 2 5: node 2 is empty and
  // node 3 has entries 2 to 4.
  for (size_t i = 1; i <= count; ++i) n.marked_first[i] += n.marked_first[i - 1];
  n.marked_positions.resize(n.marked_first[count]);
  // Write cursors, one per node, kept apart because marked_first must go on holding the starts.
  std::vector<uint32_t> next(n.marked_first.begin(), n.marked_first.end() - 1);
  n.page_marked_first.reserve(pages.size() + 1);
  n.page_marked_first.push_back(0);
  for (size_t page = 0; page < pages.size(); ++page) {
    uint32_t mcid = 0;
    for (const uint32_t node : pages[page].marked) {
      // Advances for ids outside the tree too, or the MCIDs after them would shift.
      const uint32_t own = mcid++;
      if (node >= 1 && node <= count) n.marked_positions[next[node - 1]++] = {static_cast<uint32_t>(page), own};
    }
    n.page_marked.insert(n.page_marked.end(), pages[page].marked.begin(), pages[page].marked.end());
    n.page_marked_first.push_back(static_cast<uint32_t>(n.page_marked.size()));
  }
  return n;
}

// Writes the root, the elements, then the parent array of each page. The numbers must come from
// assign_structure_numbers for this same tree, whose node ids are used as positions, and must
// cover at least as many pages as page_objects.
void write_structure_tree(ObjectWriter& w, const StructureTree& tree, const StructureNumbers& numbers,
                          std::span<const ObjectNumber> page_objects, unsigned threads) {
  const size_t count = tree.nodes.size();
  const uint32_t page_count = static_cast<uint32_t>(page_objects.size());
  w.begin_object(numbers.root);
  w.begin_dict();
  w.key("Type"); w.name("StructTreeRoot");
  w.key("K"); w.ref(numbers.elements[tree.root - 1]);
  // The pages take keys 0 to page_count - 1, so this is the first free one.
  w.key("ParentTreeNextKey"); w.integer(page_count);
  w.key("ParentTree");
  w.begin_dict();
  w.key("Nums");
  w.begin_array();
  for (uint32_t i = 0; i < page_count; ++i) {
    w.integer(i);
    w.ref(numbers.parent_trees[i]);
  }
  w.end_array();
  w.end_dict();
  w.end_dict();
  w.end_object();

  // The parent element of every node: the list body of a list-item parent.
  std::vector<ObjectNumber> parent(count, numbers.root);
  for (const StructureNode& node : tree.nodes) {
    const ObjectNumber body = numbers.list_bodies[node.id - 1];
    // Must agree with write_element, which lists a list item's children in the body and not in the
    // item.
    const ObjectNumber p = body != 0 ? body : numbers.elements[node.id - 1];
    for (const uint32_t child : node.children) parent[child - 1] = p;
  }
  // Computed whole before the jobs start; they only read it.
  const std::vector<ContentPosition> first = first_positions(tree, numbers);

  // Each element is an object of its own, so runs of them are written on several
  // threads into fragments and joined in node order: the same bytes as one after
  // another, in a fraction of the time a document of thousands of paragraphs takes.
  const size_t jobs = (count + kElementsPerJob - 1) / kElementsPerJob;
  std::vector<ObjectWriter> parts;
  parts.reserve(jobs);
  // All fragments exist before any job runs, so each job fills its own and the vector does not
  // move under them.
  for (size_t j = 0; j < jobs; ++j) parts.emplace_back(ObjectWriter::Fragment{});
  run_parallel_jobs(jobs, jobs < 2 ? 1 : threads, [&](size_t job) {
    // The last job takes what is left: 600 elements make three jobs, covering 0 to 255, 256 to 511
    // and 512 to 599.
    const size_t end = std::min(count, (job + 1) * kElementsPerJob);
    for (size_t i = job * kElementsPerJob; i < end; ++i) {
      write_element(parts[job], tree.nodes[i], numbers, parent, first, page_objects);
    }
  });
  for (ObjectWriter& part : parts) w.append(std::move(part));

  // Each page's MCIDs, in MCID order, mapped to their elements (a node outside the
  // tree has none).
  const size_t numbered_pages = numbers.page_marked_first.empty() ? 0 : numbers.page_marked_first.size() - 1;
  for (uint32_t page = 0; page < page_count; ++page) {
    // Written even for a page without marked content, since the Nums array above refers to one
    // object per page.
    w.begin_object(numbers.parent_trees[page]);
    w.begin_array();
    if (page < numbered_pages) {
      for (uint32_t k = numbers.page_marked_first[page]; k < numbers.page_marked_first[page + 1]; ++k) {
        const uint32_t id = numbers.page_marked[k];
        if (id >= 1 && id <= count) w.ref(numbers.elements[id - 1]);
      }
    }
    w.end_array();
    w.end_object();
  }
}

// Gives each link an object number under (page, leaf index). collect_link_annotation_refs and
// write_link_annotations look it up by that pair, so this has to run before either.
LinkNumbers register_link_annotations(std::span<const PageSummary> pages, ObjectNumber& next_number) {
  LinkNumbers links;
  for (size_t page = 0; page < pages.size(); ++page) {
    for (const uint32_t leaf : pages[page].links) {
      links.emplace(std::pair(static_cast<uint32_t>(page), leaf), next_number++);
    }
  }
  return links;
}

std::vector<ObjectNumber> collect_link_annotation_refs(const PageSummary& page, uint32_t page_index,
                                                       const LinkNumbers& links) {
  std::vector<ObjectNumber> refs;
  for (const uint32_t leaf : page.links) {
    const auto it = links.find({page_index, leaf});
    if (it != links.end()) refs.push_back(it->second);
  }
  return refs;
}

void write_link_annotations(ObjectWriter& w, std::span<const PdfPage> pages, std::span<const PageSummary> summaries,
                            const LinkNumbers& links) {
  for (size_t page = 0; page < pages.size(); ++page) {
    // Saves the walk when the summary lists no links; a page without a summary is walked all the
    // same.
    if (page < summaries.size() && summaries[page].links.empty()) continue;
    const double height = pages[page].height;
    uint32_t leaf = 0;
    walk_page_items_with_transform(pages[page].page_items(), text::Transform{},
                                   [&](const text::PageItem& item, const text::Transform& m) {
      // Counts every leaf, before any return, because the keys in `links` count leaves of all
      // kinds and not just links.
      const uint32_t own = leaf++;
      const auto* link = std::get_if<text::Link>(&item);
      if (link == nullptr) return;
      const auto it = links.find({static_cast<uint32_t>(page), own});
      if (it == links.end()) return;
      const text::Rect& r = link->rect;
      // All four corners are mapped, as a transform may rotate or skew. A 20 by 10 rectangle at
      // the origin under (x, y) to (-y, x) covers x from -10 to 0 and y from 0 to 20.
      const text::Point corners[] = {m.apply({r.x, r.y}), m.apply({r.x + r.width, r.y}),
                                     m.apply({r.x, r.y + r.height}), m.apply({r.x + r.width, r.y + r.height})};
      double x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
      for (const text::Point& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
      }
      w.begin_object(it->second);
      w.begin_dict();
      w.key("Type"); w.name("Annot");
      w.key("Subtype"); w.name("Link");
      w.key("Rect");
      w.begin_array();
      w.real(x0);
      // Flipping to PDF coordinates swaps the edges, so the larger y gives the lower one: on a
      // page 800 high, 100 to 120 becomes 680 to 700.
      w.real(height - y1);
      w.real(x1);
      w.real(height - y0);
      w.end_array();
      // A zero width, the third number, keeps viewers from drawing the default frame around the
      // link.
      w.key("Border"); w.begin_array(); w.integer(0); w.integer(0); w.integer(0); w.end_array();
      w.key("A");
      w.begin_dict();
      w.key("Type"); w.name("Action");
      w.key("S"); w.name("URI");
      w.key("URI"); w.byte_string(link->target);
      w.end_dict();
      w.end_dict();
      w.end_object();
    });
  }
}

}  // namespace tavro::pdf::detail
