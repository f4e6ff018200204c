// Tested by tests/cpp/oxml/styles/styles_test.cpp.
//
// One flat pass of a trimming pull reader over the part. The root only sets the scope
// and the kept root attributes; w:docDefaults and w:style read their own content up to
// their end tag; every other root child is kept whole with the count of modelled
// children before it. Inside a style each child is ranked, typed when its form allows,
// and otherwise kept with its rank; only the first w:pPr, w:rPr and w:tblPr with
// content are typed, so that a repeat is kept where it stood instead of replacing what
// the first one held. The root's children can be read in pieces: each piece is that same
// pass from a guessed child start to the next, and pieces join only where each stopped
// exactly where the next began.
#include "oxml/styles/styles.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/block_store.h"
#include "core/cpu_features.h"
#include "core/parallel_jobs.h"
#include "core/token_table.h"
#include "oxml/body/detail/property_interning.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/plain_scalar_tag.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/fragment_namespaces.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/numbering/numbering.h"
#include "oxml/properties/detail/property_fragment.h"
#include "oxml/properties/paragraph_properties_writer.h"
#include "oxml/properties/run_properties_writer.h"
#include "oxml/styles/detail/override_attributes.h"
#include "oxml/styles/detail/style_count.h"
#include "oxml/styles/detail/style_scalars.h"
#include "oxml/table/detail/recent_edges.h"
#include "xml/capture.h"
#include "xml/event.h"
#include "xml/limits.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

constexpr std::array<std::string_view, 4> kStyleTypeTokens = {"paragraph", "character", "table", "numbering"};

struct RankName {
  std::string_view local;
  uint8_t rank;
};
constexpr std::array<RankName, 25> kRanks = {{
    {"name", style_rank::kName},
    {"aliases", style_rank::kAliases},
    {"basedOn", style_rank::kBasedOn},
    {"next", style_rank::kNext},
    {"link", style_rank::kLink},
    {"autoRedefine", style_rank::kAutoRedefine},
    {"hidden", style_rank::kHidden},
    {"uiPriority", style_rank::kUiPriority},
    {"semiHidden", style_rank::kSemiHidden},
    {"unhideWhenUsed", style_rank::kUnhideWhenUsed},
    {"qFormat", style_rank::kQFormat},
    {"locked", style_rank::kLocked},
    {"personal", style_rank::kPersonal},
    {"personalCompose", style_rank::kPersonalCompose},
    {"personalReply", style_rank::kPersonalReply},
    {"rsid", style_rank::kRsid},
    {"pPr", style_rank::kPPr},
    {"rPr", style_rank::kRPr},
    {"tblPr", style_rank::kTblPr},
    {"trPr", style_rank::kTrPr},
    {"tcPr", style_rank::kTcPr},
    {"tblStylePr", style_rank::kTblStylePr},
    {"", style_rank::kOther},
    {"", style_rank::kOther},
    {"", style_rank::kOther},
}};

// The entry of kRanks that `local` can be: the names of the table differ in the hash of
// their length and first two bytes (checked when compiling), so a child costs one
// comparison of its name rather than a walk of the table.
constexpr size_t rank_hash(std::string_view local) {
  const size_t second = local.size() > 1 ? static_cast<unsigned char>(local[1]) : 0;
  return (local.size() + 6 * static_cast<unsigned char>(local[0]) + 5 * second) % 64;
}
struct RankTable {
  std::array<uint8_t, 64> at{};  // index + 1 into kRanks; 0: none
  bool distinct = true;
};
constexpr RankTable kRankByHash = [] {
  RankTable t;
  for (size_t i = 0; i < kRanks.size(); ++i) {
    if (kRanks[i].local.empty()) continue;
    uint8_t& slot = t.at[rank_hash(kRanks[i].local)];
    if (slot != 0) t.distinct = false;
    slot = static_cast<uint8_t>(i + 1);
  }
  return t;
}();
static_assert(kRankByHash.distinct, "two child names of w:style share a hash");

const RankName* rank_candidate(std::string_view local) {
  const uint8_t i = kRankByHash.at[rank_hash(local)];
  return i == 0 ? nullptr : &kRanks[i - 1];
}

// The rank of a child whose prefix is a Word prefix, by its local name.
uint8_t word_child_rank(std::string_view local) {
  if (local.empty()) return style_rank::kOther;
  const RankName* r = rank_candidate(local);
  if (r == nullptr || r->local.size() != local.size() || std::memcmp(r->local.data(), local.data(), local.size()) != 0)
    return style_rank::kOther;
  return r->rank;
}

// A scalar child's value, typed; none when the child gives no usable value.
struct ScalarValue {
  std::optional<std::string> text;
  std::optional<bool> toggle;
  std::optional<uint32_t> number;
  bool usable() const { return text || toggle || number; }
};

ScalarValue scalar_value(const detail::StyleScalar& scalar, std::optional<std::string> val) {
  ScalarValue v;
  if (scalar.toggle != nullptr) {
    v.toggle = val ? parse_on_off_token(*val) : std::optional<bool>(true);
  } else if (scalar.text == nullptr) {
    if (val) v.number = parse_style_priority(*val);
  } else {
    v.text = std::move(val);
  }
  return v;
}

Result<ScalarValue, xml::OxmlError> read_scalar(std::string_view tag, const detail::StyleScalar& scalar,
                                                const WordPrefixScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, find_word_attribute(tag, scope, "val"));
  return scalar_value(scalar, std::move(val));
}

// One a thread: every override read copies it, and threads that all counted references
// on one list would queue for its cache line.
const WordPrefixScope& writer_prefixes() {
  static thread_local const WordPrefixScope kW{"w"};
  return kW;
}

// An empty-element scalar child in one walk of its attributes: its value, as
// read_scalar reads it, and whether anything but a val under the writer's prefix w is
// there (has_attributes_beyond_word_val), which decides whether it is kept as read.
struct EmptyScalar {
  ScalarValue value;
  bool other_attributes = false;
};
// `name_size`: the bytes of the element's name at the start of `tag`.
Result<EmptyScalar, xml::OxmlError> read_empty_scalar(std::string_view tag, size_t name_size,
                                                      const detail::StyleScalar& scalar, const WordPrefixScope& scope) {
  if (detail::names_no_attribute(tag, name_size)) {  // <w:qFormat/> and the like: the walk meets nothing
    EmptyScalar out;
    out.value = scalar_value(scalar, std::nullopt);
    return out;
  }
  if (const std::optional<std::string_view> plain = detail::sole_plain_val(tag, name_size)) {
    EmptyScalar out;  // the one attribute is "w:val": nothing else is there
    if (!detail::is_word_prefix("w", scope)) {
      out.value = scalar_value(scalar, std::nullopt);
    } else if (scalar.toggle != nullptr) {
      out.value.toggle = parse_on_off_token(*plain);
    } else if (scalar.text == nullptr) {
      out.value.number = parse_style_priority(*plain);
    } else {
      out.value.text.emplace(*plain);
    }
    return out;
  }
  // A value that decodes as itself is looked at where it stands; only a text scalar
  // keeps a copy, and a toggle or a priority is parsed from the bytes of the tag.
  // Any other value is decoded as the walk meets it, so its errors come in the same
  // order as before.
  std::optional<std::string_view> as_written;
  std::optional<std::string> decoded;
  bool val_seen = false;
  bool other = false;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& a) -> detail::AttributeStep {
    if (!val_seen && is_word_attribute(a.name, "val", scope)) {
      val_seen = true;
      if (attribute_decodes_as_itself(a.value)) {
        as_written = a.value;
      } else {
        TAVRO_ASSIGN_OR_RETURN(decoded, decode_attribute_value(a.value));
      }
    }
    if (a.name != "w:val") other = true;  // is_word_attribute(a.name, "val", writer_prefixes())
    return Ok{};
  }));
  EmptyScalar out;
  out.other_attributes = other;
  if (!val_seen) {
    out.value = scalar_value(scalar, std::nullopt);
    return out;
  }
  const std::string_view val = as_written ? *as_written : std::string_view(*decoded);
  if (scalar.toggle != nullptr) {
    out.value.toggle = parse_on_off_token(val);
  } else if (scalar.text == nullptr) {
    out.value.number = parse_style_priority(val);
  } else if (as_written) {
    out.value.text.emplace(*as_written);
  } else {
    out.value.text = std::move(decoded);
  }
  return out;
}

void set_scalar(CT_Style& s, const detail::StyleScalar& scalar, ScalarValue v) {
  if (scalar.text != nullptr) {
    s.*scalar.text = std::move(v.text);
  } else if (scalar.toggle != nullptr) {
    s.*scalar.toggle = v.toggle;
  } else {
    s.priority = v.number;
  }
}

// An empty child written <w:x/> or <w:x w:val="V"/>, V as it stands: its attribute walk
// meets nothing but that w:val and cannot fail, and the tag declares nothing.
struct PlainEmptyChild {
  bool plain = false;
  std::optional<std::string_view> val;  // V, for the second form
};
PlainEmptyChild plain_empty_child(const xml::Event& ev) {
  PlainEmptyChild c;
  if (!ev.is_empty()) return c;
  if (detail::names_no_attribute(ev.content, ev.name.size())) {
    c.plain = true;
  } else if ((c.val = detail::sole_plain_val(ev.content, ev.name.size()))) {
    c.plain = true;
  }
  return c;
}

// A plain empty scalar child under a scope where w is a Word prefix, set straight into
// `s`: what read_empty_scalar and set_scalar make of it, without a value carried between
// them. False, with `s` untouched, for a value that gives nothing usable, which the
// general reading keeps as read.
bool set_plain_scalar(CT_Style& s, const detail::StyleScalar& scalar, std::optional<std::string_view> val) {
  if (scalar.toggle != nullptr) {
    const std::optional<bool> on = val ? parse_on_off_token(*val) : std::optional<bool>(true);
    if (!on) return false;
    s.*scalar.toggle = on;
  } else if (scalar.text == nullptr) {
    const std::optional<uint32_t> number = val ? parse_style_priority(*val) : std::nullopt;
    if (!number) return false;
    s.priority = number;
  } else {
    if (!val) return false;
    std::optional<std::string>& text = s.*scalar.text;
    if (text) {
      text->assign(*val);
    } else {
      text.emplace(*val);
    }
  }
  return true;
}

// The bindings a kept fragment is completed with: those in scope but the canonical w
// and r, which the writer declares on the root.
std::vector<NamespaceBinding> fragment_bindings(const WordPrefixScope& scope) {
  std::vector<NamespaceBinding> out = collect_recorded_bindings(scope);
  std::erase_if(out, [](const NamespaceBinding& b) {
    return (b.prefix == "w" && b.namespace_uri == kWordMainNamespace) ||
           (b.prefix == "r" && b.namespace_uri == kRelationshipsNamespace);
  });
  return out;
}

xml::OxmlError fixed_namespace_conflict(std::string_view prefix) {
  return detail::invalid_value("xmlns:" + std::string(prefix) + " conflicts with the fixed style writer namespace");
}

