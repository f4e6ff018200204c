// Tested by tests/cpp/layout/cache/layout_snapshot_test.cpp.
#include "layout/cache/layout_snapshot.h"

#include <limits>
#include <variant>

#include "core/unicode.h"

namespace tavro::layout {
namespace {

// Decides whether layouts kept from an earlier run still apply, by holding a copy of that run's
// input without the body's items and comparing the next input with it. A run starts by asking the
// two match functions, and a successful one that found a difference ends by building a new
// snapshot. Section properties sit inside body paragraphs, so they are copied out into a list of
// their own, in body order. The retained text pairs travel with the snapshot under a limit on
// entries and bytes, but take no part in the matching.
std::vector<oxml::CT_SectPr> snapshot_sections_of(const oxml::CT_Body& body) {
  std::vector<oxml::CT_SectPr> sections;
  for (const oxml::BodyItem& item : body.items) {
    const auto* paragraph = std::get_if<oxml::CT_P>(&item);
    if (paragraph && paragraph->properties && paragraph->properties->sect_pr) {
      sections.push_back(*paragraph->properties->sect_pr);
    }
  }
  return sections;
}

// The members that every block's layout may read, compared with the body's items and
// the notes left out.
bool snapshot_members_equal(const LayoutInput& a, const LayoutInput& b) {
  // The body is compared part by part because the snapshot's copy lacks its items. A member that
  // layout reads has to appear both here and in build_retained_snapshot, or a change to it would
  // leave stale layouts in use.
  const oxml::DocumentBody& x = a.body;
  const oxml::DocumentBody& y = b.body;
  return a.styles == b.styles && a.numbering == b.numbering && a.theme == b.theme &&
         a.theme_colours == b.theme_colours && a.major_latin_typeface == b.major_latin_typeface &&
         a.minor_latin_typeface == b.minor_latin_typeface && a.math_properties == b.math_properties &&
         a.auto_hyphenation == b.auto_hyphenation && a.even_and_odd_headers == b.even_and_odd_headers &&
         a.core_properties == b.core_properties && a.embedded_fonts == b.embedded_fonts &&
         a.headers == b.headers && a.footers == b.footers && a.images == b.images && a.charts == b.charts &&
         a.hyperlink_targets == b.hyperlink_targets && a.colour_map == b.colour_map &&
         a.revision_markup == b.revision_markup && x.body.attributes == y.body.attributes &&
         x.body.section_properties == y.body.section_properties && x.extra_namespaces == y.extra_namespaces &&
         x.root_attributes == y.root_attributes && x.background == y.background && x.extra_xml == y.extra_xml &&
         x.after_body_xml == y.after_body_xml;
}

}  // namespace

// Bytes charged for a pair: the first text, its lowercase form and the second text twice. "Ab"
// with "xyz" gives 2 + 2 + 3 + 3 = 10.
std::uint64_t retained_pair_estimate(const TextPair& pair) {
  const auto add = [](std::uint64_t a, std::uint64_t b) {
    // Stops at the largest value instead of wrapping to a small one that would pass the limit.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
  };
  std::uint64_t estimate = pair.first.size();
  estimate = add(estimate, to_lower_full(pair.first).size());
  estimate = add(estimate, pair.second.size());
  return add(estimate, pair.second.size());
}

// Keeps a leading run of the pairs: the first one that does not fit ends it, even if later ones
// are smaller.
std::vector<TextPair> bound_retained_pairs(const std::vector<TextPair>& pairs) {
  std::vector<TextPair> kept;
  std::uint64_t total = 0;
  for (const TextPair& pair : pairs) {
    if (kept.size() == kRetainedPairsMaxEntries) break;
    const std::uint64_t estimate = retained_pair_estimate(pair);
    // `total` never exceeds the limit, so the subtraction cannot wrap.
    if (estimate > kRetainedPairsMaxBytes - total) break;
    total += estimate;
    kept.push_back(pair);
  }
  return kept;
}

LayoutSnapshot build_retained_snapshot(const LayoutInput& input, const std::vector<TextPair>& pairs,
                                       bool wrapping_anchors) {
  LayoutSnapshot snapshot;
  // Worked out from the body's blocks, which the snapshot does not keep, so the result itself is
  // stored.
  snapshot.wrapping_anchors = wrapping_anchors;
  snapshot.retained_pairs = bound_retained_pairs(pairs);
  LayoutInput& copy = snapshot.input;
  copy.styles = input.styles;
  copy.numbering = input.numbering;
  copy.body = body_without_items(input.body);
  copy.theme = input.theme;
  copy.theme_colours = input.theme_colours;
  copy.major_latin_typeface = input.major_latin_typeface;
  copy.minor_latin_typeface = input.minor_latin_typeface;
  copy.math_properties = input.math_properties;
  copy.auto_hyphenation = input.auto_hyphenation;
  copy.even_and_odd_headers = input.even_and_odd_headers;
  copy.core_properties = input.core_properties;
  copy.embedded_fonts = input.embedded_fonts;
  copy.headers = input.headers;
  copy.footers = input.footers;
  copy.images = input.images;
  copy.charts = input.charts;
  copy.hyperlink_targets = input.hyperlink_targets;
  copy.footnotes = input.footnotes;
  copy.endnotes = input.endnotes;
  copy.colour_map = input.colour_map;
  copy.revision_markup = input.revision_markup;
  // Read from the input, since the copy's body has no items left to find them in.
  snapshot.sections = snapshot_sections_of(input.body.body);
  return snapshot;
}

bool snapshot_inputs_match(const LayoutSnapshot& snapshot, const LayoutInput& input, bool wrapping_anchors) {
  if (snapshot.wrapping_anchors != wrapping_anchors || !snapshot_members_equal(snapshot.input, input)) return false;
  // The sections in body order, counted and compared without copying them.
  std::size_t next = 0;
  for (const oxml::BodyItem& item : input.body.body.items) {
    const auto* paragraph = std::get_if<oxml::CT_P>(&item);
    if (!paragraph || !paragraph->properties || !paragraph->properties->sect_pr) continue;
    // The bound is checked first, as the body may now have more sections than the snapshot.
    if (next >= snapshot.sections.size() || !(snapshot.sections[next] == *paragraph->properties->sect_pr)) {
      return false;
    }
    ++next;
  }
  // Catches sections removed from the end: two stored and one found leaves `next` at 1, no match.
  return next == snapshot.sections.size();
}

// Asked apart from the other inputs because changed notes only rule out restarting and moving kept
// headers and footers to new ids; cached paragraphs and tables stay usable.
bool snapshot_stories_match(const LayoutSnapshot& snapshot, const LayoutInput& input) {
  return snapshot.input.footnotes == input.footnotes && snapshot.input.endnotes == input.endnotes;
}

}  // namespace tavro::layout
