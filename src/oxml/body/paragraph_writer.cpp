// Tested by tests/cpp/oxml/body/paragraph_writer_test.cpp.
#include "oxml/body/paragraph_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/parse_int.h"
#include "oxml/common/detail/body_writing.h"
#include "oxml/section/page_setup.h"
#include "oxml/properties/paragraph_properties_writer.h"
#include "oxml/body/run_writer.h"
#include "oxml/content_control/content_control.h"
#include "oxml/content_control/content_control_writer.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/field/field_assembly.h"
#include "oxml/field/field_writer.h"
#include "oxml/math/office_math_writer.h"

namespace tavro::oxml {
namespace {

std::string hyperlink_element_name(const HyperlinkSpan& span) {
  return choose_namespace_prefix(span.extra_attributes, "w", "tavroW", kWordMainNamespace).first + ":hyperlink";
}

// The namespace w denoted inside the span, when its attributes bind w elsewhere.
std::optional<std::string> span_word_namespace(const HyperlinkSpan& span) {
  for (const auto& [name, value] : span.extra_attributes)
    if (name == "xmlns:w" && value != kWordMainNamespace) return value;
  return std::nullopt;
}

void write_hyperlink_start(xml::Writer& w, const HyperlinkSpan& span) {
  const auto [wp, declare_w] = choose_namespace_prefix(span.extra_attributes, "w", "tavroW", kWordMainNamespace);
  const auto [rp, declare_r] = choose_namespace_prefix(span.extra_attributes, "r", "tavroR", kRelationshipsNamespace);
  w.begin_tag(wp + ":hyperlink");
  if (declare_w) w.attribute("xmlns:" + wp, kWordMainNamespace);
  if (span.rel_id) {
    if (declare_r) w.attribute("xmlns:" + rp, kRelationshipsNamespace);
    w.attribute(rp + ":id", *span.rel_id);
  }
  if (span.anchor) w.attribute(wp + ":anchor", *span.anchor);
  if (span.tooltip) w.attribute(wp + ":tooltip", *span.tooltip);
  if (span.doc_location) w.attribute(wp + ":docLocation", *span.doc_location);
  w.attributes(span.extra_attributes);
  w.finish_start();
}

// Where the items of one kind stand: their indices ordered by run position (stable, so
// items at one position keep their order in the paragraph), for a paragraph long enough
// that looking over every item at every run position would cost their product.
template <class Key = size_t>
class ItemsByPosition {
 public:
  ItemsByPosition() = default;
  template <class Items, class Position>
  ItemsByPosition(const Items& items, Position position) {
    positions_.reserve(items.size());
    for (const auto& item : items) positions_.push_back(position(item));
    order_.resize(items.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) { return positions_[a] < positions_[b]; });
  }

  // The indices of the items at run position p, in their order in the paragraph.
  void at(const Key& p, std::vector<size_t>& out) const {
    out.clear();
    auto it = std::partition_point(order_.begin(), order_.end(), [&](size_t i) { return positions_[i] < p; });
    for (; it != order_.end() && positions_[*it] == p; ++it) out.push_back(*it);
  }

 private:
  std::vector<Key> positions_;
  std::vector<size_t> order_;
};

// Below this product of run positions and items, walks over every item at every
// position cost less than building the orders.
inline constexpr size_t kWalkedProduct = 1024;

// The retained children of a hyperlink at a run position, and its tracked changes
// anchored there (written from their raw XML), each after the fragments that preceded
// it in the source. A hyperlink of many runs in a paragraph of many tracked changes, or
// holding many kept children, has them found through orders built once.
class HyperlinkItems {
 public:
  explicit HyperlinkItems(const CT_P& p) : p_(p) {
    if (p.hyperlinks.empty()) return;
    size_t items = p.revisions.size();
    for (const HyperlinkSpan& s : p.hyperlinks) items += s.extra_xml.size();
    // Each run position of a span, each span's end and each run-less span looks.
    if ((p.runs.size() + p.hyperlinks.size() + 1) * items <= kWalkedProduct) return;
    indexed_ = true;
    changes_ = ItemsByPosition<std::pair<uint64_t, size_t>>(
        p.revisions, [](const ParagraphRevision& r) { return std::pair<uint64_t, size_t>(r.owner, r.run_index); });
    fragments_.resize(p.hyperlinks.size());
    for (size_t s = 0; s < p.hyperlinks.size(); ++s) {
      if (p.hyperlinks[s].extra_xml.empty()) continue;
      fragments_[s] =
          ItemsByPosition<>(p.hyperlinks[s].extra_xml, [](const HyperlinkFragment& f) { return f.run_offset; });
    }
  }

