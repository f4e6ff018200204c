// Tested by tests/cpp/document/field/bookmark_index_test.cpp.
//
// The sequence is a depth-first walk over an explicit stack of pending structures:
// expanding one pushes its parts in reverse, so they come off in document order.
// Tables and controls nest only as deep as the readers allow, but a model built in
// memory is not bound by them.
#include "document/field/bookmark_index.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "document/stories/accepted_text.h"
#include "oxml/body/bookmark_projection.h"

namespace tavro::document {
namespace {

// Flattens nested tables, rows, cells and content controls into a list of paragraphs in document
// order, and locates bookmarks by their position in that list. One walk serves both the collectors
// and the countdown finders; they differ only in the visitor they hand it. index_bookmarks pairs
// start and end markers by id and keeps the unambiguous names, and BookmarkIndex then looks names
// up and builds a bookmark's text on first request. The list holds pointers into the model, so the
// model must outlive it and its paragraphs must not move.
struct Pending {
  enum class Kind : uint8_t { Paragraph, Table, Row, Cell, Control };
  Kind kind = Kind::Paragraph;
  // The real type is known only from kind, and expand casts by it. Build entries with the helpers
  // below, which keep the two in step.
  const void* item = nullptr;
  ControlLevel level = ControlLevel::Block;  // of a Control
};

Pending paragraph_of(const oxml::CT_P& p) { return {Pending::Kind::Paragraph, &p}; }
Pending table_of(const oxml::CT_Tbl& t) { return {Pending::Kind::Table, &t}; }
Pending row_of(const oxml::CT_Row& r) { return {Pending::Kind::Row, &r}; }
Pending cell_of(const oxml::CT_Tc& c) { return {Pending::Kind::Cell, &c}; }
Pending control_of(const oxml::CT_Sdt& s, ControlLevel level) { return {Pending::Kind::Control, &s, level}; }

// The parts of a table (rows) or a row (cells) with the controls anchored among them:
// at each index up to and including the part count, the controls anchored there in
// stored order, then the part itself when the index is a real one.
template <class Part>
void add_with_anchored_controls(const CompactVector<Part>& parts,
                                const CompactVector<oxml::TableContentControl>& controls, ControlLevel level,
                                Pending (*part_of)(const Part&), std::vector<Pending>& out) {
  // Sorting pointers leaves the model untouched and copies no control. The sort has to be stable,
  // or controls sharing an index would lose their stored order.
  std::vector<const oxml::TableContentControl*> anchored;
  anchored.reserve(controls.size());
  for (const oxml::TableContentControl& c : controls) anchored.push_back(&c);
  std::stable_sort(anchored.begin(), anchored.end(),
                   [](const auto* a, const auto* b) { return a->index < b->index; });
  size_t next = 0;
  // Going one step past the last part picks up controls that stand after it. With 2 rows and
  // controls at 0 and 2 the result is control, row 0, row 1, control. A control anchored beyond
  // the part count is not emitted.
  for (size_t i = 0; i <= parts.size(); ++i) {
    for (; next < anchored.size() && anchored[next]->index <= i; ++next)
      if (anchored[next]->index == i) out.push_back(control_of(*anchored[next]->control, level));
    if (i < parts.size()) out.push_back(part_of(parts[i]));
  }
}

// The parts of one pending structure, in document order.
void expand(const Pending& p, std::vector<Pending>& out) {
  switch (p.kind) {
    // A paragraph has no parts; the walk hands it to its visitor before ever calling expand.
    case Pending::Kind::Paragraph: return;
    case Pending::Kind::Table: {
      const auto& table = *static_cast<const oxml::CT_Tbl*>(p.item);
      add_with_anchored_controls(table.rows, table.content_controls, ControlLevel::Row, &row_of, out);
      return;
    }
    case Pending::Kind::Row: {
      const auto& row = *static_cast<const oxml::CT_Row*>(p.item);
      add_with_anchored_controls(row.cells, row.content_controls, ControlLevel::Cell, &cell_of, out);
      return;
    }
    case Pending::Kind::Cell:
      // An item that is neither paragraph nor table is taken to be a control. std::get throws on
      // anything else, so a further alternative in CellItem needs its own branch here.
      for (const oxml::CellItem& item : static_cast<const oxml::CT_Tc*>(p.item)->content) {
        if (const auto* para = std::get_if<oxml::CT_P>(&item)) out.push_back(paragraph_of(*para));
        else if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) out.push_back(table_of(*t));
        else out.push_back(control_of(*std::get<Box<oxml::CT_Sdt>>(item), ControlLevel::Block));
      }
      return;
    case Pending::Kind::Control:
      for (const oxml::ControlContent& item : static_cast<const oxml::CT_Sdt*>(p.item)->content) {
        if (const auto* nested = std::get_if<Box<oxml::CT_Sdt>>(&item)) {
          // A nested control inherits the level, because it stands where its parent's content
          // would: inside a row-level control it wraps rows as well.
          out.push_back(control_of(**nested, p.level));
          continue;
        }
        // Content that does not fit the level is passed over, such as a paragraph directly inside
        // a row-level control.
        switch (p.level) {
          case ControlLevel::Block:
            if (const auto* para = std::get_if<oxml::CT_P>(&item)) out.push_back(paragraph_of(*para));
            else if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) out.push_back(table_of(*t));
            break;
          case ControlLevel::Row:
            if (const auto* row = std::get_if<oxml::CT_Row>(&item)) out.push_back(row_of(*row));
            break;
          case ControlLevel::Cell:
            if (const auto* cell = std::get_if<oxml::CT_Tc>(&item)) out.push_back(cell_of(*cell));
            break;
        }
      }
      return;
  }
}

