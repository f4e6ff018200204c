// Tested by tests/cpp/oxml/numbering/numbering_test.cpp.
//
// The main loop is flat: the root start tag only sets the root attributes and scope,
// and every element met at top level is an abstract numbering, an instance, or a
// retained fragment. Records read their own children up to their end tag; a typed
// child takes its value once, and a repeat goes to extra_xml at the current slot.
// A level override keeps its bytes, so that one left alone can be written back as
// them; it is read straight from the part's reader, as its copy would read.
#include "oxml/numbering/numbering.h"

#include <array>

#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/markup_bytes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/plain_scalar_tag.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/numbering/detail/level_property_memo.h"
#include "oxml/numbering/detail/numbering_slots.h"
#include "oxml/properties/detail/property_fragment.h"
#include "oxml/properties/numbering_reference.h"
#include "oxml/common/prefix_bookkeeping.h"
#include "oxml/common/property_reading.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

// The copy of a child: the whole element, or its empty tag written out again.
Result<std::string, xml::OxmlError> copy_child(xml::Reader& reader, const xml::Event& ev) {
  if (ev.is_start()) return xml::capture_element_as_raw_xml(reader, ev);
  return xml::serialize_empty_element(ev.content);
}

// Whether a tag is its name alone or its name and w:val="V" (see plain_scalar_tag.h): it
// declares nothing and no walk of its attributes can fail.
bool in_usual_form(const xml::Event& ev) {
  return detail::names_no_attribute(ev.content, ev.name.size()) ||
         detail::sole_plain_val(ev.content, ev.name.size()).has_value();
}

// The attributes of a record's tag (an abstract numbering's or an instance's) walked
// once, where nothing read from them can fail: the walk meets no fault, every name is
// UTF-8, every value decodes as itself, none declares a namespace, and there are at most
// kMost. The tag's scope is then its parent's, and its id and its unmodelled attributes
// are found in this walk, with no list made; any other tag is read as before, by the
// walks of its scope, its id and its attributes in their order of faults.
struct PlainRecordTag {
  static constexpr size_t kMost = 8;
  std::array<xml::Attribute, kMost> attributes;
  size_t count = 0;
};

bool walk_plain_record_tag(std::string_view tag, PlainRecordTag& out) {
  out.count = 0;
  bool plain = true;
  const auto walked = detail::for_each_attribute(tag, [&](const xml::Attribute& a) -> bool {
    plain = out.count < PlainRecordTag::kMost && is_valid_utf8(a.name) && attribute_decodes_as_itself(a.value) &&
            !is_namespace_declaration(a.name);
    if (plain) out.attributes[out.count++] = a;
    return plain;  // the first attribute that is not stops the walk
  });
  return walked.ok() && plain;
}

// read_word_u32_attribute(tag, scope, id) and then, unless it fails,
// collect_unmodelled_attributes(tag, scope, {id}) into `extra`; from the one walk when
// the tag is plain.
Result<uint32_t, xml::OxmlError> read_record_tag(const PlainRecordTag* plain, std::string_view tag,
                                                 const WordPrefixScope& scope, std::string_view id,
                                                 std::vector<NumberingAttribute>& extra) {
  if (plain == nullptr) {
    TAVRO_ASSIGN_OR_RETURN(const uint32_t value, read_word_u32_attribute(tag, scope, id));
    TAVRO_ASSIGN_OR_RETURN(extra, collect_unmodelled_attributes(tag, scope, {id}));
    return value;
  }
  std::optional<std::string_view> value;
  for (size_t i = 0; i < plain->count; ++i) {
    const xml::Attribute& a = plain->attributes[i];
    if (is_word_attribute(a.name, id, scope)) {
      if (!value) value = a.value;
      continue;
    }
    extra.emplace_back(std::string(a.name), std::string(a.value));
  }
  if (!value) return uint32_t{0};
  return parse_u32_value(*value);
}

// A text-valued child in the usual forms, as the walks of its attributes under the
// parent's scope find it: its w:val (when w is a Word prefix there) and whether a typed
// value taken from it keeps its copy.
struct UsualChild {
  std::optional<std::string_view> value;
  bool keep = true;
};
UsualChild usual_child(const xml::Event& ev, const WordPrefixScope& parent) {
  UsualChild out;
  const std::optional<std::string_view> plain = detail::sole_plain_val(ev.content, ev.name.size());
  if (plain && detail::is_word_prefix("w", parent)) {
    out.value = plain;
    out.keep = false;
  }
  return out;
}

