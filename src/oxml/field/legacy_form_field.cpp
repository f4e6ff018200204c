// Tested by tests/cpp/oxml/field/legacy_form_field_test.cpp.
//
// The source is read event by event with a scope per open element. Once the form
// element is found, every tag inside it goes through one step that checks placement,
// order and singletons against two tables (the children of w:ffData, the children of
// each kind) and reads the value of a leaf; completion then derives the value from what
// the kind collected. Character data is checked only where the schema allows elements
// alone.
#include "oxml/field/legacy_form_field.h"

#include <array>
#include <set>
#include <utility>

#include "core/ascii.h"
#include "core/utf8.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/property_reading.h"
#include "oxml/field/detail/form_element.h"
#include "oxml/field/detail/scoped_walk.h"
#include "xml/attributes.h"
#include "xml/element_text.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

// Selects the branch of read_leaf that checks the w:val of a leaf. Kind marks the three container
// elements, which carry no value of their own and never reach read_leaf.
enum class ValueKind : uint8_t { Text, Number, Boolean, Measure, TypeToken, HelpText, Kind };

// Where a collected value goes.
enum class Slot : uint8_t {
  // None means the value is still checked for syntax and length but then dropped, as with the
  // macros, the help texts and the check box size.
  None, Name, Enabled, CalcOnExit, TextDefault, MaxLength, CheckDefault, Checked, DdResult, DdDefault, ListEntry,
};

// One known child element. Siblings must appear with position never decreasing; equal positions
// may follow one another, which serves both alternatives and repeated elements. Two entries with
// the same singleton text exclude each other, since the text is the key that is remembered as
// seen.
struct VocabularyEntry {
  std::string_view local;
  uint8_t position;
  ValueKind value;
  // Read only for Text and HelpText entries; the 0 in the other rows is not a limit of zero.
  size_t limit;               // characters for text values
  std::string_view label;     // of value messages
  std::string_view singleton; // empty: repeatable or a kind
  Slot slot;
};

// The three kinds share position 7, so order never tells them apart; a second kind is refused by
// the kind_ check in FormBuilder::element instead. Their empty singleton keeps them out of the
// seen set.
constexpr std::array<VocabularyEntry, 10> kFormChildren = {{
    {"name", 0, ValueKind::Text, 20, "w:name", "w:name", Slot::Name},
    {"enabled", 1, ValueKind::Boolean, 0, "w:enabled", "w:enabled", Slot::Enabled},
    {"calcOnExit", 2, ValueKind::Boolean, 0, "w:calcOnExit", "w:calcOnExit", Slot::CalcOnExit},
    {"entryMacro", 3, ValueKind::Text, 33, "w:entryMacro", "w:entryMacro", Slot::None},
    {"exitMacro", 4, ValueKind::Text, 33, "w:exitMacro", "w:exitMacro", Slot::None},
    {"helpText", 5, ValueKind::HelpText, 255, "w:helpText", "w:helpText", Slot::None},
    {"statusText", 6, ValueKind::HelpText, 140, "w:statusText", "w:statusText", Slot::None},
    {"textInput", 7, ValueKind::Kind, 0, "", "", Slot::None},
    {"checkBox", 7, ValueKind::Kind, 0, "", "", Slot::None},
    {"ddList", 7, ValueKind::Kind, 0, "", "", Slot::None},
}};

// The default must come before maxLength and format. The writer relies on the same order when it
// inserts a missing w:default.
constexpr std::array<VocabularyEntry, 4> kTextInputChildren = {{
    {"type", 0, ValueKind::TypeToken, 0, "w:textInput/w:type", "w:textInput/w:type", Slot::None},
    {"default", 1, ValueKind::Text, 255, "w:textInput/w:default", "w:textInput/w:default", Slot::TextDefault},
    {"maxLength", 2, ValueKind::Number, 0, "w:textInput/w:maxLength", "w:textInput/w:maxLength", Slot::MaxLength},
    {"format", 3, ValueKind::Text, 64, "w:textInput/w:format", "w:textInput/w:format", Slot::None},
}};