// Hands every paragraph reached to `visit` in document order until it returns true;
// gives the paragraph it stopped at, or null.
template <class Visit>
const oxml::CT_P* paragraph_walk_until(std::vector<Pending> stack, Visit&& visit) {
  // The caller lists structures in document order, while the walk takes from the back.
  std::reverse(stack.begin(), stack.end());
  std::vector<Pending> parts;
  while (!stack.empty()) {
    // Taken by value, because the pop and the later insert would leave a reference into the stack
    // dangling.
    const Pending p = stack.back();
    stack.pop_back();
    if (p.kind == Pending::Kind::Paragraph) {
      const auto* paragraph = static_cast<const oxml::CT_P*>(p.item);
      if (visit(*paragraph)) return paragraph;
      continue;
    }
    parts.clear();
    expand(p, parts);
    // With a table above a paragraph P the stack is [P, table]. Expanding rows A and B makes it
    // [P, B, A], so everything in A is visited before B, and P comes last.
    stack.insert(stack.end(), parts.rbegin(), parts.rend());
  }
  return nullptr;
}

void walk(std::vector<Pending> stack, ParagraphSequence& list) {
  paragraph_walk_until(std::move(stack), [&list](const oxml::CT_P& p) {
    list.push_back(&p);
    return false;
  });
}

// The countdown rule of the finders: the paragraph reached at 0 is the one.
const oxml::CT_P* paragraph_find_by_countdown(std::vector<Pending> stack, size_t& countdown) {
  // When the structure holds too few paragraphs, the result is null and countdown has dropped by
  // the number passed, so the caller can go on with the next structure. Starting at 5, a control
  // with 3 paragraphs leaves 2, and the next structure then yields its third paragraph.
  return paragraph_walk_until(std::move(stack), [&countdown](const oxml::CT_P&) {
    if (countdown == 0) return true;
    --countdown;
    return false;
  });
}

// One marker of a bookmark, where it stands.
struct MarkerPlace {
  // Index into the paragraph sequence, not into the body's items.
  size_t paragraph = 0;
  // Index into the paragraph's projected runs, the same list that BookmarkIndex::text reads.
  size_t run = 0;
  size_t number = 0;  // in marker order
  // Points into the model's marker; null when the marker has no name.
  const std::string* name = nullptr;
};

// Compares paragraph, then run, then marker number. The number settles markers at the same run, so
// an empty bookmark counts as ordered when its start marker comes first.
bool end_not_before_start(const MarkerPlace& start, const MarkerPlace& end) {
  if (end.paragraph != start.paragraph) return end.paragraph > start.paragraph;
  if (end.run != start.run) return end.run > start.run;
  return end.number > start.number;
}

// The counts cover every marker with the id, but only the first place of each sort is kept. That
// is enough, since a count other than 1 rejects the group.
struct MarkerGroup {
  size_t starts = 0;
  size_t ends = 0;
  MarkerPlace start;
  MarkerPlace end;
};

}  // namespace

// Appends to list without clearing it, so several structures can be gathered into one sequence.
void collect_table_paragraphs(const oxml::CT_Tbl& table, ParagraphSequence& list) { walk({table_of(table)}, list); }

// The level must say what the control stands among; with the wrong one its content is skipped
// without an error.
void collect_control_paragraphs(const oxml::CT_Sdt& control, ControlLevel level, ParagraphSequence& list) {
  walk({control_of(control, level)}, list);
}

const oxml::CT_P* find_nth_paragraph_in_content_control(const oxml::CT_Sdt& control, ControlLevel level,
                                                       size_t& countdown) {
  return paragraph_find_by_countdown({control_of(control, level)}, countdown);
}

const oxml::CT_P* find_nth_paragraph_in_row(const oxml::CT_Row& row, size_t& countdown) {
  return paragraph_find_by_countdown({row_of(row)}, countdown);
}