// A text-valued typed child (w:nsid, w:multiLevelType, w:tmpl) of an abstract
// numbering. Returns whether the field took it.
Result<bool, xml::OxmlError> read_text_child(xml::Reader& reader, const xml::Event& ev,
                                             const WordPrefixScope& parent, const WordPrefixScope& scope,
                                             bool& seen, std::optional<std::string>& field,
                                             std::optional<RetainedSource<std::optional<std::string>>>& source,
                                             std::vector<NumberingFragment>& extra, uint64_t slot) {
  // An empty child in the usual forms: its value and whether it needs its copy are those
  // the walks of its attributes find, told from the tag as written.
  const bool usual = ev.is_empty() && in_usual_form(ev);
  std::optional<std::string> value;
  bool keep = true;
  if (usual) {
    const UsualChild found = usual_child(ev, parent);
    if (found.value) value.emplace(*found.value);
    keep = found.keep;
  } else {
    TAVRO_ASSIGN_OR_RETURN(value, read_val_attribute_in_scope(ev.content, parent));
  }
  // An empty child's copy, its tag written out again, cannot fail: it is made only when
  // kept (most such children keep none).
  std::string raw;
  if (ev.is_start()) {
    TAVRO_ASSIGN_OR_RETURN(raw, copy_child(reader, ev));
  }
  if (seen) {
    extra.push_back({slot, ev.is_start() ? std::move(raw) : xml::serialize_empty_element(ev.content)});
    return false;
  }
  seen = true;
  if (ev.is_empty() && !usual) {
    TAVRO_ASSIGN_OR_RETURN(keep, needs_retained_source(ev.content, parent, false));
  }
  field = value;
  if (keep) {
    if (ev.is_empty()) raw = xml::serialize_empty_element(ev.content);
    source = RetainedSource<std::optional<std::string>>{std::move(raw), std::move(value), scope};
  }
  return true;
}

