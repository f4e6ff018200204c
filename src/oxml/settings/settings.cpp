// Tested by tests/cpp/oxml/settings/settings_test.cpp.
//
// A flat loop with a depth counter: root children are told apart by kind, w:compat and
// w:docVars are entered for their entries, everything else is walked over. Singletons
// count their occurrences and are kept only when met exactly once.
#include "oxml/settings/settings.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/token_table.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/markup_bytes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/plain_scalar_tag.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/math/math_property_values.h"
#include "oxml/math/office_math.h"
#include "oxml/numbering/numbering.h"
#include "xml/capture.h"
#include "xml/limits.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

constexpr std::array<std::string_view, 4> kDocProtect = {"readOnly", "comments", "trackedChanges", "forms"};
constexpr std::array<std::string_view, 3> kCryptProv = {"rsaAES", "rsaFull", "custom"};
constexpr std::array<std::string_view, 2> kAlgClass = {"hash", "custom"};
constexpr std::array<std::string_view, 2> kAlgType = {"typeAny", "custom"};
constexpr std::array<std::string_view, 3> kCharacterSpacing = {"doNotCompress", "compressPunctuation",
                                                               "compressPunctuationAndJapaneseKana"};

// A decimal with one optional leading "+" (and "-" when signed), nothing else.
std::optional<int64_t> parse_decimal(std::string_view v, bool allow_minus, int64_t max) {
  bool negative = false;
  if (!v.empty() && (v.front() == '+' || (allow_minus && v.front() == '-'))) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  if (v.empty() || v.size() > 12) return std::nullopt;
  int64_t n = 0;
  for (char c : v) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (negative) n = -n;
  if (n > max || n < (allow_minus ? -max - 1 : 0)) return std::nullopt;
  return n;
}

// The value of a Word attribute that is readable; an unreadable one counts as absent.
std::optional<std::string> readable_attribute(std::string_view tag, const WordPrefixScope& scope,
                                              std::string_view local) {
  auto v = find_word_attribute(tag, scope, local);
  if (!v) return std::nullopt;
  return *v;
}

// Each of the Word attributes named `locals` as readable_attribute reads it (the first
// of its name, decoded; nothing when it does not decode), in one walk over the tag
// instead of one per name. A walk that meets a malformed attribute reads name by name,
// as a walk per name stops at its own attribute and may not meet it.
template <size_t N>
std::array<std::optional<std::string>, N> readable_attributes(std::string_view tag, const WordPrefixScope& scope,
                                                               const std::array<std::string_view, N>& locals) {
  std::array<std::optional<std::string>, N> out;
  std::array<bool, N> met{};
  const auto walked = detail::for_each_attribute(tag, [&](const xml::Attribute& attr) {
    for (size_t i = 0; i < N; ++i) {
      if (met[i] || !is_word_attribute(attr.name, locals[i], scope)) continue;
      met[i] = true;
      if (auto value = decode_attribute_value(attr.value)) out[i] = std::move(*value);
    }
  });
  if (!walked)
    for (size_t i = 0; i < N; ++i) out[i] = readable_attribute(tag, scope, locals[i]);
  return out;
}

constexpr std::array<std::string_view, 2> kDocVarAttributes = {"name", "val"};
constexpr std::array<std::string_view, 3> kCompatSettingAttributes = {"name", "uri", "val"};

Result<std::optional<bool>, xml::OxmlError> read_on_off(std::string_view tag, const WordPrefixScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> v, find_word_attribute(tag, scope, "val"));
  if (!v) return std::optional<bool>(true);
  return parse_on_off_token(*v);
}

struct Singleton {
  size_t count = 0;
};

