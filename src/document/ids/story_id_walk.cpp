// Tested by tests/cpp/document/ids/story_id_walk_test.cpp.
//
// The walk keeps a stack of pending nodes; a node that holds others pushes them in
// reverse, so they are popped in document order. One template serves the reading and
// the rewriting walks.
#include "document/ids/story_id_walk.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/parse_int.h"
#include "core/utf8.h"
#include "oxml/body/paragraph_helpers.h"

namespace tavro::document {
namespace {

template <class From, class To>
using SameConst = std::conditional_t<std::is_const_v<From>, const To, To>;

// Visits every paragraph of `story` and, with `visit_run`, every run that stands in a
// content control's content, in document order.
template <class S, class VisitParagraph, class VisitRun>
void walk_story(S& story, const VisitParagraph& visit, const VisitRun& visit_run) {
  using P = SameConst<S, oxml::CT_P>;
  using R = SameConst<S, oxml::CT_R>;
  using Tbl = SameConst<S, oxml::CT_Tbl>;
  using Row = SameConst<S, oxml::CT_Row>;
  using Tc = SameConst<S, oxml::CT_Tc>;
  using Sdt = SameConst<S, oxml::CT_Sdt>;
  struct Node {
    P* paragraph = nullptr;
    R* run = nullptr;
    Tbl* table = nullptr;
    Row* row = nullptr;
    Tc* cell = nullptr;
    Sdt* control = nullptr;
  };
  std::vector<Node> stack;
  std::vector<Node> children;
  const auto push_children = [&] {
    stack.insert(stack.end(), children.rbegin(), children.rend());
    children.clear();
  };
  const auto add_control_content = [&](Sdt& sdt) {
    for (auto& c : sdt.content) {
      if (auto* p = std::get_if<oxml::CT_P>(&c)) children.push_back({.paragraph = p});
      if (auto* r = std::get_if<oxml::CT_R>(&c)) children.push_back({.run = r});
      if (auto* t = std::get_if<oxml::CT_Tbl>(&c)) children.push_back({.table = t});
      if (auto* row = std::get_if<oxml::CT_Row>(&c)) children.push_back({.row = row});
      if (auto* tc = std::get_if<oxml::CT_Tc>(&c)) children.push_back({.cell = tc});
      if (auto* s = std::get_if<Box<oxml::CT_Sdt>>(&c)) children.push_back({.control = &**s});
    }
  };
  // Positions 0 to n: the controls anchored at i, then item i. A control anchored past
  // the end is written after the last item, so it is visited there too.
  std::vector<size_t> order;
  const auto add_anchored = [&](auto& controls, size_t count, auto add_item) {
    const auto at = [&](size_t k) { return std::min(controls[k].index, count); };
    order.resize(controls.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return at(a) < at(b); });
    size_t next = 0;
    for (size_t i = 0; i <= count; ++i) {
      for (; next < order.size() && at(order[next]) == i; ++next)
        children.push_back({.control = &*controls[order[next]].control});
      if (i < count) add_item(i);
    }
  };
  for (auto& item : story) {
    if (auto* p = std::get_if<oxml::CT_P>(&item)) children.push_back({.paragraph = p});
    if (auto* t = std::get_if<oxml::CT_Tbl>(&item)) children.push_back({.table = t});
    if (auto* s = oxml::body_item_control(item)) children.push_back({.control = s});
  }
  push_children();
  while (!stack.empty()) {
    const Node node = stack.back();
    stack.pop_back();
    if (node.paragraph != nullptr) {
      visit(*node.paragraph);
      // Every inline control, whatever its run position (after the last run included).
      for (auto& c : node.paragraph->content_controls) add_control_content(*c.control);
    } else if (node.run != nullptr) {
      visit_run(*node.run);
    } else if (node.table != nullptr) {
      add_anchored(node.table->content_controls, node.table->rows.size(),
                   [&](size_t i) { children.push_back({.row = &node.table->rows[i]}); });
    } else if (node.row != nullptr) {
      add_anchored(node.row->content_controls, node.row->cells.size(),
                   [&](size_t i) { children.push_back({.cell = &node.row->cells[i]}); });
    } else if (node.cell != nullptr) {
      for (auto& c : node.cell->content) {
        if (auto* p = std::get_if<oxml::CT_P>(&c)) children.push_back({.paragraph = p});
        if (auto* t = std::get_if<oxml::CT_Tbl>(&c)) children.push_back({.table = t});
        if (auto* s = std::get_if<Box<oxml::CT_Sdt>>(&c)) children.push_back({.control = &**s});
      }
    } else if (node.control != nullptr) {
      add_control_content(*node.control);
    }
    push_children();
  }
}

template <class S>
void walk_paragraphs(S& story, const std::function<void(SameConst<S, oxml::CT_P>&)>& visit) {
  walk_story(story, visit, [](const oxml::CT_R&) {});
}

template <class T>
void append_once(std::vector<T>& ids, T id) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

template <class Map, class T>
void remap(const Map& map, T& id) {
  if (const auto it = map.find(id); it != map.end()) id = it->second;
}

constexpr std::string_view kIdAttribute = "w:id=\"";

}  // namespace

void for_each_story_paragraph(Story& story, const std::function<void(oxml::CT_P&)>& visit) {
  walk_paragraphs(story, visit);
}