bool is_eight_hex_digits(std::string_view s) {
  if (s.size() != 8) return false;
  for (char ch : s)
    if (!((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f'))) return false;
  return true;
}

// Sets the level's tplc and tentative from the attributes' texts as found: a tplc only
// when it is eight hex digits, a tentative only when it reads as on or off.
void set_level_start_values(CT_Lvl& lvl, std::optional<std::string> tplc, std::optional<std::string> tentative) {
  lvl.tplc.reset();
  if (tplc && is_eight_hex_digits(*tplc)) lvl.tplc = std::move(tplc);
  lvl.tentative.reset();
  lvl.tentative_token.reset();
  if (tentative) {
    const uint8_t v = parse_numbering_on_off(*tentative);
    if (v != 2) {
      lvl.tentative = v == 1;
      lvl.tentative_token = std::move(tentative);
    }
  }
}

Result<uint32_t, xml::OxmlError> parse_optional_level_u32(const std::optional<std::string>& value) {
  if (!value) return uint32_t{0};
  return parse_u32_value(*value);
}

// The attributes of a tag, walked once, when no later read of them can fail: the walk
// meets no fault, every name is UTF-8 and every value decodes as itself. None otherwise,
// and the tag is read by the walks of each attribute, in their order of faults.
std::optional<std::vector<xml::Attribute>> faultless_attributes(std::string_view tag) {
  std::vector<xml::Attribute> all;
  bool plain = true;
  const auto walked = detail::for_each_attribute(tag, [&](const xml::Attribute& a) {
    plain = plain && is_valid_utf8(a.name) && attribute_decodes_as_itself(a.value);
    all.push_back(a);
  });
  if (!walked || !plain) return std::nullopt;
  return all;
}

// The value of the first Word attribute named `local`, as read_first_word_attribute finds it.
std::optional<std::string> first_word_attribute(const std::vector<xml::Attribute>& all, std::string_view local,
                                                const WordPrefixScope& scope) {
  for (const xml::Attribute& a : all)
    if (is_word_attribute(a.name, local, scope)) return std::string(a.value);
  return std::nullopt;
}

// A level from its tag: the content read by the level reader for a start tag.
Result<CT_Lvl, xml::OxmlError> read_level(xml::Reader& reader, const xml::Event& ev, const WordPrefixScope& scope) {
  const std::optional<std::vector<xml::Attribute>> attributes = faultless_attributes(ev.content);
  std::optional<std::string> ilvl_text;
  if (attributes) {
    ilvl_text = first_word_attribute(*attributes, "ilvl", scope);
  } else {
    TAVRO_ASSIGN_OR_RETURN(ilvl_text, find_word_attribute(ev.content, scope, "ilvl"));
  }
  TAVRO_ASSIGN_OR_RETURN(uint32_t ilvl, parse_optional_level_u32(ilvl_text));
  CT_Lvl lvl;
  if (ev.is_start()) {
    TAVRO_ASSIGN_OR_RETURN(lvl, read_numbering_level(reader, ilvl, scope));
  } else {
    lvl.ilvl = ilvl;
  }
  if (!attributes) {
    TAVRO_TRY(read_level_start_attributes(ev.content, scope, lvl));
    return lvl;
  }
  // What read_level_start_attributes gives, from the one walk.
  set_level_start_values(lvl, first_word_attribute(*attributes, "tplc", scope),
                         first_word_attribute(*attributes, "tentative", scope));
  lvl.extra_attributes.clear();
  for (const xml::Attribute& a : *attributes) {
    if (is_word_attribute(a.name, "ilvl", scope) || (lvl.tplc && is_word_attribute(a.name, "tplc", scope)) ||
        (lvl.tentative && is_word_attribute(a.name, "tentative", scope)))
      continue;
    lvl.extra_attributes.emplace_back(std::string(a.name), std::string(a.value));
  }
  return lvl;
}

// Appends to `levels` a level of an abstract numbering as read_level reads it, or a copy
// of the one the thread's memo kept of the same bytes read in the same state
// (detail/level_property_memo.h), made in its place in the list, the reader then left
// where that read left it.
Result<void, xml::OxmlError> read_remembered_level(xml::Reader& reader, const xml::Event& ev,
                                                   const WordPrefixScope& scope, std::vector<CT_Lvl>& levels) {
  detail::LevelPropertyMemo* const memo = detail::current_level_property_memo();
  if (memo == nullptr || !ev.is_start()) {
    TAVRO_ASSIGN_OR_RETURN(CT_Lvl lvl, read_level(reader, ev, scope));
    levels.push_back(std::move(lvl));
    return Ok{};
  }
  const std::string_view input = reader.input();
  const size_t begin = static_cast<size_t>(ev.content.data() - input.data()) - 1;
  const size_t end = detail::first_end_tag_after(input, reader.offset(), ev.name);
  const size_t depth = reader.depth();
  const xml::ReaderSettings before = reader.settings();
  std::string_view element;
  if (end != std::string_view::npos) {
    element = input.substr(begin, end - begin);
    if (const detail::LevelPropertyMemo::KeptLevel* kept = memo->find_level(element, depth, before, scope)) {
      reader.skip_open_element_unchecked(end);
      reader.settings() = kept->after;
      levels.push_back(kept->level);
      return Ok{};
    }
  }
  TAVRO_ASSIGN_OR_RETURN(CT_Lvl lvl, read_level(reader, ev, scope));
  if (!element.empty() && reader.offset() == end && reader.depth() + 1 == depth)
    memo->remember_level(element, {depth, before, reader.settings(), scope, lvl});
  levels.push_back(std::move(lvl));
  return Ok{};
}

// The levels of an abstract numbering as the usual producers write it.
constexpr size_t kUsualLevelCount = 9;

Result<CT_AbstractNum, xml::OxmlError> read_abstract_num(xml::Reader& reader, const xml::Event& tag,
                                                         const WordPrefixScope& scope, const PlainRecordTag* plain) {
  CT_AbstractNum an;
  TAVRO_ASSIGN_OR_RETURN(an.abstract_num_id,
                         read_record_tag(plain, tag.content, scope, "abstractNumId", an.extra_attributes));
  if (tag.is_empty()) return an;
  uint64_t slot = detail::abstract_num_slot("nsid");
  bool seen_nsid = false, seen_mlt = false, seen_tmpl = false;
  // A child in the usual forms has the abstract numbering's scope.
  const auto scope_of = [&](std::string_view child_tag) -> Result<WordPrefixScope, xml::OxmlError> {
    const size_t name = detail::tag_name_size(child_tag);
    if (detail::names_no_attribute(child_tag, name) || detail::sole_plain_val(child_tag, name)) return scope;
    return extend_namespace_scope(child_tag, scope);
  };
  TAVRO_ASSIGN_OR_RETURN(detail::ChildWalkEnd end, detail::walk_children(
      reader, detail::end_tag_named("abstractNum"), scope_of,
      [&](const xml::Event& ev, WordPrefixScope child) -> Result<void, xml::OxmlError> {
        // The levels first: nine children of twelve.
        if (is_word_qname(ev.name, "lvl", child)) {
          // Nine levels as a rule, which a doubling list would move fifteen times.
          if (an.levels.empty()) an.levels.reserve(kUsualLevelCount);
          TAVRO_TRY(read_remembered_level(reader, ev, child, an.levels));
          slot = detail::kAbstractNumFirstLevelSlot + an.levels.size();
        } else if (is_word_qname(ev.name, "nsid", child)) {
          TAVRO_ASSIGN_OR_RETURN(bool took, read_text_child(reader, ev, scope, child, seen_nsid, an.nsid,
                                                            an.nsid_source, an.extra_xml, slot));
          if (took) slot = detail::abstract_num_slot("nsid") + 1;
        } else if (is_word_qname(ev.name, "multiLevelType", child)) {
          TAVRO_ASSIGN_OR_RETURN(bool took, read_text_child(reader, ev, scope, child, seen_mlt, an.multi_level_type,
                                                            an.multi_level_type_source, an.extra_xml, slot));
          if (took) slot = detail::abstract_num_slot("multiLevelType") + 1;
        } else if (is_word_qname(ev.name, "tmpl", child)) {
          TAVRO_ASSIGN_OR_RETURN(bool took, read_text_child(reader, ev, scope, child, seen_tmpl, an.tmpl,
                                                            an.tmpl_source, an.extra_xml, slot));
          if (took) slot = detail::abstract_num_slot("tmpl") + 1;
        } else {
          auto [at, next] = abstract_num_child_slot(ev.name, child, slot);
          TAVRO_ASSIGN_OR_RETURN(std::string raw, copy_child(reader, ev));
          an.extra_xml.push_back({at, std::move(raw)});
          slot = next;
        }
        return Ok{};
      }));
  // A part cut off inside a record is no part: completing it silently would lose what
  // the writer of the file meant to follow.
  if (end == detail::ChildWalkEnd::Eof) return Err(detail::missing_element("end of w:abstractNum"));
  return an;
}

// The override whose tag `root` the reader has just delivered, read up to its end tag,
// under `root_scope`, its own scope. Its as_read is filled but for the text it was read
// from, which the caller knows.
Result<CT_NumLvl, xml::OxmlError> read_override_from(xml::Reader& reader, const xml::Event& root,
                                                     const WordPrefixScope& root_scope) {
  CT_NumLvl ov;
  TAVRO_ASSIGN_OR_RETURN(ov.ilvl, read_word_u32_attribute(root.content, root_scope, "ilvl"));
  if (root.is_start()) {
    uint64_t c = 0;
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
      if (ev.is_eof()) return Err(detail::missing_element("end of w:lvlOverride"));
      if (ev.is_end() && xml::local_name(ev.name) == "lvlOverride") break;
      if (!ev.is_tag()) continue;
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, root_scope));
      if (is_word_qname(ev.name, "startOverride", child)) {
        TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> text_value,
                               read_val_attribute_in_scope(ev.content, root_scope));
        std::optional<uint32_t> value;
        if (text_value) {
          auto parsed = parse_u32_value(*text_value);
          if (parsed) value = *parsed;
        }
        TAVRO_ASSIGN_OR_RETURN(std::string raw, copy_child(reader, ev));
        if (!value || ov.start_override) {
          // A valid repeat goes after the typed start value, so that the written
          // override gives the same value when it is read again.
          ov.extra_xml.push_back({value ? 1u : 0u, std::move(raw)});
        } else {
          ov.start_override = value;
          bool keep = true;
          if (ev.is_empty()) {
            TAVRO_ASSIGN_OR_RETURN(keep, needs_retained_source(ev.content, root_scope, false));
          }
          if (keep) ov.start_override_source = RetainedSource<std::optional<uint32_t>>{std::move(raw), value, child};
        }
        c = 1;
      } else if (is_word_qname(ev.name, "lvl", child)) {
        if (ev.is_start() && ov.lvl) {
          TAVRO_ASSIGN_OR_RETURN(std::string raw, copy_child(reader, ev));
          ov.extra_xml.push_back({2, std::move(raw)});
        } else {
          TAVRO_ASSIGN_OR_RETURN(CT_Lvl lvl, read_level(reader, ev, child));
          if (ov.lvl) {
            ov.extra_xml.push_back({2, xml::serialize_empty_element(ev.content)});
          } else {
            ov.lvl = std::move(lvl);
          }
        }
        c = 2;
      } else {
        TAVRO_ASSIGN_OR_RETURN(std::string raw, copy_child(reader, ev));
        ov.extra_xml.push_back({c, std::move(raw)});
      }
    }
  }
  TAVRO_ASSIGN_OR_RETURN(ov.extra_attributes, collect_unmodelled_attributes(root.content, root_scope, {"ilvl"}));
  ov.as_read = LevelOverrideAsRead{ov.lvl, ov.extra_xml, ov.extra_attributes, ov.start_override, ov.ilvl, {}};
  return ov;
}

