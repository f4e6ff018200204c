// Tested by tests/cpp/oxml/common/fragment_namespaces_test.cpp.
//
// Two passes. The first walks the fragment (detail/used_prefixes.h), which counts per
// prefix how many open tags (and the current tag) declare it, and notes in first-use order the prefixes
// that are used but declared nowhere on their path. The second finds the root tag and
// splices the needed declarations in before its closing.
#include "oxml/common/fragment_namespaces.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/cpu_features.h"
#include "oxml/common/detail/used_prefixes.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// The bytes that end a name, looking back from a ':'.
bool ends_prefix_run(char c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '\r': case '<': case '/': case '>': case '"': case '\'': case '=': case ':':
      return true;
    default:
      return false;
  }
}

// Byte for byte equality, written out: prefixes are a byte or a few, and a call to
// memcmp for each colon of a fragment cost more than the comparison.
bool same_bytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

#if defined(TAVRO_AVX2_TARGET)
// The vector search of fragment_may_use_bindings thirty-two bytes a step, on the
// machines that have AVX2 (most do; kept root children such as w:latentStyles are tens
// of kilobytes): from `i` (at least 2) up to the last whole block, each colon that is
// not passed over handed to `uses_binding`, and each 'm' after an 'x' to `declares`.
// Returns where it stopped; `found` is set when either said yes, and the search ends
// there.
template <class UsesBinding, class Declares>
__attribute__((target("avx2"))) size_t avx2_search_colons(const char* d, size_t i, size_t n, bool w_bound,
                                                          UsesBinding& uses_binding, Declares& declares,
                                                          bool& found) {
  const __m256i colon = _mm256_set1_epi8(':');
  const __m256i w = _mm256_set1_epi8(w_bound ? ':' : 'w');
  const __m256i lt = _mm256_set1_epi8('<');
  const __m256i sp = _mm256_set1_epi8(' ');
  const __m256i sl = _mm256_set1_epi8('/');
  const __m256i x = _mm256_set1_epi8('x');
  const __m256i m = _mm256_set1_epi8('m');
  for (; i + 32 <= n; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i - 1));
    const __m256i two_before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i - 2));
    const __m256i opens = _mm256_or_si256(
        _mm256_cmpeq_epi8(two_before, lt), _mm256_or_si256(_mm256_cmpeq_epi8(two_before, sp), _mm256_cmpeq_epi8(two_before, sl)));
    const __m256i word = _mm256_and_si256(_mm256_cmpeq_epi8(before, w), opens);
    const __m256i other = _mm256_andnot_si256(word, _mm256_cmpeq_epi8(v, colon));
    const __m256i xm = _mm256_and_si256(_mm256_cmpeq_epi8(before, x), _mm256_cmpeq_epi8(v, m));
    for (uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(other, xm))); bits != 0;
         bits &= bits - 1) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(bits));
      if (d[at] == ':' ? uses_binding(at) : declares(at)) {
        found = true;
        return i;
      }
    }
  }
  return i;
}
#endif

// A binding record of a scope, read in place: what NamespaceBinding holds, as views.
struct BindingView {
  std::string_view prefix;
  std::string_view namespace_uri;
};

// fragment_may_use_bindings over a list of bindings of either kind.
template <class Bindings>
bool may_use_bindings(std::string_view fragment, const Bindings& bindings) {
  using Binding = typename Bindings::value_type;
  if (bindings.empty()) return false;
  for (const Binding& b : bindings)
    if (b.prefix.empty()) return true;
  // A declaration inside changes what is declared on a path, and its errors are the
  // full read's to report: any "xmlns" answers true. It is looked for in the same pass
  // as the colons, at each 'm' after an 'x' (rare in Word markup), where a search of
  // its own stopped at the 'x' of every w:lsdException.
  const auto declares = [&](size_t m) { return fragment.substr(m - 1, 5) == "xmlns"; };
  // Each backward run stops at the previous ':', so the scan stays linear. Most runs
  // repeat the one before (the Word prefix), which is then not looked up again.
  std::string_view cleared;  // the last run found in no binding
  bool any_cleared = false;
  const auto uses_binding = [&](size_t colon) {
    size_t start = colon;
    while (start > 0 && !ends_prefix_run(fragment[start - 1])) --start;
    const std::string_view run = fragment.substr(start, colon - start);
    if (any_cleared && same_bytes(run, cleared)) return false;
    for (const Binding& b : bindings)
      if (same_bytes(b.prefix, run)) return true;
    cleared = run;
    any_cleared = true;
    return false;
  };
  const char* d = fragment.data();
  const size_t n = fragment.size();
  // The byte at `i` as the whole search takes it, one at a time.
  const auto byte_says_yes = [&](size_t i) {
    return (d[i] == ':' && uses_binding(i)) || (d[i] == 'm' && i > 0 && d[i - 1] == 'x' && declares(i));
  };
  // Every Word name holds a colon, so they come a few bytes apart: they are found
  // sixteen bytes at a time, where a call to memchr for each cost more than the search.
  size_t i = 0;
#if defined(__SSE2__)
  // Nearly every colon is the Word prefix's, after "<w", "</w" or " w". While no
  // binding is for "w", such a colon's run is "w" and bound to nothing, so it is passed
  // over in the vector compare itself; every other colon takes the exact look above.
  const bool w_bound =
      std::any_of(bindings.begin(), bindings.end(), [](const Binding& b) { return same_bytes(b.prefix, "w"); });
  for (; i < 2 && i < n; ++i)
    if (byte_says_yes(i)) return true;
#if defined(TAVRO_AVX2_TARGET)
  if (have_avx2() && i == 2) {
    bool found = false;
    i = avx2_search_colons(d, i, n, w_bound, uses_binding, declares, found);
    if (found) return true;
  }
#endif
  const __m128i colon = _mm_set1_epi8(':');
  // With "w" bound, only a colon right after a colon is passed over: its run is empty,
  // and no binding is for the empty prefix (that returned above).
  const __m128i w = _mm_set1_epi8(w_bound ? ':' : 'w');
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i sp = _mm_set1_epi8(' ');
  const __m128i sl = _mm_set1_epi8('/');
  const __m128i x = _mm_set1_epi8('x');
  const __m128i m = _mm_set1_epi8('m');
  for (; i + 16 <= n; i += 16) {
    const auto load = [&](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at)); };
    const __m128i v = load(i);
    const __m128i before = load(i - 1);
    const __m128i two_before = load(i - 2);
    const __m128i opens = _mm_or_si128(_mm_cmpeq_epi8(two_before, lt),
                                       _mm_or_si128(_mm_cmpeq_epi8(two_before, sp), _mm_cmpeq_epi8(two_before, sl)));
    const __m128i word = _mm_and_si128(_mm_cmpeq_epi8(before, w), opens);
    const __m128i other = _mm_andnot_si128(word, _mm_cmpeq_epi8(v, colon));
    const __m128i xm = _mm_and_si128(_mm_cmpeq_epi8(before, x), _mm_cmpeq_epi8(v, m));
    for (uint32_t bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(other, xm))); bits != 0;
         bits &= bits - 1) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(bits));
      if (d[at] == ':' ? uses_binding(at) : declares(at)) return true;
    }
  }