  // Those of span s at run position p.
  void write_at(xml::Writer& w, size_t s, size_t p) const {
    if (indexed_) return write_indexed_at(w, s, p);
    const HyperlinkSpan& span = p_.hyperlinks[s];
    std::vector<const CT_Revision*> changes;
    for (const ParagraphRevision& r : p_.revisions)
      if (r.run_index == p && r.owner == (s | kHyperlinkRevisionOwner)) changes.push_back(&r.revision);
    const size_t offset = p >= span.run_start ? p - span.run_start : 0;
    for (size_t k = 0; k <= changes.size(); ++k) {
      for (const HyperlinkFragment& f : span.extra_xml)
        if (f.run_offset == offset && std::min(f.revisions_before, changes.size()) == k) w.append_raw(f.xml);
      if (k < changes.size()) w.append_raw(changes[k]->raw_xml);
    }
  }

 private:
  // write_at through the orders: the same items in the same order. At one position the
  // fragments go, in their order in the span, before the change they were read before.
  void write_indexed_at(xml::Writer& w, size_t s, size_t p) const {
    const HyperlinkSpan& span = p_.hyperlinks[s];
    changes_.at({s | kHyperlinkRevisionOwner, p}, changes_scratch_);
    const size_t count = changes_scratch_.size();
    const size_t offset = p >= span.run_start ? p - span.run_start : 0;
    fragments_[s].at(offset, fragments_scratch_);
    const auto place = [&](size_t i) { return std::min(span.extra_xml[i].revisions_before, count); };
    std::stable_sort(fragments_scratch_.begin(), fragments_scratch_.end(),
                     [&](size_t a, size_t b) { return place(a) < place(b); });
    size_t next = 0;
    for (size_t k = 0; k <= count; ++k) {
      for (; next < fragments_scratch_.size() && place(fragments_scratch_[next]) == k; ++next)
        w.append_raw(span.extra_xml[fragments_scratch_[next]].xml);
      if (k < count) w.append_raw(p_.revisions[changes_scratch_[k]].revision.raw_xml);
    }
  }

  const CT_P& p_;
  bool indexed_ = false;
  ItemsByPosition<std::pair<uint64_t, size_t>> changes_;  // by owner, then run position
  std::vector<ItemsByPosition<>> fragments_;               // of each span, by run offset
  mutable std::vector<size_t> changes_scratch_, fragments_scratch_;
};

void write_whole_hyperlink(xml::Writer& w, const CT_P& paragraph, const HyperlinkItems& links, size_t s, size_t p) {
  const HyperlinkSpan& span = paragraph.hyperlinks[s];
  write_hyperlink_start(w, span);
  links.write_at(w, s, p);
  w.end(hyperlink_element_name(span));
}

class ParagraphItems {
 public:
  ParagraphItems(const CT_P& p, const HyperlinkItems& links) : p_(p), links_(links) {
    const size_t items = p.extra_xml.size() + p.comment_ranges.size() + p.equations.size() +
                         p.content_controls.size() + p.hyperlinks.size();
    if ((p.runs.size() + 1) * items <= kWalkedProduct) return;
    indexed_ = true;
    fragments_ = ItemsByPosition<>(p.extra_xml, [](const ParagraphFragment& f) { return f.run_index; });
    comments_ = ItemsByPosition<>(p.comment_ranges, [](const CommentRangeMarker& m) { return m.run_index; });
    equations_ = ItemsByPosition<>(p.equations, [](const ParagraphEquation& e) { return e.run_index; });
    controls_ = ItemsByPosition<>(p.content_controls, [](const ParagraphContentControl& c) { return c.run_index; });
    // A hyperlink without runs stands at one position; the others at none.
    empty_spans_ = ItemsByPosition<>(p.hyperlinks, [](const HyperlinkSpan& s) {
      return s.run_start == s.run_end ? s.run_start : SIZE_MAX;
    });
  }