Result<void, xml::OxmlError> check_fixed_bindings(const std::vector<NamespaceBinding>& bindings) {
  for (const NamespaceBinding& b : bindings) {
    if (b.prefix == "w" && b.namespace_uri != kWordMainNamespace) return Err(fixed_namespace_conflict("w"));
    if (b.prefix == "r" && b.namespace_uri != kRelationshipsNamespace) return Err(fixed_namespace_conflict("r"));
  }
  return Ok{};
}

// The writer binds w and r on the root; a style that needs them bound elsewhere cannot
// be written back under those names.
Result<void, xml::OxmlError> check_fixed_namespaces(std::string_view tag, const WordPrefixScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> own, collect_tag_namespace_declarations(tag));
  TAVRO_TRY(check_fixed_bindings(own));
  return check_fixed_bindings(collect_recorded_bindings(scope));
}

// What a style's reading needs of the scope around it, worked out once for the styles
// whose tags declare nothing (all of them, as a rule) instead of once a style.
class OverrideMemo;
class KeptTextMemo;

struct StyleParent {
  const WordPrefixScope* scope = nullptr;  // the scope these facts are for
  std::vector<NamespaceBinding> bindings;   // fragment_bindings(*scope)
  bool fixed_ok = false;                    // no record of *scope rebinds w or r
  bool writer_words = false;                // w is *scope's only Word prefix, as for the writer
  OverrideMemo* overrides = nullptr;        // the part's, whatever the scope
  KeptTextMemo* kept_texts = nullptr;       // for the styles read with `bindings`
  bool w_unbound = false;                   // no binding is for w or the empty prefix
};

// Whether w is the only Word prefix of `scope`, as it is of the writer's.
bool has_writer_word_prefixes(const WordPrefixScope& scope) {
  size_t words = 0;
  bool w = false;
  for (const std::string& entry : scope) {
    if (is_binding_record(entry)) continue;
    ++words;
    w = entry == "w";
  }
  return words == 1 && w;
}

// A tag that holds no "xmlns" declares nothing, so its scope is its parent's.
bool declares_nothing(std::string_view tag) { return tag.find("xmlns") == std::string_view::npos; }

// The attributes of a style or override tag beyond the Word ones named in `modelled`.
Result<std::vector<ExtraAttribute>, xml::OxmlError> collect_unnamed_attributes(
    std::string_view tag, const WordPrefixScope& scope, std::initializer_list<std::string_view> modelled) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> all, collect_start_tag_attributes(tag, scope, {}));
  std::erase_if(all, [&](const ExtraAttribute& a) {
    if (!a.is_word) return false;
    for (std::string_view m : modelled)
      if (xml::local_name(a.name) == m) return true;
    return false;
  });
  return all;
}

// True when the captured element holds nothing but blank text, comments and
// processing instructions between its tags.
Result<bool, xml::OxmlError> is_simple_element(std::string_view raw) {
  xml::Reader r(raw);
  bool root_seen = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) return true;
    if (ev.is_start() && !root_seen) {
      root_seen = true;
      continue;
    }
    if (!root_seen || ev.is_end()) continue;
    if (ev.kind == xml::EventKind::Comment || ev.kind == xml::EventKind::Pi) continue;
    if (xml::is_blank_text(ev)) continue;
    return false;
  }
}

// True when capturing the element `span` (from its start tag to the end of its end
// tag) from a trimming reader gives `span` itself: the capture differs from the source
// only in whitespace that trimming drops (after '>' or before '<'), whitespace before
// the '>' of an end tag, and the blanks after "<!DOCTYPE". A blank next to '<' or '>'
// (attribute values included, to be safe), a DOCTYPE or CDATA section, or a span that
// does not end in '>' takes the full capture instead.
//
// A blank next to '<' or '>' is that '<' or '>' with a blank beside it. Every pair of
// neighbouring bytes is tried at once, as bit masks of a block of bytes: the byte before
// each '<' or '>' (a blank spoils), and the byte after each '<' ('!' spoils) and each
// '>' (a blank spoils), each told by the mask of the byte before it, shifted by one,
// with the last bit of the block before carried in. A search that stopped at each '<'
// and '>' to look at its neighbours cost a dozen instructions a tag; kept root children
// (w:latentStyles) and the kept property texts are most of a styles part.
struct MarkupCarry {
  uint32_t lt = 0, gt = 0, blank = 0;  // bit 0: the last byte looked at was one
};
// True when the block's masks (bit k for its byte k; `width` bytes) show a spoiling pair
// among its bytes and the byte before it, which `carry` describes and then describes the
// block's last byte.
inline bool block_spoils(uint32_t lt, uint32_t gt, uint32_t blank, uint32_t bang, unsigned width, MarkupCarry& carry) {
  const uint32_t blank_before = (blank << 1) | carry.blank;
  const uint32_t lt_before = (lt << 1) | carry.lt;
  const uint32_t gt_before = (gt << 1) | carry.gt;
  carry = MarkupCarry{lt >> (width - 1) & 1u, gt >> (width - 1) & 1u, blank >> (width - 1) & 1u};
  return (((lt | gt) & blank_before) | (bang & lt_before) | (blank & gt_before)) != 0;
}

#if defined(TAVRO_AVX2_TARGET)
// capture_is_verbatim's blocks thirty-two bytes a step, on the machines that have AVX2:
// from `i` up to the last whole block. Returns where it stopped; `spoiled` is set when a
// block spoils, and the search ends there.
__attribute__((target("avx2"))) inline uint32_t avx2_byte_mask(__m256i v, char c) {
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(c))));
}
__attribute__((target("avx2"))) size_t avx2_markup_spoils(const char* d, size_t i, size_t n, MarkupCarry& carry,
                                                          bool& spoiled) {
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const uint32_t blank =
        avx2_byte_mask(v, ' ') | avx2_byte_mask(v, '\n') | avx2_byte_mask(v, '\t') | avx2_byte_mask(v, '\r');
    if (block_spoils(avx2_byte_mask(v, '<'), avx2_byte_mask(v, '>'), blank, avx2_byte_mask(v, '!'), 32, carry)) {
      spoiled = true;
      return i;
    }
  }
  return i;
}
#endif

bool capture_is_verbatim(std::string_view span) {
  if (span.empty() || span.back() != '>') return false;
  const char* d = span.data();
  const size_t n = span.size();
  // The bytes past the last whole block are looked at as a block that ends the span and
  // overlaps bytes already looked at (a pair found twice spoils as once), its carry the
  // byte before it.
  const auto carry_of = [](char c) {
    return MarkupCarry{c == '<' ? 1u : 0u, c == '>' ? 1u : 0u, xml::is_xml_space(c) ? 1u : 0u};
  };
  MarkupCarry carry;
#if defined(TAVRO_AVX2_TARGET)
  if (have_avx2() && n >= 32) {
    bool spoiled = false;
    const size_t i = avx2_markup_spoils(d, 0, n, carry, spoiled);
    if (!spoiled && i < n) {
      carry = carry_of(d[n - 33]);
      avx2_markup_spoils(d, n - 32, n, carry, spoiled);
    }
    return !spoiled;
  }
#endif
#if defined(__SSE2__)
  if (n >= 16) {
    const auto block = [&](size_t at) {
      const auto mask = [&](char c) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
      };
      const uint32_t blank = mask(' ') | mask('\n') | mask('\t') | mask('\r');
      return block_spoils(mask('<'), mask('>'), blank, mask('!'), 16, carry);
    };
    size_t i = 0;
    for (; i + 16 <= n; i += 16)
      if (block(i)) return false;
    if (i == n) return true;
    carry = carry_of(d[n - 17]);
    return !block(n - 16);
  }
#endif
  // False when the '<' or '>' at `j` has a blank next to it that capturing could drop
  // (for a '<', also when it opens "<!").
  const auto spoils = [&](size_t j) {
    if (j > 0 && xml::is_xml_space(d[j - 1])) return true;
    if (d[j] == '<') return j + 1 < n && d[j + 1] == '!';
    return j + 1 < n && xml::is_xml_space(d[j + 1]);
  };
  for (size_t i = 0; i < n; ++i)
    if ((d[i] == '<' || d[i] == '>') && spoils(i)) return false;
  return true;
}

// The offset of the '>' that closes the tag whose name begins at `j` in `d` (the first
// '>' outside its quoted values), or `n` when none does. A tag is mostly names and
// values between its few quotes: only its '>' and quote bytes are looked at, found
// sixteen at a time.
size_t tag_close(const char* d, size_t j, size_t n) {
  char quote = 0;
  const auto step = [&](char c) {  // true at the closing '>'
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return true;
    }
    return false;
  };
#if defined(__SSE2__)
  const __m128i gt = _mm_set1_epi8('>');
  const __m128i dq = _mm_set1_epi8('"');
  const __m128i sq = _mm_set1_epi8('\'');
  for (; j + 16 <= n; j += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
    const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_or_si128(_mm_cmpeq_epi8(v, dq), _mm_cmpeq_epi8(v, sq)));
    for (uint32_t m = static_cast<uint32_t>(_mm_movemask_epi8(hit)); m != 0; m &= m - 1) {
      const size_t k = j + static_cast<size_t>(__builtin_ctz(m));
      if (step(d[k])) return k;
    }
  }
#endif
  for (; j < n; ++j)
    if (step(d[j])) return j;
  return n;
}

// The text from `i` (just past a tag) up to the next '<' of `d` (or `n`): where it ends,
// whether it holds a '&', and whether it is blanks alone. The runs between the tags of
// an indented part are a line break and a few blanks: they are looked at sixteen bytes
// a step, where a byte at a time cost most of a kept text's copy.
struct TextRun {
  size_t end = 0;
  bool reference = false;  // a '&' in it
  bool blanks_only = true;
};
TextRun scan_text_run(const char* d, size_t i, size_t n) {
  TextRun run;
  size_t j = i;
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i amp = _mm_set1_epi8('&');
  for (; j + 16 <= n; j += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
    const uint32_t opens = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lt)));
    const uint32_t refs = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, amp)));
    const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    const uint32_t blanks = static_cast<uint32_t>(_mm_movemask_epi8(blank));
    // The bytes of the block before its first '<', if any.
    const uint32_t before = opens != 0 ? (1u << __builtin_ctz(opens)) - 1 : 0xFFFFu;
    if ((refs & before) != 0) run.reference = true;
    if ((~blanks & before) != 0) run.blanks_only = false;
    if (opens != 0) {
      run.end = j + static_cast<size_t>(__builtin_ctz(opens));
      return run;
    }
  }
#endif
  for (; j < n && d[j] != '<'; ++j) {
    if (d[j] == '&') run.reference = true;
    if (!xml::is_xml_space(d[j])) run.blanks_only = false;
  }
  run.end = j;
  return run;
}

