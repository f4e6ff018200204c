// Tested by tests/cpp/oxml/numbering/numbering_writer_test.cpp.
#include "oxml/numbering/numbering_level_writer.h"

#include <algorithm>

#include "core/str_cat.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/prefix_bookkeeping.h"
#include "oxml/numbering/property_container_writer.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

// The local name of an attribute: after the last colon, or the whole name.
std::string_view attribute_local_name(std::string_view name) {
  const size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Renders the value to text, then leaves the choice of output to write_typed_child. The last
// argument compares two optionals, so a value removed since reading (as_read 5, value empty)
// counts as changed and does not bring the old bytes back.
template <class T, class ToText>
Result<void, xml::OxmlError> write_typed(xml::Writer& writer, std::string_view w, std::string_view local,
                                         const std::optional<T>& value,
                                         const std::optional<RetainedSource<std::optional<T>>>& source,
                                         ToText to_text) {
  // Declared outside the branch because v only views it and must stay valid through the call
  // below.
  std::string text;
  if (value) text = to_text(*value);
  std::optional<std::string_view> v;
  if (value) v = text;
  return write_typed_child(writer, w, local, v, source ? &source->raw : nullptr,
                           source ? &source->bindings : nullptr, source && source->as_read == value);
}

std::string level_decimal(uint32_t v) { return std::to_string(v); }


// A record that was removed leaves what of its source the model never carried.
template <class T>
Result<void, xml::OxmlError> write_property_residual(xml::Writer& writer, const RetainedSource<T>& source,
                                                     PropertyContainerKind kind, std::string_view w,
                                                     const PreserveContext& context) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> residual,
                         build_property_residual(source.raw, source.bindings, kind, w, 0, context));
  // An empty result means nothing is left to keep, and no element is written at all.
  if (residual) TAVRO_TRY(copy_fragment_events(writer, *residual));
  return Ok{};
}

}  // namespace

std::string_view on_off_text(bool value) { return value ? "true" : "false"; }

// Equality of the records alone does not decide: the tab stops' source occurrences must agree too.
// The level reader numbers them 0, 1, 2 in as_read, so a record whose stops carry other indices is
// written anew instead of from the captured bytes.
bool level_paragraph_properties_unchanged(const CT_PPr& current, const CT_PPr& as_read) {
  return current == as_read && tab_source_occurrences(current) == tab_source_occurrences(as_read);
}

// Scans the whole list on each call, so positions may be asked for in any order and more than
// once; fragments sharing a position come out in list order.
void write_retained_xml_at_position(xml::Writer& writer, const std::vector<NumberingFragment>& fragments,
                                    uint64_t position) {
  for (const NumberingFragment& f : fragments)
    if (f.position == position) writer.append_raw(f.xml);
}

// Sorts indices and leaves the fragments where they are. Positions 7, 3, 7 give the order 1, 0, 2.
RetainedFragmentCursor::RetainedFragmentCursor(const std::vector<NumberingFragment>& fragments)
    : fragments_(fragments), order_(fragments.size()) {
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  // The sort has to be stable: fragments of one slot must keep their source order, or siblings
  // would swap places when written.
  std::stable_sort(order_.begin(), order_.end(),
                   [&](size_t a, size_t b) { return fragments_[a].position < fragments_[b].position; });
}

// Moves forward only, so calls must come with rising positions. Fragments below the position asked
// for are passed over for good, and a second call with the same position writes nothing.
void RetainedFragmentCursor::write_at(xml::Writer& writer, uint64_t position) {
  while (next_ < order_.size() && fragments_[order_[next_]].position < position) ++next_;
  while (next_ < order_.size() && fragments_[order_[next_]].position == position)
    writer.append_raw(fragments_[order_[next_++]].xml);
}

// Without a source, a value becomes a fresh empty element and no value writes nothing. With a
// source, an unchanged child is copied byte for byte, and a changed or removed value is worked
// into the captured element. source_bindings is dereferenced only in that last case, and must then
// be non-null.
Result<void, xml::OxmlError> write_typed_child(xml::Writer& writer, std::string_view w_prefix,
                                             std::string_view local, std::optional<std::string_view> value,
                                             const std::string* source_raw, const WordPrefixScope* source_bindings,
                                             bool unchanged) {
  if (source_raw == nullptr) {
    if (!value) return Ok{};
    const std::string name = str_cat({w_prefix, ":", local});
    const std::string val = str_cat({w_prefix, ":val"});
    writer.begin_tag(name);
    writer.attribute(val, *value);
    writer.finish_empty();
    return Ok{};
  }
  if (unchanged) {
    writer.append_raw(*source_raw);
    return Ok{};
  }
  return write_typed_attributes_over_retained_source(writer, *source_raw, *source_bindings, value, w_prefix);
}

