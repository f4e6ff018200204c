// Tested by tests/cpp/oxml/math/math_property_values_test.cpp.
//
// Each enumeration has one token table indexed by its enumerators, so parsing and
// writing read the same data. The child table is one row per (container, child) pair
// with the rule that judges its value.
#include "oxml/math/math_property_values.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "core/token_table.h"
#include "oxml/common/property_reading.h"

namespace tavro::oxml {
namespace {

// The order of each token table must follow its enumeration: math_token reads the entry at the
// enumerator's value and the parsers turn an index back into an enumerator. Here value 1 is "skw",
// so moving an entry changes both what is read and what is written.
constexpr std::array<std::string_view, 4> kFractionTypes = {"bar", "skw", "lin", "noBar"};
constexpr std::array<std::string_view, 2> kLimitLocations = {"subSup", "undOvr"};
constexpr std::array<std::string_view, 4> kRunStyles = {"p", "b", "i", "bi"};
constexpr std::array<std::string_view, 6> kRunScripts = {"roman",         "script",     "fraktur",
                                                        "double-struck", "sans-serif", "monospace"};
constexpr std::array<std::string_view, 3> kBaseJustifications = {"top", "center", "bottom"};
constexpr std::array<std::string_view, 4> kJustifications = {"left", "center", "right", "centerGroup"};

// How a child's value is judged.
enum class Rule : uint8_t {
  OnOff,             // absent, or an ST_OnOff token
  FractionType,      // tokens of the enumerations
  LimitLocation,
  RunStyle,
  RunScript,
  BaseJustification,
  Justification,
  OneScalar,         // at most one Unicode scalar value (empty included)
  Decimal16,         // decimal from 0 to 65535
  Decimal32,         // decimal from 0 to 4294967295
  BreakAlignment,    // absent, or decimal from 1 to 255
  NonEmpty,          // present and not empty
};

// One rule for a value and the value a child stands for when it carries none. `implied` set to
// std::nullopt means that nothing is implied.
struct ChildRule {
  std::string_view container;
  std::string_view child;
  Rule rule;
  std::optional<std::string_view> implied;
};

// Rows using this hold a value in `implied`, unlike those with std::nullopt, so a OneScalar child
// without its attribute still has something to judge.
constexpr std::string_view kNone = {};
// Every child that kContainers lists as modelled has a row here. Adding one there without a row
// would let any value through, because math_property_value_accepted takes a pair that has no rule.
// The same kind of value may imply different things: intLim implies "subSup", naryLim "undOvr". An
// implied value must itself pass the row's rule.
constexpr ChildRule kChildRules[] = {
    {"rPr", "lit", Rule::OnOff, std::nullopt},
    {"rPr", "nor", Rule::OnOff, std::nullopt},
    {"rPr", "scr", Rule::RunScript, "roman"},
    {"rPr", "sty", Rule::RunStyle, "i"},
    {"rPr", "brk", Rule::BreakAlignment, std::nullopt},
    {"fPr", "type", Rule::FractionType, "bar"},
    {"mPr", "baseJc", Rule::BaseJustification, "center"},
    {"mPr", "rSp", Rule::Decimal16, "0"},
    {"mPr", "cSp", Rule::Decimal32, "0"},
    {"dPr", "begChr", Rule::OneScalar, kNone},
    {"dPr", "sepChr", Rule::OneScalar, kNone},
    {"dPr", "endChr", Rule::OneScalar, kNone},
    {"dPr", "grow", Rule::OnOff, std::nullopt},
    {"radPr", "degHide", Rule::OnOff, std::nullopt},
    {"accPr", "chr", Rule::OneScalar, kNone},
    {"sSubPr", "alnScr", Rule::OnOff, std::nullopt},
    {"sSupPr", "alnScr", Rule::OnOff, std::nullopt},
    {"sPrePr", "alnScr", Rule::OnOff, std::nullopt},
    {"sSubSupPr", "alnScr", Rule::OnOff, std::nullopt},
    {"naryPr", "chr", Rule::OneScalar, kNone},
    {"naryPr", "limLoc", Rule::LimitLocation, "undOvr"},
    {"naryPr", "grow", Rule::OnOff, std::nullopt},
    {"naryPr", "subHide", Rule::OnOff, std::nullopt},
    {"naryPr", "supHide", Rule::OnOff, std::nullopt},
    {"mathPr", "mathFont", Rule::NonEmpty, std::nullopt},
    {"mathPr", "smallFrac", Rule::OnOff, std::nullopt},
    {"mathPr", "dispDef", Rule::OnOff, std::nullopt},
    {"mathPr", "lMargin", Rule::Decimal32, "1440"},
    {"mathPr", "rMargin", Rule::Decimal32, "1440"},
    {"mathPr", "wrapIndent", Rule::Decimal32, "1440"},
    {"mathPr", "preSp", Rule::Decimal32, std::nullopt},
    {"mathPr", "postSp", Rule::Decimal32, std::nullopt},
    {"mathPr", "interSp", Rule::Decimal32, std::nullopt},
    {"mathPr", "intraSp", Rule::Decimal32, std::nullopt},
    {"mathPr", "defJc", Rule::Justification, "centerGroup"},
    {"mathPr", "intLim", Rule::LimitLocation, "subSup"},
    {"mathPr", "naryLim", Rule::LimitLocation, "undOvr"},
    {"oMathParaPr", "jc", Rule::Justification, "centerGroup"},
};

// Null means the pair has no rule. The callers read that differently: one reports no implied
// value, the other accepts the child.
const ChildRule* find_rule(std::string_view container, std::string_view child) {
  for (const ChildRule& r : kChildRules)
    if (r.container == container && r.child == child) return &r;
  return nullptr;
}

// The spans own nothing and view the static arrays below. `modelled` is a subset of `schema` and
// keeps its order.
struct ContainerTable {
  std::string_view container;
  std::span<const std::string_view> schema;
  std::span<const std::string_view> modelled;
};

// The order of a schema list carries meaning: the position codes of retained children are counted
// from a child's index in it, so entries cannot be sorted or inserted freely.
constexpr std::string_view kRPrSchema[] = {"lit", "nor", "scr", "sty", "brk", "aln"};
constexpr std::string_view kFPrSchema[] = {"type", "ctrlPr"};
constexpr std::string_view kMPrSchema[] = {"baseJc", "plcHide", "rSpRule", "cGpRule", "rSp",
                                           "cSp",    "cGp",     "mcs",     "ctrlPr"};
// Not a prefix of the schema list, since plcHide and the two rule children stand between baseJc
// and rSp, so it needs a list of its own.
constexpr std::string_view kMPrModelled[] = {"baseJc", "rSp", "cSp"};
constexpr std::string_view kDPrSchema[] = {"begChr", "sepChr", "endChr", "grow", "shp", "ctrlPr"};
constexpr std::string_view kRadPrSchema[] = {"degHide", "ctrlPr"};
constexpr std::string_view kAccPrSchema[] = {"chr", "ctrlPr"};
// Shared by sSubPr, sSupPr, sPrePr and sSubSupPr; a change here reaches all four.
constexpr std::string_view kScriptSchema[] = {"alnScr", "ctrlPr"};
constexpr std::string_view kNaryPrSchema[] = {"chr", "limLoc", "grow", "subHide", "supHide", "ctrlPr"};
constexpr std::string_view kLimitSchema[] = {"ctrlPr"};
constexpr std::string_view kParaSchema[] = {"jc"};
constexpr std::string_view kMathPrSchema[] = {"mathFont", "brkBin",  "brkBinSub", "smallFrac",  "dispDef",   "lMargin",
                                              "rMargin",  "defJc",   "preSp",     "postSp",     "interSp",   "intraSp",
                                              "wrapIndent", "wrapRight", "intLim", "naryLim"};
// The schema list without brkBin, brkBinSub and wrapRight, which have no row in kChildRules
// either.
constexpr std::string_view kMathPrModelled[] = {"mathFont", "smallFrac", "dispDef", "lMargin",    "rMargin",
                                                "defJc",    "preSp",     "postSp",  "interSp",    "intraSp",
                                                "wrapIndent", "intLim",  "naryLim"};

// Views the first n entries, so n must not exceed N and the array must outlive the span.
// first(kRPrSchema, 5) runs from "lit" to "brk" and leaves out "aln".
template <size_t N>
constexpr std::span<const std::string_view> first(const std::string_view (&a)[N], size_t n) {
  return std::span<const std::string_view>(a, n);
}

// Where the modelled list is a prefix of the schema order, it is that prefix.
const ContainerTable kContainers[] = {
    {"rPr", kRPrSchema, first(kRPrSchema, 5)},
    {"fPr", kFPrSchema, first(kFPrSchema, 1)},
    {"mPr", kMPrSchema, kMPrModelled},
    {"dPr", kDPrSchema, first(kDPrSchema, 4)},
    {"radPr", kRadPrSchema, first(kRadPrSchema, 1)},
    {"accPr", kAccPrSchema, first(kAccPrSchema, 1)},
    {"sSubPr", kScriptSchema, first(kScriptSchema, 1)},
    {"sSupPr", kScriptSchema, first(kScriptSchema, 1)},
    {"sPrePr", kScriptSchema, first(kScriptSchema, 1)},
    {"sSubSupPr", kScriptSchema, first(kScriptSchema, 1)},
    {"naryPr", kNaryPrSchema, first(kNaryPrSchema, 5)},
    {"limLowPr", kLimitSchema, {}},
    {"limUppPr", kLimitSchema, {}},
    {"oMathParaPr", kParaSchema, kParaSchema},
    {"mathPr", kMathPrSchema, kMathPrModelled},
};

const ContainerTable* find_container(std::string_view container) {
  for (const ContainerTable& t : kContainers)
    if (t.container == container) return &t;
  return nullptr;
}

}  // namespace

std::optional<bool> parse_on_off(std::string_view token) { return parse_on_off_token(token); }

// Each value has a single spelling, so a source that spelled it another way cannot be restored
// from the bool alone.
std::string_view on_off_token(bool value) { return value ? "1" : "0"; }

// A token outside the table gives nothing, while "lin", at index 2, gives the enumerator of value
// 2. The parsers below work the same way on their own tables.
std::optional<MathFractionType> parse_fraction_type(std::string_view t) {
  return token_enum<MathFractionType>(kFractionTypes, t);
}
std::optional<MathLimitLocation> parse_math_limit_location(std::string_view t) {
  return token_enum<MathLimitLocation>(kLimitLocations, t);
}
std::optional<MathRunStyle> parse_math_style(std::string_view t) { return token_enum<MathRunStyle>(kRunStyles, t); }
std::optional<MathRunScript> parse_math_script(std::string_view t) {
  return token_enum<MathRunScript>(kRunScripts, t);
}
std::optional<MathBaseJustification> parse_math_base_justification(std::string_view t) {
  return token_enum<MathBaseJustification>(kBaseJustifications, t);
}
std::optional<MathJustification> parse_math_justification(std::string_view t) {
  return token_enum<MathJustification>(kJustifications, t);
}

// The index is not checked, so v must be a declared enumerator with an entry in its table. The
// view refers to a literal and stays valid for the whole run.
std::string_view math_token(MathFractionType v) { return kFractionTypes[static_cast<size_t>(v)]; }
std::string_view math_token(MathLimitLocation v) { return kLimitLocations[static_cast<size_t>(v)]; }
std::string_view math_token(MathRunStyle v) { return kRunStyles[static_cast<size_t>(v)]; }
std::string_view math_token(MathRunScript v) { return kRunScripts[static_cast<size_t>(v)]; }
std::string_view math_token(MathBaseJustification v) { return kBaseJustifications[static_cast<size_t>(v)]; }
std::string_view math_token(MathJustification v) { return kJustifications[static_cast<size_t>(v)]; }

// Nothing comes back both for a pair without a row and for a row that implies no value: fPr/type
// gives "bar", dPr/grow gives nothing.
std::optional<std::string_view> implied_math_property_value(std::string_view container, std::string_view child) {
  const ChildRule* r = find_rule(container, child);
  return r ? r->implied : std::nullopt;
}

// The break child of a run carries its number in alnAt; for every other pair the name is val. The
// name comes without a prefix.
std::string_view math_property_value_attribute(std::string_view container, std::string_view child) {
  return container == "rPr" && child == "brk" ? "alnAt" : "val";
}

// Counts the bytes that do not have the continuation form 10xxxxxx. For the bytes C3 A9, C3 counts
// and A9 does not, giving 1. The text must already be valid UTF-8. A letter followed by a
// combining mark counts as 2, so OneScalar refuses it.
size_t count_unicode_scalars(std::string_view text) {
  size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Takes one leading plus sign and any leading zeros: "+7" and "007" both give 7. A minus sign, a
// space or any other character gives nothing.
std::optional<uint64_t> parse_math_decimal(std::string_view text, uint64_t max) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Tested after the sign is removed, so a lone "+" fails like empty text.
  if (text.empty()) return std::nullopt;
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Testing after each digit stops early and keeps v small enough for the next multiplication:
    // with max 255, "2560" goes 2, 25, 256 and fails before the last digit. This rules out
    // overflow for the limits used here, up to 0xFFFFFFFF; a max near the top of uint64_t would
    // not have that protection.
    if (v > max) return std::nullopt;
  }
  return v;
}