// What capturing `span` from a trimming reader gives (the span an element that reader
// read without fault, from its start tag to the '>' of its end tag) when the two differ
// only in layout: text of blanks alone between markup, which trimming drops, as an
// indented part has between every two tags. Every tag, and every other text, is then
// in the capture as it stands. Where the capture may differ otherwise (a blank before
// a tag's '>', text that begins or ends with a blank, a reference, a comment, CDATA, a
// processing instruction), or the span does not end in a tag, gives none.
// Written into `out`, room for the span's size: the copy is the span with some runs of
// blanks left out. Gives the bytes written.
std::optional<size_t> copy_without_layout_into(std::string_view span, char* out) {
  const char* d = span.data();
  const size_t n = span.size();
  size_t written = 0;
  const auto keep = [&](size_t from, size_t to) {
    std::memcpy(out + written, d + from, to - from);
    written += to - from;
  };
  size_t kept_from = 0;  // the bytes from here to `i` are still to be kept
  size_t i = 0;
  while (i < n) {
    if (d[i] == '<') {
      if (i + 1 >= n || d[i + 1] == '!' || d[i + 1] == '?') return std::nullopt;
      // The tag runs to the first '>' outside its quoted values.
      const size_t j = tag_close(d, i + 1, n);
      if (j >= n || xml::is_xml_space(d[j - 1])) return std::nullopt;
      i = j + 1;
      continue;
    }
    const TextRun run = scan_text_run(d, i, n);
    const size_t j = run.end;
    if (run.reference || j >= n) return std::nullopt;
    if (run.blanks_only) {
      keep(kept_from, i);
      kept_from = j;
    } else if (xml::is_xml_space(d[i]) || xml::is_xml_space(d[j - 1])) {
      return std::nullopt;
    }
    i = j;
  }
  keep(kept_from, n);
  return written;
}
std::optional<std::string> copy_without_layout(std::string_view span) {
  std::string out(span.size(), '\0');
  const std::optional<size_t> written = copy_without_layout_into(span, out.data());
  if (!written) return std::nullopt;
  out.resize(*written);
  return out;
}

// The element whose start tag began at `begin` and that the reader has just read
// through, as capture_element_as_raw_xml would have copied it: the span itself, or the
// span without its layout, where either is the capture (see above); otherwise captured
// again from its own bytes under the same settings, which only splits them into events.
Result<std::string, xml::OxmlError> copy_read_element(const xml::Reader& reader, size_t begin) {
  const std::string_view span = reader.input().substr(begin, reader.offset() - begin);
  if (capture_is_verbatim(span)) return std::string(span);
  const xml::ReaderSettings& settings = reader.settings();
  if (settings.trim_text_start && settings.trim_text_end && !settings.expand_empty_elements) {
    if (std::optional<std::string> copy = copy_without_layout(span)) return std::move(*copy);
  }
  return xml::capture_element_again(span, reader.settings());
}
// The same text as a KeptText, made in its block where it can be.
Result<KeptText, xml::OxmlError> copy_read_text(const xml::Reader& reader, size_t begin) {
  const std::string_view span = reader.input().substr(begin, reader.offset() - begin);
  if (capture_is_verbatim(span)) return KeptText(span);
  const xml::ReaderSettings& settings = reader.settings();
  if (settings.trim_text_start && settings.trim_text_end && !settings.expand_empty_elements) {
    std::optional<KeptText> copy =
        KeptText::build(span.size(), [&](char* out) { return copy_without_layout_into(span, out); });
    if (copy) return std::move(*copy);
  }
  TAVRO_ASSIGN_OR_RETURN(const std::string again, xml::capture_element_again(span, reader.settings()));
  return KeptText(again);
}

// Walks the reader through the element whose start tag `start` it has just delivered as
// capture_element_as_raw_xml does (the same reads, so the same errors; the end of input
// ends it too), copying nothing. True when the walk shows that the capture is the
// element's bytes as they stand: its events are tags alone, each beginning where the one
// before it ended (so trimming dropped nothing between them), and no end tag has a blank
// before its '>'. A kept element such as w:latentStyles is then copied without a second
// look at its bytes; false only means that copy_read_element looks.
Result<bool, xml::OxmlError> read_through_element(xml::Reader& reader, const xml::Event& start) {
  const std::string_view input = reader.input();
  size_t depth = 1;
  bool as_is = !reader.settings().expand_empty_elements;
  size_t at = start.end;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return false;
    as_is = as_is && ev.begin == at;
    at = ev.end;
    if (ev.kind == xml::EventKind::Start) {
      if (ev.name == start.name) ++depth;
    } else if (ev.kind == xml::EventKind::End) {
      as_is = as_is && ev.end - ev.begin == ev.content.size() + 3 && !xml::is_xml_space(input[ev.end - 2]);
      if (ev.content == start.name && --depth == 0) return as_is;
    } else if (ev.kind != xml::EventKind::Empty) {
      as_is = false;
    }
  }
}

// The masks of one block of 64 bytes from `d + at` (bytes past `n` read as zero), bit k
// of each for the block's byte k: its '<', '>' and '\'' bytes, the bytes that can bound
// a tag or begin a value that the double quotes do not tell; and its '"' bytes.
struct TagBlockMasks {
  uint64_t marks = 0;
  uint64_t quotes = 0;
};
#if defined(TAVRO_AVX2_TARGET)
__attribute__((target("avx2"))) inline uint64_t avx2_half_bits(__m256i hits, unsigned half) {
  return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(hits))) << (32 * half);
}
__attribute__((target("avx2"))) TagBlockMasks avx2_tag_block_masks(const char* d, size_t at) {
  TagBlockMasks m;
  for (unsigned half = 0; half < 2; ++half) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + at + 32 * half));
    const __m256i marks = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('<')),
                                                          _mm256_cmpeq_epi8(v, _mm256_set1_epi8('>'))),
                                          _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\'')));
    m.marks |= avx2_half_bits(marks, half);
    m.quotes |= avx2_half_bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('"')), half);
  }
  return m;
}
#endif
TagBlockMasks tag_block_masks(const char* d, size_t at, size_t n, [[maybe_unused]] bool avx2) {
  TagBlockMasks m;
  if (at + 64 <= n) {
#if defined(TAVRO_AVX2_TARGET)
    if (avx2) return avx2_tag_block_masks(d, at);
#endif
#if defined(__SSE2__)
    for (unsigned q = 0; q < 4; ++q) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at + 16 * q));
      const auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
      const __m128i marks = _mm_or_si128(_mm_or_si128(is('<'), is('>')), is('\''));
      m.marks |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(marks))) << (16 * q);
      m.quotes |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(is('"')))) << (16 * q);
    }
    return m;
#endif
  }
  for (size_t k = 0; k < 64 && at + k < n; ++k) {
    const char c = d[at + k];
    if (c == '<' || c == '>' || c == '\'') m.marks |= uint64_t{1} << k;
    if (c == '"') m.quotes |= uint64_t{1} << k;
  }
  return m;
}

// Where the element whose start tag `start` the reader has just delivered ends (just past
// its end tag), when what follows the tag is tags alone, each beginning where the one
// before ended, their values in double quotes, and every end tag is "</" and the
// innermost open name and '>': reading the element through (read_through_element) would
// then meet those very tags with no fault, and find the capture the element's bytes as
// they stand. None for anything else (text, blanks, comments, CDATA, a processing
// instruction, a single quote outside a value, an end tag written otherwise or for
// another name, nesting past sixteen levels or near the reader's limit, the input ending
// first), which the read through tells apart, with its faults.
//
// An element such as w:latentStyles is hundreds of empty tags; read through, each cost an
// event of the reader. Here the bytes are looked at 64 a step: inside a run of tags a
// byte is inside a value when an odd number of double quotes precede it (each tag's
// quotes pair up before its '>'), so the '<' and '>' outside values are the tags' bounds.
std::optional<size_t> end_of_plain_element(const xml::Reader& reader, const xml::Event& start) {
  constexpr size_t kMaxOpen = 16;
  const xml::ReaderSettings& settings = reader.settings();
  const std::string_view input = reader.input();
  const char* d = input.data();
  const size_t n = input.size();
  const auto plain_name = [](std::string_view name) {
    return name.find_first_of("\"'>") == std::string_view::npos;
  };
  if (!start.is_start() || !settings.check_end_names || settings.expand_empty_elements ||
      reader.offset() != start.end || reader.depth() == 0 || reader.depth() + kMaxOpen >= xml::kMaxNestingDepth ||
      !plain_name(start.name))
    return std::nullopt;
  std::array<std::string_view, kMaxOpen> open;
  open[0] = start.name;
  size_t open_count = 1;
  size_t next_tag = start.end;  // where the next tag must begin
  size_t tag_begin = 0;         // its '<', once met
  bool in_tag = false;
  uint64_t inside_before = 0;  // all ones when the block begins inside a value
#if defined(TAVRO_AVX2_TARGET)
  const bool avx2 = have_avx2();
#else
  const bool avx2 = false;
#endif
  for (size_t at = start.end; at < n; at += 64) {
    const TagBlockMasks m = tag_block_masks(d, at, n, avx2);
    uint64_t inside = m.quotes;
    inside ^= inside << 1;
    inside ^= inside << 2;
    inside ^= inside << 4;
    inside ^= inside << 8;
    inside ^= inside << 16;
    inside ^= inside << 32;
    inside ^= inside_before;
    inside_before = (inside >> 63) != 0 ? ~uint64_t{0} : 0;
    for (uint64_t bounds = m.marks & ~inside; bounds != 0; bounds &= bounds - 1) {
      const size_t k = at + static_cast<size_t>(__builtin_ctzll(bounds));
      if (d[k] == '\'') return std::nullopt;  // a single-quoted value, or text
      if (!in_tag) {
        if (k != next_tag || d[k] != '<' || k + 1 >= n || d[k + 1] == '!' || d[k + 1] == '?') return std::nullopt;
        tag_begin = k;
        in_tag = true;
        continue;
      }
      if (d[k] != '>') return std::nullopt;  // a '<' inside a tag: the reader would take it
      in_tag = false;
      next_tag = k + 1;
      if (d[tag_begin + 1] == '/') {
        const std::string_view name(d + tag_begin + 2, k - tag_begin - 2);
        if (name != open[open_count - 1]) return std::nullopt;
        if (--open_count == 0) return k + 1;
        continue;
      }
      if (k > tag_begin + 1 && d[k - 1] == '/') continue;  // empty
      size_t name_end = tag_begin + 1;
      while (name_end < k && !xml::is_xml_space(d[name_end])) ++name_end;
      const std::string_view name(d + tag_begin + 1, name_end - tag_begin - 1);
      if (open_count == kMaxOpen || !plain_name(name)) return std::nullopt;
      open[open_count++] = name;
    }
  }
  return std::nullopt;
}

