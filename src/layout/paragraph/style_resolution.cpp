// Tested by tests/cpp/layout/paragraph/style_resolution_test.cpp.
//
// Paragraph properties are laid over one another in the order defaults, base, style
// chain (root first), numbering level, paragraph; run properties in the order
// defaults, paragraph style chain, character style chain, run. The chain steps are
// merged once per style id into the cache and laid over the rest as one set.
#include "layout/paragraph/style_resolution.h"

#include <algorithm>
#include <memory>

#include "oxml/body/paragraph_helpers.h"
#include "oxml/properties/run_property_overlay.h"

namespace tavro::layout {

namespace {

using oxml::CT_PPr;
using oxml::CT_RPr;
using oxml::CT_Style;
using oxml::CT_Styles;
using oxml::ST_StyleType;

// A style of an unknown w:type token is stored as a paragraph style but is none.
bool is_kind(const CT_Style& style, ST_StyleType kind) {
  // Both tests are needed: the stored type alone would let a style with an unknown w:type token
  // pass as a paragraph style, and even be picked as the default one.
  return style.style_type == kind && !style.style_type_token;
}

// A linear scan that stops at the first match. The pointer goes into `styles.styles`, so it lasts
// only while that vector is left alone; nullptr when no style has the id.
const CT_Style* find_style(const CT_Styles& styles, std::string_view id) {
  const auto it = std::find_if(styles.styles.begin(), styles.styles.end(),
                               [&](const CT_Style& s) { return s.style_id == id; });
  return it == styles.styles.end() ? nullptr : &*it;
}

// The paragraph style a paragraph resolves through: its own id, else the default one.
std::optional<std::string_view> chosen_paragraph_style(const std::optional<std::string>& style_id,
                                                       const CT_Styles& styles, detail::StyleCache* cache) {
  // An id that is given is returned unchecked. One that names no style gives an empty chain later
  // on; it does not fall back to the default style.
  if (style_id) return std::string_view(*style_id);
  const CT_Style* found = nullptr;
  if (cache != nullptr) {
    // The cache holds an optional pointer: an empty optional means not looked up yet, a stored
    // nullptr means looked up and not found. A style set without a default paragraph style is thus
    // scanned once, not on each call.
    if (!cache->default_paragraph_style) cache->default_paragraph_style = default_paragraph_style(styles);
    found = *cache->default_paragraph_style;
  } else {
    found = default_paragraph_style(styles);
  }
  if (found == nullptr) return std::nullopt;
  return std::string_view(found->style_id);
}

// The chain of `id` laid over an empty set, root first: `member` of each style that
// has it, by `lay_over`.
template <class T, class Member, class LayOver>
T merged_chain(std::string_view id, const CT_Styles& styles, Member member, LayOver lay_over) {
  T merged;
  const auto chain = collect_style_based_on_chain(id, styles);
  // The chain comes with the style itself first and its root last, so walking it backwards lets a
  // derived style replace what it inherits. For a chain {B, A} where A sets a left indent of 10
  // and B one of 20, A is laid first and 20 remains.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if ((*it)->*member) lay_over(merged, *((*it)->*member));
  }
  return merged;
}

CT_PPr merged_paragraph_chain(std::string_view id, const CT_Styles& styles) {
  return merged_chain<CT_PPr>(id, styles, &CT_Style::paragraph_properties, oxml::copy_modeled_paragraph_properties);
}

CT_RPr merged_run_chain(std::string_view id, const CT_Styles& styles) {
  return merged_chain<CT_RPr>(id, styles, &CT_Style::run_properties, oxml::overlay_run_properties);
}

// The cached entry of `id` in `map`, made by `make` on first use.
template <class T, class Make>
std::shared_ptr<const T> cached(std::unordered_map<std::string, std::shared_ptr<const T>>& map,
                                std::string_view id, Make make) {
  // `make` runs to its end before anything is inserted, so a throw leaves no entry behind. An
  // empty result is stored like any other and is not computed again.
  auto it = map.find(std::string(id));
  if (it == map.end()) it = map.emplace(std::string(id), std::make_shared<const T>(make())).first;
  return it->second;
}

// The id of the character style a run style id resolves to, or nothing.
std::optional<std::string_view> character_style_of(std::string_view id, const CT_Styles& styles) {
  // A character style resolves to itself. A paragraph style resolves to its linked style, one step
  // only and only if that is a character style: "Heading1" linked to "Heading1Char" gives
  // "Heading1Char". Any other kind, or a missing id, gives nothing.
  const CT_Style* style = find_style(styles, id);
  if (style == nullptr) return std::nullopt;
  if (is_kind(*style, ST_StyleType::Character)) return std::string_view(style->style_id);
  if (!is_kind(*style, ST_StyleType::Paragraph) || !style->linked_style) return std::nullopt;
  const CT_Style* linked = find_style(styles, *style->linked_style);
  if (linked == nullptr || !is_kind(*linked, ST_StyleType::Character)) return std::nullopt;
  return std::string_view(linked->style_id);
}

// The run style resolution itself, without the cache of whole resolutions.
CT_RPr resolve_run_styles(const std::optional<std::string>& paragraph_style_id,
                          const std::optional<std::string>& character_style_id, const CT_Styles& styles,
                          detail::StyleCache* cache);

}  // namespace

