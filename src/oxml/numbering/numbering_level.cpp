// Tested by tests/cpp/oxml/numbering/numbering_level_test.cpp.
//
// The level reader walks the level's direct children once. Each child is copied (whole
// when it has content, its tag written out again when empty, though only once the copy
// is wanted); the copy is either the source of a typed value or a retained fragment at
// its slot. The current
// position c is the slot after the last child taken, so an unknown child lands just
// before the next schema child that followed it.
#include "oxml/numbering/numbering_level.h"

#include <array>
#include <type_traits>

#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/plain_scalar_tag.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/numbering/detail/level_property_memo.h"
#include "oxml/properties/numbering_reference.h"
#include "oxml/common/prefix_bookkeeping.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

constexpr std::array<std::string_view, kLvlEndSlot> kSlotNames = {
    "start", "numFmt", "lvlRestart", "pStyle", "isLgl", "suff",
    "lvlText", "lvlPicBulletId", "legacy", "lvlJc", "pPr", "rPr",
};

// The slot of a Word child named in the table, or nothing: is_word_qname against each
// name, with the local name found and the prefix looked up once (the names are
// distinct, so only the one the local name matches can answer).
std::optional<uint8_t> word_slot(std::string_view qname, const WordPrefixScope& scope) {
  if (qname.empty()) return std::nullopt;
  const size_t colon = qname.find(':');
  const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
  for (size_t i = 0; i < kSlotNames.size(); ++i)
    if (local == kSlotNames[i]) return has_word_entry(scope, prefix) ? std::optional<uint8_t>(static_cast<uint8_t>(i)) : std::nullopt;
  return std::nullopt;
}

// One child as copied, and whether a typed value taken from it keeps the copy. An
// empty-element child is written out again only when its copy is asked for: most are
// typed values that keep no copy.
struct Child {
  bool keeps_source = false;
  bool pending = false;        // `copied` is still to be written from `empty_tag`
  std::string_view empty_tag;  // an empty-element child's tag content
  std::string copied;

  std::string& raw() {
    if (pending) {
      copied = xml::serialize_empty_element(empty_tag);
      pending = false;
    }
    return copied;
  }
};

template <class T>
void take(std::optional<T>& field, std::optional<RetainedSource<std::optional<T>>>& source, T value,
          Child& child, const WordPrefixScope& scope) {
  field = value;
  if (child.keeps_source)
    source = RetainedSource<std::optional<T>>{std::move(child.raw()), std::optional<T>(std::move(value)), scope};
}

}  // namespace

std::string_view level_suffix_token(LevelSuffix s) {
  switch (s) {
    case LevelSuffix::Tab: return "tab";
    case LevelSuffix::Space: return "space";
    case LevelSuffix::Nothing: return "nothing";
  }
  return "tab";
}

uint8_t parse_numbering_on_off(std::string_view text) {
  const std::optional<bool> on = parse_on_off_token(text);
  return on ? static_cast<uint8_t>(*on ? 1 : 0) : 2;
}

Result<uint8_t, xml::OxmlError> read_on_off_element(std::string_view tag, const WordPrefixScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope own, extend_namespace_scope(tag, scope));
  size_t count = 0;
  std::string value;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    if (!is_word_attribute(attr.name, "val", own)) return Ok{};
    TAVRO_ASSIGN_OR_RETURN(value, decode_attribute_value(attr.value));
    ++count;
    return Ok{};
  }));
  if (count == 0) return uint8_t{1};
  if (count == 1) return parse_numbering_on_off(value);
  return uint8_t{2};
}

std::pair<uint64_t, uint64_t> level_child_slot(std::string_view qname, uint64_t current,
                                               const WordPrefixScope& scope) {
  if (is_word_qname(qname, "lvlPicBulletId", scope)) return {kLvlPicBulletIdSlot, kLvlPicBulletIdSlot + 1};
  if (is_word_qname(qname, "legacy", scope)) return {kLvlLegacySlot, kLvlLegacySlot + 1};
  return {current, current};
}

Result<LevelProperties<CT_PPr>, xml::OxmlError> read_level_paragraph_properties(std::string_view raw,
                                                                               const WordPrefixScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(bool unmodelled, scan_property_fragment(raw, PropertyContainerKind::Paragraph, scope));
  TAVRO_ASSIGN_OR_RETURN(CT_PPr ppr, parse_paragraph_properties_fragment(raw, scope));
  ppr.numbering_revision_position.reset();
  ppr.numbering_revision_xml_positions.clear();
  ppr.num_pr_extra_attributes.clear();
  ppr.num_pr_extra_xml.clear();
  ppr.revision_xml.clear();
  ppr.revision_xml_positions.clear();
  ppr.num_ilvl_raw.reset();
  ppr.num_id_raw.reset();
  if (ppr.tabs)
    for (size_t i = 0; i < ppr.tabs->tabs.size(); ++i) ppr.tabs->tabs[i].source_occurrence = i;
  return LevelProperties<CT_PPr>{std::move(ppr), unmodelled};
}