// Judges exactly the value passed in and does not consult `implied`; a caller that wants the
// implied value must supply it. An absent value passes only under OnOff and BreakAlignment, or
// where the pair has no rule.
bool math_property_value_accepted(std::string_view container, std::string_view child,
                                  std::optional<std::string_view> value) {
  const ChildRule* r = find_rule(container, child);
  if (!r) return true;
  switch (r->rule) {
    case Rule::OnOff: return !value || parse_on_off(*value).has_value();
    case Rule::BreakAlignment: {
      if (!value) return true;
      const std::optional<uint64_t> v = parse_math_decimal(*value, 255);
      // The parser only enforces the upper bound, so 0 is excluded here: "0" fails, "1" and "255"
      // pass, and "256" has already given nothing.
      return v && *v >= 1;
    }
    // Tests whether the parse produced something, not what it produced, so the enumerator of value
    // 0 ("bar") is accepted like the others.
    case Rule::FractionType: return value && parse_fraction_type(*value);
    case Rule::LimitLocation: return value && parse_math_limit_location(*value);
    case Rule::RunStyle: return value && parse_math_style(*value);
    case Rule::RunScript: return value && parse_math_script(*value);
    case Rule::BaseJustification: return value && parse_math_base_justification(*value);
    case Rule::Justification: return value && parse_math_justification(*value);
    case Rule::OneScalar: return value && count_unicode_scalars(*value) <= 1;
    // As above, the optional is tested and not the number, so "0" is accepted.
    case Rule::Decimal16: return value && parse_math_decimal(*value, 0xFFFF);
    case Rule::Decimal32: return value && parse_math_decimal(*value, 0xFFFFFFFF);
    case Rule::NonEmpty: return value && !value->empty();
  }
  // Reached only if the rule matches no case. Leaving out a default lets compilers warn when a new
  // Rule has no case.
  return false;
}

// Empty both for an unlisted container and for limLowPr and limUppPr, which model no child.
std::span<const std::string_view> math_property_known_children(std::string_view container) {
  const ContainerTable* t = find_container(container);
  return t ? t->modelled : std::span<const std::string_view>();
}

// Every listed container has at least one schema child, so an empty result here means that the
// container is unknown.
std::span<const std::string_view> math_property_schema_children(std::string_view container) {
  const ContainerTable* t = find_container(container);
  return t ? t->schema : std::span<const std::string_view>();
}

}  // namespace tavro::oxml
