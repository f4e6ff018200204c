// lay_out_section_headers_footers: the header and footer set of one section: every
// header and footer reference of the section whose story the layout input holds,
// laid out at the section's text width into its variant (default, first, even).
// Tested by tests/cpp/layout/header/header_footer_pages_test.cpp.
//
// References are taken in their order; a second story of one variant appends its
// blocks to the first's and the variant keeps the first watermark met. A
// reference whose story the input lacks is skipped (the input completed each section's
// references with those inherited from earlier sections, and left an even header
// empty on purpose where even pages show none).
//
// Each story is laid out against its own copy of the run's registry whose list
// counters and list contexts start empty, so numbering in a header neither continues
// the body's lists nor changes them; afterwards the story's bookmark sources and list
// contexts by bookmark and by source id join the run's registry, so that a bookmark
// in a header can be the target of a cross-reference elsewhere.
//
//   HeaderFooterMemo memo;
//   TAVRO_ASSIGN_OR_RETURN(HeaderFooterSet set,
//       lay_out_section_headers_footers(section, geometry, input.even_and_odd_headers, memo, context, images));
#ifndef TAVRO_LAYOUT_HEADER_SECTION_HEADER_FOOTERS_H_
#define TAVRO_LAYOUT_HEADER_SECTION_HEADER_FOOTERS_H_

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "document/text_layout_error.h"
#include "layout/flow/detail/block_context.h"
#include "layout/flow/flow_item.h"
#include "layout/flow/image_table.h"
#include "layout/flow/page_geometry.h"
#include "layout/header/header_footer_story.h"
#include "layout/paragraph/paragraph_layout_registry.h"
#include "oxml/section/section_properties.h"

namespace tavro::layout {

// A reference that showed a story: its variant and its section, copied whole.
struct HeaderFooterUse {
  oxml::HdrFtrType variant = oxml::HdrFtrType::Default;
  oxml::CT_SectPr section;
  friend bool operator==(const HeaderFooterUse&, const HeaderFooterUse&) = default;
};

// At most this many uses are recorded for one story; a story shown by more is not kept,
// so that recording and checking them stays linear in the references.
inline constexpr std::size_t kHeaderFooterUsesMax = 64;

// What a story kept from an earlier run was laid out from, besides its memo key: a
// later run takes it for a reference only when the part is equal field by field and
// writes the same bytes, and the reference's variant and section are among its uses.
struct HeaderFooterCacheKey {
  oxml::CT_HdrFtr part;
  std::string part_xml;  // write_header_footer_part, root "w:hdr" or "w:ftr"
  std::vector<HeaderFooterUse> uses;
};

// The stories laid out so far in a run, so that sections of equal geometry share them:
// by (relationship id, header, page geometry), each laid out once; those whose layout
// appended a diagnostic (a story taken again in a later run would not repeat it); the
// references that showed each; and, for the stories taken from an earlier run, their
// cache keys, checked at each reference that would show them.
class HeaderFooterMemo {
 public:
  using Key = std::tuple<std::string, bool, double, double, double, double, double, double>;
  std::map<Key, std::shared_ptr<const HeaderFooterStory>> stories;
  std::set<Key> diagnosed;
  std::map<Key, std::vector<HeaderFooterUse>> uses;
  std::map<Key, std::shared_ptr<const HeaderFooterCacheKey>> kept;
  std::set<Key> kept_parts_checked;  // of `kept`, those whose part the run has compared
};

// The registry a story is laid out with: the run's, its list counters and list
// contexts by source id emptied.
ParagraphLayoutRegistry copy_registry_for_story(const ParagraphLayoutRegistry& registry);

// What a story's layout recorded that the run keeps (above).
void merge_registry_tables(ParagraphLayoutRegistry& run, ParagraphLayoutRegistry&& story);

// `context.registry` is the run's. A null section has no headers or footers.
// Errors: those of lay_out_header_footer_story; the first ends the section.
[[nodiscard]] Result<HeaderFooterSet, document::TextLayoutError> lay_out_section_headers_footers(
    const oxml::CT_SectPr* section, const PageGeometry& geometry, bool even_and_odd_headers, HeaderFooterMemo& memo,
    detail::BlockContext& context, const ImageTable& images);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_HEADER_SECTION_HEADER_FOOTERS_H_