void for_each_story_paragraph(const Story& story, const std::function<void(const oxml::CT_P&)>& visit) {
  walk_paragraphs(story, visit);
}

namespace {

// Whether `include` holds an id that `exclude` does not: without one, a walk for ids in
// the first and not the second can find nothing, and is skipped.
template <class Set>
bool has_ids_outside(const Set& include, const Set& exclude) {
  for (const auto id : include)
    if (exclude.count(id) == 0) return true;
  return false;
}

}  // namespace

void collect_bookmark_start_ids(const Story& story, const IdSet32& members, std::vector<int32_t>& ids) {
  if (members.empty()) return;
  for_each_story_paragraph(story, [&](const oxml::CT_P& p) {
    for (const oxml::BookmarkMarker& m : p.bookmark_markers)
      if (m.start && m.id && members.count(*m.id) != 0) append_once(ids, *m.id);
  });
}

void collect_comment_range_start_ids(const Story& story, const IdSet32& include, const IdSet32& exclude,
                                     std::vector<int32_t>& ids) {
  if (!has_ids_outside(include, exclude)) return;
  for_each_story_paragraph(story, [&](const oxml::CT_P& p) {
    for (const oxml::CommentRangeMarker& m : p.comment_ranges)
      if (m.kind == oxml::CommentRangeMarker::Kind::Start && include.count(m.id) != 0 && exclude.count(m.id) == 0)
        append_once(ids, m.id);
  });
}

void collect_paragraph_numbering_ids(const Story& story, const IdSetU32& include, const IdSetU32& exclude,
                                     std::vector<uint32_t>& ids) {
  if (!has_ids_outside(include, exclude)) return;
  for_each_story_paragraph(story, [&](const oxml::CT_P& p) {
    if (!p.properties || !p.properties->num_id) return;
    const uint32_t id = *p.properties->num_id;
    if (include.count(id) != 0 && exclude.count(id) == 0) append_once(ids, id);
  });
}

void remap_bookmark_ids_in_story(Story& story, const IdMap32& map) {
  for_each_story_paragraph(story, [&](oxml::CT_P& p) { remap_bookmark_ids_in_paragraph_xml(p, map); });
}

void remap_comment_ids_in_story(Story& story, const IdMap32& map) {
  const auto remap_references = [&](oxml::CT_R& run) {
    for (oxml::RunContent& c : run.content)
      if (auto* reference = std::get_if<oxml::CommentReference>(&c)) remap(map, reference->id);
  };
  // The runs of inline content controls too: a reference left behind there would point
  // at another comment, or at none, once the comments part is written.
  walk_story(
      story,
      [&](oxml::CT_P& p) {
        for (oxml::CommentRangeMarker& m : p.comment_ranges) remap(map, m.id);
        for (oxml::CT_R& run : p.runs) remap_references(run);
      },
      remap_references);
}

void remap_paragraph_numbering_ids(Story& story, const IdMapU32& map) {
  for_each_story_paragraph(story, [&](oxml::CT_P& p) {
    // The properties may be shared: only one whose id the map changes is made its own.
    if (!p.properties || !std::as_const(p.properties)->num_id) return;
    if (const auto it = map.find(*std::as_const(p.properties)->num_id); it != map.end())
      p.properties->num_id = it->second;
  });
}

void remap_bookmark_ids_in_paragraph_xml(oxml::CT_P& paragraph, const IdMap32& map) {
  for (oxml::ParagraphFragment& fragment : paragraph.extra_xml) {
    std::string& xml = fragment.xml;
    if (!is_valid_utf8(xml)) continue;
    if (!xml.starts_with("<w:bookmarkStart ") && !xml.starts_with("<w:bookmarkEnd ")) continue;
    const size_t at = xml.find(kIdAttribute);
    if (at == std::string::npos) continue;
    const size_t begin = at + kIdAttribute.size();
    const size_t end = xml.find('"', begin);
    if (end == std::string::npos) continue;
    const auto id = parse_int<int32_t>(std::string_view(xml).substr(begin, end - begin));
    if (!id) continue;
    const auto mapped = map.find(*id);
    if (mapped == map.end()) continue;
    xml.replace(begin, end - begin, std::to_string(mapped->second));
  }
  // Kept as they were when the paragraph does not write and read back.
  (void)oxml::reparse_paragraph_xml(paragraph);
}

void sort_comments_by_id(std::vector<oxml::CommentEntry>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const oxml::CommentEntry& a, const oxml::CommentEntry& b) { return a.id < b.id; });
}

void sort_comments_extended_by_para_id(std::vector<oxml::CommentExEntry>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const oxml::CommentExEntry& a, const oxml::CommentExEntry& b) { return a.para_id < b.para_id; });
}

void sort_abstract_numberings_by_id(std::vector<oxml::CT_AbstractNum>& list) {
  std::stable_sort(list.begin(), list.end(), [](const oxml::CT_AbstractNum& a, const oxml::CT_AbstractNum& b) {
    return a.abstract_num_id < b.abstract_num_id;
  });
}

void sort_numbering_instances_by_id(std::vector<oxml::CT_Num>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const oxml::CT_Num& a, const oxml::CT_Num& b) { return a.num_id < b.num_id; });
}

}  // namespace tavro::document