// size and sizeAuto share one singleton label, so giving both is reported as a duplicate, and
// complete() can ask for that one label to learn whether either was present.
constexpr std::array<VocabularyEntry, 4> kCheckBoxChildren = {{
    {"size", 0, ValueKind::Measure, 0, "w:checkBox/w:size", "w:checkBox size choice", Slot::None},
    {"sizeAuto", 0, ValueKind::Boolean, 0, "w:checkBox/w:sizeAuto", "w:checkBox size choice", Slot::None},
    {"default", 1, ValueKind::Boolean, 0, "w:checkBox/w:default", "w:checkBox/w:default", Slot::CheckDefault},
    {"checked", 2, ValueKind::Boolean, 0, "w:checkBox/w:checked", "w:checkBox/w:checked", Slot::Checked},
}};

// listEntry has an empty singleton because it repeats; its number is capped in read_leaf.
constexpr std::array<VocabularyEntry, 3> kDropDownChildren = {{
    {"result", 0, ValueKind::Number, 0, "w:ddList/w:result", "w:ddList/w:result", Slot::DdResult},
    {"default", 1, ValueKind::Number, 0, "w:ddList/w:default", "w:ddList/w:default", Slot::DdDefault},
    {"listEntry", 2, ValueKind::Text, 255, "w:ddList/w:listEntry", "", Slot::ListEntry},
}};

// Entries are indexed from 0, so 25 entries give the indexes 0 to 24, which is why the largest
// default below is 24. Change the two together.
constexpr size_t kMaxListEntries = 25;
constexpr uint64_t kMaxDropDownDefault = 24;
constexpr uint64_t kMinMaxLength = 1;
constexpr uint64_t kMaxMaxLength = 32767;

// The result points into the constant table, so it and the string views in it stay valid for the
// life of the program. A null result means the name does not belong at that level.
template <size_t N>
const VocabularyEntry* find_entry(const std::array<VocabularyEntry, N>& table, std::string_view local) {
  for (const VocabularyEntry& e : table)
    if (e.local == local) return &e;
  return nullptr;
}

// Separates names that may be ignored from names that are misplaced. ffData is listed although no
// table holds it, so a form element nested in another is refused as misplaced instead of being
// skipped.
bool in_vocabulary(std::string_view local) {
  return local == "ffData" || find_entry(kFormChildren, local) || find_entry(kTextInputChildren, local) ||
         find_entry(kCheckBoxChildren, local) || find_entry(kDropDownChildren, local);
}

// Joins up to three pieces into the text of an InvalidValue error; pieces left out add nothing.
xml::OxmlError invalid(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
  std::string s(a);
  s += b;
  s += c;
  return detail::invalid_value(std::move(s));
}

// The unescaped value of the single Word attribute `local` of the tag, if any.
Result<std::optional<std::string>, xml::OxmlError> word_attribute(std::string_view tag, std::string_view local,
                                                                  const WordPrefixScope& scope) {
  xml::Attributes attrs(tag);
  std::optional<std::string> found;
  // The loop runs on after a match, because two prefixes can be bound to the same namespace: w:val
  // and x:val on one tag are then a duplicate. It also means a malformed later attribute still
  // fails the read.
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(xml::OxmlError::xml_attr(a.error()));
    if (!a->has_value()) return found;
    const xml::Attribute& attr = **a;
    const size_t colon = attr.name.find(':');
    // An attribute without a prefix is in no namespace, so a plain val is not the Word one.
    if (colon == std::string_view::npos || attr.name.substr(colon + 1) != local) continue;
    bool word = false;
    // The scope mixes usable prefixes with binding records; only an entry that is not a record may
    // match the attribute's prefix.
    for (const std::string& entry : scope)
      word = word || (!is_binding_record(entry) && entry == attr.name.substr(0, colon));
    if (!word) continue;
    if (found) return Err(invalid("duplicate legacy form w:", local, " attribute"));
    if (auto valid = validate_utf8(attr.value); !valid) return Err(xml::OxmlError(valid.error()));
    auto value = xml::unescape(attr.value);
    if (!value) return Err(invalid("invalid legacy form w:", local, " attribute: " + value.error().to_string()));
    found = std::move(value).value();
  }
}

// Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx). For "é", bytes C3
// A9, only C3 is counted, giving 1. The text must be valid UTF-8, which word_attribute checks
// before it unescapes.
size_t scalar_count(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// Accepts decimal digits with one optional leading plus: "+12" gives 12, while "", "+", "-1" and "
// 1" give nothing.
std::optional<uint64_t> parse_unsigned(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t d = static_cast<uint64_t>(c - '0');
    // Tested before the multiplication so that v never wraps. With v = 1844674407370955161, the
    // digit 5 still fits and gives the largest 64-bit value, while 6 lowers the bound to
    // 1844674407370955160 and is refused.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// Takes either a bare whole number or a decimal followed by a two-letter unit. "10.5pt" is split
// into "pt" and "10.5"; the minimum of three characters leaves at least one for the number. Units
// are compared in lower case only.
bool is_measure(std::string_view s) {
  if (parse_unsigned(s)) return true;
  if (s.size() < 3) return false;
  static constexpr std::array<std::string_view, 6> kUnits = {"mm", "cm", "in", "pt", "pc", "pi"};
  const std::string_view unit = s.substr(s.size() - 2);
  bool known = false;
  for (std::string_view u : kUnits) known = known || u == unit;
  if (!known) return false;
  return is_unsigned_plain_decimal(s.substr(0, s.size() - 2));
}

// An empty string counts as white space.
bool is_white_text(std::string_view s) {
  for (char c : s)
    if (!xml::is_xml_space(c)) return false;
  return true;
}

// The reading state of one w:ffData.
class FormBuilder {
 public:
  // Keeps a reference to the instruction and a view of the cached result, so both must outlive the
  // builder. The caller feeds it tags through element(), reports closings through end_of() and
  // calls complete() last.
  FormBuilder(const FieldInstruction& instruction, std::string_view cached_result)
      : instruction_(instruction), cached_result_(cached_result) {}

  // One tag inside the form element (at depth `depth`, the form element at `form`).
  // True when it is a modelled leaf.
  Result<bool, xml::OxmlError> element(std::optional<std::string_view> local, size_t depth, size_t form,
                                       std::string_view tag, const WordPrefixScope& scope, bool empty) {
    // Elements outside the Word namespace or the vocabulary are passed over without touching the
    // order state. Their contents are not exempt: a known name below an unknown element still
    // reaches the level check and fails there.
    if (!local || !in_vocabulary(*local)) return false;
    const VocabularyEntry* entry = nullptr;
    bool kind_child = false;
    if (depth == form + 1) entry = find_entry(kFormChildren, *local);
    // A kind element is always a direct child of the form, so its own children are one level
    // deeper and cannot be confused with those of w:ffData.
    if (entry == nullptr && kind_depth_ && depth == *kind_depth_ + 1) {
      entry = kind_table_entry(*local);
      kind_child = entry != nullptr;
    }
    if (entry == nullptr) return Err(invalid("w:", *local, " is at the wrong legacy form container level"));
    // Form and kind keep separate positions. After w:textInput sets the form position to 7, its
    // first child w:type at position 0 is therefore still in order.
    std::optional<uint8_t>& last = kind_child ? last_kind_position_ : last_form_position_;
    // Only a smaller position is an error: w:enabled (1) followed by w:name (0) fails here. An
    // equal one passes, so list entries can repeat, and a repeated singleton gets its own message
    // from the next check.
    if (last && entry->position < *last)
      return Err(invalid("out-of-order modeled child in ", kind_child ? "legacy form kind" : "w:ffData"));
    last = entry->position;
    if (!entry->singleton.empty() && !seen_.insert(entry->singleton).second)
      return Err(invalid("duplicate legacy form singleton ", entry->singleton));
    if (entry->value == ValueKind::Kind) {
      // kind_ is never cleared, so a second kind is refused even after the first has closed.
      if (kind_) return Err(invalid("w:ffData contains more than one form kind"));
      kind_ = *local == "textInput" ? LegacyFormKind::TextInput
              : *local == "checkBox" ? LegacyFormKind::CheckBox
                                     : LegacyFormKind::DropDownList;
      // An empty tag has no children and no end event to clear the depth, so it must not open a
      // kind level.
      if (!empty) kind_depth_ = depth;
      // A kind is not a leaf; returning true would make the caller refuse its child elements.
      return false;
    }
    TAVRO_TRY(read_leaf(*entry, *local, tag, scope));
    return true;
  }

  // Closes the kind level but keeps kind_, which complete() still needs.
  void end_of(size_t depth) {
    if (kind_depth_ && *kind_depth_ == depth) kind_depth_.reset();
  }
  // The argument is the walk's depth while character data is read, which equals the depth a child
  // tag would have at that place.
  bool directly_in_kind(size_t open) const { return kind_depth_ && open == *kind_depth_ + 1; }

  // Turns the collected values into the result. Without a kind, `found` tells an absent form
  // element, which is a valid empty answer, from one that holds no kind, which is an error.
  Result<std::optional<LegacyFormFieldData>, xml::OxmlError> complete(bool found) const {
    if (!kind_) {
      if (found) return Err(xml::OxmlError::missing_element("w:ffData form kind"));
      return std::optional<LegacyFormFieldData>();
    }
    // Indexed by the numeric value of LegacyFormKind, so the names must stay in the order of its
    // enumerators, counted from 0.
    static constexpr std::array<std::string_view, 3> kNames = {"FORMTEXT", "FORMCHECKBOX", "FORMDROPDOWN"};
    if (instruction_.name != kNames[static_cast<size_t>(*kind_)])
      return Err(invalid("w:ffData kind contradicts its field instruction"));
    LegacyFormFieldData data;
    data.name = name_;
    // Absent w:enabled and w:calcOnExit both count as true, as does the element without a w:val.
    data.enabled = enabled_.value_or(true);
    data.calculate_on_exit = calc_on_exit_.value_or(true);
    data.kind = *kind_;
    switch (*kind_) {
      case LegacyFormKind::TextInput:
        // A w:default that is present but empty still wins over the cached result; only an absent
        // one falls back to it.
        data.value = LegacyFormText{text_default_ ? *text_default_ : std::string(cached_result_)};
        break;
      case LegacyFormKind::CheckBox:
        // Neither size element stores a value, so the label in seen_ is the only trace that one
        // was read.
        if (!seen_.contains("w:checkBox size choice"))
          return Err(invalid("w:checkBox requires w:size or w:sizeAuto"));
        // An explicit w:checked wins over w:default: default 1 with checked 0 gives false. With
        // neither present the box is unchecked.
        data.value = LegacyFormChecked{checked_.value_or(check_default_.value_or(false))};
        break;
      case LegacyFormKind::DropDownList: {
        const uint64_t selection = dd_result_.value_or(dd_default_.value_or(0));
        // Checked only here because the entries follow w:result and w:default in the XML. With
        // three entries the index 3 is refused, and an empty list always fails, since even the
        // fallback 0 is outside it.
        if (selection >= entries_.size()) return Err(invalid("w:ddList selection is outside its entry list"));
        data.value = LegacyFormSelectedIndex{selection};
        break;
      }
    }
    // Both stay empty for kinds that have no such children, so they can be set without looking at
    // the kind.
    data.choices = entries_;
    data.max_length = max_length_;
    return std::optional<LegacyFormFieldData>(std::move(data));
  }

 private:
  // Reads kind_ without a check; element() calls it only while kind_depth_ is set, and that
  // happens after kind_ is.
  const VocabularyEntry* kind_table_entry(std::string_view local) const {
    switch (*kind_) {
      case LegacyFormKind::TextInput: return find_entry(kTextInputChildren, local);
      case LegacyFormKind::CheckBox: return find_entry(kCheckBoxChildren, local);
      case LegacyFormKind::DropDownList: return find_entry(kDropDownChildren, local);
    }
    return nullptr;
  }

  Result<void, xml::OxmlError> read_leaf(const VocabularyEntry& e, std::string_view local, std::string_view tag,
                                         const WordPrefixScope& scope) {
    // Read before the value kind is looked at, so a malformed or duplicate attribute fails even
    // where w:val is optional.
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, word_attribute(tag, "val", scope));
    const auto required = [&]() -> Result<void, xml::OxmlError> {
      if (!val) return Err(xml::OxmlError::missing_element(std::string(e.label) + " w:val attribute"));
      return Ok{};
    };
    std::optional<std::string> text;
    std::optional<uint64_t> number;
    std::optional<bool> flag;
    switch (e.value) {
      case ValueKind::Text:
        TAVRO_TRY(required());
        // The limit is inclusive and applies to the unescaped text, so "&amp;" counts as one
        // character.
        if (scalar_count(*val) > e.limit)
          return Err(invalid(e.label, " exceeds ", std::to_string(e.limit) + " characters"));
        text = *val;
        break;
      case ValueKind::Number:
        TAVRO_TRY(required());
        number = parse_unsigned(*val);
        if (!number) return Err(invalid("invalid ", e.label, " numeric token"));
        break;
      case ValueKind::Boolean:
        // The element without w:val means true, while a w:val that is no on/off token is an error,
        // not false.
        flag = val ? parse_on_off_token(*val) : std::optional<bool>(true);
        if (!flag) return Err(invalid("invalid ", e.label, " boolean token"));
        break;
      case ValueKind::Measure:
        TAVRO_TRY(required());
        if (!is_measure(*val)) return Err(invalid("invalid ", e.label, " measure token"));
        break;
      case ValueKind::TypeToken: {
        TAVRO_TRY(required());
        static constexpr std::array<std::string_view, 6> kTypes = {"regular",     "number",      "date",
                                                                   "currentDate", "currentTime", "calculated"};
        bool known = false;
        for (std::string_view t : kTypes) known = known || t == *val;
        if (!known) return Err(invalid("invalid w:textInput/w:type token"));
        break;
      }
      case ValueKind::HelpText: {
        TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> type, word_attribute(tag, "type", scope));
        if (type && *type != "autoText" && *type != "text")
          return Err(invalid("invalid ", e.label, " w:type token"));
        // Here w:val may be missing; only its length is limited when it is given.
        if (val && scalar_count(*val) > e.limit)
          return Err(invalid(e.label, " w:val exceeds ", std::to_string(e.limit) + " characters"));
        break;
      }
      case ValueKind::Kind:
        break;
    }
    (void)local;
    // The slots read whichever local the switch above filled, so a table row must pair its slot
    // with the fitting value kind. A MaxLength or ListEntry row of another kind would dereference
    // an empty optional.
    switch (e.slot) {
      case Slot::None: break;
      case Slot::Name: name_ = text; break;
      case Slot::Enabled: enabled_ = flag; break;
      case Slot::CalcOnExit: calc_on_exit_ = flag; break;
      case Slot::TextDefault: text_default_ = text; break;
      case Slot::CheckDefault: check_default_ = flag; break;
      case Slot::Checked: checked_ = flag; break;
      // No range check at this point: the upper bound is the number of entries, which complete()
      // knows.
      case Slot::DdResult: dd_result_ = number; break;
      case Slot::MaxLength:
        if (*number < kMinMaxLength || *number > kMaxMaxLength)
          return Err(invalid("w:textInput/w:maxLength must be between 1 and 32767"));
        max_length_ = number;
        break;
      case Slot::DdDefault:
        if (*number > kMaxDropDownDefault) return Err(invalid("w:ddList/w:default must be between 0 and 24"));
        dd_default_ = number;
        break;
      case Slot::ListEntry:
        // Tested before adding, so the 25th entry is kept and the 26th fails.
        if (entries_.size() == kMaxListEntries) return Err(invalid("w:ddList contains more than 25 list entries"));
        entries_.push_back(std::move(*text));
        break;
    }
    return Ok{};
  }

  const FieldInstruction& instruction_;
  std::string_view cached_result_;
  // Empty until the first known child at that level, so any position is accepted first.
  std::optional<uint8_t> last_form_position_;
  std::optional<uint8_t> last_kind_position_;
  std::set<std::string_view> seen_;  // singleton labels
  std::optional<LegacyFormKind> kind_;
  std::optional<size_t> kind_depth_;  // while inside a kind element with a start tag
  std::optional<std::string> name_;
  // Optional so that complete() can tell an absent element from an explicit false and apply its
  // fallbacks.
  std::optional<bool> enabled_, calc_on_exit_, checked_, check_default_;
  std::optional<uint64_t> dd_result_, dd_default_, max_length_;
  std::optional<std::string> text_default_;
  std::vector<std::string> entries_;
};