  // The comment markers and fragments of run position p, each fragment possibly
  // replaced by the equation read from it, the run-less hyperlink or the content control
  // whose source it is.
  Result<void, xml::OxmlError> write_at(xml::Writer& w, size_t p) const {
    if (indexed_) return write_indexed_at(w, p);
    std::vector<size_t> fragments;
    for (size_t i = 0; i < p_.extra_xml.size(); ++i)
      if (p_.extra_xml[i].run_index == p) fragments.push_back(i);
    const size_t count = fragments.size();
    for (size_t k = 0; k <= count; ++k) {
      for (const CommentRangeMarker& m : p_.comment_ranges) {
        if (m.run_index != p || std::min(m.raw_before, count) != k) continue;
        write_comment_marker(w, m);
      }
      if (k == count) break;
      if (const ParagraphEquation* eq = equation_at(p, k)) {
        TAVRO_TRY(write_office_math_content(w, eq->content));
      } else if (const CT_Sdt* control = control_at(p, k)) {
        TAVRO_TRY(write_content_control(w, *control));
      } else if (const std::optional<size_t> span = runless_span_at(p, k)) {
        write_runless_span(w, *span, p);
      } else {
        w.append_raw(p_.extra_xml[fragments[k]].xml);
      }
    }
    return Ok{};
  }

  void write_empty_hyperlinks_at(xml::Writer& w, size_t p) const {
    if (indexed_) {
      empty_spans_.at(p, scratch_);
      for (const size_t i : scratch_)
        if (!p_.hyperlinks[i].preserved_raw_before) write_whole_hyperlink(w, p_, links_, i, p);
      return;
    }
    for (size_t i = 0; i < p_.hyperlinks.size(); ++i) {
      const HyperlinkSpan& s = p_.hyperlinks[i];
      if (s.run_start == p && s.run_end == p && !s.preserved_raw_before) write_whole_hyperlink(w, p_, links_, i, p);
    }
  }

 private:
  static void write_comment_marker(xml::Writer& w, const CommentRangeMarker& m) {
    w.begin_tag(m.kind == CommentRangeMarker::Kind::Start ? "w:commentRangeStart" : "w:commentRangeEnd");
    w.attribute("w:id", std::to_string(m.id));
    detail::write_extra_attributes(w, m.extra_attributes);
    w.finish_empty();
  }

  // Written as the fragment was: inline, without indentation of its own.
  void write_runless_span(xml::Writer& w, size_t span, size_t p) const {
    std::string buffer;
    xml::Writer inner(buffer);
    write_whole_hyperlink(inner, p_, links_, span, p);
    w.append_raw(buffer);
  }