// The m:mathPr of documents made by one word processor is the same element under the
// same root bindings (a corpus of 83 such parts holds 13 pairs of the two), and its two
// reads (the check of the m prefix and the model) cost about as much as the rest of a
// usual settings part. Both are functions of the element's text and those bindings
// alone, so the last kEntries that read as modelled on this thread are kept with their
// models and copied when both come again; any other outcome is read each time.
// Memory: per thread, kEntries elements and binding lists of at most kMaxBytes each,
// with their models.
class MathPrMemo {
 public:
  struct Entry {
    std::string raw;        // the element as captured; empty: not used yet
    MathBindings bindings;  // the root's bindings it was read under
    CT_MathPr model;
    bool verbatim = false;  // capturing `raw` copies it unchanged
    // The last root scope whose recorded bindings were found to be `bindings`: a scope
    // that shares its list has them too (a shared list does not change), so the roots
    // alike of one producer, which share the thread's kept root scope, compare nothing.
    mutable WordPrefixScope seen_scope;
  };

  static constexpr size_t kEntries = 16;
  static constexpr size_t kMaxBytes = size_t{4} << 10;

  static MathPrMemo& for_thread() {
    thread_local MathPrMemo memo;
    return memo;
  }

  // The model kept for `raw` read under the bindings recorded in `scope`, compared in
  // place: a hit needs no copy of the root's thirty-odd bindings.
  const CT_MathPr* find(std::string_view raw, const WordPrefixScope& scope) const {
    for (const Entry& e : entries_)
      if (e.raw == raw && has_bindings(e, scope)) return &e.model;
    return nullptr;
  }

  // The entry whose element the input `rest` begins with, read under the bindings
  // recorded in `scope`, or null. The same bytes read as the same events: the element
  // in `rest` ends where the entry's does, and capturing it copies it unchanged where
  // capturing copies the entry unchanged. `size` is where the first end tag of the
  // element's name ends in `rest`: the end of nearly every entry it could be, so only
  // those of that size are compared (the entries of one producer's settings begin
  // alike for hundreds of bytes); an entry that ends elsewhere is missed, and the
  // element read.
  const Entry* find_at(std::string_view rest, size_t size, const WordPrefixScope& scope) const {
    if (size > rest.size()) return nullptr;
    for (const Entry& e : entries_)
      if (e.verbatim && e.raw.size() == size && rest.substr(0, size) == e.raw && has_bindings(e, scope)) return &e;
    return nullptr;
  }

  void keep(std::string_view raw, const MathBindings& bindings, const CT_MathPr& model) {
    size_t binding_bytes = 0;
    for (const NamespaceBinding& b : bindings) binding_bytes += b.prefix.size() + b.namespace_uri.size();
    if (raw.size() > kMaxBytes || binding_bytes > kMaxBytes) return;
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % kEntries;
    e.raw.assign(raw);
    e.bindings = bindings;
    e.model = model;
    e.verbatim = !e.raw.empty() && xml::capture_copies_verbatim(e.raw);
    e.seen_scope = WordPrefixScope();
  }

 private:
  // Whether the recorded bindings of `scope` are the entry's.
  static bool has_bindings(const Entry& e, const WordPrefixScope& scope) {
    if (!e.seen_scope.empty() && e.seen_scope.shares_entries_with(scope)) return true;
    if (!are_recorded_bindings(e.bindings, scope)) return false;
    e.seen_scope = scope;
    return true;
  }

  // Whether `bindings` are collect_recorded_bindings(scope).
  static bool are_recorded_bindings(const MathBindings& bindings, const WordPrefixScope& scope) {
    size_t i = 0;
    for (const std::string& entry : scope) {
      const std::optional<BindingRecordParts> record = split_binding_record(entry);
      if (!record) continue;
      if (i == bindings.size() || bindings[i].prefix != record->prefix || bindings[i].namespace_uri != record->uri)
        return false;
      ++i;
    }
    return i == bindings.size();
  }

  std::array<Entry, kEntries> entries_;
  size_t next_ = 0;  // the entry replaced next
};