// The override whose start tag `tag` the reader has just delivered, in `scope` (the
// tag's own), as read_level_override reads its copy: read straight from the part's
// reader where that reading meets the copy's events (detail::reads_as_captured_copy), the
// element's bytes then its text, so that no copy is made to be read again. The override,
// the first fault and where the reader stands after are the copy's.
Result<CT_NumLvl, xml::OxmlError> read_level_override_here(xml::Reader& reader, const xml::Event& tag,
                                                           const WordPrefixScope& scope) {
  if (!tag.is_start() || !detail::reads_as_captured_copy(reader.settings()) || !detail::starts_tag_at(reader, tag)) {
    TAVRO_ASSIGN_OR_RETURN(std::string raw, copy_child(reader, tag));
    return read_level_override(raw, scope);
  }
  const size_t depth = reader.depth();  // the override is open at it
  const xml::ReaderSettings settings = reader.settings();
  Result<CT_NumLvl, xml::OxmlError> read = [&]() -> Result<CT_NumLvl, xml::OxmlError> {
    // The copy's reading extends the scope by the tag once more, to the same entries.
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope root_scope, extend_namespace_scope(tag.content, scope));
    return read_override_from(reader, tag, root_scope);
  }();
  reader.settings() = settings;  // what the copy's reading changed stayed with the copy
  if (!read) {
    TAVRO_TRY(detail::read_through_as_captured(reader, depth));
  }
  const std::string_view bytes = reader.input().substr(tag.begin, reader.offset() - tag.begin);
  if (xml::capture_copies_verbatim(bytes)) {
    if (read) read->as_read->raw.assign(bytes);
    return read;
  }
  TAVRO_ASSIGN_OR_RETURN(std::string copy, xml::capture_element_again(bytes, settings));
  return read_level_override(copy, scope);
}