// Turns the indices of the chain into pointers, which adding or removing styles in `styles` would
// invalidate.
std::vector<const CT_Style*> collect_style_based_on_chain(std::string_view style_id, const CT_Styles& styles) {
  std::vector<const CT_Style*> chain;
  for (const size_t index : oxml::style_chain(styles, style_id)) chain.push_back(&styles.styles[index]);
  return chain;
}

const CT_Style* default_paragraph_style(const CT_Styles& styles) {
  const auto it = std::find_if(styles.styles.begin(), styles.styles.end(), [](const CT_Style& s) {
    return is_kind(s, ST_StyleType::Paragraph) && s.is_default;
  });
  return it == styles.styles.end() ? nullptr : &*it;
}

CT_PPr resolve_style_chain_properties(const std::optional<std::string>& style_id, const CT_Styles& styles,
                                      const CT_PPr* base, detail::StyleCache* cache) {
  // Must come before the first cache lookup: entries are keyed by style id alone and so have a
  // meaning only for one set of styles.
  if (cache != nullptr) cache->bind(styles);
  CT_PPr resolved;
  if (styles.doc_defaults && styles.doc_defaults->paragraph_properties) {
    oxml::copy_modeled_paragraph_properties(resolved, *styles.doc_defaults->paragraph_properties);
  }
  // Laid before the style chain, so `base` wins over the document defaults but gives way to
  // whatever a style sets.
  if (base != nullptr) oxml::copy_modeled_paragraph_properties(resolved, *base);
  const std::optional<std::string_view> id = chosen_paragraph_style(style_id, styles, cache);
  if (!id) return resolved;
  if (cache != nullptr) {
    // The entry holds the chain alone, without defaults or `base`. Since `base` can differ from
    // call to call, this is what lets one entry per style serve them all.
    const auto chain = cached<CT_PPr>(cache->paragraph_chains, *id, [&] { return merged_paragraph_chain(*id, styles); });
    oxml::copy_modeled_paragraph_properties(resolved, *chain);
  } else {
    oxml::copy_modeled_paragraph_properties(resolved, merged_paragraph_chain(*id, styles));
  }
  return resolved;
}

// Works by saving four members, copying everything and putting them back. They are restored even
// when absent: with outline level 1 in `d` and 3 in `s` the result is 1, and with none in `d` it
// stays none.
void merge_paragraph_properties(CT_PPr& d, const CT_PPr& s) {
  // The copy of the style chain, less the four members a merge keeps.
  std::optional<std::string> style_id = std::move(d.style_id);
  const std::optional<std::uint32_t> outline = d.outline_lvl;
  const std::optional<bool> before = d.before_autospacing;
  const std::optional<bool> after = d.after_autospacing;
  oxml::copy_modeled_paragraph_properties(d, s);
  d.style_id = std::move(style_id);
  d.outline_lvl = outline;
  d.before_autospacing = before;
  d.after_autospacing = after;
}

CT_RPr resolve_run_style_properties(const std::optional<std::string>& paragraph_style_id,
                                    const std::optional<std::string>& character_style_id, const CT_Styles& styles,
                                    detail::StyleCache* cache) {
  if (cache == nullptr) return resolve_run_styles(paragraph_style_id, character_style_id, styles, nullptr);
  // Returns a copy, so the caller can lay the run's own properties over it without changing the
  // cached entry.
  return *shared_run_style_properties(paragraph_style_id, character_style_id, styles, *cache);
}

std::shared_ptr<const CT_RPr> shared_run_style_properties(const std::optional<std::string>& paragraph_style_id,
                                                          const std::optional<std::string>& character_style_id,
                                                          const CT_Styles& styles, detail::StyleCache& cache) {
  cache.bind(styles);
  // Style ids hold no NUL (XML has none), so these keys are unique.
  std::string key = paragraph_style_id ? "p" + *paragraph_style_id : std::string("-");
  // Without the separator, paragraph style "a" with character style "cb" and paragraph style "ac"
  // with "b" would share the key "paccb". The "p" and "c" prefixes keep a style whose id is "-"
  // apart from an absent one.
  key += '\0';
  key += character_style_id ? "c" + *character_style_id : std::string("-");
  // On a miss, the resolution also fills the chain maps of the cache, so a new pair that shares a
  // paragraph style with an earlier one merges only what is new.
  return cached<CT_RPr>(cache.run_styles, key,
                        [&] { return resolve_run_styles(paragraph_style_id, character_style_id, styles, &cache); });
}

