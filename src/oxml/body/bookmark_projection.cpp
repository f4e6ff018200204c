// Tested by tests/cpp/oxml/body/bookmark_projection_test.cpp.
//
// The run sequences and the bookmark projections walk the same structures in the same
// order, so the counts a projection adds are the numbers of runs that precede each
// structure in the sequences of the one around it. At one run position of a paragraph,
// its content controls and tracked changes are visited in their source order: by the
// raw before they recorded (a change inside a hyperlink sorts by the span's place).
#include "oxml/body/bookmark_projection.h"

#include <algorithm>
#include <variant>

#include "core/parse_int.h"
#include "oxml/body/fragment_readers.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

// Copies pointers only. The runs stay owned by the model, so the nested sequence can be dropped
// once it is appended.
void append(RunSequence& out, const RunSequence& more) { out.insert(out.end(), more.begin(), more.end()); }

// Both parts matter: an insertion or move-to without a content paragraph is treated like the other
// kinds, so its runs count in the tracked sequence but not in the projected one.
bool is_insertion(const CT_Revision& c) {
  return (c.kind == RevisionKind::Insertion || c.kind == RevisionKind::MoveTo) && c.content_paragraph.has_value();
}

// An item anchored at one run position: a content control or a tracked change.
struct Anchored {
  // Exactly one of `control` and `change` is set, and the null one tells the walks which kind of
  // item this is.
  const CT_Sdt* control = nullptr;
  const CT_Revision* change = nullptr;
  // 0 sorts ahead of the numbered items, 1 sorts by `number`, 2 sorts after them. `number` is
  // compared only between two items of class 1.
  int order_class = 1;
  uint64_t number = 0;
};

// The anchored items at run position p, in the order they stood.
std::vector<Anchored> anchored_at(const CT_P& paragraph, size_t p) {
  std::vector<Anchored> items;
  // Controls go in before changes and each list keeps its own order. The stable sort below relies
  // on this for items that compare equal.
  for (const ParagraphContentControl& c : paragraph.content_controls)
    if (c.run_index == p) items.push_back(Anchored{&*c.control, nullptr, 1, c.raw_before});
  for (const ParagraphRevision& r : paragraph.revisions) {
    if (r.run_index != p) continue;
    Anchored a{nullptr, &r.revision, 1, r.owner};
    // `owner` has two readings. With the flag bit clear it is the raw before number itself; with
    // it set, the remaining bits are an index into the paragraph's hyperlinks.
    if ((r.owner & kHyperlinkRevisionOwner) != 0) {
      const uint64_t k = r.owner & ~kHyperlinkRevisionOwner;
      // An index with no hyperlink behind it gives no place to sort by, so the change goes after
      // the numbered items instead of being dropped.
      if (k >= paragraph.hyperlinks.size()) {
        a.order_class = 2;
      } else if (const HyperlinkSpan& span = paragraph.hyperlinks[k]; span.preserved_raw_before) {
        // The span has a recorded place, so the change stays in class 1 and sorts among the
        // controls and other changes by that number.
        a.number = *span.preserved_raw_before;
      } else {
        // Without a recorded place the span's end decides. For a span with `run_end` 5, a change
        // at position 5 closes the link and comes before the other items there, while a change at
        // position 2 comes after the items at 2.
        a.order_class = span.run_end == p ? 0 : 2;
      }
    }
    items.push_back(a);
  }
  // A change numbered 1 precedes a control numbered 3, but if both are numbered 3 the control
  // comes first. Two changes with equal numbers keep their list order.
  std::stable_sort(items.begin(), items.end(), [](const Anchored& a, const Anchored& b) {
    if (a.order_class == 1 && b.order_class == 1) {
      if (a.number != b.number) return a.number < b.number;
    } else if (a.order_class != b.order_class) {
      return a.order_class < b.order_class;
    }
    return a.control != nullptr && b.control == nullptr;
  });
  return items;
}

// Declared ahead because the walks are mutually recursive: a paragraph can hold a control, a
// control a table, and a table's cells hold paragraphs again.
RunSequence paragraph_runs(const CT_P& paragraph, bool projected);
RunSequence control_runs(const CT_Sdt& control, bool projected);
RunSequence table_runs(const CT_Tbl& table, bool projected);

RunSequence change_runs(const CT_Revision& change, bool projected) {
  // In the projected sequence a change that is not an insertion adds nothing, and insertions
  // nested inside it are left out with it.
  if (projected) return is_insertion(change) ? paragraph_runs(**change.content_paragraph, true) : RunSequence{};
  return revision_tracked_runs(change);
}

