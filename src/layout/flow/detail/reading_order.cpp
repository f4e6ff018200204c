// Tested by tests/cpp/layout/flow/rich_text_output_test.cpp, through
// emit_rich_text_lines.
//
// The line breaker's automatic hyphen carries the source range of the word it ends, so
// it is keyed by that range like the word's last piece, and sorts right after it; a
// hyphen without a source (which this breaker does not make) abandons matching.
#include "layout/flow/detail/reading_order.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

namespace tavro::layout::detail {
namespace {

// What the passes read of a text item.
struct ReadingTextFacts {
  // Zero means the item has no source id; start and end are read only when this is nonzero.
  std::uint32_t source = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  // This pointer, the note pointer and the text view borrow from the page item, so the facts must
  // be read before that item is moved. Both pointers stay null when the item is neither plain nor
  // rich text.
  const text::DynamicNumber* dynamic = nullptr;
  const std::optional<text::NoteReference>* note = nullptr;
  std::string_view text;
  std::uint64_t offset = 0;  // multilingual runs: the start in the paragraph's text
  bool multilingual = false;
};

// The text item itself, or the one a structure group holds alone.
const text::PageItem& reading_text_of(const text::PageItem& item) {
  // A group with no child or with several is returned as it stands, and reading_facts_of then
  // gives it default facts, with no source.
  if (const auto* group = std::get_if<text::Group>(&item); group && group->children.size() == 1) {
    return group->children[0];
  }
  return item;
}

ReadingTextFacts reading_facts_of(const text::PageItem& grouped) {
  const text::PageItem& item = reading_text_of(grouped);
  ReadingTextFacts f;
  if (const auto* plain = std::get_if<text::PlainText>(&item)) {
    f = {plain->source, plain->source_start, plain->source_end, &plain->dynamic_number, &plain->note_reference,
         plain->text, 0, false};
  } else if (const auto* rich = std::get_if<text::RichText>(&item)) {
    f = {rich->source, rich->source_start, rich->source_end, &rich->dynamic_number, &rich->note_reference,
         rich->text, rich->source_offset, true};
  }
  return f;
}

// The null test comes first because facts of a non-text item have no dynamic number to look at.
bool reading_has_dynamic(const ReadingTextFacts& f) {
  return f.dynamic != nullptr && !std::holds_alternative<std::monostate>(*f.dynamic);
}

// The kinds of paragraph items that hold text, in the breaker's terms.
enum class ReadingParagraphText : std::uint8_t { None, Text, Shaped, Hyphenatable, Label };

// Also hands back the shaped run through `run`, which is null exactly when the result is None;
// callers test the kind before they read the run.
ReadingParagraphText reading_paragraph_text_kind(const text::RichTextItem& item, const text::ShapedRun** run) {
  if (const auto* t = std::get_if<text::rich_item::Text>(&item)) {
    *run = &t->run;
    return ReadingParagraphText::Text;
  }
  if (const auto* s = std::get_if<text::rich_item::Shaped>(&item)) {
    *run = &s->glyphs.run;
    return ReadingParagraphText::Shaped;
  }
  if (const auto* h = std::get_if<text::rich_item::LanguageText>(&item)) {
    *run = &h->run;
    return ReadingParagraphText::Hyphenatable;
  }
  if (const auto* l = std::get_if<text::rich_item::ListLabel>(&item)) {
    *run = &l->run;
    return ReadingParagraphText::Label;
  }
  *run = nullptr;
  return ReadingParagraphText::None;
}

using ReadingKey = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;

// The paragraph item index of every tab of the line (by line item index), or nothing
// when the tabs cannot all be given one. `keyed` holds (line item, paragraph item) of
// the items keyed otherwise, by line item.
std::optional<std::vector<std::pair<std::size_t, std::uint64_t>>> key_advance_pieces(
    std::span<const std::pair<std::size_t, std::uint64_t>> keyed, const LineReadingFacts& line) {
  std::vector<std::pair<std::size_t, std::uint64_t>> out;
  // Marks tabs already given to an earlier run of pieces, so that no paragraph tab is handed out
  // twice.
  std::vector<bool> used(line.paragraph_items.size(), false);
  // The line's direction where a run has no two bounds to go by.
  bool line_ascending = line.direction != 2;
  // The first two neighbours from different paragraph items settle the direction; equal indexes
  // are pieces of one item and tell nothing. With paragraph items 4, 4, 1 from left to right, the
  // line descends.
  for (std::size_t i = 1; i < keyed.size(); ++i) {
    if (keyed[i].second != keyed[i - 1].second) {
      line_ascending = keyed[i].second > keyed[i - 1].second;
      break;
    }
  }
  const std::span<const std::size_t> pieces = line.advance_pieces;
  // Tabs next to each other on the line are handled as one run, since they share the same
  // neighbours: pieces 2, 3, 6 give the runs 2 to 3 and 6 alone. This needs the indexes in
  // ascending order.
  for (std::size_t first = 0; first < pieces.size();) {
    std::size_t last = first;
    while (last + 1 < pieces.size() && pieces[last + 1] == pieces[last] + 1) ++last;
    std::optional<std::uint64_t> before;
    std::optional<std::uint64_t> after;
    // The last keyed item ahead of the run and the first one behind it bound the search; both are
    // right only because `keyed` is sorted by line item.
    for (const auto& [at, index] : keyed) {
      if (at < pieces[first]) before = index;
      if (at > pieces[last] && !after) after = index;
    }
    // Two differing neighbours decide the direction for this run alone, so a right-to-left stretch
    // inside a left-to-right line is still read correctly.
    const bool ascending = before && after && *before != *after ? *before < *after : line_ascending;
    std::vector<std::uint64_t> candidates;
    for (std::size_t i = 0; i < line.paragraph_items.size(); ++i) {
      if (used[i] || !std::holds_alternative<text::rich_item::Tab>(line.paragraph_items[i])) continue;
      // In a descending run the item ahead on the line stands later in the paragraph, so the
      // bounds swap. With 5 before and 2 after, only tabs at indexes 3 and 4 qualify, both bounds
      // being exclusive.
      const std::optional<std::uint64_t> low = ascending ? before : after;
      const std::optional<std::uint64_t> high = ascending ? after : before;
      if ((low && i <= *low) || (high && i >= *high)) continue;
      candidates.push_back(i);
    }
    const std::size_t n = last - first + 1;
    if (candidates.size() < n) return std::nullopt;
    // With a bound on one side only, the tabs nearest to it are wanted. If only an upper bound of
    // 6 is known and tabs stand at 1, 3 and 5, a run of two takes 3 and 5; with only a lower
    // bound, or none, the smallest indexes are taken.
    const bool largest = (ascending && after && !before) || (!ascending && before && !after);
    std::vector<std::uint64_t> taken(largest ? candidates.end() - static_cast<std::ptrdiff_t>(n) : candidates.begin(),
                                     largest ? candidates.end() : candidates.begin() + static_cast<std::ptrdiff_t>(n));
    // The candidates were gathered in ascending order, while the leftmost piece of a descending
    // run belongs to the latest tab.
    if (!ascending) std::reverse(taken.begin(), taken.end());
    for (std::size_t k = 0; k < n; ++k) {
      used[taken[k]] = true;
      out.emplace_back(pieces[first + k], taken[k]);
    }
    first = last + 1;
  }
  return out;
}

// The matching pass; false when an item finds no paragraph item.
bool match_reading_items(std::vector<text::PageItem>& items, std::span<const RecordedText> recorded,
                         const LineReadingFacts& line) {
  const std::span<const text::RichTextItem> paragraph = line.paragraph_items;
  const std::optional<std::uint32_t> text_source = line.text_source;
  // Set for items matched by number or text, where two equal items must go to two different
  // paragraph items. Source and offset matches leave it alone, since several pieces of a line may
  // come from one run.
  std::vector<bool> taken(paragraph.size(), false);
  // The recording order is the second member so that equal keys keep it, which makes the plain
  // sort below behave as a stable one.
  std::vector<std::pair<ReadingKey, std::size_t>> keyed;  // key, recording order
  keyed.reserve(recorded.size());
  std::vector<std::size_t> pieces;  // recording order of the tabs' text items
  for (std::size_t r = 0; r < recorded.size(); ++r) {
    const ReadingTextFacts f = reading_facts_of(items[recorded[r].position]);
    std::optional<ReadingKey> key;
    const TextClass cls = recorded[r].text_class;
    if (cls == TextClass::Hyphen) return false;
    // Tabs wait until all other items are keyed, because their place is worked out from those
    // neighbours.
    if (cls == TextClass::AdvancePiece) {
      pieces.push_back(r);
      continue;
    }
    if (f.source != 0) {
      // When the context names a source, an item from another one cannot belong to these paragraph
      // items, so the whole pass gives up.
      if (text_source && (*text_source == 0 || f.source != *text_source)) return false;
      for (std::size_t i = 0; i < paragraph.size() && !key; ++i) {
        const text::ShapedRun* run = nullptr;
        if (reading_paragraph_text_kind(paragraph[i], &run) == ReadingParagraphText::None) continue;
        // A drawn piece may be just part of its run, so containment is enough: a piece 14 to 20 of
        // a run 10 to 30 at index 3 gets the key (3, 14, 20), and pieces of the same run then sort
        // by their ranges.
        if (run->source != 0 && run->source == f.source && run->source_start <= f.start && f.end <= run->source_end) {
          key = ReadingKey{i, f.start, f.end};
        }
      }
    } else if (reading_has_dynamic(f)) {
      // The first pass wants the note mark and text to agree as well; the second settles for the
      // dynamic number alone. An exact match is thus preferred even when a looser one stands
      // earlier in the paragraph.
      for (int pass = 0; pass < 2 && !key; ++pass) {
        for (std::size_t i = 0; i < paragraph.size(); ++i) {
          const text::ShapedRun* run = nullptr;
          if (taken[i] || reading_paragraph_text_kind(paragraph[i], &run) == ReadingParagraphText::None) continue;
          if (run->dynamic_number != *f.dynamic) continue;
          if (pass == 0 && (run->note_reference != *f.note || run->text != f.text)) continue;
          // Two equal numbers on one line go to successive paragraph items in recording order.
          taken[i] = true;
          key = ReadingKey{i, 0, 0};
          break;
        }
      }
    } else if (f.multilingual) {
      for (std::size_t i = 0; i < paragraph.size() && !key; ++i) {
        const text::ShapedRun* run = nullptr;
        if (reading_paragraph_text_kind(paragraph[i], &run) != ReadingParagraphText::Shaped) continue;
        // A run without a character range counts as starting at offset 0, and the two starts must
        // be equal, not merely overlap.
        const std::uint64_t offset = run->char_range ? run->char_range->first : 0;
        if (offset == f.offset) key = ReadingKey{i, 0, 0};
      }
    } else {
      const ReadingParagraphText wanted = cls == TextClass::Label ? ReadingParagraphText::Label : ReadingParagraphText::Text;
      for (std::size_t i = 0; i < paragraph.size() && !key; ++i) {
        const text::ShapedRun* run = nullptr;
        if (taken[i] || reading_paragraph_text_kind(paragraph[i], &run) != wanted) continue;
        // Runs with a source or a dynamic number are passed over even if their text agrees,
        // because items made from them are keyed by the branches above.
        if (run->source != 0 || !std::holds_alternative<std::monostate>(run->dynamic_number)) continue;
        if (run->note_reference != *f.note || run->text != f.text) continue;
        taken[i] = true;
        key = ReadingKey{i, 0, 0};
      }
    }
    if (!key) return false;
    keyed.emplace_back(*key, r);
  }
  if (!pieces.empty()) {
    std::vector<std::pair<std::size_t, std::uint64_t>> by_line;  // (line item, paragraph item)
    for (const auto& [key, r] : keyed) by_line.emplace_back(recorded[r].line_item, std::get<0>(key));
    // key_advance_pieces takes its neighbours by scanning, so it needs line order rather than
    // recording order.
    std::stable_sort(by_line.begin(), by_line.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const auto tabs = key_advance_pieces(by_line, line);
    if (!tabs) return false;
    for (std::size_t r : pieces) {
      const auto it = std::find_if(tabs->begin(), tabs->end(),
                                   [&](const auto& tab) { return tab.first == recorded[r].line_item; });
      // A recorded leader whose line item is not among the line's advance pieces has no tab to go
      // to, and matching fails.
      if (it == tabs->end()) return false;
      keyed.emplace_back(ReadingKey{it->second, 0, 0}, r);
    }
  }
  // Each recorded item has exactly one entry by now, so the sorted list fills every recorded
  // position once.
  std::sort(keyed.begin(), keyed.end());
  std::vector<text::PageItem> ordered;
  ordered.reserve(keyed.size());
  // No item moves before this point, so every false return above leaves the list intact for the
  // caller's other passes. The sorted items refill the recorded positions in turn: for positions
  // 3, 5, 8 with keys 2, 0, 1, the item from 5 goes to 3, the one from 8 to 5 and the one from 3
  // to 8.
  for (const auto& entry : keyed) ordered.push_back(std::move(items[recorded[entry.second].position]));
  for (std::size_t r = 0; r < recorded.size(); ++r) items[recorded[r].position] = std::move(ordered[r]);
  return true;
}

// An item without a source travels with the sourced item recorded before it. For example x, (1, 20
// to 25), y, (1, 10 to 15), with x and y unsourced, becomes x, (1, 10 to 15), (1, 20 to 25), y.
void group_reading_by_source(std::vector<text::PageItem>& items, std::span<const RecordedText> recorded) {
  struct Group {
    std::uint32_t source;
    std::uint32_t start;
    std::uint32_t end;
    std::vector<std::size_t> members;  // recording order
  };
  std::vector<std::size_t> leading;
  std::vector<Group> groups;
  for (std::size_t r = 0; r < recorded.size(); ++r) {
    const ReadingTextFacts f = reading_facts_of(items[recorded[r].position]);
    if (f.source != 0) {
      groups.push_back({f.source, f.start, f.end, {r}});
    } else if (!groups.empty()) {
      groups.back().members.push_back(r);
    } else {
      leading.push_back(r);
    }
  }
  if (groups.empty()) return;
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
    return std::tie(a.source, a.start, a.end) < std::tie(b.source, b.start, b.end);
  });
  // All items are moved out before any is written back, since a target position may still hold an
  // item that is needed later.
  std::vector<text::PageItem> ordered;
  ordered.reserve(recorded.size());
  for (std::size_t r : leading) ordered.push_back(std::move(items[recorded[r].position]));
  for (Group& g : groups) {
    for (std::size_t r : g.members) ordered.push_back(std::move(items[recorded[r].position]));
  }
  for (std::size_t r = 0; r < recorded.size(); ++r) items[recorded[r].position] = std::move(ordered[r]);
}

// Runs trade places only among the positions that runs held, so plain text items between them stay
// put. A run inside a single-child group moves with its group.
void sort_reading_multilingual_runs(std::vector<text::PageItem>& items, std::span<const RecordedText> recorded) {
  std::vector<std::size_t> positions;
  for (const RecordedText& r : recorded) {
    if (std::holds_alternative<text::RichText>(reading_text_of(items[r.position]))) positions.push_back(r.position);
  }
  std::vector<text::PageItem> runs;
  runs.reserve(positions.size());
  for (std::size_t p : positions) runs.push_back(std::move(items[p]));
  // The collected items all passed the RichText test above, so the std::get calls here cannot
  // fail.
  std::stable_sort(runs.begin(), runs.end(), [](const text::PageItem& a, const text::PageItem& b) {
    return std::get<text::RichText>(reading_text_of(a)).source_offset <
           std::get<text::RichText>(reading_text_of(b)).source_offset;
  });
  for (std::size_t k = 0; k < positions.size(); ++k) items[positions[k]] = std::move(runs[k]);
}

}  // namespace

void restore_reading_order(std::vector<text::PageItem>& items, std::span<const RecordedText> recorded,
                           const LineReadingFacts& line) {
  if (recorded.size() < 2) return;
  bool any_unsourced = false;
  bool any_sourced = false;
  for (const RecordedText& r : recorded) {
    (reading_facts_of(items[r.position]).source == 0 ? any_unsourced : any_sourced) = true;
  }
  // When every item has a source, matching is skipped and the ranges alone order the line.
  if (any_unsourced && !line.paragraph_items.empty()) {
    // Matching reorders nothing unless every item finds its paragraph item.
    if (match_reading_items(items, recorded, line)) return;
  }
  if (any_sourced) {
    group_reading_by_source(items, recorded);
  } else {
    sort_reading_multilingual_runs(items, recorded);
  }
}

}  // namespace tavro::layout::detail