  // write_at through the orders: the same items in the same order, each looked at once.
  // At one position, the markers go by the fragment they stand before and the
  // replacements by the fragment they replace, the first in paragraph order winning as
  // the walks above find it.
  Result<void, xml::OxmlError> write_indexed_at(xml::Writer& w, size_t p) const {
    std::vector<size_t> fragments;
    fragments_.at(p, fragments);
    const size_t count = fragments.size();
    std::vector<size_t> comments;
    comments_.at(p, comments);
    const auto place = [&](size_t i) { return std::min(p_.comment_ranges[i].raw_before, count); };
    std::stable_sort(comments.begin(), comments.end(), [&](size_t a, size_t b) { return place(a) < place(b); });
    std::vector<size_t> equations;
    equations_.at(p, equations);
    const auto equation_place = [&](size_t i) { return p_.equations[i].fragment_index; };
    std::stable_sort(equations.begin(), equations.end(),
                     [&](size_t a, size_t b) { return equation_place(a) < equation_place(b); });
    std::vector<size_t> controls;
    controls_.at(p, controls);
    const auto control_place = [&](size_t i) { return p_.content_controls[i].raw_before; };
    std::stable_sort(controls.begin(), controls.end(),
                     [&](size_t a, size_t b) { return control_place(a) < control_place(b); });
    std::vector<size_t> spans;
    empty_spans_.at(p, spans);
    std::erase_if(spans, [&](size_t i) { return !p_.hyperlinks[i].preserved_raw_before; });
    const auto span_place = [&](size_t i) { return *p_.hyperlinks[i].preserved_raw_before; };
    std::stable_sort(spans.begin(), spans.end(), [&](size_t a, size_t b) { return span_place(a) < span_place(b); });

    // The first of `list` from `next` on whose place is k, moving `next` past those before.
    const auto first_at = [](const std::vector<size_t>& list, size_t& next, size_t k, const auto& place_of) {
      while (next < list.size() && place_of(list[next]) < k) ++next;
      return next < list.size() && place_of(list[next]) == k ? std::optional<size_t>(list[next]) : std::nullopt;
    };
    size_t next_comment = 0, next_equation = 0, next_control = 0, next_span = 0;
    for (size_t k = 0; k <= count; ++k) {
      for (; next_comment < comments.size() && place(comments[next_comment]) == k; ++next_comment)
        write_comment_marker(w, p_.comment_ranges[comments[next_comment]]);
      if (k == count) break;
      if (const auto eq = first_at(equations, next_equation, k, equation_place)) {
        TAVRO_TRY(write_office_math_content(w, p_.equations[*eq].content));
      } else if (const auto control = first_at(controls, next_control, k, control_place)) {
        TAVRO_TRY(write_content_control(w, *p_.content_controls[*control].control));
      } else if (const auto span = first_at(spans, next_span, k, span_place)) {
        write_runless_span(w, *span, p);
      } else {
        w.append_raw(p_.extra_xml[fragments[k]].xml);
      }
    }
    return Ok{};
  }

  // The equation read from fragment k at run position p; it is written in its place.
  const ParagraphEquation* equation_at(size_t p, size_t k) const {
    for (const ParagraphEquation& e : p_.equations)
      if (e.run_index == p && e.fragment_index == k) return &e;
    return nullptr;
  }

  const CT_Sdt* control_at(size_t p, size_t k) const {
    for (const ParagraphContentControl& c : p_.content_controls)
      if (c.run_index == p && c.raw_before == k) return &*c.control;
    return nullptr;
  }

  std::optional<size_t> runless_span_at(size_t p, size_t k) const {
    for (size_t i = 0; i < p_.hyperlinks.size(); ++i) {
      const HyperlinkSpan& s = p_.hyperlinks[i];
      if (s.run_start == p && s.run_end == p && s.preserved_raw_before == k) return i;
    }
    return std::nullopt;
  }

  const CT_P& p_;
  const HyperlinkItems& links_;
  bool indexed_ = false;
  ItemsByPosition<> fragments_, comments_, equations_, controls_, empty_spans_;
  mutable std::vector<size_t> scratch_;
};

}  // namespace

std::pair<std::string, bool> choose_namespace_prefix(const std::vector<std::pair<std::string, std::string>>& attributes,
                                                     std::string_view canonical, std::string_view fallback,
                                                     std::string_view uri) {
  const std::string own = "xmlns:" + std::string(canonical);
  const auto found = std::find_if(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == own; });
  if (found == attributes.end() || found->second == uri) return {std::string(canonical), false};
  // Which of fallback, fallback1, fallback2, ... the attributes declare, in one pass: a
  // start tag declaring thousands of them must not be searched once per candidate. Only
  // the first attributes.size() + 1 candidates can matter.
  const std::string stem = "xmlns:" + std::string(fallback);
  std::vector<bool> taken(attributes.size() + 1, false);
  for (const auto& a : attributes) {
    const std::string_view name = a.first;
    if (!name.starts_with(stem)) continue;
    const std::string_view digits = name.substr(stem.size());
    if (digits.empty()) {
      taken[0] = true;
      continue;
    }
    // The candidates' suffixes are written by std::to_string: no sign, no leading zero.
    if (digits.front() < '1' || digits.front() > '9') continue;
    const Result<uint32_t, ParseIntError> n = parse_int<uint32_t>(digits);
    if (n && *n < taken.size()) taken[*n] = true;
  }
  size_t n = 0;
  while (n < taken.size() && taken[n]) ++n;
  return {n == 0 ? std::string(fallback) : std::string(fallback) + std::to_string(n), true};
}