RunSequence paragraph_runs(const CT_P& paragraph, bool projected) {
  RunSequence out;
  // The pass at p == size picks up items anchored after the last run. With 2 runs the positions
  // are 0, 1 and 2, and a paragraph without runs still gets one pass.
  for (size_t p = 0; p <= paragraph.runs.size(); ++p) {
    for (const Anchored& a : anchored_at(paragraph, p))
      append(out, a.control ? control_runs(*a.control, projected) : change_runs(*a.change, projected));
    if (p < paragraph.runs.size()) out.push_back(&paragraph.runs[p]);
  }
  return out;
}

RunSequence cell_runs(const CT_Tc& cell, bool projected) {
  RunSequence out;
  for (const CellItem& item : cell.content) {
    // Whatever is neither a paragraph nor a table is taken to be a boxed control; std::get would
    // throw on another alternative.
    if (const CT_P* p = std::get_if<CT_P>(&item)) append(out, paragraph_runs(*p, projected));
    else if (const CT_Tbl* t = std::get_if<CT_Tbl>(&item)) append(out, table_runs(*t, projected));
    else append(out, control_runs(*std::get<Box<CT_Sdt>>(item), projected));
  }
  return out;
}

// The runs of a row's cells or a table's rows, each content control of `controls`
// standing before the item at its index (an index equal to the count: after the last).
template <class Item, class ItemRuns>
RunSequence runs_around_controls(const CompactVector<Item>& items, const CompactVector<TableContentControl>& controls,
                                 bool projected, ItemRuns item_runs) {
  RunSequence out;
  // With 3 items, a control at index 1 lands between the first and second, and one at index 3
  // after the last. Controls sharing an index keep their list order.
  for (size_t i = 0; i <= items.size(); ++i) {
    for (const TableContentControl& c : controls)
      if (c.index == i) append(out, control_runs(*c.control, projected));
    if (i < items.size()) append(out, item_runs(items[i], projected));
  }
  return out;
}

RunSequence row_runs(const CT_Row& row, bool projected) {
  return runs_around_controls(row.cells, row.content_controls, projected, cell_runs);
}

RunSequence table_runs(const CT_Tbl& table, bool projected) {
  return runs_around_controls(table.rows, table.content_controls, projected, row_runs);
}

RunSequence control_runs(const CT_Sdt& control, bool projected) {
  RunSequence out;
  for (size_t i = 0; i <= control.content.size(); ++i) {
    // A change with index i stands before item i. The final pass takes those after the last item,
    // then breaks before `content[i]` would read past the end.
    for (const auto& [index, change] : control.revisions)
      if (index == i) append(out, change_runs(change, projected));
    if (i == control.content.size()) break;
    std::visit(
        [&](const auto& item) {
          using T = std::decay_t<decltype(item)>;
          // An item type without a branch here adds no runs and gives no compile error. A new type
          // that holds runs needs a branch here and in content_control_bookmark_projection, or the
          // counts and the sequences drift apart.
          if constexpr (std::is_same_v<T, CT_P>) append(out, paragraph_runs(item, projected));
          else if constexpr (std::is_same_v<T, CT_Tbl>) append(out, table_runs(item, projected));
          else if constexpr (std::is_same_v<T, CT_Row>) append(out, row_runs(item, projected));
          else if constexpr (std::is_same_v<T, CT_Tc>) append(out, cell_runs(item, projected));
          else if constexpr (std::is_same_v<T, CT_R>) out.push_back(&item);
          else if constexpr (std::is_same_v<T, Box<CT_Sdt>>) append(out, control_runs(*item, projected));
        },
        control.content[i]);
  }
  return out;
}

// The projection of a retained fragment: its marker, when it is a bookmark element.
void fragment_marker(BookmarkProjection& acc, std::string_view bytes, const WordPrefixScope& scope) {
  // The accumulator's current counts are passed as the marker's indexes, so it is already in place
  // and must not be shifted again. Its run index is 0.
  if (auto m = read_bookmark_marker_fragment(bytes, scope, 0, acc.projected_runs, acc.tracked_runs))
    acc.markers.push_back(std::move(*m));
}

void append_cell_bookmark_projection(BookmarkProjection& acc, const CT_Tc& cell) {
  for (const CellItem& item : cell.content) {
    // Paragraphs and controls are projected from zero and then shifted by the accumulator's
    // counts, while a nested table adds to the accumulator directly.
    if (const CT_P* p = std::get_if<CT_P>(&item)) append_bookmark_projection(acc, paragraph_bookmark_projection(*p));
    else if (const CT_Tbl* t = std::get_if<CT_Tbl>(&item)) append_table_bookmark_projection(acc, *t);
    else append_bookmark_projection(acc, content_control_bookmark_projection(*std::get<Box<CT_Sdt>>(item)));
  }
}

}  // namespace