Result<CT_Num, xml::OxmlError> read_num(xml::Reader& reader, const xml::Event& tag, const WordPrefixScope& scope,
                                       const PlainRecordTag* plain) {
  CT_Num num;
  TAVRO_ASSIGN_OR_RETURN(num.num_id, read_record_tag(plain, tag.content, scope, "numId", num.extra_attributes));
  if (tag.is_empty()) return num;
  uint64_t slot = detail::kNumAbstractNumIdSlot;
  bool seen_id = false;
  // A child in the usual forms has the instance's scope.
  const auto scope_of = [&](std::string_view child_tag) -> Result<WordPrefixScope, xml::OxmlError> {
    const size_t name = detail::tag_name_size(child_tag);
    if (detail::names_no_attribute(child_tag, name) || detail::sole_plain_val(child_tag, name)) return scope;
    return extend_namespace_scope(child_tag, scope);
  };
  TAVRO_ASSIGN_OR_RETURN(detail::ChildWalkEnd end, detail::walk_children(
      reader, detail::end_tag_named("num"), scope_of,
      [&](const xml::Event& ev, WordPrefixScope child) -> Result<void, xml::OxmlError> {
        if (is_word_qname(ev.name, "abstractNumId", child)) {
          // An empty child in the usual forms: its value and whether it needs its copy
          // are those the walks of its attributes find, told from the tag as written.
          const bool usual = ev.is_empty() && in_usual_form(ev);
          const UsualChild found = usual ? usual_child(ev, scope) : UsualChild{};
          // A repeated empty tag is kept unparsed; one with content is parsed first.
          std::optional<uint32_t> value;
          if (ev.is_start() || !seen_id) {
            std::optional<std::string> text;
            if (usual) {
              if (found.value) text.emplace(*found.value);
            } else {
              TAVRO_ASSIGN_OR_RETURN(text, read_val_attribute_in_scope(ev.content, scope));
            }
            TAVRO_ASSIGN_OR_RETURN(value, parse_optional_level_u32(text));
          }
          // As for the text children: an empty tag's copy is made only when kept.
          std::string raw;
          if (ev.is_start()) {
            TAVRO_ASSIGN_OR_RETURN(raw, copy_child(reader, ev));
          }
          if (seen_id) {
            num.extra_xml.push_back({slot, ev.is_start() ? std::move(raw) : xml::serialize_empty_element(ev.content)});
            return Ok{};
          }
          seen_id = true;
          bool keep = true;
          if (usual) {
            keep = found.keep;
          } else if (ev.is_empty()) {
            TAVRO_ASSIGN_OR_RETURN(keep, needs_retained_source(ev.content, scope, false));
          }
          num.abstract_num_id = *value;
          if (keep) {
            if (ev.is_empty()) raw = xml::serialize_empty_element(ev.content);
            num.abstract_num_id_source = RetainedSource<uint32_t>{std::move(raw), *value, child};
          }
          slot = detail::kNumFirstOverrideSlot;
        } else if (is_word_qname(ev.name, "lvlOverride", child)) {
          TAVRO_ASSIGN_OR_RETURN(CT_NumLvl override_, read_level_override_here(reader, ev, child));
          num.lvl_overrides.push_back(std::move(override_));
          slot = detail::kNumFirstOverrideSlot + num.lvl_overrides.size();
        } else {
          TAVRO_ASSIGN_OR_RETURN(std::string raw, copy_child(reader, ev));
          num.extra_xml.push_back({slot, std::move(raw)});
        }
        return Ok{};
      }));
  if (end == detail::ChildWalkEnd::Eof) return Err(detail::missing_element("end of w:num"));
  return num;
}

}  // namespace

