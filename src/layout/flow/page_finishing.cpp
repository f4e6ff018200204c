// Tested by tests/cpp/layout/flow/page_finishing_test.cpp.
#include "layout/flow/page_finishing.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "text/font/shaping_cache.h"

namespace tavro::layout {
namespace {

// Visits every item of the tree, parents before children.
template <class List, class Visit>
void walk(List& items, Visit visit) {
  // The stack holds pointers to item lists, so a visit may change an item but must not add to or
  // erase from a list. A list is visited in full before its child lists, and the child list pushed
  // last comes first: [G1[a], b, G2[c]] is visited as G1, b, G2, c, a.
  std::vector<List*> stack{&items};
  while (!stack.empty()) {
    List* list = stack.back();
    stack.pop_back();
    for (auto& item : *list) {
      visit(item);
      if (auto* children = text::children_of(item)) stack.push_back(children);
    }
  }
}

// `target_label(key)` is the label of a target's page, nullopt when not known.
template <class TargetLabel>
void fill_one(text::PlainText& text, const PageNumberLabel& displayed, std::uint64_t total, TargetLabel target_label,
              text::FontContext& fonts) {
  std::string shown;
  if (const auto* current = std::get_if<text::CurrentPage>(&text.dynamic_number)) {
    shown = page_number_field_text(displayed, current->switches);
  } else if (const auto* all = std::get_if<text::TotalPages>(&text.dynamic_number)) {
    shown = page_number_field_text({total, {}}, all->switches);
  } else if (const auto* keyed = std::get_if<text::KeyedPage>(&text.dynamic_number)) {
    const std::optional<PageNumberLabel> label = target_label(keyed->key);
    // With the dynamic number cleared, a later fill passes this item by, even if its target is
    // known by then.
    if (!label) {
      text.dynamic_number = std::monostate{};
      return;
    }
    shown = page_number_field_text(*label, keyed->switches);
  } else {
    // Text without a dynamic number ends here, and so does a page-reference target, whose marker
    // fill_items erases afterwards.
    return;
  }
  // Shaping comes before any assignment, so glyphs, advances and text change together or not at
  // all. The dynamic number stays set, so the same items can be filled again with another total.
  auto shaped = text::shape_text_run(fonts, text.font, shown, text.size);
  if (!shaped) return;
  text.glyph_ids = std::move(shaped->glyph_ids);
  text.advances = std::move(shaped->advances);
  text.text = std::move(shown);
}

// Works in two passes, because erasing during a walk would invalidate the list pointers on its
// stack: first every number is filled, then markers and empty groups are removed.
template <class TargetLabel>
void fill_items(std::vector<text::PageItem>& items, const PageNumberLabel& displayed, std::uint64_t total,
                TargetLabel target_label, text::FontContext& fonts) {
  walk(items, [&](text::PageItem& item) {
    if (auto* plain = std::get_if<text::PlainText>(&item)) fill_one(*plain, displayed, total, target_label, fonts);
  });
  // Removal, bottom up, so that a group emptied by it goes too.
  std::vector<std::vector<text::PageItem>*> lists;
  walk(items, [&](text::PageItem& item) {
    if (auto* children = text::children_of(item)) lists.push_back(children);
  });
  // The walk reports only the lists inside items, so the outermost list is added by hand, in
  // front, to be handled last.
  lists.insert(lists.begin(), &items);
  // Parents stand before their children in `lists`, so the reverse order empties a child list
  // before its group is tested. If G1 holds only G2 and G2 only a marker, the marker goes, then
  // G2, then G1. Erasing also shifts the later items of a list along with the child lists in them,
  // but those have been handled by then.
  for (auto it = lists.rbegin(); it != lists.rend(); ++it) {
    std::erase_if(**it, [](const text::PageItem& item) {
      if (const auto* plain = std::get_if<text::PlainText>(&item)) {
        return std::holds_alternative<text::PageReferenceTarget>(plain->dynamic_number);
      }
      // The test is for having no children, so a group that was empty from the start is dropped
      // too.
      if (const auto* group = std::get_if<text::Group>(&item)) return group->children.empty();
      return false;
    });
  }
}

// Must run before fill_page_number_items on the same items, since that erases the markers read
// here. When a target occurs twice, the label written last stands.
template <class Map, class Label>
void collect_targets(const std::vector<text::PageItem>& items, const Label& label, Map& targets) {
  walk(items, [&](const text::PageItem& item) {
    if (const auto* plain = std::get_if<text::PlainText>(&item)) {
      if (const auto* target = std::get_if<text::PageReferenceTarget>(&plain->dynamic_number)) {
        targets[target->target] = label;
      }
    }
  });
}

// A key is appended once per reference, so two references to one missing target give it twice, and
// what `keys` already held stays. Run it before the fill, which clears the dynamic number of
// unresolved references.
template <class Map>
void collect_unresolved(const std::vector<text::PageItem>& items, const Map& targets, std::vector<std::uint64_t>& keys) {
  walk(items, [&](const text::PageItem& item) {
    if (const auto* plain = std::get_if<text::PlainText>(&item)) {
      if (const auto* keyed = std::get_if<text::KeyedPage>(&plain->dynamic_number)) {
        if (!targets.contains(keyed->key)) keys.push_back(keyed->key);
      }
    }
  });
}

}  // namespace

void fill_page_number_items(std::vector<text::PageItem>& items, std::uint64_t displayed, std::uint64_t total,
                            const std::unordered_map<std::uint64_t, std::uint64_t>& targets,
                            text::FontContext& fonts) {
  // Plain numbers are wrapped in labels with a default form, so both overloads share fill_items.
  // The lambda refers to `targets` by reference and is used only during this call.
  fill_items(
      items, PageNumberLabel{displayed, {}}, total,
      [&](std::uint64_t key) -> std::optional<PageNumberLabel> {
        auto it = targets.find(key);
        if (it == targets.end()) return std::nullopt;
        return PageNumberLabel{it->second, {}};
      },
      fonts);
}

void fill_page_number_items(std::vector<text::PageItem>& items, const PageNumberLabel& displayed,
                            std::uint64_t total, const PageLabelTargets& targets, text::FontContext& fonts) {
  fill_items(
      items, displayed, total,
      [&](std::uint64_t key) -> std::optional<PageNumberLabel> {
        auto it = targets.find(key);
        if (it == targets.end()) return std::nullopt;
        return it->second;
      },
      fonts);
}

void collect_page_reference_targets(const std::vector<text::PageItem>& items, const PageNumberLabel& page,
                                    PageLabelTargets& targets) {
  collect_targets(items, page, targets);
}

void collect_unresolved_page_references(const std::vector<text::PageItem>& items, const PageLabelTargets& targets,
                                        std::vector<std::uint64_t>& keys) {
  collect_unresolved(items, targets, keys);
}

void collect_page_reference_targets(const std::vector<text::PageItem>& items, std::uint64_t page_number,
                                    std::unordered_map<std::uint64_t, std::uint64_t>& targets) {
  collect_targets(items, page_number, targets);
}

void collect_unresolved_page_references(const std::vector<text::PageItem>& items,
                                        const std::unordered_map<std::uint64_t, std::uint64_t>& targets,
                                        std::vector<std::uint64_t>& keys) {
  collect_unresolved(items, targets, keys);
}

// Wider than what the fill handles: rich text and page-reference target markers count too, and so
// do numbers already filled, because they stay dynamic.
bool items_have_dynamic_number(const std::vector<text::PageItem>& items) {
  bool found = false;
  walk(items, [&](const text::PageItem& item) {
    if (const auto* plain = std::get_if<text::PlainText>(&item)) {
      found |= !std::holds_alternative<std::monostate>(plain->dynamic_number);
    } else if (const auto* rich = std::get_if<text::RichText>(&item)) {
      found |= !std::holds_alternative<std::monostate>(rich->dynamic_number);
    }
  });
  return found;
}

void assign_dense_font_ids(const std::vector<text::PageItem>& items, DenseFontMap& map) {
  auto enter = [&](text::FontId id) {
    // The size is read before the push, so a new id gets the position it is about to take; a known
    // id fails to emplace and changes nothing. Fonts 7, 3, 7 give 7 the dense id 0 and 3 the dense
    // id 1. The map is not cleared, so calls for several pages continue one numbering.
    if (map.ids.emplace(id, static_cast<std::uint32_t>(map.order.size())).second) map.order.push_back(id);
  };
  walk(items, [&](const text::PageItem& item) {
    if (const auto* plain = std::get_if<text::PlainText>(&item)) enter(plain->font);
    if (const auto* rich = std::get_if<text::RichText>(&item)) enter(rich->font);
  });
}

// Run this once per list: a second pass would look up dense ids as if they were old ones.
bool remap_item_font_ids(std::vector<text::PageItem>& items, const DenseFontMap& map) {
  bool ok = true;
  auto remap = [&](text::FontId& id) {
    auto it = map.ids.find(id);
    if (it == map.ids.end()) {
      // The unknown id stays as it is while the walk goes on to the other items, so after a false
      // result the list can hold old and dense ids together.
      ok = false;
      return;
    }
    id = it->second;
  };
  walk(items, [&](text::PageItem& item) {
    if (auto* plain = std::get_if<text::PlainText>(&item)) remap(plain->font);
    if (auto* rich = std::get_if<text::RichText>(&item)) remap(rich->font);
  });
  return ok;
}

void collect_page_font_ids(const std::vector<text::PageItem>& items, std::vector<text::FontId>& out) {
  auto enter = [&](text::FontId id) {
    // A linear search keeps the order without a second container. Fonts already in `out` count as
    // seen, so a caller wanting one page's fonts passes an empty vector.
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  };
  walk(items, [&](const text::PageItem& item) {
    if (const auto* plain = std::get_if<text::PlainText>(&item)) enter(plain->font);
    if (const auto* rich = std::get_if<text::RichText>(&item)) enter(rich->font);
  });
}

void wrap_items_in_groups(std::vector<text::PageItem>& items) {
  for (text::PageItem& item : items) {
    if (std::holds_alternative<text::Group>(item) || std::holds_alternative<text::Link>(item)) continue;
    text::Group group;
    // The item is moved into the group before the group takes its slot, so its place in the list
    // is kept. Only the top level is wrapped, and a second call finds nothing more to do.
    group.children.push_back(std::move(item));
    item = std::move(group);
  }
}

}  // namespace tavro::layout