RunSequence paragraph_tracked_runs(const CT_P& paragraph) { return paragraph_runs(paragraph, false); }
RunSequence paragraph_projected_runs(const CT_P& paragraph) { return paragraph_runs(paragraph, true); }
RunSequence content_control_tracked_runs(const CT_Sdt& control) { return control_runs(control, false); }
RunSequence content_control_projected_runs(const CT_Sdt& control) { return control_runs(control, true); }
RunSequence table_tracked_runs(const CT_Tbl& table) { return table_runs(table, false); }
RunSequence table_projected_runs(const CT_Tbl& table) { return table_runs(table, true); }

RunSequence revision_tracked_runs(const CT_Revision& change) {
  if (is_insertion(change)) return paragraph_tracked_runs(**change.content_paragraph);
  RunSequence out;
  const auto* runs = std::get_if<RevisionRuns>(&change.content);
  // Content that is not a run list adds nothing, and the nested changes are not visited either.
  if (runs == nullptr) return out;
  const std::vector<CT_R>& list = *runs->runs;
  // A nested change precedes the run at its index. With two runs and a nested change at 1, the
  // order is run 0, the nested runs, run 1.
  for (size_t i = 0; i <= list.size(); ++i) {
    for (const NestedRevision& n : change.nested_revisions)
      if (n.run_index == i) append(out, revision_tracked_runs(n.revision));
    if (i < list.size()) out.push_back(&list[i]);
  }
  return out;
}

std::optional<BookmarkMarker> read_bookmark_marker_fragment(std::string_view bytes, const WordPrefixScope& scope,
                                                            size_t run_index, size_t projected_index,
                                                            size_t tracked_index) {
  xml::Reader reader(bytes);
  // Only white space text makes the loop go round again. The first element decides the result, and
  // any other event ends the search with nothing.
  for (;;) {
    auto ev = reader.next();
    if (!ev) return std::nullopt;
    if (ev->kind == xml::EventKind::Text) {
      if (ev->content.find_first_not_of(" \t\n\r") != std::string_view::npos) return std::nullopt;
      continue;
    }
    if (ev->kind != xml::EventKind::Start && ev->kind != xml::EventKind::Empty) return std::nullopt;
    // The element's own namespace declarations are added before its name is tested, so a prefix
    // declared on the bookmark element itself still resolves.
    auto own = extend_namespace_scope(ev->content, scope);
    if (!own) return std::nullopt;
    BookmarkMarker m;
    if (is_word_qname(ev->name, "bookmarkStart", *own)) m.start = true;
    else if (!is_word_qname(ev->name, "bookmarkEnd", *own)) return std::nullopt;
    // An id that does not parse leaves `id` empty but keeps the marker, so its position is not
    // lost.
    if (std::optional<std::string> id = find_retained_start_attribute(ev->content, "id", *own)) {
      auto parsed = parse_int<int32_t>(*id);
      if (parsed) m.id = *parsed;
    }
    m.name = find_retained_start_attribute(ev->content, "name", *own);
    m.run_index = run_index;
    m.projected_run_index = projected_index;
    m.tracked_run_index = tracked_index;
    // An empty-element tag cannot have content, so the bytes are read again only for a start tag.
    m.has_child_content = ev->kind == xml::EventKind::Start && body_fragment_has_child_content(bytes);
    // The scope is moved out last because the attribute lookups above still need it.
    m.word_prefixes = std::move(*own);
    return m;
  }
}

BookmarkProjection paragraph_bookmark_projection(const CT_P& paragraph) {
  BookmarkProjection out;
  out.markers = paragraph.bookmark_markers;
  // Sorts a copy, so the paragraph's own list keeps its order. Indexes 3, 1, 1 become 1, 1, 3,
  // with the two markers at 1 in their original order.
  std::stable_sort(out.markers.begin(), out.markers.end(), [](const BookmarkMarker& a, const BookmarkMarker& b) {
    return a.projected_run_index < b.projected_run_index;
  });
  // The counts come from the full sequences, not from the markers, so a paragraph without
  // bookmarks still moves the ones that follow it.
  out.projected_runs = paragraph_projected_runs(paragraph).size();
  out.tracked_runs = paragraph_tracked_runs(paragraph).size();
  return out;
}

BookmarkProjection revision_bookmark_projection(const CT_Revision& change) {
  if (is_insertion(change)) return paragraph_bookmark_projection(**change.content_paragraph);
  // Any other change yields no markers and a projected count of 0. A deletion of 3 runs moves
  // later tracked indexes by 3 and leaves projected ones alone.
  BookmarkProjection out;
  out.tracked_runs = revision_tracked_runs(change).size();
  return out;
}