// The offset of the '"' that closes a value beginning at d[at], when every byte before
// it is printable ASCII other than '&' and '<' (the values detail::sole_plain_val
// takes), or npos.
size_t plain_value_end(const char* d, size_t at, size_t n) {
#if defined(__SSE2__)
  for (; at + 16 <= n; at += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
    // Signed: the bytes from 0x80 up compare below 0x20 too.
    const __m128i bad = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                                  _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F))),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')),
                                                  _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))));
    const auto bad_bits = static_cast<uint32_t>(_mm_movemask_epi8(bad));
    const auto quote_bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
    if (quote_bits != 0) {
      const unsigned q = static_cast<unsigned>(__builtin_ctz(quote_bits));
      return (bad_bits & ((1u << q) - 1)) == 0 ? at + q : std::string_view::npos;
    }
    if (bad_bits != 0) return std::string_view::npos;
  }
#endif
  for (; at < n; ++at) {
    const char c = d[at];
    if (c == '"') return at;
    if (c < 0x20 || c > 0x7E || c == '&' || c == '<') return std::string_view::npos;
  }
  return std::string_view::npos;
}

// Where the root child whose start tag `start` the reader has just delivered ends (just
// past its end tag), when its content is empty tags in the two usual forms alone, <n/>
// and <n w:val="V"/> as detail::sole_plain_val takes them, with nothing but XML white
// space between them, and its end tag is "</", its name and '>'. Reading it through,
// the loop below would meet those tags without a fault (they declare nothing and no
// walk of their attributes can fail), keep nothing of them, and close the child at that
// end tag. None for anything else (text, markup of any other kind, a start tag, another
// form of tag or of end tag, the input ending first), which the loop reads as before.
//
// The revision identifiers of w:rsids are most tags of a settings part: read through,
// each cost an event and the look at its form. They differ in their value alone, so a
// tag that begins as the one before it, up to its value's opening quote, is known to be
// of that form up to there.
std::optional<size_t> end_of_usual_empty_children(const xml::Reader& reader, const xml::Event& start) {
  const xml::ReaderSettings& settings = reader.settings();
  if (!start.is_start() || settings.expand_empty_elements || reader.offset() != start.end ||
      reader.depth() >= xml::kMaxNestingDepth)
    return std::nullopt;
  const std::string_view input = reader.input();
  const char* const d = input.data();
  const size_t n = input.size();
  constexpr std::string_view kVal = " w:val=\"";
  size_t at = start.end;
  size_t last = 0;       // where the last tag with a value began
  size_t last_size = 0;  // its bytes up to and with its value's opening quote; 0: none yet
  for (;;) {
    while (at < n && xml::is_xml_space(d[at])) ++at;
    if (at + 1 >= n || d[at] != '<') return std::nullopt;
    size_t i = at + 1;
    if (last_size != 0 && at + last_size <= n && std::memcmp(d + at, d + last, last_size) == 0) {
      i = at + last_size;
    } else {
      if (d[i] == '/') {
        const size_t name = at + 2;
        if (name + start.name.size() >= n || input.compare(name, start.name.size(), start.name) != 0 ||
            d[name + start.name.size()] != '>')
          return std::nullopt;
        return name + start.name.size() + 1;
      }
      // The name, as the reader takes it, runs to the first blank or to the "/>" of an
      // empty tag; a byte that would begin a value, end the tag or begin markup declines.
      while (i < n && !xml::is_xml_space(d[i]) && d[i] != '/') {
        const char c = d[i];
        if (c == '>' || c == '<' || c == '"' || c == '\'' || c == '&') return std::nullopt;
        ++i;
      }
      if (i == at + 1 || i >= n) return std::nullopt;
      if (d[i] == '/' || input.compare(i, kVal.size(), kVal) != 0) {
        while (i < n && xml::is_xml_space(d[i])) ++i;
        if (i + 1 >= n || d[i] != '/' || d[i + 1] != '>') return std::nullopt;
        at = i + 2;
        continue;
      }
      i += kVal.size();
      last = at;
      last_size = i - at;
    }
    i = plain_value_end(d, i, n);
    if (i == std::string_view::npos) return std::nullopt;
    ++i;  // the closing quote
    while (i < n && xml::is_xml_space(d[i])) ++i;
    if (i + 1 >= n || d[i] != '/' || d[i + 1] != '>') return std::nullopt;
    at = i + 2;
  }
}

}  // namespace