Result<std::optional<std::string>, xml::OxmlError> find_word_attribute(std::string_view tag,
                                                                      const WordPrefixScope& scope,
                                                                      std::string_view local) {
  return detail::read_first_word_attribute(tag, local, scope);
}

Result<uint32_t, xml::OxmlError> read_word_u32_attribute(std::string_view tag, const WordPrefixScope& scope,
                                                       std::string_view local) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> value, find_word_attribute(tag, scope, local));
  return parse_optional_level_u32(value);
}

namespace {

// Which of the root's own declarations the writer makes again itself: the ones a root's
// attributes leave out.
struct RootDeclarations {
  bool w = false;  // xmlns:w of the WordprocessingML namespace
  bool r = false;  // xmlns:r of the relationships namespace
};

Result<std::vector<NumberingAttribute>, xml::OxmlError> collect_attributes(
    std::string_view tag, const WordPrefixScope& scope, std::initializer_list<std::string_view> typed,
    RootDeclarations* root) {
  std::vector<NumberingAttribute> out;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    const std::string_view name = attr.name;
    if (!is_valid_utf8(name)) return Err(detail::from_utf8_error(validate_utf8(name).error()));
    bool skip = false;
    for (std::string_view t : typed) skip = skip || is_word_attribute(name, t, scope);
    if (skip) return Ok{};
    TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
    if (root != nullptr) {
      const bool w = name == "xmlns:w" && value == kWordMainNamespace;
      const bool r = name == "xmlns:r" && value == kRelationshipsNamespace;
      root->w = root->w || w;
      root->r = root->r || r;
      if (w || r) return Ok{};
    }
    out.emplace_back(std::string(name), std::move(value));
    return Ok{};
  }));
  return out;
}