// No depth: outside the element (a plain value rather than an optional, which GCC 12
// takes for uninitialized here).
constexpr size_t kNoDepth = static_cast<size_t>(-1);

}  // namespace

// Drives the builder from the event stream in three nested states: outside the form, inside it,
// and inside a leaf. The depths recorded at start tags are cleared by the matching ends.
Result<std::optional<LegacyFormFieldData>, xml::OxmlError> read_legacy_form_data(
    std::string_view raw_xml, const WordPrefixScope& word_prefixes, const FieldInstruction& instruction,
    std::string_view cached_result) {
  xml::Reader reader(raw_xml);
  detail::ScopedWalk walk(reader, word_prefixes);
  detail::FormElementLocator locator;
  FormBuilder builder(instruction, cached_result);
  size_t form_depth = kNoDepth;  // while inside the form element
  bool found = false;
  size_t leaf_depth = kNoDepth;  // while inside a modelled leaf
  // Character data matters in a leaf, directly in the form element and directly in the kind
  // element. With the form at depth 2, text right inside it is seen at depth 3, as its child tags
  // are. Text within an unknown element is left alone.
  const auto char_data_checked = [&] {
    const size_t open = walk.depth();
    return leaf_depth != kNoDepth || (form_depth != kNoDepth && open == form_depth + 1) || builder.directly_in_kind(open);
  };
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, walk.next());
    switch (ev.kind) {
      case xml::EventKind::Eof: return builder.complete(found);
      case xml::EventKind::Start:
      case xml::EventKind::Empty: {
        const size_t depth = walk.depth();
        TAVRO_ASSIGN_OR_RETURN(detail::ScopedWalk::Tag tag, walk.tag(ev));
        const std::optional<std::string_view> local = tag.local;
        const WordPrefixScope& scope = tag.scope;
        // Stands before the vocabulary is consulted, so even an unknown element inside a leaf is
        // an error.
        if (leaf_depth != kNoDepth) return Err(invalid("legacy form leaf property contains an element"));
        if (form_depth != kNoDepth) {
          TAVRO_ASSIGN_OR_RETURN(bool leaf,
                                 builder.element(local, depth, form_depth, ev.content, scope, ev.is_empty()));
          // An empty leaf has no end event, so recording its depth would leave the state stuck and
          // make the next element fail.
          if (leaf && ev.is_start()) leaf_depth = depth;
        } else {
          TAVRO_ASSIGN_OR_RETURN(bool is_form, locator.at_tag(local, depth, ev.content, scope, ev.is_empty()));
          // found is set for an empty form tag too, although no depth is recorded; complete() then
          // reports the missing kind.
          if (is_form) {
            found = true;
            if (ev.is_start()) form_depth = depth;
          }
        }
        // Comes last because scope refers into tag, which is moved away here.
        walk.enter(ev, std::move(tag));
        break;
      }
      case xml::EventKind::End: {
        if (!walk.closed()) break;
        const size_t depth = walk.depth();
        if (leaf_depth == depth) leaf_depth = kNoDepth;
        builder.end_of(depth);
        if (form_depth == depth) form_depth = kNoDepth;
        // Once the locator reports that the search is over, the rest of the source is not read.
        if (locator.at_end(depth)) return builder.complete(found);
        break;
      }
      case xml::EventKind::Text:
      case xml::EventKind::CData:
      case xml::EventKind::Reference: {
        if (!char_data_checked()) break;
        if (ev.kind == xml::EventKind::CData && leaf_depth)
          return Err(invalid("legacy form element-only content contains character data"));
        // A reference is judged by the text it stands for, so an encoded space passes as white
        // space.
        const std::string text =
            ev.kind == xml::EventKind::Reference ? xml::reference_event_text(ev) : std::string(ev.content);
        if (!is_white_text(text)) return Err(invalid("legacy form element-only content contains character data"));
        break;
      }
      default:
        break;  // comments, processing instructions, declarations
    }
  }
}