std::string_view st_doc_protect_token(ST_DocProtect v) { return kDocProtect[static_cast<size_t>(v)]; }
std::string_view st_crypt_prov_token(ST_CryptProv v) { return kCryptProv[static_cast<size_t>(v)]; }
std::string_view st_alg_class_token(ST_AlgClass v) { return kAlgClass[static_cast<size_t>(v)]; }
std::string_view st_alg_type_token(ST_AlgType v) { return kAlgType[static_cast<size_t>(v)]; }
std::string_view st_character_spacing_token(ST_CharacterSpacing v) {
  return kCharacterSpacing[static_cast<size_t>(v)];
}

SettingsChild settings_child_kind(std::string_view qname, const WordPrefixScope& scope) {
  if (xml::local_name(qname) == "mathPr") {
    const size_t colon = qname.find(':');
    const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
    // The first record of the prefix, as collect_recorded_bindings lists them, read in
    // place rather than from a copy of every binding of the root.
    for (const std::string& entry : scope)
      if (const std::optional<BindingRecordParts> b = split_binding_record(entry); b && b->prefix == prefix)
        return b->uri == kMathNamespace ? SettingsChild::MathPr : SettingsChild::Other;
    return SettingsChild::Other;
  }
  struct Name {
    std::string_view local;
    SettingsChild kind;
  };
  static constexpr std::array<Name, 8> kNames = {{
      {"documentProtection", SettingsChild::DocumentProtection},
      {"themeFontLang", SettingsChild::ThemeFontLang},
      {"autoHyphenation", SettingsChild::AutoHyphenation},
      {"evenAndOddHeaders", SettingsChild::EvenAndOddHeaders},
      {"defaultTabStop", SettingsChild::DefaultTabStop},
      {"characterSpacingControl", SettingsChild::CharacterSpacingControl},
      {"compat", SettingsChild::Compat},
      {"docVars", SettingsChild::DocVars},
  }};
  // The names differ, so the text after the first colon, which is_word_qname compares,
  // leaves one to test.
  const size_t colon = qname.find(':');
  const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
  for (const Name& n : kNames)
    if (local == n.local) return is_word_qname(qname, n.local, scope) ? n.kind : SettingsChild::Other;
  return SettingsChild::Other;
}

std::optional<CT_DocProtect> read_document_protection(std::string_view tag, const WordPrefixScope& scope) {
  CT_DocProtect p;
  std::optional<std::string> edit = readable_attribute(tag, scope, "edit");
  std::optional<ST_DocProtect> e = edit ? token_enum<ST_DocProtect>(kDocProtect, *edit) : std::nullopt;
  if (!e) return std::nullopt;
  p.edit = *e;
  bool valid = true;
  auto on_off = [&](std::string_view local, std::optional<bool>& field) {
    if (auto v = readable_attribute(tag, scope, local)) {
      field = parse_on_off_token(*v);
      valid = valid && field.has_value();
    }
  };
  auto token = [&]<typename E, size_t N>(std::string_view local, const std::array<std::string_view, N>& tokens,
                                         std::optional<E>& field) {
    if (auto v = readable_attribute(tag, scope, local)) {
      field = token_enum<E>(tokens, *v);
      valid = valid && field.has_value();
    }
  };
  auto number = [&](std::string_view local, std::optional<uint32_t>& field) {
    if (auto v = readable_attribute(tag, scope, local)) {
      std::optional<int64_t> n = parse_decimal(*v, false, UINT32_MAX);
      valid = valid && n.has_value();
      if (n) field = static_cast<uint32_t>(*n);
    }
  };
  on_off("enforcement", p.enforcement);
  on_off("formatting", p.formatting);
  token("cryptProviderType", kCryptProv, p.crypt_provider_type);
  token("cryptAlgorithmClass", kAlgClass, p.crypt_algorithm_class);
  token("cryptAlgorithmType", kAlgType, p.crypt_algorithm_type);
  number("cryptAlgorithmSid", p.crypt_algorithm_sid);
  number("cryptSpinCount", p.crypt_spin_count);
  p.hash = readable_attribute(tag, scope, "hash");
  p.salt = readable_attribute(tag, scope, "salt");
  if (!valid) return std::nullopt;
  return p;
}