// The root attributes of the last numbering roots read on this thread, by the tag's
// bytes: a producer begins every numbering part with the same root, thirty-odd
// declarations that each read walked, checked and decoded again, where the tag is too
// long for the tag memo to hold its walk. What the walk gives is a function of the bytes
// alone; only walks without fault are kept. Per thread, at most kEntries tags of up to
// kMaxBytes with their lists.
class NumberingRootMemo {
 public:
  static constexpr size_t kEntries = 4;
  static constexpr size_t kMaxBytes = size_t{16} << 10;

  struct Entry {
    std::string tag;  // empty: not used yet
    std::vector<NumberingAttribute> attributes;
    RootDeclarations declared;
  };

  static NumberingRootMemo& for_thread() {
    static thread_local NumberingRootMemo memo;
    return memo;
  }

  const Entry* find(std::string_view tag) const {
    for (const Entry& e : entries_)
      if (!e.tag.empty() && e.tag.size() == tag.size() && e.tag == tag) return &e;
    return nullptr;
  }

  void keep(std::string_view tag, const std::vector<NumberingAttribute>& attributes, RootDeclarations declared) {
    if (tag.empty() || tag.size() > kMaxBytes) return;
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    e.tag.assign(tag);
    e.attributes = attributes;
    e.declared = declared;
  }

 private:
  std::array<Entry, kEntries> entries_;
  size_t next_ = 0;  // the entry replaced next
};

// collect_attributes(tag, {}, {}, &declared) through the thread's memo.
Result<std::vector<NumberingAttribute>, xml::OxmlError> collect_root_attributes_remembered(
    std::string_view tag, RootDeclarations& declared) {
  NumberingRootMemo& memo = NumberingRootMemo::for_thread();
  if (const NumberingRootMemo::Entry* kept = memo.find(tag)) {
    declared = kept->declared;
    return kept->attributes;
  }
  TAVRO_ASSIGN_OR_RETURN(std::vector<NumberingAttribute> attributes, collect_attributes(tag, {}, {}, &declared));
  memo.keep(tag, attributes, declared);
  return attributes;
}

}  // namespace

Result<std::vector<NumberingAttribute>, xml::OxmlError> collect_unmodelled_attributes(
    std::string_view tag, const WordPrefixScope& scope, std::initializer_list<std::string_view> typed) {
  return collect_attributes(tag, scope, typed, nullptr);
}

Result<std::vector<NumberingAttribute>, xml::OxmlError> collect_numbering_root_attributes(std::string_view tag) {
  RootDeclarations declared;
  return collect_attributes(tag, {}, {}, &declared);
}

std::pair<uint64_t, uint64_t> abstract_num_child_slot(std::string_view qname, const WordPrefixScope& scope,
                                                      uint64_t current) {
  using detail::abstract_num_slot;
  if (is_word_qname(qname, "nsid", scope)) return {abstract_num_slot("nsid"), abstract_num_slot("nsid") + 1};
  if (is_word_qname(qname, "tmpl", scope)) return {abstract_num_slot("tmpl"), abstract_num_slot("tmpl") + 1};
  if (is_word_qname(qname, "name", scope)) return {abstract_num_slot("name"), abstract_num_slot("name") + 1};
  if (is_word_qname(qname, "styleLink", scope))
    return {abstract_num_slot("styleLink"), abstract_num_slot("styleLink") + 1};
  if (is_word_qname(qname, "numStyleLink", scope))
    return {abstract_num_slot("numStyleLink"), abstract_num_slot("numStyleLink") + 1};
  return {current, current};
}

Result<void, xml::OxmlError> read_level_start_attributes(std::string_view tag, const WordPrefixScope& scope,
                                                       CT_Lvl& lvl) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> tplc, find_word_attribute(tag, scope, "tplc"));
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> tentative, find_word_attribute(tag, scope, "tentative"));
  set_level_start_values(lvl, std::move(tplc), std::move(tentative));
  if (lvl.tplc && lvl.tentative) {
    TAVRO_ASSIGN_OR_RETURN(lvl.extra_attributes, collect_unmodelled_attributes(tag, scope, {"ilvl", "tplc", "tentative"}));
  } else if (lvl.tplc) {
    TAVRO_ASSIGN_OR_RETURN(lvl.extra_attributes, collect_unmodelled_attributes(tag, scope, {"ilvl", "tplc"}));
  } else if (lvl.tentative) {
    TAVRO_ASSIGN_OR_RETURN(lvl.extra_attributes, collect_unmodelled_attributes(tag, scope, {"ilvl", "tentative"}));
  } else {
    TAVRO_ASSIGN_OR_RETURN(lvl.extra_attributes, collect_unmodelled_attributes(tag, scope, {"ilvl"}));
  }
  return Ok{};
}