Result<void, xml::OxmlError> write_numbering_level(xml::Writer& writer, const CT_Lvl& lvl,
                                                 std::string_view w, const PreserveContext& context) {
  // Checked before the first write, so a conflict returns with the writer untouched. Only local
  // names are compared: with tplc set, a retained "x:tplc" is refused whatever its prefix.
  for (const NumberingAttribute& a : lvl.extra_attributes) {
    const std::string_view local = attribute_local_name(a.first);
    if (lvl.tplc && local == "tplc")
      return Err(detail::invalid_value("typed numbering template code conflicts with a retained attribute"));
    if (lvl.tentative && local == "tentative")
      return Err(detail::invalid_value("typed numbering tentative flag conflicts with a retained attribute"));
  }
  const bool ppr_unchanged =
      lvl.p_pr && lvl.p_pr_source && level_paragraph_properties_unchanged(*lvl.p_pr, lvl.p_pr_source->as_read);
  const bool rpr_unchanged = lvl.r_pr && lvl.r_pr_source && *lvl.r_pr == lvl.r_pr_source->as_read;

  const std::string name = str_cat({w, ":lvl"});
  writer.begin_tag(name);
  writer.attribute(str_cat({w, ":ilvl"}), level_decimal(lvl.ilvl));
  if (lvl.tplc) writer.attribute(str_cat({w, ":tplc"}), *lvl.tplc);
  // A token that is no on/off word parses to 2, which matches neither 1 nor 0, so the plain "true"
  // or "false" is written. A token "on" whose flag was since set to false also gives "false".
  if (lvl.tentative) {
    // The token as read while it still says the same ("1" stays "1").
    const bool token_holds =
        lvl.tentative_token && parse_numbering_on_off(*lvl.tentative_token) == (*lvl.tentative ? 1 : 0);
    writer.attribute(str_cat({w, ":tentative"}),
                     token_holds ? std::string_view(*lvl.tentative_token) : on_off_text(*lvl.tentative));
  }
  for (const NumberingAttribute& a : lvl.extra_attributes) writer.attribute(a.first, a.second);
  writer.finish_start();

  auto same = [](const auto& v) { return std::string(v); };
  // One cursor serves the whole level, so the write_at calls below must stay in slot order, 0 to
  // 12, with none left out: a skipped slot's fragments would be lost at the next call.
  RetainedFragmentCursor retained(lvl.extra_xml);
  retained.write_at(writer, kLvlStartSlot);
  TAVRO_TRY(write_typed(writer, w, "start", lvl.start, lvl.start_source, level_decimal));
  // A repeated w:start was retained at slot 1, so it comes out here, after the typed one and
  // before w:numFmt.
  retained.write_at(writer, kLvlNumFmtSlot);
  TAVRO_TRY(write_typed(writer, w, "numFmt", lvl.num_fmt, lvl.num_fmt_source,
                        [](const ST_NumberFormat& f) { return std::string(number_format_token(f)); }));
  retained.write_at(writer, kLvlRestartSlot);
  TAVRO_TRY(write_typed(writer, w, "lvlRestart", lvl.lvl_restart, lvl.lvl_restart_source, level_decimal));
  retained.write_at(writer, kLvlPStyleSlot);
  TAVRO_TRY(write_typed(writer, w, "pStyle", lvl.p_style, lvl.p_style_source, same));
  retained.write_at(writer, kLvlIsLglSlot);
  if (!lvl.is_lgl_source && lvl.is_lgl) {
    // A true flag is written bare, as the schema's default reads it.
    writer.begin_tag(str_cat({w, ":isLgl"}));
    if (!*lvl.is_lgl) writer.attribute(str_cat({w, ":val"}), "false");
    writer.finish_empty();
  } else {
    // Reached with a source, or with neither value nor source, when nothing is written.
    TAVRO_TRY(write_typed(writer, w, "isLgl", lvl.is_lgl, lvl.is_lgl_source,
                          [](bool b) { return std::string(on_off_text(b)); }));
  }
  retained.write_at(writer, kLvlSuffSlot);
  TAVRO_TRY(write_typed(writer, w, "suff", lvl.suffix, lvl.suffix_source,
                        [](LevelSuffix s) { return std::string(level_suffix_token(s)); }));
  retained.write_at(writer, kLvlTextSlot);
  TAVRO_TRY(write_typed(writer, w, "lvlText", lvl.lvl_text, lvl.lvl_text_source, same));
  // Slots 7 and 8 have no typed field; their children exist only as retained fragments.
  retained.write_at(writer, kLvlPicBulletIdSlot);
  retained.write_at(writer, kLvlLegacySlot);
  retained.write_at(writer, kLvlJcSlot);
  TAVRO_TRY(write_typed(writer, w, "lvlJc", lvl.lvl_jc, lvl.lvl_jc_source,
                        [](ST_Jc jc) { return std::string(st_jc_token(jc)); }));
  // Four outcomes: the captured bytes if unchanged, a container written from the record if edited
  // or new, the residual if the record was removed but its source remains, and nothing if neither
  // exists.
  retained.write_at(writer, kLvlPPrSlot);
  if (ppr_unchanged) {
    writer.append_raw(lvl.p_pr_source->raw);
  } else if (lvl.p_pr) {
    TAVRO_TRY(write_property_container(writer, PropertyContainerKind::Paragraph, *lvl.p_pr,
                                       lvl.p_pr_source ? &*lvl.p_pr_source : nullptr, w, context));
  } else if (!lvl.p_pr && lvl.p_pr_source) {
    TAVRO_TRY(write_property_residual(writer, *lvl.p_pr_source, PropertyContainerKind::Paragraph, w, context));
  }
  retained.write_at(writer, kLvlRPrSlot);
  if (rpr_unchanged) {
    writer.append_raw(lvl.r_pr_source->raw);
  } else if (lvl.r_pr) {
    TAVRO_TRY(write_property_container(writer, PropertyContainerKind::Run, *lvl.r_pr,
                                       lvl.r_pr_source ? &*lvl.r_pr_source : nullptr, w, context));
  } else if (!lvl.r_pr && lvl.r_pr_source) {
    TAVRO_TRY(write_property_residual(writer, *lvl.r_pr_source, PropertyContainerKind::Run, w, context));
  }
  // The end slot holds what followed w:rPr, a repeated w:rPr included (11 + 1 = 12).
  retained.write_at(writer, kLvlEndSlot);
  writer.end(name);
  return Ok{};
}

}  // namespace tavro::oxml