Result<void, xml::OxmlError> write_paragraph(xml::Writer& writer, const CT_P& paragraph,
                                             const std::optional<std::string>& paragraph_id) {
  if (!paragraph_id && !paragraph.properties && paragraph.runs.empty() && paragraph.hyperlinks.empty() &&
      paragraph.comment_ranges.empty() && paragraph.bookmark_markers.empty() && paragraph.extra_xml.empty() &&
      paragraph.revisions.empty() && paragraph.equations.empty() && paragraph.content_controls.empty()) {
    writer.begin_tag("w:p");
    write_start_tag_attributes(writer, paragraph.extra_attributes);
    writer.finish_empty();
    return Ok{};
  }
  writer.begin_tag("w:p");
  if (paragraph_id) writer.attribute("w14:paraId", *paragraph_id);
  write_start_tag_attributes(writer, paragraph.extra_attributes, paragraph_id ? "w14:paraId" : "");
  writer.finish_start();
  if (paragraph.properties) TAVRO_TRY(write_paragraph_properties(writer, *paragraph.properties));

  std::unordered_map<size_t, size_t> span_of_run;
  for (size_t s = 0; s < paragraph.hyperlinks.size(); ++s) {
    const HyperlinkSpan& span = paragraph.hyperlinks[s];
    for (size_t i = span.run_start; i < span.run_end && i < paragraph.runs.size(); ++i) span_of_run[i] = s;
  }
  const HyperlinkItems links(paragraph);
  const ParagraphItems items(paragraph, links);
  constexpr size_t kNoSpan = SIZE_MAX;
  size_t open = kNoSpan;
  std::optional<std::string> open_word_namespace;
  const std::optional<std::string> outside_spans;
  const size_t n = paragraph.runs.size();
  for (size_t p = 0; p < n; ++p) {
    const auto found = span_of_run.find(p);
    const size_t s = found == span_of_run.end() ? kNoSpan : found->second;
    if (open != kNoSpan && s != open) {
      links.write_at(writer, open, p);
      writer.end(hyperlink_element_name(paragraph.hyperlinks[open]));
      open = kNoSpan;
    }
    TAVRO_TRY(items.write_at(writer, p));
    items.write_empty_hyperlinks_at(writer, p);
    const std::optional<std::string>* word_namespace = &outside_spans;
    if (s != kNoSpan) {
      const HyperlinkSpan& span = paragraph.hyperlinks[s];
      if (open != s) {
        write_hyperlink_start(writer, span);
        open = s;
        // Once a span: its attributes may be many, and so may its runs.
        open_word_namespace = span_word_namespace(span);
      }
      links.write_at(writer, s, p);
      word_namespace = &open_word_namespace;
    }
    if (const Field* field = sole_field_of(paragraph.runs[p])) {
      TAVRO_TRY(write_field(writer, *field, paragraph.runs[p].properties, *word_namespace));
    } else {
      TAVRO_TRY(write_run(writer, paragraph.runs[p], *word_namespace));
    }
  }
  if (open != kNoSpan) {
    links.write_at(writer, open, n);
    writer.end(hyperlink_element_name(paragraph.hyperlinks[open]));
  }
  TAVRO_TRY(items.write_at(writer, n));
  items.write_empty_hyperlinks_at(writer, n);
  writer.end("w:p");
  return Ok{};
}

}  // namespace tavro::oxml