Result<CT_NumLvl, xml::OxmlError> read_level_override(std::string_view text, const WordPrefixScope& scope) {
  xml::Reader reader(text);
  xml::Event root;
  WordPrefixScope root_scope;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(root, reader.next());
    if (root.is_eof()) return Err(detail::invalid_value("numbering level override has no root element"));
    if (!root.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(root_scope, extend_namespace_scope(root.content, scope));
    if (is_word_qname(root.name, "lvlOverride", root_scope)) break;
  }
  TAVRO_ASSIGN_OR_RETURN(CT_NumLvl ov, read_override_from(reader, root, root_scope));
  ov.as_read->raw.assign(text);
  return ov;
}

const CT_AbstractNum* find_abstract_num(const CT_Numbering& numbering, uint32_t abstract_num_id) {
  for (auto it = numbering.abstract_nums.rbegin(); it != numbering.abstract_nums.rend(); ++it)
    if (it->abstract_num_id == abstract_num_id) return &*it;
  return nullptr;
}

Result<CT_Numbering, xml::OxmlError> read_numbering_part(std::string_view bytes) {
  // Levels repeat their w:pPr and w:rPr, within a part and across the parts of documents made alike.
  const detail::LevelPropertyMemoScope memo(detail::kept_level_property_memo());
  CT_Numbering numbering;
  xml::Reader reader(bytes);
  WordPrefixScope root_scope;
  bool root_seen = false;  // the root's declarations are in root_scope
  PlainRecordTag plain_tag;
  uint64_t m = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    if (ev.is_eof()) {
      // The root's end tag is missing: the part was cut off.
      if (reader.depth() > 0) return Err(detail::missing_element("end of w:numbering"));
      return numbering;
    }
    if (!ev.is_tag()) continue;
    // The records' tags declare nothing as a rule: one walk of a plain tag serves its
    // scope, its id and its attributes.
    const bool plain = root_seen && walk_plain_record_tag(ev.content, plain_tag);
    WordPrefixScope scope;
    if (plain) {
      scope = root_scope;
    } else {
      TAVRO_ASSIGN_OR_RETURN(scope, extend_namespace_scope(ev.content, root_scope));
    }
    const PlainRecordTag* const walked = plain ? &plain_tag : nullptr;
    if (is_word_qname(ev.name, "abstractNum", scope)) {
      TAVRO_ASSIGN_OR_RETURN(CT_AbstractNum an, read_abstract_num(reader, ev, scope, walked));
      numbering.abstract_nums.push_back(std::move(an));
      ++m;
    } else if (is_word_qname(ev.name, "num", scope)) {
      TAVRO_ASSIGN_OR_RETURN(CT_Num num, read_num(reader, ev, scope, walked));
      numbering.nums.push_back(std::move(num));
      ++m;
    } else if (is_word_qname(ev.name, "numbering", scope)) {
      // The tag's declarations read without fault for its scope, so the one walk over its
      // attributes tells which of them the writer makes itself (a prefix is declared
      // once, by the attribute of exactly that name).
      RootDeclarations declared;
      TAVRO_ASSIGN_OR_RETURN(numbering.extra_attributes, collect_root_attributes_remembered(ev.content, declared));
      numbering.root_declares_w = declared.w;
      numbering.root_declares_r = declared.r;
      root_scope = std::move(scope);
      root_seen = true;
    } else {
      const uint64_t at = is_word_qname(ev.name, "numPicBullet", scope) ? 0 : m + 1;
      TAVRO_ASSIGN_OR_RETURN(std::string raw, copy_child(reader, ev));
      numbering.extra_xml.push_back({at, std::move(raw)});
    }
  }
}

}  // namespace tavro::oxml