// detail::capture_completed and detail::retain_completed with the bytes taken from the
// part in one copy where capturing could not change them, instead of rebuilt event by
// event: kept root children (w:latentStyles above all) are a good part of a styles part.
//
// An element whose content begins with a blank (an indented part) cannot be copied so:
// it is captured as it is read, instead of read through and then read again from its
// bytes, which gives the same text and the same errors. One whose content is tags alone
// is told so from its bytes (end_of_plain_element), without an event for each tag.
Result<std::string, xml::OxmlError> capture_from_part(xml::Reader& reader, const xml::Event& start,
                                                      const std::vector<NamespaceBinding>& bindings) {
  const std::string_view input = reader.input();
  std::string raw;
  if (start.end < input.size() && xml::is_xml_space(input[start.end])) {
    TAVRO_ASSIGN_OR_RETURN(raw, xml::capture_element_as_raw_xml(reader, start));
  } else if (const std::optional<size_t> end = end_of_plain_element(reader, start)) {
    reader.skip_open_element_unchecked(*end);
    raw.assign(input.substr(start.begin, *end - start.begin));
  } else {
    TAVRO_ASSIGN_OR_RETURN(const bool as_is, read_through_element(reader, start));
    if (as_is) {
      raw.assign(input.substr(start.begin, reader.offset() - start.begin));
    } else {
      TAVRO_ASSIGN_OR_RETURN(raw, copy_read_element(reader, start.begin));
    }
  }
  return detail::complete_fragment(std::move(raw), bindings);
}
Result<std::string, xml::OxmlError> retain_from_part(xml::Reader& reader, const xml::Event& ev,
                                                     const std::vector<NamespaceBinding>& bindings) {
  return ev.is_empty() ? detail::serialize_completed(ev, bindings) : capture_from_part(reader, ev, bindings);
}

// A property container read straight from the reader and its text as read: the text,
// and whether completing it with `bindings` leaves it as it is. Made into `t`, a fresh
// one of the caller's, rather than handed back: two strings moved out of a result and
// again into the caller's cost about a tenth of making them.
struct KeptPropertyText {
  KeptText raw;           // the element as captured
  std::string completed;  // set only when completion changed it
  bool unchanged = true;  // completion leaves `raw` as it is
  KeptText take_completed() { return unchanged ? std::move(raw) : KeptText(completed); }
  std::string take_completed_string() { return unchanged ? std::string(raw.view()) : std::move(completed); }
};
Result<void, xml::OxmlError> read_kept_property_text(const xml::Reader& reader, size_t begin,
                                                     const std::vector<NamespaceBinding>& bindings,
                                                     KeptPropertyText& t) {
  TAVRO_ASSIGN_OR_RETURN(t.raw, copy_read_text(reader, begin));
  if (fragment_may_use_bindings(t.raw, bindings)) {
    TAVRO_ASSIGN_OR_RETURN(t.completed, analyze_fragment_namespaces(t.raw, bindings));
    t.unchanged = t.completed == t.raw.view();
  }
  return Ok{};
}

// The kept texts of a style's w:pPr, w:rPr and w:tblPr read so far in one reading of
// the part, by the box their properties were interned as, for the styles under the
// root's scope (whose texts are completed with the root's bindings). A box met again
// is property interning's record of an element with the very same bytes, read in the
// same scope with the same reader settings: its text, a function of those bytes, those
// settings and the bindings, is the one kept before, and is shared instead of copied
// and looked over again. The entries hold their boxes, so a box's address is never
// that of another box meanwhile. Only texts that completion left as they were are held.
class KeptTextMemo {
 public:
  static constexpr size_t kMaxEntries = size_t{1} << 14;

  template <class Properties>
  const KeptText* find(const BoxedOptional<Properties>& box) const {
    const void* key = key_of(box);
    if (key == nullptr || slots_.empty()) return nullptr;
    for (size_t i = slot_of(key);; i = (i + 1) & (slots_.size() - 1)) {
      const uint32_t at = slots_[i];
      if (at == 0) return nullptr;
      if (entries_[at - 1].key == key) return &entries_[at - 1].text;
    }
  }

  void clear() {
    entries_.clear();
    slots_.clear();
  }

  template <class Properties>
  void remember(const BoxedOptional<Properties>& box, const KeptText& text) {
    const void* key = key_of(box);
    if (key == nullptr || entries_.size() >= kMaxEntries) return;
    if (2 * (entries_.size() + 1) > slots_.size()) grow();
    size_t i = slot_of(key);
    while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
    entries_.push_back(Entry{key, text, Held(box)});
    slots_[i] = static_cast<uint32_t>(entries_.size());
  }

 private:
  using Held = std::variant<BoxedOptional<CT_PPr>, BoxedOptional<CT_RPr>, BoxedOptional<CT_TblPr>>;
  struct Entry {
    const void* key;
    KeptText text;
    Held box;  // keeps the key's box alive
  };

  template <class Properties>
  static const void* key_of(const BoxedOptional<Properties>& box) {
    return box ? static_cast<const void*>(std::as_const(box).operator->()) : nullptr;  // const: no unsharing
  }
  size_t slot_of(const void* key) const {
    const uint64_t h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
  }
  void grow() {
    slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), 0);
    for (size_t e = 0; e < entries_.size(); ++e) {
      size_t i = slot_of(entries_[e].key);
      while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = static_cast<uint32_t>(e + 1);
    }
  }

  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;  // open addressing: an index into entries_ plus one, 0 free
};

// A style property container's kept text: the one held for its box, or read and then
// held. `memo` is null where the style's texts are completed with bindings of its own.
template <class Properties>
Result<void, xml::OxmlError> kept_property_text(const xml::Reader& reader, size_t begin,
                                                const std::vector<NamespaceBinding>& bindings,
                                                const BoxedOptional<Properties>& box, KeptTextMemo* memo,
                                                KeptPropertyText& t) {
  if (memo != nullptr) {
    if (const KeptText* known = memo->find(box)) {
      t.raw = *known;
      return Ok{};
    }
  }
  TAVRO_TRY(read_kept_property_text(reader, begin, bindings, t));
  if (memo != nullptr && t.unchanged) memo->remember(box, t.raw);
  return Ok{};
}

// Reads the rest of the element open at `depth` (the reader's depth just after its start
// tag) as capturing it would: up to its end tag or the end of input, with the reader's
// errors.
Result<void, xml::OxmlError> finish_open_element(xml::Reader& reader, size_t depth) {
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof() || (ev.is_end() && reader.depth() < depth)) return Ok{};
  }
}

// The w:pPr whose start tag the reader has just delivered (`scope` is its parent's), as
// read_paragraph_properties_element reads it, read into its box: repeats within the part
// share one (oxml/body/detail/property_interning.h).
Result<BoxedOptional<CT_PPr>, xml::OxmlError> read_style_paragraph_properties(xml::Reader& reader,
                                                                             const xml::Event& start,
                                                                             const WordPrefixScope& scope) {
  return detail::read_interned_into<CT_PPr>(reader, start, scope, {}, [&](CT_PPr& ppr) {
    return detail::read_property_container_into<CT_PPr>(ppr, reader, start, scope, {}, read_paragraph_properties_into);
  });
}

// A style's w:tblPr, whose start tag the reader has just delivered (`scope` is the tag's
// own), read straight from the part, and its text as read. The text is copied once the
// element is read, instead of captured first and read again from the copy; a fault is
// reported as that capture and that reading would report it: the reader's faults in the
// element first, then those of completing its text, then the first fault of the reading.
struct StyleTableProperties {
  BoxedOptional<CT_TblPr> properties;
  KeptText text;  // completed with the bindings given
};
Result<StyleTableProperties, xml::OxmlError> read_style_table_properties(
    xml::Reader& reader, const xml::Event& start, const WordPrefixScope& scope,
    const std::vector<NamespaceBinding>& bindings, KeptTextMemo* memo) {
  const size_t depth = reader.depth();
  Result<BoxedOptional<CT_TblPr>, xml::OxmlError> read = detail::read_interned_into<CT_TblPr>(
      reader, start, scope, {}, [&](CT_TblPr& tblpr) { return read_table_properties_into(tblpr, reader, scope, {}); });
  if (!read) {
    TAVRO_TRY(finish_open_element(reader, depth));
    KeptPropertyText unread;
    TAVRO_TRY(read_kept_property_text(reader, start.begin, bindings, unread));
    return Err(std::move(read).error());
  }
  KeptPropertyText text;
  TAVRO_TRY(kept_property_text(reader, start.begin, bindings, *read, memo, text));
  return StyleTableProperties{std::move(*read), text.take_completed()};
}

// What the overrides of one part were read as, by their kept text: the content is a
// function of that text alone (it is read under w alone), and table styles repeat their
// overrides. Holds at most kMaxOverrideMemoBytes of text; past that, overrides are read.
class OverrideMemo {
 public:
  static constexpr size_t kMaxOverrideMemoBytes = size_t{1} << 20;

  // What `xml` was read as, or `read()` (a Result<TableStyleOverrideContent,
  // xml::OxmlError>) when it was not read before. The text is hashed once: a place for
  // it is made while it is looked up, and given up when the reading fails.
  template <typename Read>
  Result<std::shared_ptr<const TableStyleOverrideContent>, xml::OxmlError> find_or_read(const std::string& xml,
                                                                                      Read&& read) {
    if (bytes_ + xml.size() > kMaxOverrideMemoBytes) {
      const auto it = contents_.find(xml);
      if (it != contents_.end()) return it->second;
      TAVRO_ASSIGN_OR_RETURN(TableStyleOverrideContent c, read());
      return std::make_shared<const TableStyleOverrideContent>(std::move(c));
    }
    const auto [it, fresh] = contents_.try_emplace(xml);
    if (!fresh) return it->second;
    Result<TableStyleOverrideContent, xml::OxmlError> c = read();
    if (!c) {
      contents_.erase(it);
      return Err(std::move(c).error());
    }
    bytes_ += xml.size();
    it->second = std::make_shared<const TableStyleOverrideContent>(std::move(*c));
    return it->second;
  }