namespace {

// Does not bind the cache itself: a caller that passes one must have bound it to `styles` first.
CT_RPr resolve_run_styles(const std::optional<std::string>& paragraph_style_id,
                          const std::optional<std::string>& character_style_id, const CT_Styles& styles,
                          detail::StyleCache* cache) {
  CT_RPr resolved;
  if (styles.doc_defaults && styles.doc_defaults->run_properties) {
    oxml::overlay_run_properties(resolved, *styles.doc_defaults->run_properties);
  }
  // Without a paragraph style id, the run still takes the run properties of the default paragraph
  // style.
  if (const auto id = chosen_paragraph_style(paragraph_style_id, styles, cache)) {
    if (cache != nullptr) {
      oxml::overlay_run_properties(
          resolved, *cached<CT_RPr>(cache->paragraph_run_chains, *id, [&] { return merged_run_chain(*id, styles); }));
    } else {
      oxml::overlay_run_properties(resolved, merged_run_chain(*id, styles));
    }
  }
  // No default is looked up for character styles, so an absent id adds nothing.
  if (!character_style_id) return resolved;
  const auto character_chain = [&] {
    const std::optional<std::string_view> character = character_style_of(*character_style_id, styles);
    return character ? merged_run_chain(*character, styles) : CT_RPr{};
  };
  if (cache != nullptr) {
    // Keyed by the id as requested, not by the linked style it leads to, so a hit skips the link
    // lookup too. An id that leads to no character style is kept as an empty set.
    oxml::overlay_run_properties(resolved, *cached<CT_RPr>(cache->character_chains, *character_style_id, character_chain));
  } else {
    oxml::overlay_run_properties(resolved, character_chain());
  }
  return resolved;
}

}  // namespace

const oxml::CT_Lvl* effective_numbering_level(const oxml::CT_Numbering& numbering, std::uint32_t num_id,
                                              std::uint32_t ilvl) {
  const auto num = std::find_if(numbering.nums.begin(), numbering.nums.end(),
                                [&](const oxml::CT_Num& n) { return n.num_id == num_id; });
  if (num == numbering.nums.end()) return nullptr;
  for (const oxml::CT_NumLvl& override_level : num->lvl_overrides) {
    // An override for this level that carries no level definition does not end the search; the
    // abstract numbering's level is used then.
    if (override_level.ilvl == ilvl && override_level.lvl) return &*override_level.lvl;
  }
  const oxml::CT_AbstractNum* abstract = oxml::find_abstract_num(numbering, num->abstract_num_id);
  if (abstract == nullptr) return nullptr;
  const auto level = std::find_if(abstract->levels.begin(), abstract->levels.end(),
                                  [&](const oxml::CT_Lvl& l) { return l.ilvl == ilvl; });
  return level == abstract->levels.end() ? nullptr : &*level;
}

CT_PPr resolve_paragraph_properties(const oxml::CT_P& paragraph, const LayoutInput& input, const CT_PPr* base,
                                    detail::StyleCache* cache) {
  const CT_PPr* own = paragraph.properties ? &*paragraph.properties : nullptr;
  CT_PPr resolved =
      resolve_style_chain_properties(own != nullptr ? own->style_id : std::nullopt, input.styles, base, cache);
  // Instance and level are chosen separately, each from the paragraph first. If the style gives
  // instance 3 at level 1 and the paragraph sets only level 2, the result is instance 3 at level
  // 2. A paragraph's own instance 0 counts as set, so it turns off numbering that comes from the
  // style.
  const std::optional<std::uint32_t> num_id = own != nullptr && own->num_id ? own->num_id : resolved.num_id;
  const std::uint32_t ilvl = own != nullptr && own->num_ilvl ? *own->num_ilvl : resolved.num_ilvl.value_or(0);
  if (input.numbering && num_id && *num_id != 0) {
    const oxml::CT_Lvl* level = effective_numbering_level(*input.numbering, *num_id, ilvl);
    if (level != nullptr && level->p_pr) merge_paragraph_properties(resolved, *level->p_pr);
  }
  // Has to come last, so that direct formatting replaces what the numbering level has just set.
  if (own != nullptr) merge_paragraph_properties(resolved, *own);
  return resolved;
}

}  // namespace tavro::layout
