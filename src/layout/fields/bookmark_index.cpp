// Tested by tests/cpp/layout/fields/field_lookups_test.cpp.
//
// The index is made in one walk: every marker with an id is entered in its id's start
// or end list, then each id with exactly one start and one end gives its start's name
// a candidate range; a name with more than one candidate (two bookmarks of one name)
// resolves to nothing, as does a range that ends before it starts.
#include "layout/fields/bookmark_index.h"

#include <utility>

#include "document/stories/accepted_text.h"
#include "layout/paragraph/inline_items.h"

namespace tavro::layout {
namespace {

struct Marks {
  std::vector<std::pair<BookmarkPosition, const std::string*>> starts;  // name, when it has one
  std::vector<BookmarkPosition> ends;
};

}  // namespace

BookmarkIndex::BookmarkIndex(std::vector<const oxml::CT_P*> paragraphs, bool revision_markup)
    : paragraphs_(std::move(paragraphs)), revision_markup_(revision_markup) {
  std::unordered_map<std::int32_t, Marks> by_id;
  std::vector<std::int32_t> id_order;  // first-seen order, so that building is deterministic
  std::size_t sequence = 0;
  for (std::size_t k = 0; k < paragraphs_.size(); ++k) {
    const oxml::CT_P& p = *paragraphs_[k];
    if (p.bookmark_markers.empty()) continue;
    const std::size_t runs = collect_paragraph_inline_items(p, revision_markup_).size();
    for (const oxml::BookmarkMarker& marker : p.bookmark_markers) {
      if (!marker.id) continue;
      const std::size_t seq = sequence++;
      const std::size_t run = revision_markup_ ? marker.tracked_run_index : marker.projected_run_index;
      // A marker that stands past its paragraph's runs is a stray: it alone is passed
      // over, so that it cannot take every other bookmark of the document with it.
      if (run > runs) continue;
      auto [it, fresh] = by_id.try_emplace(*marker.id);
      if (fresh) id_order.push_back(*marker.id);
      const BookmarkPosition position{k, run, seq};
      if (marker.start) {
        it->second.starts.emplace_back(position, marker.name ? &*marker.name : nullptr);
      } else {
        it->second.ends.push_back(position);
      }
    }
  }
  std::unordered_map<std::string, std::size_t> candidates;
  for (const std::int32_t id : id_order) {
    const Marks& marks = by_id[id];
    if (marks.starts.size() != 1 || marks.ends.size() != 1 || marks.starts[0].second == nullptr) continue;
    const std::string& name = *marks.starts[0].second;
    if (++candidates[name] > 1) {
      ranges_.erase(name);
      continue;
    }
    ranges_.emplace(name, Range{marks.starts[0].first, marks.ends[0]});
  }
  std::erase_if(ranges_, [&](const auto& entry) {
    return candidates[entry.first] != 1 || entry.second.end < entry.second.start;
  });
}

const std::string* BookmarkIndex::text(std::string_view name) const {
  const std::string key(name);
  if (const auto done = texts_.find(key); done != texts_.end()) return &done->second;
  const auto range = ranges_.find(key);
  if (range == ranges_.end()) return nullptr;
  const auto made = texts_.emplace(key, text_of(range->second)).first;
  made_.push_back(&*made);
  return &made->second;
}

std::vector<std::pair<std::string, std::string>> BookmarkIndex::texts_made() const {
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(made_.size());
  for (const auto* entry : made_) out.emplace_back(entry->first, entry->second);
  return out;
}

std::string BookmarkIndex::text_of(const Range& range) const {
  std::string out;
  for (std::size_t k = range.start.paragraph; k <= range.end.paragraph; ++k) {
    if (k != range.start.paragraph) out += '\n';
    const std::vector<InlineRunItem> items = collect_paragraph_inline_items(*paragraphs_[k], revision_markup_);
    const std::size_t from = k == range.start.paragraph ? range.start.run : 0;
    const std::size_t to = k == range.end.paragraph ? range.end.run : items.size();
    for (std::size_t i = from; i < to && i < items.size(); ++i) out += document::accepted_run_text(items[i].run->content);
  }
  return out;
}

}  // namespace tavro::layout