  // The record of `content`, read from the part: shared with the earlier ones made of
  // the very same boxes, as property interning gives the properties of overrides
  // written alike, without hashing their text. The records held keep their boxes, so a
  // box met again is the one recorded. At most kMaxSharedRecords are held; past that,
  // each override has its own.
  //
  // With the record come the last few overrides read as it: their bytes in the part and
  // the texts kept for them. Overrides that repeat one another byte for byte read as the
  // same boxes, and their text (a function of those bytes and of the bindings, which
  // are the same for all the overrides read here until forget_texts) is then shared
  // instead of copied and looked over again; the bytes are compared only with those of
  // overrides that read as the same boxes. The records sit in one table, found by their
  // boxes, rather than in a node each.
  static constexpr size_t kTextsPerRecord = 4;
  struct Reading {
    struct Text {
      std::string_view bytes;  // of an override read as `content`; empty: none
      KeptText text;           // the text kept for `bytes`
    };
    const CT_PPr* paragraph = nullptr;  // the boxes of `content`
    const CT_TblPr* table = nullptr;
    const CT_TcPr* cell = nullptr;
    std::shared_ptr<const TableStyleOverrideContent> content;
    std::array<Text, kTextsPerRecord> texts{};
    uint32_t next_text = 0;  // where the next text goes
    uint32_t epoch = 0;      // the bindings the texts were completed with
  };
  static constexpr size_t kMaxSharedRecords = size_t{1} << 14;
  // The record, valid until the next call.
  Reading& share(TableStyleOverrideContent content) {
    const TableStyleOverrideContent& read = content;  // const: a non-const look unshares a box
    const CT_PPr* paragraph = read.paragraph_properties.operator->();
    const CT_TblPr* table = read.table_properties.operator->();
    const CT_TcPr* cell = read.cell_properties.operator->();
    size_t i = 0;
    if (!slots_.empty()) {
      for (i = slot_of(paragraph, table, cell);; i = (i + 1) & (slots_.size() - 1)) {
        const uint32_t at = slots_[i];
        if (at == 0) break;
        Reading& r = records_[at - 1];
        if (r.paragraph == paragraph && r.table == table && r.cell == cell) return r;
      }
    }
    if (records_.size() >= kMaxSharedRecords) {
      unshared_ = Reading{paragraph, table, cell, std::make_shared<const TableStyleOverrideContent>(std::move(content))};
      unshared_.epoch = epoch_;
      return unshared_;
    }
    if (2 * (records_.size() + 1) > slots_.size()) {
      grow();
      i = slot_of(paragraph, table, cell);
      while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
    }
    records_.push_back(Reading{paragraph, table, cell, std::make_shared<const TableStyleOverrideContent>(std::move(content))});
    records_.back().epoch = epoch_;
    slots_[i] = static_cast<uint32_t>(records_.size());
    return records_.back();
  }
  // The text kept for `bytes`, when one of the last overrides read as `r` had the same bytes.
  const KeptText* known_text(const Reading& r, std::string_view bytes) const {
    if (r.epoch != epoch_) return nullptr;
    for (const Reading::Text& t : r.texts)
      if (!t.bytes.empty() && t.bytes.size() == bytes.size() && std::memcmp(t.bytes.data(), bytes.data(), bytes.size()) == 0)
        return &t.text;
    return nullptr;
  }
  void keep_text(Reading& r, std::string_view bytes, const KeptText& text) {
    if (r.epoch != epoch_) {
      r.texts = {};
      r.next_text = 0;
      r.epoch = epoch_;
    }
    r.texts[r.next_text] = Reading::Text{bytes, text};
    r.next_text = (r.next_text + 1) % kTextsPerRecord;
  }
  // The overrides after this are completed with other bindings.
  void forget_texts() { ++epoch_; }

 private:
  size_t slot_of(const void* paragraph, const void* table, const void* cell) const {
    const auto at = [](const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); };
    const uint64_t h = at(paragraph) * 0x9E3779B97F4A7C15ull ^ at(table) * 0xC2B2AE3D27D4EB4Full ^ at(cell) * 0x165667B19E3779F9ull;
    return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
  }
  void grow() {
    slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), 0);
    for (size_t e = 0; e < records_.size(); ++e) {
      size_t i = slot_of(records_[e].paragraph, records_[e].table, records_[e].cell);
      while (slots_[i] != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = static_cast<uint32_t>(e + 1);
    }
  }

  std::unordered_map<std::string, std::shared_ptr<const TableStyleOverrideContent>> contents_;
  size_t bytes_ = 0;
  std::vector<Reading> records_;  // each holds its boxes, by `content`
  std::vector<uint32_t> slots_;   // open addressing: an index into records_ plus one, 0 free
  Reading unshared_;              // the record of an override past kMaxSharedRecords
  uint32_t epoch_ = 0;

};

// The last w:pPr, w:tblPr and w:tcPr at any depth, read from where the reader stands
// (just after an override's start tag, whose scope `scope` is, or at the start of its
// kept text, under the scope it is read in) up to the end tag of the element open
// there, or the end of input. Within a styles part read, property elements that repeat
// are read once: the scope (and, for w:tblPr and w:tcPr, the tag's own declarations in
// it) and the bytes are all each read depends on.
Result<TableStyleOverrideContent, xml::OxmlError> read_override_content_in_place(xml::Reader& reader,
                                                                                const WordPrefixScope& scope) {
  TableStyleOverrideContent c;
  // How many elements are open inside the override, and the scopes of those whose tags
  // changed the scope, innermost last, with the depth each opened at: an explicit stack,
  // as deep as the reader allows, that holds nothing while no tag declares (as a rule).
  struct Declared {
    size_t depth;
    WordPrefixScope scope;
  };
  std::vector<Declared> declared;
  size_t depth = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return c;
    if (ev.is_end()) {
      if (depth == 0) return c;  // the override's own
      if (!declared.empty() && declared.back().depth == depth) declared.pop_back();
      --depth;
      continue;
    }
    if (!ev.is_start()) continue;
    const WordPrefixScope& outer = declared.empty() ? scope : declared.back().scope;
    // A tag that is its name alone (w:pPr, w:tcPr, ...) declares nothing and cannot fail.
    WordPrefixScope inner;
    if (detail::names_no_attribute(ev.content, ev.name.size())) {
      inner = outer;
    } else {
      TAVRO_ASSIGN_OR_RETURN(inner, extend_namespace_scope(ev.content, outer));
    }
    if (is_word_qname(ev.name, "pPr", inner)) {
      TAVRO_ASSIGN_OR_RETURN(c.paragraph_properties, read_style_paragraph_properties(reader, ev, outer));
    } else if (is_word_qname(ev.name, "tblPr", inner)) {
      TAVRO_ASSIGN_OR_RETURN(c.table_properties,
                             detail::read_interned_into<CT_TblPr>(reader, ev, inner, {}, [&](CT_TblPr& tblpr) {
                               return read_table_properties_into(tblpr, reader, inner, {});
                             }));
    } else if (is_word_qname(ev.name, "tcPr", inner)) {
      TAVRO_ASSIGN_OR_RETURN(c.cell_properties,
                             detail::read_interned_into<CT_TcPr>(reader, ev, inner, {}, [&](CT_TcPr& tcpr) {
                               return read_table_cell_properties_into(tcpr, reader, inner, {});
                             }));
    } else {
      ++depth;
      if (!inner.shares_entries_with(outer)) declared.push_back(Declared{depth, std::move(inner)});
    }
  }
}

// Reads into `o`, a fresh override in its style's list (on failure partly read: the
// error ends the whole read). `scope_checked`: the tag declares nothing and its scope is
// known to keep w and r. `writer_words`: w is the scope's only Word prefix.
Result<void, xml::OxmlError> read_override(xml::Reader& reader, const xml::Event& ev,
                                           const std::vector<NamespaceBinding>& bindings, const WordPrefixScope& scope,
                                           bool scope_checked, bool writer_words, OverrideMemo& memo,
                                           CT_TblStylePr& o) {
  if (!scope_checked) TAVRO_TRY(check_fixed_namespaces(ev.content, scope));
  TAVRO_TRY(detail::read_override_attributes(ev.content, scope, o));
  if (scope_checked && writer_words) {
    // The kept text declares what the tag's scope binds and the text uses, and the tag
    // declares nothing: read under w alone, the text reads as the part does here. So
    // the properties are read from the part, and the text copied once they are; a
    // fault is reported as capturing and then reading the text would report it.
    const size_t depth = reader.depth();
    Result<TableStyleOverrideContent, xml::OxmlError> read = read_override_content_in_place(reader, scope);
    if (!read) {
      TAVRO_TRY(finish_open_element(reader, depth));
      KeptPropertyText unread;
      TAVRO_TRY(read_kept_property_text(reader, ev.begin, bindings, unread));
      return Err(std::move(read).error());
    }
    // Overrides written alike share one record of their reading, and their text.
    OverrideMemo::Reading& shared = memo.share(std::move(*read));
    const std::string_view bytes = reader.input().substr(ev.begin, reader.offset() - ev.begin);
    if (const KeptText* known = memo.known_text(shared, bytes)) {
      o.xml = *known;
    } else {
      KeptPropertyText text;
      TAVRO_TRY(read_kept_property_text(reader, ev.begin, bindings, text));
      o.xml = text.take_completed();
      memo.keep_text(shared, bytes, o.xml);
    }
    o.paragraph_properties = shared.content->paragraph_properties;
    o.table_properties = shared.content->table_properties;
    o.cell_properties = shared.content->cell_properties;
    o.as_read = {o.xml, shared.content};
    return Ok{};
  }
  TAVRO_ASSIGN_OR_RETURN(const std::string raw, capture_from_part(reader, ev, bindings));
  // Read from the kept text under w alone, as the writer reads it back, so that an
  // override left alone compares equal.
  TAVRO_ASSIGN_OR_RETURN(std::shared_ptr<const TableStyleOverrideContent> content, memo.find_or_read(raw, [&] {
                           return read_table_style_override_content(raw, writer_prefixes());
                         }));
  o.xml = KeptText(raw);
  o.paragraph_properties = content->paragraph_properties;
  o.table_properties = content->table_properties;
  o.cell_properties = content->cell_properties;
  o.as_read = {o.xml, std::move(content)};
  return Ok{};
}

// The values of w:tblStylePr's w:type.
constexpr size_t kOverrideKinds = 13;

// Hands `take` each attribute of `tag` (name, value decoded, whether its prefix is a Word
// one) from the plain reading the scope's reading of the tag has just left in the memo,
// as a rule: the attributes as they stand, without the list the collection builds.
// False, with nothing handed, when the memo holds no plain reading of the tag; a value
// that does not decode stops the walk with its fault.
template <class Take>
Result<bool, xml::OxmlError> take_memo_attributes(std::string_view tag, const WordPrefixScope& scope, Take&& take) {
  const detail::TagAttributeMemo::Hit* hit = detail::TagAttributeMemo::for_thread().find(tag);
  if (hit == nullptr || !hit->plain()) return false;
  std::string decoded;
  for (size_t i = 0; i < hit->size(); ++i) {
    const detail::TagAttributeMemo::Span& span = hit->span(i);
    const std::string_view name(tag.data() + span.name_at, span.name_size);
    const bool word =
        span.colon != detail::TagAttributeMemo::kNoColon && detail::is_word_prefix(name.substr(0, span.colon), scope);
    std::string_view value(tag.data() + span.value_at, span.value_size);
    if (!span.value_as_is) {
      TAVRO_ASSIGN_OR_RETURN(decoded, decode_attribute_value(value));
      value = decoded;
    }
    take(name, value, word);
  }
  return true;
}

