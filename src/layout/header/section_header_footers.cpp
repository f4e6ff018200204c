// Tested by tests/cpp/layout/header/header_footer_pages_test.cpp.
#include "layout/header/section_header_footers.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "oxml/header_footer/header_footer_part_writer.h"

namespace tavro::layout {
namespace {

HeaderFooterVariant* variant_of(HeaderFooterSet& set, oxml::HdrFtrType type) {
  switch (type) {
    case oxml::HdrFtrType::Default: return &set.default_variant;
    case oxml::HdrFtrType::First: return &set.first;
    case oxml::HdrFtrType::Even: return &set.even;
  }
  return &set.default_variant;
}

// `more`'s blocks appended to `slot`'s story; the first watermark of the two stays.
void append_story(std::shared_ptr<const HeaderFooterStory>& slot, std::shared_ptr<const HeaderFooterStory> more) {
  if (!slot) {
    slot = std::move(more);
    return;
  }
  auto joined = std::make_shared<HeaderFooterStory>(*slot);
  joined->blocks.insert(joined->blocks.end(), more->blocks.begin(), more->blocks.end());
  if (!joined->watermark) joined->watermark = more->watermark;
  slot = std::move(joined);
}

// Whether a story kept from an earlier run under this memo key was laid out from
// `part` and for a reference of this variant in this section; the part, the same for
// every reference of the run, is compared (and written) once.
bool kept_story_applies(HeaderFooterMemo& memo, const HeaderFooterMemo::Key& memo_key,
                        const HeaderFooterCacheKey& key, const oxml::CT_HdrFtr& part, bool header,
                        oxml::HdrFtrType variant, const oxml::CT_SectPr& section) {
  const bool used = std::any_of(key.uses.begin(), key.uses.end(), [&](const HeaderFooterUse& use) {
    return use.variant == variant && use.section == section;
  });
  if (!used) return false;
  if (memo.kept_parts_checked.count(memo_key) != 0) return true;
  if (!(key.part == part)) return false;
  auto xml = oxml::write_header_footer_part(part, header ? oxml::CT_HdrFtr::kHeaderXmlName
                                                         : oxml::CT_HdrFtr::kFooterXmlName);
  if (!xml || *xml != key.part_xml) return false;
  memo.kept_parts_checked.insert(memo_key);
  return true;
}

}  // namespace

ParagraphLayoutRegistry copy_registry_for_story(const ParagraphLayoutRegistry& registry) {
  ParagraphLayoutRegistry copy = registry;
  copy.list_counters.clear();
  copy.list_contexts_by_source_id.clear();
  return copy;
}

void merge_registry_tables(ParagraphLayoutRegistry& run, ParagraphLayoutRegistry&& story) {
  for (auto& [name, id] : story.bookmark_sources) run.bookmark_sources.insert_or_assign(name, id);
  for (auto& [name, list] : story.list_contexts_by_bookmark) {
    run.list_contexts_by_bookmark.insert_or_assign(name, std::move(list));
  }
  for (auto& [id, list] : story.list_contexts_by_source_id) {
    run.list_contexts_by_source_id.insert_or_assign(id, std::move(list));
  }
  // The body's source ids are the run's own, copied into the story unchanged: a
  // story's paragraphs are never the body's.
  // Styles resolved for the story serve the body as well.
  run.styles = std::move(story.styles);
}

Result<HeaderFooterSet, document::TextLayoutError> lay_out_section_headers_footers(
    const oxml::CT_SectPr* section, const PageGeometry& geometry, bool even_and_odd_headers, HeaderFooterMemo& memo,
    detail::BlockContext& context, const ImageTable& images) {
  HeaderFooterSet set;
  set.even_and_odd_headers = even_and_odd_headers;
  if (!section) return set;
  for (bool header : {true, false}) {
    for (const oxml::HdrFtrRef& ref : header ? section->header_refs : section->footer_refs) {
      const oxml::CT_HdrFtr* part = header ? context.input.header(ref.rel_id) : context.input.footer(ref.rel_id);
      if (!part) continue;
      const HeaderFooterMemo::Key key{ref.rel_id,      header,          geometry.width, geometry.height,
                                      geometry.top,    geometry.right,  geometry.bottom, geometry.left};
      auto found = memo.stories.find(key);
      if (found != memo.stories.end()) {
        auto kept = memo.kept.find(key);
        if (kept != memo.kept.end() &&
            !kept_story_applies(memo, key, *kept->second, *part, header, ref.hdr_ftr_type, *section)) {
          // Laid out anew, for this reference and every later one of the run.
          memo.kept.erase(kept);
          memo.stories.erase(found);
          memo.uses.erase(key);
          found = memo.stories.end();
        }
      }
      if (found == memo.stories.end()) {
        ParagraphLayoutRegistry registry = copy_registry_for_story(context.registry);
        detail::BlockContext story_context{context.input, context.objects,     context.fonts,
                                           registry,      context.diagnostics, context.sources};
        StoryPlacement placement{header, ref.rel_id, geometry.text_width(), geometry};
        const std::size_t diagnostics_before = context.diagnostics.size();
        TAVRO_ASSIGN_OR_RETURN(HeaderFooterStory story,
                               lay_out_header_footer_story(*part, placement, story_context, images));
        if (context.diagnostics.size() != diagnostics_before) memo.diagnosed.insert(key);
        merge_registry_tables(context.registry, std::move(registry));
        found = memo.stories.emplace(key, std::make_shared<const HeaderFooterStory>(std::move(story))).first;
      }
      std::vector<HeaderFooterUse>& uses = memo.uses[key];
      HeaderFooterUse use{ref.hdr_ftr_type, *section};
      if (uses.size() <= kHeaderFooterUsesMax && std::find(uses.begin(), uses.end(), use) == uses.end()) {
        uses.push_back(std::move(use));  // one past the bound marks a story shown by too many
      }
      HeaderFooterVariant* variant = variant_of(set, ref.hdr_ftr_type);
      append_story(header ? variant->header : variant->footer, found->second);
    }
  }
  return set;
}

}  // namespace tavro::layout