ParagraphSequence build_paragraph_sequence(const oxml::CT_Body& body) {
  std::vector<Pending> blocks;
  blocks.reserve(body.items.size());
  for (const oxml::BodyItem& item : body.items) {
    // Body items that are none of these three hold no paragraph for the sequence and are left out.
    if (const auto* para = std::get_if<oxml::CT_P>(&item)) blocks.push_back(paragraph_of(*para));
    else if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) blocks.push_back(table_of(*t));
    else if (const auto* s = oxml::body_item_control(item)) blocks.push_back(control_of(*s, ControlLevel::Block));
  }
  ParagraphSequence list;
  list.reserve(body.items.size());
  walk(std::move(blocks), list);
  return list;
}

const BookmarkTarget* BookmarkIndex::find(std::string_view name) const {
  // The map's transparent comparison allows the lookup by string_view without building a string.
  // The match is exact, case included.
  const auto found = entries_.find(name);
  return found == entries_.end() ? nullptr : &found->second;
}

const std::string& BookmarkIndex::text(const BookmarkTarget& target) const {
  // The text is stored in the target itself, so later calls return the same string even if the
  // runs have changed since. The target must come from this index, because its positions refer to
  // paragraphs_.
  if (target.text) return *target.text;
  std::string text;
  for (size_t p = target.paragraph; p <= target.end_paragraph && p < paragraphs_.size(); ++p) {
    // The break goes between paragraphs, not after the last. A bookmark that ends at run 0 of the
    // following paragraph still gets it, so its text ends in '\n'.
    if (p != target.paragraph) text.push_back('\n');
    const oxml::RunSequence runs = oxml::paragraph_projected_runs(*paragraphs_[p]);
    const size_t first = std::min(p == target.paragraph ? target.start_run : 0, runs.size());
    // The end run is exclusive: start 1 and end 3 in one paragraph take runs 1 and 2. Paragraphs
    // in between contribute all their runs, and both limits are clamped to the runs present.
    const size_t last = std::min(p == target.end_paragraph ? target.end_run : runs.size(), runs.size());
    for (size_t r = first; r < last; ++r) text += accepted_run_text(runs[r]->content);
  }
  target.text = std::move(text);
  return *target.text;
}

// The views point at the map's own keys, so they hold only while the index does. They come out in
// the map's ascending order.
std::vector<std::string_view> BookmarkIndex::names() const {
  std::vector<std::string_view> out;
  out.reserve(entries_.size());
  for (const auto& [name, target] : entries_) out.push_back(name);
  return out;
}

BookmarkIndex index_bookmarks(ParagraphSequence paragraphs) {
  std::unordered_map<int32_t, MarkerGroup> groups;
  size_t number = 0;
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    for (const oxml::BookmarkMarker& m : paragraphs[p]->bookmark_markers) {
      // The number runs across all paragraphs and is taken even by markers without an id, so it
      // always grows in document order.
      const MarkerPlace place{p, m.projected_run_index, number++, m.name ? &*m.name : nullptr};
      if (!m.id) continue;
      MarkerGroup& g = groups[*m.id];
      if (m.start) {
        // Counting goes on after the first marker so that duplicates show up in the check below.
        if (g.starts++ == 0) g.start = place;
      } else if (g.ends++ == 0) {
        g.end = place;
      }
    }
  }
  // Names of the well-formed bookmarks; a name met twice is kept out, with every
  // bookmark that carries it.
  std::map<std::string_view, const MarkerGroup*> by_name;
  std::unordered_map<std::string_view, bool> repeated;
  for (const auto& [id, g] : groups) {
    // Only exactly one start and one end, in that order and with a name on the start marker, make
    // a bookmark. Groups dropped here do not count as a repeat, so a broken bookmark does not hide
    // a well-formed one of the same name.
    if (g.starts != 1 || g.ends != 1 || g.start.name == nullptr || !end_not_before_start(g.start, g.end)) continue;
    // emplace keeps the first group when the name is already there, hence the separate note of the
    // repeat. The stored pointers stay valid because groups is not changed any more.
    const auto [at, fresh] = by_name.emplace(*g.start.name, &g);
    if (!fresh) repeated[*g.start.name] = true;
  }
  std::map<std::string, BookmarkTarget, std::less<>> entries;
  for (const auto& [name, g] : by_name) {
    if (repeated.count(name) != 0) continue;
    // by_name is walked in ascending order, so each entry belongs at the end and the hint spares a
    // search. The name is copied, which lets the index own its keys.
    entries.emplace_hint(entries.end(), std::string(name),
                         BookmarkTarget{g->start.paragraph, g->start.run, g->end.paragraph, g->end.run, std::nullopt});
  }
  return BookmarkIndex(std::move(paragraphs), std::move(entries));
}

}  // namespace tavro::document