// Steps through one w:style (its start tag just read, or an empty-element tag) into
// `s`, a fresh style. `parent` holds the facts of the scope around the tag; `scope` is
// the tag's own.
Result<void, xml::OxmlError> read_style(xml::Reader& reader, const xml::Event& tag, const WordPrefixScope& scope,
                                        const StyleParent& parent, CT_Style& s) {
  const bool plain = declares_nothing(tag.content) && parent.scope == &scope;
  if (plain) {
    if (!parent.fixed_ok) TAVRO_TRY(check_fixed_namespaces(tag.content, scope));
  } else {
    TAVRO_TRY(check_fixed_namespaces(tag.content, scope));
  }
  // The attributes as collect_start_tag_attributes lists them, in order; the three
  // modelled ones are taken, the others kept.
  s.type_absent = true;
  s.style_id_absent = true;
  const auto take = [&s](std::string_view name, std::string_view value, bool is_word) {
    const std::string_view local = is_word ? xml::local_name(name) : std::string_view();
    // Comparisons of a fixed size, made in place.
    const auto is = [local]<size_t N>(const char (&known)[N]) {
      return local.size() == N - 1 && std::memcmp(local.data(), known, N - 1) == 0;
    };
    if (is("styleId")) {
      s.style_id_absent = false;
      s.style_id.assign(value);
    } else if (is("type")) {
      s.type_absent = false;
      std::optional<ST_StyleType> t = st_style_type_from_token(value);
      s.style_type = t.value_or(ST_StyleType::Paragraph);
      if (t) {
        s.style_type_token.reset();
      } else {
        s.style_type_token.emplace(value);
      }
    } else if (is("default")) {
      s.is_default = parse_on_off_token(value).value_or(false);
      if (value.size() != 1 || value[0] != '1') s.default_token.emplace(value);  // "1" is what is written anyway
    } else {
      s.extra_attributes.push_back(ExtraAttribute{name, value, is_word});
    }
  };
  // The memo's plain reading is the list as collect_start_tag_attributes's plain path
  // makes it, with nothing inherited to declare.
  TAVRO_ASSIGN_OR_RETURN(const bool taken, take_memo_attributes(tag.content, scope, take));
  if (!taken) {
    TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> attributes, collect_start_tag_attributes(tag.content, scope, {}));
    for (const ExtraAttribute& a : attributes) take(a.name, a.value, a.is_word);
  }
  if (tag.is_empty()) return Ok{};
  std::vector<NamespaceBinding> own_bindings;
  if (!plain) own_bindings = fragment_bindings(scope);
  const std::vector<NamespaceBinding>& bindings = plain ? parent.bindings : own_bindings;
  KeptTextMemo* const kept_memo = plain ? parent.kept_texts : nullptr;
  uint32_t next_position = 0;
  // Most children are scalars named under w: where w is a Word prefix, they are told by
  // their local name alone.
  const bool w_is_word = scope.has_word_entry("w");
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Ok{};
    if (ev.is_end() && xml::local_name(ev.name) == "style") return Ok{};
    if (!ev.is_tag()) continue;
    const PlainEmptyChild plain_child = plain_empty_child(ev);
    if (plain_child.plain && w_is_word && ev.name.size() > 2 && ev.name[0] == 'w' && ev.name[1] == ':') {
      const uint8_t rank = word_child_rank(ev.name.substr(2));
      const detail::StyleScalar* const scalar = detail::find_style_scalar(rank);
      if (scalar != nullptr && set_plain_scalar(s, *scalar, plain_child.val)) {
        const StyleChildPosition here{next_position++};
        if (!s.modelled_positions[rank].index) s.modelled_positions[rank] = here;
        continue;
      }
    }
    // A child that declares nothing reads under the style's scope. Its attributes are
    // checked all the same: by the scalar read of an empty scalar child, which walks
    // them anyway, and by the scope's own walk otherwise; a plain empty child has
    // nothing there to check.
    const bool inherits = plain_child.plain || declares_nothing(ev.content);
    WordPrefixScope own_scope;
    if (!inherits) {
      TAVRO_ASSIGN_OR_RETURN(own_scope, extend_namespace_scope(ev.content, scope));
    }
    const WordPrefixScope& child = inherits ? scope : own_scope;
    const uint8_t rank = style_child_rank(ev.name, child);
    const detail::StyleScalar* const scalar = detail::find_style_scalar(rank);
    // (A tag that is its name alone, as w:pPr and w:rPr are, has nothing to check.)
    if (inherits && !plain_child.plain && (scalar == nullptr || ev.is_start()) &&
        !detail::names_no_attribute(ev.content, ev.name.size()))
      TAVRO_TRY(extend_namespace_scope(ev.content, scope));
    const StyleChildPosition here{next_position++};
    const auto retain = [&](std::string raw) { s.retained_children.push_back({rank, std::move(raw), here}); };
    const auto modelled_here = [&] {
      if (!s.modelled_positions[rank].index) s.modelled_positions[rank] = here;
    };
    if (scalar != nullptr) {
      ScalarValue value;
      bool keep_source = true;
      if (!ev.is_start()) {
        TAVRO_ASSIGN_OR_RETURN(EmptyScalar empty, read_empty_scalar(ev.content, ev.name.size(), *scalar, child));
        value = std::move(empty.value);
        // The canonical form: the canonical name with at most an attribute "w:val".
        keep_source = ev.name != scalar->name || empty.other_attributes;
        // The common case needs no copy of the element: the writer gives the same bytes.
        if (value.usable() && !keep_source) {
          set_scalar(s, *scalar, std::move(value));
          modelled_here();
          continue;
        }
      } else {
        TAVRO_ASSIGN_OR_RETURN(value, read_scalar(ev.content, *scalar, child));
      }
      bool usable = value.usable();
      TAVRO_ASSIGN_OR_RETURN(std::string raw, retain_from_part(reader, ev, bindings));
      if (ev.is_start()) {
        TAVRO_ASSIGN_OR_RETURN(bool simple, is_simple_element(raw));
        usable = usable && simple;
      }
      if (!usable) {
        retain(std::move(raw));
        continue;
      }
      set_scalar(s, *scalar, std::move(value));
      modelled_here();
      if (keep_source) s.scalar_sources.push_back({rank, std::move(raw)});
      continue;
    }
    // Properties that the writer would write as nothing (a w:rPr start tag without
    // content) stay retained, so that the element survives. They are read straight
    // from the part; their text is copied once for keeping.
    if (ev.is_start() && rank == style_rank::kPPr && !s.paragraph_properties) {
      TAVRO_ASSIGN_OR_RETURN(BoxedOptional<CT_PPr> ppr, read_style_paragraph_properties(reader, ev, scope));
      KeptPropertyText text;
      TAVRO_TRY(kept_property_text(reader, ev.begin, bindings, ppr, kept_memo, text));
      if (ppr_is_empty(*std::as_const(ppr))) {  // const: a non-const look unshares the box
        retain(text.take_completed_string());
      } else {
        s.paragraph_properties = ppr;
        if (text.unchanged) s.paragraph_properties_source = {std::move(ppr), std::move(text.raw)};
        modelled_here();
      }
    } else if (ev.is_start() && rank == style_rank::kRPr && !s.run_properties) {
      TAVRO_ASSIGN_OR_RETURN(BoxedOptional<CT_RPr> rpr,
                             detail::read_interned_into<CT_RPr>(reader, ev, scope, {}, [&](CT_RPr& into) {
                               return detail::read_property_container_into<CT_RPr>(into, reader, ev, scope, {},
                                                                                   read_run_properties_into);
                             }));
      KeptPropertyText text;
      TAVRO_TRY(kept_property_text(reader, ev.begin, bindings, rpr, kept_memo, text));
      if (rpr_is_empty(*std::as_const(rpr))) {
        retain(text.take_completed_string());
      } else {
        s.run_properties = rpr;
        if (text.unchanged) s.run_properties_source = {std::move(rpr), std::move(text.raw)};
        modelled_here();
      }
    } else if (ev.is_start() && rank == style_rank::kTblPr && !s.table_properties) {
      TAVRO_ASSIGN_OR_RETURN(StyleTableProperties tblpr, read_style_table_properties(reader, ev, child, bindings, kept_memo));
      s.table_properties = tblpr.properties;
      s.table_properties_as_read = std::move(tblpr.properties);
      s.table_properties_xml = std::move(tblpr.text);
      modelled_here();
    } else if (ev.is_start() && rank == style_rank::kTblStylePr) {
      // A table style that overrides its parts mostly overrides many of the thirteen
      // (w:wholeTable to w:swCell): room for them all spares the moves of growing.
      if (s.table_style_overrides.empty()) s.table_style_overrides.reserve(kOverrideKinds);
      CT_TblStylePr& o = s.table_style_overrides.emplace_back();
      TAVRO_TRY(read_override(reader, ev, bindings, child, plain && parent.fixed_ok && inherits, parent.writer_words,
                              *parent.overrides, o));
      o.position = here;
    } else if (plain_child.plain && plain && parent.w_unbound && ev.name.starts_with("w:")) {
      // <w:rsid w:val="..."/> and the like: its names are all under w, which no binding
      // names, so completing it changes nothing (detail::serialize_completed).
      retain(xml::serialize_empty_element(ev.content));
    } else {
      TAVRO_ASSIGN_OR_RETURN(std::string raw, retain_from_part(reader, ev, bindings));
      retain(std::move(raw));
    }
  }
}

// Reads the last w:rPr of a w:rPrDefault, or the last w:pPr of a w:pPrDefault, into `d`,
// as constructed. Filled in place: a local of this size was zeroed whole by the compiler
// before each read.
Result<void, xml::OxmlError> read_doc_defaults_text(std::string_view text, const WordPrefixScope& parent,
                                                    CT_DocDefaults& d) {
  xml::Reader reader(text);
  TAVRO_ASSIGN_OR_RETURN(xml::Event tag, detail::next_event(reader));
  if (!tag.is_start()) return Ok{};
  TAVRO_ASSIGN_OR_RETURN(const WordPrefixScope scope, extend_namespace_scope(tag.content, parent));
  std::string_view inside;  // "rPrDefault", "pPrDefault" or empty
  std::optional<CT_RPr> rpr;
  std::optional<CT_PPr> ppr;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Ok{};
    if (ev.is_end()) {
      std::string_view local = xml::local_name(ev.name);
      if (local == "docDefaults") return Ok{};
      if (local == "rPrDefault" && inside == local) {
        d.run_properties = std::move(rpr);
        rpr.reset();
        inside = {};
      } else if (local == "pPrDefault" && inside == local) {
        d.paragraph_properties = std::move(ppr);
        ppr.reset();
        inside = {};
      }
      continue;
    }
    if (!ev.is_start()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, scope));
    std::string_view local = xml::local_name(ev.name);
    if (inside.empty() && (local == "rPrDefault" || local == "pPrDefault")) {
      inside = local == "rPrDefault" ? std::string_view("rPrDefault") : std::string_view("pPrDefault");
      continue;
    }
    // Read where they are kept until their container ends (an error ends the whole read).
    if (inside == "rPrDefault" && local == "rPr") {
      TAVRO_TRY(detail::read_property_container_into<CT_RPr>(rpr.emplace(), reader, ev, scope, {},
                                                             read_run_properties_into));
    } else if (inside == "pPrDefault" && is_word_qname(ev.name, "pPr", child)) {
      TAVRO_TRY(detail::read_property_container_into<CT_PPr>(ppr.emplace(), reader, ev, scope, {},
                                                             read_paragraph_properties_into));
    } else {
      TAVRO_TRY(xml::skip_element(reader, ev.name));
    }
  }
}

