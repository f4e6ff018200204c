// The border edges read lately in one part, for the border sets after them: the sets of
// a part repeat the edges of the sets before them (a table style's overrides draw their
// sides alike, in the style's colour), not only their own. The cell margin edges
// (w:tblCellMar, w:tcMar) are held alike: table styles give their cells the same
// margins, and a set its top and bottom, its left and right. Internal to src/oxml; tested
// by tests/cpp/oxml/table/table_borders_test.cpp and styles_corpus_test.cpp.
//
// Exactness. What an edge reads as, and its scope, are a function of its bytes past its
// name, the scope of its set and the bindings its kept attributes are completed with.
// Edges are held only while every set reads under one scope list (its very list, held
// here so that it is neither freed nor changed meanwhile) with no bindings: the sets of
// a styles part, whose tags declare nothing as a rule, share the root's. An edge that
// declares something, or whose reading failed, is never held.
//
// A memo is active only inside a RecentEdgesScope (one per part read, on the reading
// thread); a RecentEdgesOff keeps it from being found, for the checks that compare a
// reading with one that shares nothing.
//
//   detail::RecentEdgesScope recent_edges;  // while the part is read
#ifndef TAVRO_OXML_TABLE_DETAIL_RECENT_EDGES_H_
#define TAVRO_OXML_TABLE_DETAIL_RECENT_EDGES_H_

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "oxml/common/detail/thread_scope.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/word_prefix_scope.h"

namespace tavro::oxml::detail {

// Whether two spans of an edge's attributes hold the same bytes: sizes first, then
// in place, where the operator's three-way compare was a call for every edge held (most
// differ in size).
inline bool same_edge_bytes(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

class RecentEdges {
 public:
  // How many edges are held: the last ones read that differ (four held nearly every
  // repeat of the corpus's styles parts, eight a few more).
  static constexpr size_t kEdges = 8;

  // Whether the edges held serve a set read under `scope` with `bindings`; when they do
  // not but could, they are dropped and the memo serves that scope from now on.
  bool serves(const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings) {
    if (!bindings.empty()) return false;
    if (!scope_.shares_entries_with(scope)) {
      scope_ = scope;
      count_ = 0;
      next_ = 0;
      margin_count_ = 0;
      margin_next_ = 0;
    }
    return true;
  }

  // A margin edge that was modelled: its width and every attribute but w:w.
  struct Margin {
    Twips width;
    std::vector<ExtraAttribute> attributes;
  };
  // The margin edge modelled from `attributes` (the bytes past its name), or null.
  const Margin* find_margin(std::string_view attributes) const {
    for (size_t i = 0; i < margin_count_; ++i)
      if (same_edge_bytes(margins_[i].attributes, attributes)) return &margins_[i].margin;
    return nullptr;
  }
  // Holds the margin edge modelled without fault from `attributes`, which declare
  // nothing, in place of the one held longest.
  void remember_margin(std::string_view attributes, Twips width, const std::vector<ExtraAttribute>& kept) {
    HeldMargin& h = margins_[margin_next_];
    h.attributes.assign(attributes);
    h.margin.width = width;
    h.margin.attributes = kept;
    margin_next_ = (margin_next_ + 1) % kEdges;
    if (margin_count_ < kEdges) ++margin_count_;
  }

  // The edge read from `attributes` (the bytes past an edge's name), or null.
  const CT_BorderEdge* find(std::string_view attributes) const {
    for (size_t i = 0; i < count_; ++i)
      if (same_edge_bytes(held_[i].attributes, attributes)) return &held_[i].edge;
    return nullptr;
  }

  // Holds `edge`, read without fault from `attributes`, which declare nothing, in place
  // of the edge held longest.
  void remember(std::string_view attributes, const CT_BorderEdge& edge) {
    Held& h = held_[next_];
    h.attributes.assign(attributes);
    h.edge = edge;
    next_ = (next_ + 1) % kEdges;
    if (count_ < kEdges) ++count_;
  }

 private:
  struct Held {
    std::string attributes;
    CT_BorderEdge edge;
  };
  struct HeldMargin {
    std::string attributes;
    Margin margin;
  };
  WordPrefixScope scope_;  // the list every held edge was read under
  std::array<Held, kEdges> held_;
  size_t count_ = 0;
  size_t next_ = 0;  // where the next edge goes
  std::array<HeldMargin, kEdges> margins_;
  size_t margin_count_ = 0;
  size_t margin_next_ = 0;
};

using RecentEdgesScope = ThreadScope<RecentEdges>;
using RecentEdgesOff = ThreadScopeOff<RecentEdges>;

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_TABLE_DETAIL_RECENT_EDGES_H_
