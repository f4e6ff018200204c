// Tested by tests/cpp/layout/flow/rich_text_output_test.cpp, through
// emit_rich_text_lines.
//
// Automatic hyphens and tab leaders are not keyed by the matching pass yet: a line
// that holds one (with an item lacking a source id) is ordered by source grouping.
#include "layout/flow/detail/reading_order.h"

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

namespace tavro::layout::detail {
namespace {

// What the passes read of a text item.
struct TextFacts {
  std::uint32_t source = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  const text::DynamicNumber* dynamic = nullptr;
  const std::optional<text::NoteReference>* note = nullptr;
  std::string_view text;
  std::uint64_t offset = 0;  // multilingual runs: the start in the paragraph's text
  bool multilingual = false;
};

TextFacts facts_of(const text::PageItem& item) {
  TextFacts f;
  if (const auto* plain = std::get_if<text::PlainText>(&item)) {
    f = {plain->source, plain->source_start, plain->source_end, &plain->dynamic_number, &plain->note_reference,
         plain->text, 0, false};
  } else if (const auto* rich = std::get_if<text::RichText>(&item)) {
    f = {rich->source, rich->source_start, rich->source_end, &rich->dynamic_number, &rich->note_reference,
         rich->text, rich->source_offset, true};
  }
  return f;
}

bool has_dynamic(const TextFacts& f) {
  return f.dynamic != nullptr && !std::holds_alternative<std::monostate>(*f.dynamic);
}

// The kinds of paragraph items that hold text, in the breaker's terms.
enum class ParagraphText : std::uint8_t { None, Text, Shaped, Hyphenatable, Label };

ParagraphText paragraph_text_kind(const text::RichTextItem& item, const text::ShapedRun** run) {
  if (const auto* t = std::get_if<text::rich_item::Text>(&item)) {
    *run = &t->run;
    return ParagraphText::Text;
  }
  if (const auto* s = std::get_if<text::rich_item::Shaped>(&item)) {
    *run = &s->glyphs.run;
    return ParagraphText::Shaped;
  }
  if (const auto* h = std::get_if<text::rich_item::LanguageText>(&item)) {
    *run = &h->run;
    return ParagraphText::Hyphenatable;
  }
  if (const auto* l = std::get_if<text::rich_item::ListLabel>(&item)) {
    *run = &l->run;
    return ParagraphText::Label;
  }
  *run = nullptr;
  return ParagraphText::None;
}

using Key = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;

// The matching pass; false when an item finds no paragraph item.
bool match_items(std::vector<text::PageItem>& items, std::span<const RecordedText> recorded,
                 std::span<const text::RichTextItem> paragraph, std::optional<std::uint32_t> text_source) {
  std::vector<bool> taken(paragraph.size(), false);
  std::vector<std::pair<Key, std::size_t>> keyed;  // key, recording order
  keyed.reserve(recorded.size());
  for (std::size_t r = 0; r < recorded.size(); ++r) {
    const TextFacts f = facts_of(items[recorded[r].position]);
    std::optional<Key> key;
    const TextClass cls = recorded[r].text_class;
    if (cls == TextClass::Hyphen || cls == TextClass::AdvancePiece) return false;
    if (f.source != 0) {
      if (text_source && (*text_source == 0 || f.source != *text_source)) return false;
      for (std::size_t i = 0; i < paragraph.size() && !key; ++i) {
        const text::ShapedRun* run = nullptr;
        if (paragraph_text_kind(paragraph[i], &run) == ParagraphText::None) continue;
        if (run->source != 0 && run->source == f.source && run->source_start <= f.start && f.end <= run->source_end) {
          key = Key{i, f.start, f.end};
        }
      }
    } else if (has_dynamic(f)) {
      for (int pass = 0; pass < 2 && !key; ++pass) {
        for (std::size_t i = 0; i < paragraph.size(); ++i) {
          const text::ShapedRun* run = nullptr;
          if (taken[i] || paragraph_text_kind(paragraph[i], &run) == ParagraphText::None) continue;
          if (run->dynamic_number != *f.dynamic) continue;
          if (pass == 0 && (run->note_reference != *f.note || run->text != f.text)) continue;
          taken[i] = true;
          key = Key{i, 0, 0};
          break;
        }
      }
    } else if (f.multilingual) {
      for (std::size_t i = 0; i < paragraph.size() && !key; ++i) {
        const text::ShapedRun* run = nullptr;
        if (paragraph_text_kind(paragraph[i], &run) != ParagraphText::Shaped) continue;
        const std::uint64_t offset = run->char_range ? run->char_range->first : 0;
        if (offset == f.offset) key = Key{i, 0, 0};
      }
    } else {
      const ParagraphText wanted = cls == TextClass::Label ? ParagraphText::Label : ParagraphText::Text;
      for (std::size_t i = 0; i < paragraph.size() && !key; ++i) {
        const text::ShapedRun* run = nullptr;
        if (taken[i] || paragraph_text_kind(paragraph[i], &run) != wanted) continue;
        if (run->source != 0 || !std::holds_alternative<std::monostate>(run->dynamic_number)) continue;
        if (run->note_reference != *f.note || run->text != f.text) continue;
        taken[i] = true;
        key = Key{i, 0, 0};
      }
    }
    if (!key) return false;
    keyed.emplace_back(*key, r);
  }
  std::stable_sort(keyed.begin(), keyed.end());
  std::vector<text::PageItem> ordered;
  ordered.reserve(keyed.size());
  for (const auto& entry : keyed) ordered.push_back(std::move(items[recorded[entry.second].position]));
  for (std::size_t r = 0; r < recorded.size(); ++r) items[recorded[r].position] = std::move(ordered[r]);
  return true;
}

void group_by_source(std::vector<text::PageItem>& items, std::span<const RecordedText> recorded) {
  struct Group {
    std::uint32_t source;
    std::uint32_t start;
    std::uint32_t end;
    std::vector<std::size_t> members;  // recording order
  };
  std::vector<std::size_t> leading;
  std::vector<Group> groups;
  for (std::size_t r = 0; r < recorded.size(); ++r) {
    const TextFacts f = facts_of(items[recorded[r].position]);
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
  std::vector<text::PageItem> ordered;
  ordered.reserve(recorded.size());
  for (std::size_t r : leading) ordered.push_back(std::move(items[recorded[r].position]));
  for (Group& g : groups) {
    for (std::size_t r : g.members) ordered.push_back(std::move(items[recorded[r].position]));
  }
  for (std::size_t r = 0; r < recorded.size(); ++r) items[recorded[r].position] = std::move(ordered[r]);
}

void sort_multilingual_runs(std::vector<text::PageItem>& items, std::span<const RecordedText> recorded) {
  std::vector<std::size_t> positions;
  for (const RecordedText& r : recorded) {
    if (std::holds_alternative<text::RichText>(items[r.position])) positions.push_back(r.position);
  }
  std::vector<text::PageItem> runs;
  runs.reserve(positions.size());
  for (std::size_t p : positions) runs.push_back(std::move(items[p]));
  std::stable_sort(runs.begin(), runs.end(), [](const text::PageItem& a, const text::PageItem& b) {
    return std::get<text::RichText>(a).source_offset < std::get<text::RichText>(b).source_offset;
  });
  for (std::size_t k = 0; k < positions.size(); ++k) items[positions[k]] = std::move(runs[k]);
}

}  // namespace

void restore_reading_order(std::vector<text::PageItem>& items, std::span<const RecordedText> recorded,
                           std::span<const text::RichTextItem> paragraph_items,
                           std::optional<std::uint32_t> text_source) {
  if (recorded.size() < 2) return;
  bool any_unsourced = false;
  bool any_sourced = false;
  for (const RecordedText& r : recorded) {
    (facts_of(items[r.position]).source == 0 ? any_unsourced : any_sourced) = true;
  }
  if (any_unsourced && !paragraph_items.empty()) {
    // Matching reorders nothing unless every item finds its paragraph item.
    if (match_items(items, recorded, paragraph_items, text_source)) return;
  }
  if (any_sourced) {
    group_by_source(items, recorded);
  } else {
    sort_multilingual_runs(items, recorded);
  }
}

}  // namespace tavro::layout::detail