constexpr std::string_view kStyleTag = "<w:style";

#if defined(TAVRO_AVX2_TARGET)
// The SSE2 count below sixty-four places a step, on the machines that have AVX2 (most
// do): adds to `n` the places from `at` on, up to the last whole step, while `n` is
// below `limit`, and returns where it stopped. Most steps hold no place that passes the
// sift, and take one test for their two halves.
__attribute__((target("avx2"))) size_t count_style_tags_avx2(std::string_view bytes, size_t at, size_t limit,
                                                             size_t& n) {
  const char* d = bytes.data();
  const __m256i lt = _mm256_set1_epi8('<');
  const __m256i y_ = _mm256_set1_epi8('y');
  size_t count = n;  // a local, where the caller's count would be stored at every step
  for (; at + 64 + kStyleTag.size() <= bytes.size() && count < limit; at += 64) {
    // (A lambda for the two halves would not take the function's target.)
    const auto* v = reinterpret_cast<const __m256i*>(d + at);
    const auto* v5 = reinterpret_cast<const __m256i*>(d + at + 5);
    const __m256i low = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(v), lt),
                                         _mm256_cmpeq_epi8(_mm256_loadu_si256(v5), y_));
    const __m256i high = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(v + 1), lt),
                                          _mm256_cmpeq_epi8(_mm256_loadu_si256(v5 + 1), y_));
    const __m256i any = _mm256_or_si256(low, high);
    if (_mm256_testz_si256(any, any)) continue;
    uint64_t m = static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
                 static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
    for (; m != 0; m &= m - 1) {
      if (std::memcmp(d + at + static_cast<size_t>(__builtin_ctzll(m)), kStyleTag.data(), kStyleTag.size()) == 0)
        ++count;
    }
  }
  n = count;
  return at;
}
#endif

using detail::kMaxReservedStyles;

}  // namespace

namespace detail {

size_t estimated_style_count(std::string_view bytes) {
  constexpr std::string_view kTag = kStyleTag;
  size_t n = 0;
  size_t at = 0;
#if defined(TAVRO_AVX2_TARGET)
  if (have_avx2()) at = count_style_tags_avx2(bytes, at, kMaxReservedStyles, n);
#endif
#if defined(__SSE2__)
  // Sixteen places at a time, each tried by two of its bytes ('<' and the 'y'), and
  // those that pass by all eight: a find for "<w:style" stops at every '<', which opens
  // every tag of the part. Hardly any other tag of a part has a 'y' five bytes past its
  // '<' (an end tag has a 't' there), so two bytes sift nearly as finely as three. The
  // name cannot overlap itself, so every place is counted.
  const char* d = bytes.data();
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i y_ = _mm_set1_epi8('y');
  for (; at + 16 + kTag.size() <= bytes.size() && n < kMaxReservedStyles; at += 16) {
    const auto load = [&](size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at + k)); };
    const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(load(0), lt), _mm_cmpeq_epi8(load(5), y_));
    for (uint32_t m = static_cast<uint32_t>(_mm_movemask_epi8(hit)); m != 0; m &= m - 1) {
      if (std::memcmp(d + at + static_cast<size_t>(__builtin_ctz(m)), kTag.data(), kTag.size()) == 0) ++n;
    }
  }
#endif
  for (at = bytes.find(kTag, at); at != std::string_view::npos && n < kMaxReservedStyles; at = bytes.find(kTag, at + 8))
    ++n;
  return std::min(n, kMaxReservedStyles);
}

}  // namespace detail

namespace {

using detail::estimated_style_count;

// estimated_style_count of each piece of the part: of the bytes from `from` to the first
// of `starts` (or to the end), then of those from each start to the next. The starts
// are places of "<w:style", so no place straddles two pieces, and the part past the
// root's start tag is counted once for the whole reading and its pieces.
std::vector<size_t> estimated_piece_style_counts(std::string_view bytes, size_t from,
                                                 const std::vector<size_t>& starts) {
  std::vector<size_t> counts;
  counts.reserve(starts.size() + 1);
  for (size_t i = 0; i <= starts.size(); ++i) {
    const size_t end = i < starts.size() ? starts[i] : bytes.size();
    counts.push_back(estimated_style_count(bytes.substr(from, end - from)));
    from = end;
  }
  return counts;
}

// The root and its children as the styles reader reads them, in one piece or in several:
// the state a reading of the children carries from one to the next, and the model made.
class StylesReading {
 public:
  static constexpr size_t kToEnd = SIZE_MAX;      // read to the end of the part
  static constexpr size_t kToRoot = SIZE_MAX - 1;  // read to the root's start tag
  enum class Ended : uint8_t {
    AtEnd,    // the end of the part
    AtRoot,   // just after the root's start tag (kToRoot)
    AtStop,   // before a child of the root whose start tag begins at the stop
    PastStop  // elsewhere at or past the stop: the stop is no child's start
  };

  explicit StylesReading(size_t reserve) {
    parent_.overrides = &overrides_;
    parent_.kept_texts = &kept_texts_;
    out_.styles.reserve(reserve);
  }
  // Room for `n` styles in all, made before the styles read: none is moved.
  void reserve(size_t n) { out_.styles.reserve(n); }
  // A reading of root children under `root_scope`, as within the root.
  StylesReading(const WordPrefixScope& root_scope, size_t reserve) : StylesReading(reserve) {
    scope_ = root_scope;
    in_root_ = true;
    piece_ = true;
  }
  StylesReading(StylesReading&&) = delete;  // parent_ and the bindings memo point into it

  // Reads from `reader` until the end of the part or `stop` (an offset, or kToRoot).
  Result<Ended, xml::OxmlError> read(xml::Reader& reader, size_t stop);

  // Takes the model and state of `next`, a piece read from where this reading stopped;
  // false, taking nothing, when `next` met what a piece cannot account for alone (a
  // w:docDefaults, counted only when first).
  bool append(StylesReading&& next) {
    if (next.defaults_met_) return false;
    out_.styles.reserve(out_.styles.size() + next.out_.styles.size());
    for (CT_Style& style : next.out_.styles) out_.styles.push_back(std::move(style));
    for (StylesRootFragment& child : next.out_.root_children) {
      child.position += modelled_;
      out_.root_children.push_back(std::move(child));
    }
    modelled_ += next.modelled_;
    return true;
  }

  const WordPrefixScope& root_scope() const { return scope_; }
  std::string_view root_name() const { return root_name_; }
  CT_Styles take() { return std::move(out_); }

 private:
  // fragment_bindings(scope_), a copy of every declaration of the root, worked out once
  // for the root's children rather than once a child.
  const std::vector<NamespaceBinding>& bindings_of_scope() {
    if (kept_bindings_scope_ != &scope_) {
      kept_bindings_ = fragment_bindings(scope_);
      kept_bindings_scope_ = &scope_;
    }
    return kept_bindings_;
  }

  CT_Styles out_;
  WordPrefixScope scope_;
  std::string_view root_name_;
  OverrideMemo overrides_;
  KeptTextMemo kept_texts_;  // for parent_.bindings
  StyleParent parent_;  // for `scope_`, worked out at the first style under it
  const WordPrefixScope* kept_bindings_scope_ = nullptr;
  std::vector<NamespaceBinding> kept_bindings_;
  bool in_root_ = false;
  bool piece_ = false;          // a piece after the first
  bool defaults_met_ = false;   // a piece met a w:docDefaults
  size_t modelled_ = 0;
  bool defaults_counted_ = false;
};

Result<StylesReading::Ended, xml::OxmlError> StylesReading::read(xml::Reader& reader, size_t stop) {
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Ended::AtEnd;
    if (stop < kToRoot && ev.begin >= stop) {
      // A child of the root begins exactly at the stop: its tag is all this reading read.
      const bool child = in_root_ && ev.begin == stop &&
                         ((ev.is_start() && reader.depth() == 2) || (ev.kind == xml::EventKind::Empty && reader.depth() == 1));
      return child ? Ended::AtStop : Ended::PastStop;
    }
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope tag_scope, extend_namespace_scope(ev.content, scope_));
    if (!in_root_ && ev.is_start() && is_word_qname(ev.name, "styles", tag_scope)) {
      scope_ = std::move(tag_scope);
      parent_.scope = nullptr;
      kept_bindings_scope_ = nullptr;
      in_root_ = true;
      root_name_ = ev.name;
      TAVRO_ASSIGN_OR_RETURN(out_.root_attributes, collect_start_tag_attributes(ev.content, scope_, {}));
      if (stop == kToRoot) return Ended::AtRoot;
      continue;
    }
    // Styles are most of the children: their name is looked at first.
    const bool is_style = is_word_qname(ev.name, "style", tag_scope);
    if (!is_style && is_word_qname(ev.name, "docDefaults", tag_scope)) {
      if (piece_) {
        defaults_met_ = true;
        return Ended::PastStop;
      }
      // Read from its own copy, which is kept for writing it back unchanged.
      TAVRO_ASSIGN_OR_RETURN(std::string raw, retain_from_part(reader, ev, bindings_of_scope()));
      // The last one is kept; an error ends the whole read, so the model is not seen half read.
      // Made from members constructed empty: emplace() value-initialises the record, and
      // GCC zeroes all 11 KB of it first, as it does for an aggregate initialised from
      // an empty list or std::nullopt.
      std::optional<CT_RPr> no_run;
      std::optional<CT_PPr> no_paragraph;
      std::optional<DocDefaultsSource> no_source;
      CT_DocDefaults& d = out_.doc_defaults.emplace(
          CT_DocDefaults{std::move(no_run), std::move(no_paragraph), std::move(no_source)});
      TAVRO_TRY(read_doc_defaults_text(raw, scope_, d));
      d.source = DocDefaultsSource{std::move(raw), d.run_properties, d.paragraph_properties};
      if (!defaults_counted_) ++modelled_;
      defaults_counted_ = true;
    } else if (is_style) {
      if (parent_.scope != &scope_) {
        parent_.scope = &scope_;
        parent_.bindings = bindings_of_scope();
        parent_.w_unbound = std::none_of(parent_.bindings.begin(), parent_.bindings.end(),
                                         [](const NamespaceBinding& b) { return b.prefix.empty() || b.prefix == "w"; });
        kept_texts_.clear();
        overrides_.forget_texts();
        parent_.fixed_ok = check_fixed_bindings(collect_recorded_bindings(scope_)).ok();
        parent_.writer_words = has_writer_word_prefixes(scope_);
      }
      // A tag that declares nothing shares its parent's scope.
      const WordPrefixScope& style_scope = declares_nothing(ev.content) ? scope_ : tag_scope;
      TAVRO_TRY(read_style(reader, ev, style_scope, parent_, out_.styles.emplace_back()));
      ++modelled_;
    } else if (in_root_) {
      TAVRO_ASSIGN_OR_RETURN(std::string raw, retain_from_part(reader, ev, bindings_of_scope()));
      out_.root_children.push_back({modelled_, std::move(raw)});
    } else if (ev.is_start()) {
      TAVRO_TRY(xml::skip_element(reader, ev.name));
    }
  }
}