Field read_legacy_form_field(FieldInstruction instruction, std::string cached_result,
                             std::vector<CachedDisplaySegment> cached_segments, std::optional<bool> dirty,
                             FieldForm form, std::string raw_xml, WordPrefixScope word_prefixes) {
  Field f;
  // Runs before anything is moved, since it reads the XML, the prefixes, the instruction and the
  // cached result in place.
  auto data = read_legacy_form_data(raw_xml, word_prefixes, instruction, cached_result);
  if (data) {
    f.legacy_form = std::move(data).value();
  } else {
    // The error itself is dropped; only the flag tells a form that failed to read from a field
    // that has none.
    f.legacy_form_parse_error = true;
  }
  ParsedFieldSource source;
  source.source_id = next_field_source_id();
  source.form = form;
  // The source copies must be taken before the instruction and cached result are moved into the
  // field below; reversed, they would record emptied values.
  source.original_instruction = instruction_as_read(instruction);
  source.original_cached_result = cached_result;
  source.cached_segments = std::move(cached_segments);
  source.original_dirty = dirty;
  // A separate copy, so a later change to f.legacy_form leaves the value as read intact.
  source.original_legacy_form = f.legacy_form;
  source.word_prefixes = std::move(word_prefixes);
  source.raw_xml = std::move(raw_xml);
  f.instruction = std::move(instruction);
  f.cached_result = std::move(cached_result);
  f.dirty = dirty;
  f.source = std::move(source);
  return f;
}

}  // namespace tavro::oxml