BookmarkProjection hyperlink_bookmark_projection(size_t runs, const std::vector<NestedRevision>& revisions,
                                                 const std::vector<HyperlinkFragment>& fragments,
                                                 const WordPrefixScope& scope) {
  BookmarkProjection out;
  // References to the result's own counters, so that append_projected_bookmarks advances them in
  // place.
  size_t& p = out.projected_runs;
  size_t& t = out.tracked_runs;
  for (size_t e = 0; e <= runs; ++e) {
    std::vector<const CT_Revision*> at;
    for (const NestedRevision& r : revisions)
      if (r.run_index == e) at.push_back(&r.revision);
    // `j` counts the changes already passed at this offset. With two changes there, a fragment
    // whose `revisions_before` is 1 is read between them and sees the counters after the first.
    for (size_t j = 0; j <= at.size(); ++j) {
      for (const HyperlinkFragment& f : fragments)
        if (f.run_offset == e && f.revisions_before == j)
          if (auto m = read_bookmark_marker_fragment(f.xml, scope, e, p, t)) out.markers.push_back(std::move(*m));
      if (j < at.size()) append_projected_bookmarks(out.markers, p, t, revision_bookmark_projection(*at[j]), e, 0);
    }
    if (e < runs) {
      // A run of the hyperlink itself belongs to both sequences, so both counters move together.
      ++p;
      ++t;
    }
  }
  return out;
}

BookmarkProjection content_control_bookmark_projection(const CT_Sdt& control) {
  BookmarkProjection acc;
  // This must visit changes and items in the same order as control_runs, or the marker indexes
  // would no longer point at the right runs.
  for (size_t i = 0; i <= control.content.size(); ++i) {
    for (const auto& [index, change] : control.revisions)
      if (index == i) append_bookmark_projection(acc, revision_bookmark_projection(change));
    if (i == control.content.size()) break;
    std::visit(
        [&](const auto& item) {
          using T = std::decay_t<decltype(item)>;
          if constexpr (std::is_same_v<T, CT_P>) append_bookmark_projection(acc, paragraph_bookmark_projection(item));
          else if constexpr (std::is_same_v<T, CT_Tbl>) append_table_bookmark_projection(acc, item);
          else if constexpr (std::is_same_v<T, CT_Row>) append_row_bookmark_projection(acc, item);
          else if constexpr (std::is_same_v<T, CT_Tc>) append_cell_bookmark_projection(acc, item);
          else if constexpr (std::is_same_v<T, CT_R>) {
            ++acc.projected_runs;
            ++acc.tracked_runs;
          } else if constexpr (std::is_same_v<T, Box<CT_Sdt>>) {
            append_bookmark_projection(acc, content_control_bookmark_projection(*item));
          } else {
            // The remaining item types are retained fragments. They hold no counted runs, so the
            // counters stay put and only a bookmark element leaves a marker.
            fragment_marker(acc, item.xml, control.word_prefixes);
          }
        },
        control.content[i]);
  }
  return acc;
}

void append_bookmark_projection(BookmarkProjection& acc, const BookmarkProjection& projection) {
  append_projected_bookmarks(acc.markers, acc.projected_runs, acc.tracked_runs, projection, 0, 0);
}

void append_table_bookmark_projection(BookmarkProjection& acc, const CT_Tbl& table) {
  // Same order as table_runs: the controls at index i come before row i, and the last pass takes
  // those after the final row.
  for (size_t i = 0; i <= table.rows.size(); ++i) {
    for (const TableContentControl& c : table.content_controls)
      if (c.index == i) append_bookmark_projection(acc, content_control_bookmark_projection(*c.control));
    if (i < table.rows.size()) append_row_bookmark_projection(acc, table.rows[i]);
  }
}

void append_row_bookmark_projection(BookmarkProjection& acc, const CT_Row& row) {
  for (size_t j = 0; j <= row.cells.size(); ++j) {
    for (const TableContentControl& c : row.content_controls)
      if (c.index == j) append_bookmark_projection(acc, content_control_bookmark_projection(*c.control));
    if (j < row.cells.size()) append_cell_bookmark_projection(acc, row.cells[j]);
  }
}

void append_projected_bookmarks(CompactVector<BookmarkMarker>& markers, size_t& projected, size_t& tracked,
                                const BookmarkProjection& projection, size_t run_index, size_t raw_before) {
  // Each marker is taken by value, so the projection passed in is left unchanged.
  for (BookmarkMarker m : projection.markers) {
    m.run_index += run_index;
    m.raw_before = raw_before;
    // With counters at 4 projected and 6 tracked, a marker at 1 and 2 moves to 5 and 8.
    m.projected_run_index += projected;
    m.tracked_run_index += tracked;
    markers.push_back(std::move(m));
  }
  // Advanced only after the loop, because the markers are all counted from the same start. Counts
  // of 3 and 5 would take counters of 4 and 6 to 7 and 11.
  projected += projection.projected_runs;
  tracked += projection.tracked_runs;
}

}  // namespace tavro::oxml