// Where the pieces after the first begin: the start tags "<w:style" nearest after every
// `piece_bytes` of the part past `from`, so that each piece holds about that much. Only a
// guess: a place that is no child of the root (inside a comment, say) is found out when
// the piece before it does not stop there. None for a part of fewer than two pieces.
std::vector<size_t> piece_starts(std::string_view bytes, size_t from, size_t piece_bytes) {
  std::vector<size_t> starts;
  if (piece_bytes == 0 || bytes.size() < from || bytes.size() - from < 2 * piece_bytes) return starts;
  constexpr std::string_view kTag = "<w:style";
  for (size_t at = from + piece_bytes; at + piece_bytes / 2 < bytes.size();) {
    size_t found = bytes.find(kTag, at);
    // The next byte ends the name: not "<w:styles" or a longer name.
    while (found != std::string_view::npos && found + kTag.size() < bytes.size()) {
      const char c = bytes[found + kTag.size()];
      if (xml::is_xml_space(c) || c == '>' || c == '/') break;
      found = bytes.find(kTag, found + 1);
    }
    if (found == std::string_view::npos || found + kTag.size() >= bytes.size()) break;
    starts.push_back(found);
    at = found + piece_bytes;
  }
  return starts;
}

}  // namespace

namespace detail {

// One walk in place of two: when the collection reads the tag without fault, so does
// the first walk, which stops at the first Word "type" and decodes it as the collection
// does, so its value is the collection's. Faults can lie before and after w:type, and
// the first walk reports those it meets first: a tag the collection fails on, or one
// whose list cannot tell the first walk's answer (a declaration that answers to the
// name), is read by the two walks as before.
//
// A tag the scope's reading has just left in the memo, read by the quick scan, has its
// attributes there as they stand: they are taken from it, as read_style takes a style's,
// without the list the collection builds and thins out. A value that does not decode
// sends the tag to the walks, so that they report it.
Result<void, xml::OxmlError> read_override_attributes(std::string_view tag, const WordPrefixScope& scope,
                                                      CT_TblStylePr& o) {
  std::optional<std::string> memo_type;
  std::vector<ExtraAttribute> memo_extra;
  const Result<bool, xml::OxmlError> taken =
      take_memo_attributes(tag, scope, [&](std::string_view name, std::string_view value, bool word) {
        if (word && xml::local_name(name) == "type") {
          if (!memo_type) memo_type.emplace(value);
        } else {
          memo_extra.push_back(ExtraAttribute{name, value, word});
        }
      });
  if (taken && *taken) {
    o.override_type = memo_type ? std::move(*memo_type) : std::string();
    o.extra_attributes = std::move(memo_extra);
    return Ok{};
  }
  Result<std::vector<ExtraAttribute>, xml::OxmlError> all = collect_start_tag_attributes(tag, scope, {});
  if (all) {
    const ExtraAttribute* type = nullptr;
    bool told = true;
    for (const ExtraAttribute& a : *all) {
      if (!is_word_attribute(a.name, "type", scope)) continue;
      told = a.is_word;
      if (told) type = &a;
      break;
    }
    if (told) {
      o.override_type.assign(type != nullptr ? type->value.view() : std::string_view());
      std::erase_if(*all, [](const ExtraAttribute& a) { return a.is_word && xml::local_name(a.name) == "type"; });
      o.extra_attributes = std::move(*all);
      return Ok{};
    }
  }
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> type, find_word_attribute(tag, scope, "type"));
  o.override_type = type.value_or("");
  TAVRO_ASSIGN_OR_RETURN(o.extra_attributes, collect_unnamed_attributes(tag, scope, {"type"}));
  return Ok{};
}

}  // namespace detail

std::string_view st_style_type_token(ST_StyleType type) { return kStyleTypeTokens[static_cast<size_t>(type)]; }

std::optional<ST_StyleType> st_style_type_from_token(std::string_view token) {
  return token_enum<ST_StyleType>(kStyleTypeTokens, token);
}

uint8_t style_child_rank(std::string_view qname, const WordPrefixScope& scope) {
  // is_word_qname against each name, with the local name found and the prefix looked up
  // once: the name is Word's when its prefix (the empty one for a name without ':') is
  // a Word entry of the scope. The names of the table are distinct.
  // Names are a few bytes long: a plain loop finds the colon sooner than a call would.
  size_t colon = 0;
  while (colon < qname.size() && qname[colon] != ':') ++colon;
  const bool prefixed = colon < qname.size();
  const std::string_view local = prefixed ? qname.substr(colon + 1) : qname;
  const std::string_view prefix = prefixed ? qname.substr(0, colon) : std::string_view();
  const uint8_t rank = word_child_rank(local);
  // Binding records never equal a prefix: only the Word entries can match.
  return rank != style_rank::kOther && scope.has_word_entry(prefix) ? rank : style_rank::kOther;
}

Result<std::optional<bool>, xml::OxmlError> read_style_toggle(std::string_view tag, const WordPrefixScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> v, find_word_attribute(tag, scope, "val"));
  if (!v) return std::optional<bool>(true);
  return parse_on_off_token(*v);
}

std::optional<uint32_t> parse_style_priority(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.size() > 32) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(v);
}

Result<TableStyleOverrideContent, xml::OxmlError> read_table_style_override_content(std::string_view xml,
                                                                                   const WordPrefixScope& scope) {
  // The text's root is an element open under `scope`; the reader rejects an end tag
  // without its start, so the walk ends at the end of the text.
  xml::Reader r(xml);
  return read_override_content_in_place(r, scope);
}

Result<CT_Styles, xml::OxmlError> read_styles_part(std::string_view bytes) {
  return read_styles_part_in_pieces(bytes, 0, kStylePieceBytes);
}

Result<CT_Styles, xml::OxmlError> read_styles_part_in_pieces(std::string_view bytes, unsigned threads,
                                                           size_t piece_bytes) {
  // Property elements repeated within the part are read once (oxml/body/detail/property_interning.h).
  // The model's own blocks (boxed properties, kept attribute lists) live as long as the
  // styles do: they come from chunks, as the body's do (core/block_store.h).
  BlockStore blocks;
  detail::PropertyInterningScope interning;
  detail::RecentEdgesScope recent_edges;  // border edges read lately (oxml/table/detail/recent_edges.h)
  xml::Reader reader(bytes, xml::ReaderSettings::trimming());
  // Room for the styles is made once the pieces are known, from one count of each
  // piece's bytes: no style is read before the root's start tag but under a foreign
  // root, whose part is read whole without the room.
  StylesReading whole(0);
  // Up to the root's start tag in one piece: the pieces read under its scope.
  TAVRO_ASSIGN_OR_RETURN(StylesReading::Ended head, whole.read(reader, StylesReading::kToRoot));
  if (head != StylesReading::Ended::AtRoot) return whole.take();
  const std::vector<size_t> starts = piece_starts(bytes, reader.offset(), piece_bytes);
  const std::vector<size_t> counts = estimated_piece_style_counts(bytes, reader.offset(), starts);
  whole.reserve(std::min(std::accumulate(counts.begin(), counts.end(), size_t{0}), kMaxReservedStyles));
  if (starts.empty()) {
    TAVRO_TRY(whole.read(reader, StylesReading::kToEnd));
    return whole.take();
  }
  // Piece 0 goes on from the root with `reader`; piece i > 0 starts at starts[i - 1] and
  // piece i < starts.size() stops at starts[i]. A piece is taken while every piece before
  // it was, when it read without fault up to the start of the next (or the last to the
  // end of the part); the part from the first piece not taken is then read in one
  // piece, from where the pieces before it left the reading: what a piece read is what
  // the whole read reads there, so the model and the first fault are the whole read's.
  const std::string_view root_name = whole.root_name();
  struct Piece {
    std::optional<StylesReading> reading;
    std::optional<Result<StylesReading::Ended, xml::OxmlError>> ended;
  };
  std::vector<Piece> pieces(starts.size() + 1);
  const auto read_piece = [&](size_t i) {
    try {
      BlockStore own_blocks;  // likewise the caller's, on the caller's thread
      detail::PropertyInterningScope own_interning;  // the caller's, on the caller's thread
      detail::RecentEdgesScope own_recent_edges;
      const size_t stop = i < starts.size() ? starts[i] : StylesReading::kToEnd;
      if (i == 0) {
        pieces[0].ended = whole.read(reader, stop);
        return;
      }
      xml::Reader at(bytes, starts[i - 1], {root_name}, xml::ReaderSettings::trimming());
      Piece& p = pieces[i];
      p.reading.emplace(whole.root_scope().unshared(), counts[i]);
      p.ended = p.reading->read(at, stop);
    } catch (...) {
      // Read again in one piece from here, where the failure meets the caller.
    }
  };
  run_parallel_jobs(pieces.size(), threads, read_piece);
  size_t taken = 0;
  for (; taken < pieces.size(); ++taken) {
    const Piece& p = pieces[taken];
    const bool last = taken == starts.size();
    if (!p.ended || !*p.ended || **p.ended != (last ? StylesReading::Ended::AtEnd : StylesReading::Ended::AtStop))
      break;
    if (taken > 0 && !whole.append(std::move(*pieces[taken].reading))) break;
  }
  if (taken == pieces.size()) return whole.take();
  if (taken == 0) {
    // The first piece went wrong: the part is read again whole.
    StylesReading again(estimated_style_count(bytes));
    xml::Reader from_start(bytes, xml::ReaderSettings::trimming());
    TAVRO_TRY(again.read(from_start, StylesReading::kToEnd));
    return again.take();
  }
  xml::Reader rest(bytes, starts[taken - 1], {root_name}, xml::ReaderSettings::trimming());
  TAVRO_TRY(whole.read(rest, StylesReading::kToEnd));
  return whole.take();
}

std::vector<size_t> style_chain(const CT_Styles& styles, std::string_view style_id) {
  std::vector<size_t> chain;
  std::optional<std::string_view> id = style_id;
  while (id) {
    auto it = std::find_if(styles.styles.begin(), styles.styles.end(),
                           [&](const CT_Style& s) { return s.style_id == *id; });
    if (it == styles.styles.end()) break;
    const size_t index = static_cast<size_t>(it - styles.styles.begin());
    if (std::find(chain.begin(), chain.end(), index) != chain.end()) break;
    chain.push_back(index);
    id = it->based_on ? std::optional<std::string_view>(*it->based_on) : std::nullopt;
  }
  return chain;
}

}  // namespace tavro::oxml