Result<LevelProperties<CT_RPr>, xml::OxmlError> read_level_run_properties(std::string_view raw,
                                                                         const WordPrefixScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(bool unmodelled, scan_property_fragment(raw, PropertyContainerKind::Run, scope));
  TAVRO_ASSIGN_OR_RETURN(CT_RPr rpr, parse_run_properties_fragment(raw, scope, {}));
  rpr.revision_xml.clear();
  rpr.revision_xml_positions.clear();
  return LevelProperties<CT_RPr>{std::move(rpr), unmodelled};
}

Result<CT_Lvl, xml::OxmlError> read_numbering_level(xml::Reader& reader, uint32_t ilvl,
                                                  const WordPrefixScope& scope) {
  CT_Lvl lvl;
  lvl.ilvl = ilvl;
  uint64_t c = 0;
  std::array<bool, kLvlEndSlot> taken{};
  // An empty child in one of the two usual forms declares nothing and has at most the one
  // attribute w:val, so its scope is the level's and its value and retention follow from
  // the tag as written, as the attribute walks would find them.
  struct PlainEmpty {
    bool plain = false;
    std::optional<std::string_view> val;  // the value of a Word "w:val"
  } plain_empty;
  const auto scope_of = [&](std::string_view tag) -> Result<WordPrefixScope, xml::OxmlError> {
    return extend_namespace_scope(tag, scope);
  };
  const auto on_child = [&](const xml::Event& ev, const WordPrefixScope& child_scope) -> Result<void, xml::OxmlError> {
        Child child;
        if (ev.is_start()) {
          TAVRO_ASSIGN_OR_RETURN(child.copied, xml::capture_element_as_raw_xml(reader, ev));
          child.keeps_source = true;
        } else {
          child.empty_tag = ev.content;
          child.pending = true;
          if (plain_empty.plain) {
            // One Word w:val alone is the only form that needs no copy.
            child.keeps_source = !plain_empty.val;
          } else {
            TAVRO_ASSIGN_OR_RETURN(child.keeps_source, needs_retained_source(ev.content, scope, false));
          }
        }
        // The child's w:val as the level's scope reads it.
        const auto val_of = [&]() -> Result<std::optional<std::string>, xml::OxmlError> {
          if (plain_empty.plain) {
            if (!plain_empty.val) return std::optional<std::string>();
            return std::optional<std::string>(std::string(*plain_empty.val));
          }
          return read_val_attribute_in_scope(ev.content, scope);
        };
        auto retain = [&](uint64_t at) { lvl.extra_xml.push_back({at, std::move(child.raw())}); };

        const std::optional<uint8_t> slot = word_slot(ev.name, child_scope);
        if (!slot || *slot == kLvlPicBulletIdSlot || *slot == kLvlLegacySlot) {
          auto [at, next] = level_child_slot(ev.name, c, child_scope);
          retain(at);
          c = next;
          return Ok{};
        }
        const uint8_t k = *slot;
        if ((k == kLvlPPrSlot || k == kLvlRPrSlot) && taken[k]) {
          // A repeat keeps its content, after the typed one, instead of replacing it.
          retain(k + 1);
          c = k + 1;
          return Ok{};
        }
        if (k == kLvlPPrSlot || k == kLvlRPrSlot) taken[k] = true;
        // A property record and the source it was read from. The source is kept even
        // when the record carries all of it, so that an unchanged record gives back
        // the bytes as read (value spellings included) rather than the writers' form.
        // A repeat of an element read before in this part shares what it was read as.
        const auto properties = [&](auto& typed, auto& source, auto read) -> Result<void, xml::OxmlError> {
          using Record = typename std::remove_reference_t<decltype(typed)>::value_type;
          c = k + 1;
          detail::LevelPropertyMemo* const memo = detail::current_level_property_memo();
          if (memo != nullptr) {
            if (const detail::LevelPropertyBoxes<Record>* hit = memo->find<Record>(child.raw(), child_scope)) {
              typed = hit->record;
              source = hit->source;
              return Ok{};
            }
          }
          TAVRO_ASSIGN_OR_RETURN(auto read_back, read(child.raw(), child_scope));
          typed = read_back.record;
          source = RetainedSource<Record>{std::move(child.raw()), std::move(read_back.record), child_scope};
          if (memo != nullptr) memo->remember<Record>({typed, source});
          return Ok{};
        };
        if (k == kLvlPPrSlot) {
          TAVRO_TRY(properties(lvl.p_pr, lvl.p_pr_source, read_level_paragraph_properties));
          return Ok{};
        }
        if (k == kLvlRPrSlot) {
          TAVRO_TRY(properties(lvl.r_pr, lvl.r_pr_source, read_level_run_properties));
          return Ok{};
        }
        if (k == kLvlPStyleSlot) {
          if (taken[k]) {
            retain(c);
            return Ok{};
          }
          TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> value, val_of());
          lvl.p_style = value;
          if (child.keeps_source)
            lvl.p_style_source = RetainedSource<std::optional<std::string>>{std::move(child.raw()), value, child_scope};
          taken[k] = true;
          c = k + 1;
          return Ok{};
        }
        // The other typed kinds: a repeat, a missing value or a value outside the kind's
        // vocabulary keeps the child at its own slot.
        bool accepted = false;
        if (!taken[k]) {
          if (k == kLvlIsLglSlot) {
            uint8_t on_off = 1;
            if (!plain_empty.plain) {
              TAVRO_ASSIGN_OR_RETURN(on_off, read_on_off_element(ev.content, scope));
            } else if (plain_empty.val) {
              on_off = parse_numbering_on_off(*plain_empty.val);
            }
            if (on_off != 2) {
              take(lvl.is_lgl, lvl.is_lgl_source, on_off == 1, child, child_scope);
              accepted = true;
            }
          } else {
            TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> value, val_of());
            if (value) {
              switch (k) {
                case kLvlStartSlot:
                case kLvlRestartSlot: {
                  // A value that is no number is kept as written, in either form.
                  auto number = parse_u32_value(*value);
                  if (!number) break;
                  take(k == kLvlStartSlot ? lvl.start : lvl.lvl_restart,
                       k == kLvlStartSlot ? lvl.start_source : lvl.lvl_restart_source, *number, child, child_scope);
                  accepted = true;
                  break;
                }
                case kLvlNumFmtSlot:
                  take(lvl.num_fmt, lvl.num_fmt_source, parse_number_format(*value), child, child_scope);
                  accepted = true;
                  break;
                case kLvlSuffSlot: {
                  std::optional<LevelSuffix> s;
                  if (*value == "tab") s = LevelSuffix::Tab;
                  if (*value == "space") s = LevelSuffix::Space;
                  if (*value == "nothing") s = LevelSuffix::Nothing;
                  if (s) {
                    take(lvl.suffix, lvl.suffix_source, *s, child, child_scope);
                    accepted = true;
                  }
                  break;
                }
                case kLvlTextSlot:
                  take(lvl.lvl_text, lvl.lvl_text_source, std::move(*value), child, child_scope);
                  accepted = true;
                  break;
                case kLvlJcSlot: {
                  auto jc = parse_st_jc(*value);
                  if (jc) {
                    take(lvl.lvl_jc, lvl.lvl_jc_source, *jc, child, child_scope);
                    accepted = true;
                  }
                  break;
                }
                default:
                  break;
              }
            }
          }
        }
        if (accepted) {
          taken[k] = true;
        } else {
          // A repeat goes after the typed child, so that reading the written level takes
          // the same child again; anything else stays before it.
          retain(taken[k] ? k + 1 : k);
        }
        c = k + 1;
        return Ok{};
      };
  // The child walk's loop, with the usual empty children read under the level's scope.
  xml::Event ev;
  for (;;) {
    if (const xml::Error* e = reader.next_into(ev)) [[unlikely]]
      return Err(detail::child_walk_reader_error(*e));
    // A level cut off by the end of input would be written back as complete.
    if (ev.is_eof()) return Err(detail::missing_element("end of w:lvl"));
    if (ev.is_end()) {
      if (xml::local_name(ev.name) == "lvl") return lvl;
      continue;
    }
    if (!ev.is_tag()) continue;
    plain_empty = PlainEmpty{};
    if (ev.is_empty()) {
      if (detail::names_no_attribute(ev.content, ev.name.size())) {
        plain_empty.plain = true;
      } else if (const std::optional<std::string_view> v = detail::sole_plain_val(ev.content, ev.name.size())) {
        plain_empty.plain = true;
        if (detail::is_word_prefix("w", scope)) plain_empty.val = v;
      }
    }
    if (plain_empty.plain) {
      TAVRO_TRY(on_child(ev, scope));
    } else {
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child_scope, scope_of(ev.content));
      TAVRO_TRY(on_child(ev, child_scope));
    }
  }
}

}  // namespace tavro::oxml
