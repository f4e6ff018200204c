// Tested by tests/cpp/layout/cache/retained_header_footers_test.cpp.
#include "layout/cache/retained_header_footers.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <variant>

#include "layout/cache/block_cache_safety.h"
#include "layout/cache/paragraph_reuse_cache.h"
#include "layout/cache/restart_cache.h"
#include "oxml/header_footer/header_footer_part_writer.h"

namespace tavro::layout {
namespace {

// Decides whether a laid-out header or footer may be carried into the next run, builds the key it
// is carried under and estimates the bytes it holds. header_footer_part_is_retainable walks the
// runs of a part and passes each retained fragment to is_vml_watermark_fragment, which reads just
// the start tag by hand. header_footer_cache_key returns the key already in the memo or makes a
// new one around a copy of the part. header_footer_story_cost needs that key, since it measures
// the copy and the written bytes inside it. Nothing here changes the memo or the part.
constexpr std::string_view kMainNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// The four characters XML counts as white space; any other character, a no-break space included,
// is read as part of a name.
bool retained_is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool main_namespace_bound_elsewhere(const oxml::RootAttributeList& declarations) {
  return std::any_of(declarations.begin(), declarations.end(), [](const auto& declaration) {
    // A default xmlns bound to the main namespace counts as elsewhere too, since its name is not
    // xmlns:w.
    return declaration.first != "xmlns:w" && declaration.second == kMainNamespace;
  });
}

bool prefix_declared_for_main_namespace(const oxml::RootAttributeList& declarations, std::string_view prefix) {
  return std::any_of(declarations.begin(), declarations.end(), [&](const auto& declaration) {
    const std::string_view name = declaration.first;
    // 6 is the length of "xmlns:". The size test comes first so that substr(6) cannot start past
    // the end of a short name; prefix "wp" needs a name of 8 characters.
    return name.size() == 6 + prefix.size() && name.substr(0, 6) == "xmlns:" && name.substr(6) == prefix &&
           declaration.second == kMainNamespace;
  });
}

}  // namespace

bool is_vml_watermark_fragment(std::string_view fragment, const oxml::RootAttributeList& declarations) {
  std::size_t at = 0;
  while (at < fragment.size() && retained_is_space(fragment[at])) ++at;
  if (at >= fragment.size() || fragment[at] != '<') return false;
  const std::size_t name_start = ++at;
  while (at < fragment.size() && !retained_is_space(fragment[at]) && fragment[at] != '/' && fragment[at] != '>') ++at;
  if (at >= fragment.size()) return false;  // the name runs to the end of the text
  const std::string_view name = fragment.substr(name_start, at - name_start);
  const std::size_t colon = name.rfind(':');
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
  const std::string_view local = colon == std::string_view::npos ? name : name.substr(colon + 1);
  if (local != "pict") return false;
  // Tells "pict" from ":pict": both leave an empty prefix, but only the second has a colon.
  const bool prefixed = colon != std::string_view::npos;
  // The element's own attributes: the first declaration of its prefix decides. A
  // malformed attribute ends the scan as if the start tag ended there.
  for (;;) {
    while (at < fragment.size() && retained_is_space(fragment[at])) ++at;
    if (at >= fragment.size() || fragment[at] == '/' || fragment[at] == '>') break;
    const std::size_t attribute_start = at;
    while (at < fragment.size() && !retained_is_space(fragment[at]) && fragment[at] != '=' && fragment[at] != '/' &&
           fragment[at] != '>') {
      ++at;
    }
    const std::string_view attribute = fragment.substr(attribute_start, at - attribute_start);
    while (at < fragment.size() && retained_is_space(fragment[at])) ++at;
    if (at >= fragment.size() || fragment[at] != '=') break;
    ++at;
    while (at < fragment.size() && retained_is_space(fragment[at])) ++at;
    if (at >= fragment.size() || (fragment[at] != '"' && fragment[at] != '\'')) break;
    const char quote = fragment[at++];
    const std::size_t close = fragment.find(quote, at);
    if (close == std::string_view::npos) break;
    const std::string_view value = fragment.substr(at, close - at);
    at = close + 1;
    // For w:pict only xmlns:w decides. A default xmlns on the same tag is passed over, because it
    // does not apply to a prefixed name.
    const bool declares = prefixed ? attribute.size() == 6 + prefix.size() && attribute.substr(0, 6) == "xmlns:" &&
                                         attribute.substr(6) == prefix
                                   : attribute == "xmlns";
    // The element's own declaration overrides the root's, so one that binds the prefix to another
    // namespace gives false without a look at `declarations`.
    if (declares) return value == kMainNamespace;
  }
  // Without a prefix only an xmlns on the element itself is accepted; a default namespace declared
  // on the root is not looked up.
  if (!prefixed) return false;
  if (prefix == "w") return !main_namespace_bound_elsewhere(declarations);
  return prefix_declared_for_main_namespace(declarations, prefix);
}

bool header_footer_part_is_retainable(const oxml::CT_HdrFtr& part) {
  if (!part.extra_xml.empty() || !part.blocks.empty()) return false;
  std::size_t pictures = 0;
  for (const oxml::CT_P& paragraph : part.paragraphs) {
    if (!paragraph.extra_xml.empty()) return false;
    // The fragments are removed from a copy, so that paragraph_is_cache_safe judges what is left
    // while the part keeps its pictures.
    oxml::CT_P plain = paragraph;
    for (oxml::CT_R& run : plain.runs) {
      // Each fragment must have its position; unequal counts refuse the whole part.
      if (run.extra_xml.size() != run.extra_xml_positions.size()) return false;
      for (const std::string& fragment : run.extra_xml) {
        if (!is_vml_watermark_fragment(fragment, part.extra_namespaces)) return false;
        ++pictures;
      }
      run.extra_xml.clear();
      run.extra_xml_positions.clear();
      for (const oxml::RunContent& content : run.content) {
        if (std::holds_alternative<oxml::FootnoteRef>(content) || std::holds_alternative<oxml::EndnoteRef>(content)) {
          return false;
        }
      }
    }
    if (!paragraph_is_cache_safe(plain)) return false;
  }
  // A picture that gave no watermark, or a watermark without a picture, refuses the part; none of
  // either passes.
  return pictures == part.watermarks.size();
}

std::shared_ptr<const HeaderFooterCacheKey> header_footer_cache_key(const HeaderFooterMemo& memo,
                                                                   const HeaderFooterMemo::Key& key,
                                                                   const oxml::CT_HdrFtr& part) {
  // The kept key is shared as it is, so the part is neither copied nor written again.
  if (auto kept = memo.kept.find(key); kept != memo.kept.end()) return kept->second;
  const auto uses = memo.uses.find(key);
  // Tested before the part is written, so that a story shown too often costs no serialization.
  if (uses != memo.uses.end() && uses->second.size() > kHeaderFooterUsesMax) return nullptr;
  auto xml = oxml::write_header_footer_part(part, std::get<1>(key) ? oxml::CT_HdrFtr::kHeaderXmlName
                                                                   : oxml::CT_HdrFtr::kFooterXmlName);
  if (!xml) return nullptr;
  auto made = std::make_shared<HeaderFooterCacheKey>();
  // The key owns its copy, so it can still be compared after the document's part has been edited.
  made->part = part;
  made->part_xml = std::move(*xml);
  // With no recorded use the list stays empty and the key is still made.
  if (uses != memo.uses.end()) made->uses = uses->second;
  return made;
}

std::uint64_t header_footer_story_cost(const HeaderFooterMemo::Key& key, const HeaderFooterCacheKey& cache_key,
                                       const HeaderFooterStory& story) {
  const oxml::CT_HdrFtr& part = cache_key.part;
  // The running sum sticks at the 64-bit maximum instead of wrapping round, so a huge story cannot
  // come out cheap.
  std::uint64_t cost = 864;
  cost = saturating_add(cost, std::get<0>(key).capacity());
  cost = saturating_add(cost, cache_key.part_xml.capacity());
  cost = saturating_add(cost, part.paragraphs.capacity() * sizeof(oxml::CT_P));
  for (const oxml::CT_P& paragraph : part.paragraphs) cost = saturating_add(cost, paragraph_source_heap_size(paragraph));
  cost = saturating_add(cost, part.watermarks.capacity() * sizeof(oxml::VmlWatermark));
  for (const auto& [name, value] : part.extra_namespaces) cost = saturating_add(cost, name.capacity() + value.capacity());
  for (const auto& [name, value] : part.root_attributes) cost = saturating_add(cost, name.capacity() + value.capacity());
  cost = saturating_add(cost, cache_key.uses.capacity() * sizeof(HeaderFooterUse));
  cost = saturating_add(cost, cache_key.part_xml.size());
  cost = saturating_add(cost, sizeof(HeaderFooterStory) + story.blocks.capacity() * sizeof(HeaderFooterBlock));
  for (const HeaderFooterBlock& block : story.blocks) {
    // The maximum is far above the 4194304 bytes kHeaderFooterCacheBudget allows, so the rest need
    // not be added up.
    if (block.table) return std::numeric_limits<std::uint64_t>::max();  // never kept
    if (block.paragraph) {
      cost = saturating_add(cost, sizeof(LaidOutParagraph) + laid_out_paragraph_heap_size(*block.paragraph));
    }
  }
  if (story.watermark) {
    cost = saturating_add(cost, 456);
    cost = saturating_add(cost, sizeof(text::TransformedGroup) + story.watermark->children.capacity() *
                                                                     sizeof(text::PageItem));
    cost = saturating_add(cost, estimate_page_items_memory(story.watermark->children));
  }
  return cost;
}

}  // namespace tavro::layout