#endif
  for (; i < n; ++i)
    if (byte_says_yes(i)) return true;
  return false;
}

// analyze_fragment_namespaces over a list of bindings of either kind.
template <class Bindings>
Result<std::string, xml::OxmlError> analyze(std::string_view fragment, const Bindings& bindings) {
  using Binding = typename Bindings::value_type;
  if (!may_use_bindings(fragment, bindings)) return std::string(fragment);

  std::vector<std::string> needed;
  // Names come in runs of one prefix (a drawing's "a", then its "pic"): a prefix equal
  // to the last one looked up among the bindings is known to be noted when bound.
  std::string_view looked_up;
  bool any_looked_up = false;
  TAVRO_TRY(detail::for_each_used_name(
      fragment,
      [&](std::string_view name, bool is_element,
          const detail::OpenDeclarations& open) -> Result<void, xml::OxmlError> {
        // An unprefixed attribute is in no namespace; an unprefixed element uses the default.
        const size_t colon = name.find(':');
        if (!is_element && colon == std::string_view::npos) return Ok{};
        const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
        if (any_looked_up && prefix == looked_up) return Ok{};
        if (open.declares(prefix)) return Ok{};
        looked_up = prefix;
        any_looked_up = true;
        const bool bound =
            std::any_of(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.prefix == prefix; });
        if (bound && std::find(needed.begin(), needed.end(), prefix) == needed.end()) {
          needed.emplace_back(prefix);
        }
        return Ok{};
      }));
  if (needed.empty()) return std::string(fragment);

  xml::Reader reader(fragment);
  xml::Event root;
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(xml::OxmlError::xml(std::move(next).error()));
    if (next->is_eof()) return std::string(fragment);
    if (next->is_tag()) {
      root = *next;
      break;
    }
  }

  std::string out;
  out.reserve(fragment.size() + 64 * needed.size());
  out.append(fragment.substr(0, root.begin));
  out.push_back('<');
  out.append(root.content);
  // Each needed prefix once, with its first binding, in binding order.
  std::vector<std::string_view> added;
  for (const Binding& b : bindings) {
    if (std::find(needed.begin(), needed.end(), b.prefix) == needed.end()) continue;
    if (std::find(added.begin(), added.end(), b.prefix) != added.end()) continue;
    added.push_back(b.prefix);
    out.append(b.prefix.empty() ? " xmlns" : " xmlns:");
    out.append(b.prefix);
    out.append("=\"");
    xml::append_escaped(out, b.namespace_uri);
    out.push_back('"');
  }
  out.append(root.is_empty() ? "/>" : ">");
  out.append(fragment.substr(root.end));
  return out;
}

}  // namespace

bool fragment_may_use_bindings(std::string_view fragment, const std::vector<NamespaceBinding>& bindings) {
  return may_use_bindings(fragment, bindings);
}

Result<std::string, xml::OxmlError> analyze_fragment_namespaces(std::string_view fragment,
                                                                const std::vector<NamespaceBinding>& bindings) {
  return analyze(fragment, bindings);
}

Result<std::string, xml::OxmlError> analyze_fragment_namespaces(std::string_view fragment,
                                                                const WordPrefixScope& scope) {
  std::vector<BindingView> bindings;
  bindings.reserve(scope.size());
  for (const std::string& entry : scope)
    if (const std::optional<BindingRecordParts> record = split_binding_record(entry))
      bindings.push_back(BindingView{record->prefix, record->uri});
  return analyze(fragment, bindings);
}

}  // namespace tavro::oxml