Result<CT_Settings, xml::OxmlError> read_settings_part(std::string_view bytes) {
  CT_Settings out;
  xml::Reader reader(bytes);
  WordPrefixScope root_scope, container_scope;
  bool root_seen = false;
  size_t depth = 0;
  SettingsChild container = SettingsChild::Other;  // Compat or DocVars while inside one
  std::array<size_t, kSettingsChildKinds> counts{};
  SettingsFields found;  // the last occurrence of each singleton
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) break;
    if (ev.is_end()) {
      if (depth > 0) --depth;
      if (depth == 1) container = SettingsChild::Other;
      continue;
    }
    if (!ev.is_tag()) continue;
    const WordPrefixScope& parent = container != SettingsChild::Other ? container_scope : root_scope;
    // Most tags of the part (the revision identifiers above all) are a name alone or a
    // name and w:val="V": they declare nothing and cannot fail the attribute walk, so
    // their scope is the parent's without one.
    const bool plain = detail::names_no_attribute(ev.content, ev.name.size()) ||
                       detail::sole_plain_val(ev.content, ev.name.size()).has_value();
    WordPrefixScope own;
    if (!plain) {
      TAVRO_ASSIGN_OR_RETURN(own, extend_namespace_scope(ev.content, parent));
    }
    const WordPrefixScope& scope = plain ? parent : own;
    if (!root_seen) {
      if (!is_word_qname(ev.name, "settings", scope)) return Err(detail::missing_element("settings root"));
      root_seen = true;
      if (!plain) root_scope = std::move(own);  // else the parent, which is the root's scope already
      if (ev.is_start()) depth = 1;
      continue;
    }
    if (depth == 0) continue;
    if (depth == 2 && container != SettingsChild::Other) {
      if (container == SettingsChild::DocVars && is_word_qname(ev.name, "docVar", scope)) {
        auto [name, val] = readable_attributes(ev.content, scope, kDocVarAttributes);
        if (name && val) out.doc_vars.push_back({std::move(*name), std::move(*val)});
      } else if (container == SettingsChild::Compat && is_word_qname(ev.name, "compatSetting", scope)) {
        auto [name, uri, val] = readable_attributes(ev.content, scope, kCompatSettingAttributes);
        if (name && uri && val) out.compat_settings.push_back({std::move(*name), std::move(*uri), std::move(*val)});
      }
      if (ev.is_start()) ++depth;
      continue;
    }
    if (depth > 1) {
      if (ev.is_start()) ++depth;
      continue;
    }
    const SettingsChild kind = settings_child_kind(ev.name, scope);
    if (kind != SettingsChild::Other && kind != SettingsChild::Compat && kind != SettingsChild::DocVars)
      ++counts[static_cast<size_t>(kind)];
    switch (kind) {
      case SettingsChild::MathPr: {
        MathPrMemo& memo = MathPrMemo::for_thread();
        // A repeat is told by its bytes in the part, with no copy made to compare, when
        // the reader stands just past its start tag: it is then skipped as the capture
        // would have read it, without a fault.
        if (ev.is_start() && reader.offset() == ev.end && ev.begin < bytes.size() && bytes[ev.begin] == '<') {
          const std::string_view rest = bytes.substr(ev.begin);
          const size_t close = detail::first_end_tag_after(rest, ev.end - ev.begin, ev.name);
          if (const MathPrMemo::Entry* kept = memo.find_at(rest, close, root_scope)) {
            reader.skip_open_element_unchecked(ev.begin + kept->raw.size());
            found.math_properties = kept->model;
            continue;
          }
        }
        TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element(reader, ev));
        if (const CT_MathPr* kept = memo.find(raw, root_scope)) {
          found.math_properties = *kept;
          continue;
        }
        const MathBindings bindings = collect_recorded_bindings(root_scope);
        TAVRO_ASSIGN_OR_RETURN(bool canonical, math_prefix_is_canonical(raw, bindings));
        found.math_properties.reset();
        // With m bound elsewhere the element is counted but not modelled: its bytes
        // stay in the source, and a writer declaring m for the math namespace could
        // not give it back.
        if (canonical) {
          TAVRO_ASSIGN_OR_RETURN(found.math_properties, read_math_properties_canonical(raw, bindings));
          memo.keep(raw, bindings, *found.math_properties);
        }
        continue;  // the capture consumed the end tag
      }
      case SettingsChild::DocumentProtection:
        found.document_protection = read_document_protection(ev.content, scope);
        break;
      case SettingsChild::AutoHyphenation: {
        TAVRO_ASSIGN_OR_RETURN(found.auto_hyphenation, read_on_off(ev.content, scope));
        break;
      }
      case SettingsChild::EvenAndOddHeaders: {
        TAVRO_ASSIGN_OR_RETURN(found.even_and_odd_headers, read_on_off(ev.content, scope));
        break;
      }
      case SettingsChild::DefaultTabStop: {
        found.default_tab_stop.reset();
        if (auto v = readable_attribute(ev.content, scope, "val"))
          if (auto n = parse_decimal(*v, true, INT32_MAX)) found.default_tab_stop = static_cast<int32_t>(*n);
        break;
      }
      case SettingsChild::CharacterSpacingControl: {
        auto v = readable_attribute(ev.content, scope, "val");
        found.character_spacing_control =
            v ? token_enum<ST_CharacterSpacing>(kCharacterSpacing, *v) : std::nullopt;
        break;
      }
      case SettingsChild::ThemeFontLang: {
        ThemeFontLanguages langs;
        TAVRO_ASSIGN_OR_RETURN(langs.val, find_word_attribute(ev.content, scope, "val"));
        TAVRO_ASSIGN_OR_RETURN(langs.east_asia, find_word_attribute(ev.content, scope, "eastAsia"));
        TAVRO_ASSIGN_OR_RETURN(langs.bidi, find_word_attribute(ev.content, scope, "bidi"));
        found.theme_font_lang = std::move(langs);
        break;
      }
      case SettingsChild::Compat:
      case SettingsChild::DocVars:
        if (ev.is_start()) {
          container = kind;
          container_scope = scope;
        }
        break;
      case SettingsChild::Other:
        if (const std::optional<size_t> end = end_of_usual_empty_children(reader, ev)) {
          reader.skip_open_element_unchecked(*end);
          continue;  // closed, as its end tag would have
        }
        break;
    }
    if (ev.is_start()) ++depth;
  }
  if (!root_seen) return Err(detail::missing_element("settings root"));
  auto once = [&](SettingsChild k) { return counts[static_cast<size_t>(k)] == 1; };
  if (once(SettingsChild::MathPr)) out.math_properties = std::move(found.math_properties);
  if (once(SettingsChild::DocumentProtection)) out.document_protection = std::move(found.document_protection);
  if (once(SettingsChild::ThemeFontLang)) out.theme_font_lang = std::move(found.theme_font_lang);
  if (once(SettingsChild::AutoHyphenation)) out.auto_hyphenation = found.auto_hyphenation;
  if (once(SettingsChild::EvenAndOddHeaders)) out.even_and_odd_headers = found.even_and_odd_headers;
  if (once(SettingsChild::DefaultTabStop)) out.default_tab_stop = found.default_tab_stop;
  if (once(SettingsChild::CharacterSpacingControl)) out.character_spacing_control = found.character_spacing_control;
  out.source = std::string(bytes);
  out.read_from_source = true;
  return out;
}

std::optional<SettingsFields> settings_as_read(const CT_Settings& settings) {
  if (!settings.read_from_source || !settings.source) return std::nullopt;
  // The source read without fault when the model was made, and reads alike every time.
  Result<CT_Settings, xml::OxmlError> read = read_settings_part(*settings.source);
  if (!read) return std::nullopt;
  return static_cast<SettingsFields&&>(std::move(*read));
}

}  // namespace tavro::oxml
