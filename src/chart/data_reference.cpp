// Tested by tests/cpp/chart/data_reference_test.cpp.
#include "chart/data_reference.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "chart/detail/child_loop.h"
#include "chart/number_format.h"
#include "core/number_format.h"
#include "core/parse_int.h"
#include "core/str_cat.h"
#include "core/utf8.h"
#include "xml/reader.h"

namespace tavro::chart {

namespace {

// Turns the numRef or strRef inside a chart series wrapper into a ChartDataReference, keeping
// children it does not type as raw XML tagged with a position. read_series_data_source splits the
// wrapper and hands back the reference as raw bytes; read_number_reference or
// read_string_reference then descends through the reference, its cache and its points. Each level
// opens its own reader on the bytes captured by the level above and passes down a namespace scope
// extended by its own root. Cached values travel up as texts and are converted or checked last. An
// error at any level fails the whole read.
constexpr uint64_t kMaxPoints = 4294967295u;

// Decides what counts as blank in check_nonblank_chart_text. The zero width space U+200B is not in
// the set, so a text holding just that character is not blank.
bool is_white_space(char32_t c) {
  return (c >= 0x9 && c <= 0xD) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Folds `a` alone, so `b` must already be lower case: ("INF", "inf") matches, ("inf", "INF") does
// not.
bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// `scope` is the one in force for the root's children, with the root's own declarations taken in;
// child elements must be read with it and not with the caller's scope.
struct OpenedElement {
  xml::Event root;
  NamespaceScope scope;
};

// Opens a fragment whose root must be `local`, entering it as a chart element; an empty
// root fails with "ChartML requires {empty_missing}".
Result<OpenedElement, ChartError> open_required(xml::Reader& reader, std::string_view local,
                                                std::string_view empty_missing, const NamespaceScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(const xml::Event root_tag, detail::open_named_root(reader, local, str_cat({"c:", local})));
  const xml::Event* const root = &root_tag;
  // Tested before the root is entered or its attributes are read, so an empty c:pt without idx
  // reports the missing c:v, not the idx.
  if (root->is_empty()) return Err(ChartError::missing(std::string(empty_missing)));
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope child, enter_chart_element(*root, scope));
  return OpenedElement{*root, std::move(child)};
}

// Holds one point until the whole cache has been checked; read_data_cache then splits it over the
// parallel vectors of the reference.
struct Point {
  uint32_t index = 0;
  std::string value;
  CachedPointXml xml;
};

// Checks idx for form alone. Whether it rises and stays below c:ptCount is decided in
// read_data_cache, which sees all points and the count.
Result<Point, ChartError> read_point(std::string_view raw, const NamespaceScope& scope) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(OpenedElement el, open_required(reader, "pt", "c:v", scope));
  TAVRO_ASSIGN_OR_RETURN(const AttributeList all, collect_element_attributes(el.root));
  const std::string* idx = find_attribute(all, "idx");
  if (idx == nullptr) return Err(chart_invalid_attribute_error("pt", "idx", "<missing>"));
  const auto parsed = parse_int<uint32_t>(*idx);
  if (!parsed) return Err(chart_invalid_attribute_error("pt", "idx", *idx));
  Point p;
  p.index = *parsed;
  for (const auto& a : all)
    if (a.name != "idx") p.xml.extra_attributes.push_back(a);
  std::optional<std::string> value;
  RetainedXml kept;
  if (auto children = detail::read_chart_children(
      reader, "pt", "c:pt", el.scope,
      [&](const std::optional<std::string>& local, std::string child) -> Result<void, ChartError> {
        if (local && *local == "v") {
          TAVRO_ASSIGN_OR_RETURN(auto v, read_text_element(child, "v", el.scope));
          TAVRO_TRY(set_once(value, std::move(v.value), "c:v"));
          p.xml.value_xml = std::move(v.record);
          return Ok{};
        }
        // The position depends on whether c:v has been read yet: 0 before it, 1 after it. Text
        // between children follows the same rule below.
        kept.add(std::move(child), value ? 1 : 0);
        return Ok{};
      },
      [&](std::string text) { kept.add(std::move(text), value ? 1 : 0); }); !children) return Err(std::move(children).error());
  if (!value) return Err(ChartError::missing("c:v"));
  p.value = std::move(*value);
  p.xml.extra_xml = order_retained_by_position(kept, 1);
  return p;
}

// Reads a cache into `ref`. Values stay texts in `raw_values`.
Result<void, ChartError> read_data_cache(std::string_view raw, std::string_view cache_local, bool numbers,
                                         const NamespaceScope& scope, ChartDataReference& ref,
                                         std::vector<std::string>& raw_values) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(OpenedElement el, open_required(reader, cache_local, "c:ptCount", scope));
  TAVRO_ASSIGN_OR_RETURN(ref.cache_attributes, collect_element_attributes(el.root));
  // Position taken by c:ptCount. A number cache has c:formatCode at 1, c:ptCount at 2 and points
  // from 3; a string cache has c:ptCount at 1 and points from 2. A c:formatCode in a string cache
  // is therefore kept raw.
  const uint32_t count_slot = numbers ? 2 : 1;
  // Position given to the next retained piece. It moves through max alone, so a typed child that
  // comes late, such as c:ptCount after a point, cannot pull it back.
  uint32_t position = 0;
  std::optional<uint32_t> point_count;
  std::optional<std::string> format_code;
  std::vector<Point> points;
  RetainedXml kept;
  if (auto children = detail::read_chart_children(
      reader, cache_local, str_cat({"c:", cache_local}), el.scope,
      [&](const std::optional<std::string>& local, std::string child) -> Result<void, ChartError> {
        if (local && *local == "pt") {
          TAVRO_ASSIGN_OR_RETURN(Point p, read_point(child, el.scope));
          // `points` does not hold this point yet, hence the + 1. For the third point of a number
          // cache this is 2 + 1 + 2 = 5, and what follows that point is kept at 5. The sum is
          // 64-bit and clamped so that it cannot wrap in the 32-bit position.
          const uint64_t slot = uint64_t{count_slot} + 1 + points.size();
          position = static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(position, slot), UINT32_MAX));
          points.push_back(std::move(p));
        } else if (local && *local == "ptCount") {
          TAVRO_ASSIGN_OR_RETURN(auto v, read_u32_value_element(child, "ptCount"));
          TAVRO_TRY(set_once(point_count, v.value, "c:ptCount"));
          ref.point_count_xml = std::move(v.record);
          position = std::max(position, count_slot);
        } else if (numbers && local && *local == "formatCode") {
          TAVRO_ASSIGN_OR_RETURN(auto v, read_text_element(child, "formatCode", el.scope));
          TAVRO_TRY(set_once(format_code, std::move(v.value), "c:formatCode"));
          ref.format_code_xml = std::move(v.record);
          position = std::max<uint32_t>(position, 1);
        } else {
          kept.add(std::move(child), position);
        }
        return Ok{};
      },
      [&](std::string text) { kept.add(std::move(text), position); }); !children) return Err(std::move(children).error());
  if (!point_count) return Err(ChartError::missing("c:ptCount"));
  if (points.size() > kMaxPoints) return Err(ChartError::invalid_value("c:ptCount", std::to_string(points.size())));
  // Indices that rise strictly below the count cannot outnumber it, so 3 points under a count of 2
  // must fail. Testing it first puts the blame on ptCount instead of on some point's idx.
  if (*point_count < points.size())
    return Err(chart_invalid_attribute_error("ptCount", "val", std::to_string(*point_count)));
  // Runs after the loop because c:ptCount may follow the points. With a count of 5, indices 0, 2,
  // 4 pass; 0, 2, 2 fails at the repeat and 5 fails as not below the count. Gaps are allowed.
  for (size_t i = 0; i < points.size(); ++i) {
    const uint32_t idx = points[i].index;
    if (idx >= *point_count || (i > 0 && idx <= points[i - 1].index))
      return Err(chart_invalid_attribute_error("pt", "idx", std::to_string(idx)));
  }
  ref.point_count = *point_count;
  // point_indices, raw_values and points_xml grow together, so entry i of each describes the same
  // point; keep the three pushes in step.
  for (auto& p : points) {
    ref.point_indices.push_back(p.index);
    raw_values.push_back(std::move(p.value));
    ref.points_xml.push_back(std::move(p.xml));
  }
  if (numbers) {
    // The flag tells a default "General" from one written in the file. A c:formatCode that is
    // present but empty stays empty here and is refused later by validate_number_reference.
    ref.format_code_absent = !format_code;
    ref.format_code = format_code ? std::move(*format_code) : std::string("General");
  }
  // Highest position handed out above: that of the last point, or of c:ptCount when there are no
  // points.
  const uint64_t highest = uint64_t{count_slot} + points.size();
  ref.cache_xml = order_retained_by_position(kept, static_cast<uint32_t>(std::min<uint64_t>(highest, UINT32_MAX)));
  return Ok{};
}

// Shared by both kinds of reference. The cached texts go to `raw_values`, not into `ref`, because
// the caller decides whether they become numbers or stay texts.
Result<ChartDataReference, ChartError> read_reference_element(std::string_view raw, std::string_view local,
                                                              std::string_view cache_local, bool numbers,
                                                              const NamespaceScope& scope,
                                                              std::vector<std::string>& raw_values) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(OpenedElement el, open_required(reader, local, "c:f", scope));
  ChartDataReference ref;
  ref.kind = numbers ? ChartReferenceKind::Number : ChartReferenceKind::String;
  TAVRO_ASSIGN_OR_RETURN(ref.extra_attributes, collect_attributes_except(el.root, "xmlns:c"));
  std::optional<std::string> formula;
  bool cache_seen = false;
  uint32_t position = 0;
  RetainedXml kept;
  const std::string cache_name = str_cat({"c:", cache_local});
  if (auto children = detail::read_chart_children(
      reader, local, str_cat({"c:", local}), el.scope,
      [&](const std::optional<std::string>& child_local, std::string child) -> Result<void, ChartError> {
        if (child_local && *child_local == "f") {
          TAVRO_ASSIGN_OR_RETURN(auto v, read_text_element(child, "f", el.scope));
          TAVRO_TRY(set_once(formula, std::move(v.value), "c:f"));
          ref.formula_xml = std::move(v.record);
          // Uses max so that a c:f placed after the cache leaves the position at 2.
          position = std::max<uint32_t>(position, 1);
        } else if (child_local && *child_local == cache_local) {
          // Must come before the read: read_data_cache appends to the vectors of `ref` and to
          // `raw_values`, so a second cache would mix its points with those of the first.
          if (cache_seen) return Err(ChartError::duplicate(cache_name));
          TAVRO_TRY(read_data_cache(child, cache_local, numbers, el.scope, ref, raw_values));
          cache_seen = true;
          position = 2;
        } else {
          kept.add(std::move(child), position);
        }
        return Ok{};
      },
      [&](std::string text) { kept.add(std::move(text), position); }); !children) return Err(std::move(children).error());
  if (!formula) return Err(ChartError::missing("c:f"));
  TAVRO_TRY(check_nonblank_chart_text(*formula, "c:f"));
  if (!cache_seen) return Err(ChartError::missing(cache_name));
  ref.formula = std::move(*formula);
  ref.extra_xml = order_retained_by_position(kept, 2);
  return ref;
}

}  // namespace

// Checks the grammar by hand, then leaves the conversion to from_chars. The sign is taken off
// first because from_chars does not accept a leading plus; a second sign, as in "--1", then fails
// for want of a digit.
std::optional<double> parse_cached_number(std::string_view text) {
  std::string_view s = text;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (ascii_iequals(s, "inf") || ascii_iequals(s, "infinity") || ascii_iequals(s, "nan")) return std::nullopt;
  // Mantissa: digits, optional point, digits; at least one digit.
  size_t i = 0;
  // Integer digits counted from the first nonzero one: "00120" gives 3. With leading_zeros it
  // serves to tell overflow from underflow below.
  size_t int_digits = 0;
  size_t leading_zeros = 0;  // zeros after the point before the first nonzero digit
  bool seen_nonzero = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (s[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++int_digits;
    ++i;
  }
  // Counts zeros too, unlike int_digits, so "0", "5." and ".5" have a digit while "." has none.
  size_t digits = i;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      if (!seen_nonzero && s[i] == '0') ++leading_zeros;
      if (s[i] != '0') seen_nonzero = true;
      ++i;
      ++digits;
    }
  }
  if (digits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    const size_t exp_start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      // Stops growing once it reaches 100000, so a long exponent cannot overflow; its remaining
      // digits are still consumed. from_chars reads the exponent from the text itself, so the cap
      // touches just the order estimate.
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
      ++i;
    }
    if (i == exp_start) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  // Anything left over, a trailing blank included, refuses the text.
  if (i != s.size()) return std::nullopt;
  double value = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Out of range either way: decide by the decimal order of magnitude.
    const long long order = int_digits > 0 ? static_cast<long long>(int_digits) + exponent
                                           : exponent - static_cast<long long>(leading_zeros);
    // A positive order means too large, otherwise too small. "1e400" gives 1 + 400 = 401 and is
    // refused; "1e-400" gives -399 and "0.001e-400" gives -400 - 2 = -402, and both become zero.
    if (order > 0) return std::nullopt;
    value = 0;
  } else if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    return std::nullopt;
  }
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

// `wrapper` supplies the names used in errors; the root's own name is not compared with it. The
// reference is captured but not parsed, and its local name tells the caller which reader fits.
Result<WrapperContent, ChartError> read_series_data_source(std::string_view raw, std::string_view wrapper,
                                                           const std::vector<std::string_view>& accepted,
                                                           const NamespaceScope& scope) {
  xml::Reader reader(raw);
  TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Event> root, detail::next_root_tag(reader));
  if (!root) return Err(ChartError::missing(str_cat({"c:", wrapper})));
  WrapperContent out;
  TAVRO_ASSIGN_OR_RETURN(out.extra_attributes, collect_element_attributes(*root));
  // An empty wrapper is no error: its attributes are returned without a reference. A wrapper with
  // children but no accepted one also comes back without a reference, so callers must test for it.
  if (root->is_empty()) return out;
  TAVRO_ASSIGN_OR_RETURN(NamespaceScope child_scope, enter_chart_element(*root, scope));
  uint32_t position = 0;
  RetainedXml kept;
  if (auto children = detail::read_chart_children(
      reader, xml::local_name(root->name), str_cat({"c:", wrapper}), child_scope,
      [&](const std::optional<std::string>& local, std::string child) -> Result<void, ChartError> {
        if (local && std::find(accepted.begin(), accepted.end(), *local) != accepted.end()) {
          // One reference in total, not one of each kind: when both are accepted, a strRef after a
          // numRef is a duplicate.
          if (out.reference) return Err(ChartError::duplicate(str_cat({"c:", wrapper, " reference"})));
          out.reference.emplace(*local, std::move(child));
          position = 1;
        } else {
          kept.add(std::move(child), position);
        }
        return Ok{};
      },
      [&](std::string text) { kept.add(std::move(text), position); }); !children) return Err(std::move(children).error());
  out.extra_xml = order_retained_by_position(kept, 1);
  return out;
}

Result<ChartDataReference, ChartError> read_number_reference(std::string_view raw, const NamespaceScope& scope) {
  std::vector<std::string> texts;
  TAVRO_ASSIGN_OR_RETURN(ChartDataReference ref,
                         read_reference_element(raw, "numRef", "numCache", true, scope, texts));
  for (const auto& t : texts) {
    const std::optional<double> v = parse_cached_number(t);
    if (!v) return Err(ChartError::invalid_value("c:v", t));
    ref.numbers.push_back(*v);
  }
  // The formula and the values have passed equal checks by now; the format code is first checked
  // here.
  TAVRO_TRY(validate_number_reference(ref));
  return ref;
}

// Texts may be empty or blank, unlike the formula; they are checked for XML characters alone. They
// move into `ref` last, one per entry of point_indices.
Result<ChartDataReference, ChartError> read_string_reference(std::string_view raw, const NamespaceScope& scope) {
  std::vector<std::string> texts;
  TAVRO_ASSIGN_OR_RETURN(ChartDataReference ref,
                         read_reference_element(raw, "strRef", "strCache", false, scope, texts));
  TAVRO_TRY(check_nonblank_chart_text(ref.formula, "c:strRef/c:f"));
  for (const auto& t : texts) TAVRO_TRY(check_xml_char_value(t, "c:strCache/c:pt/c:v"));
  TAVRO_TRY(check_point_count_limit(texts.size(), "c:strCache"));
  ref.texts = std::move(texts);
  return ref;
}

// Looks at the formula, the format code, the numbers and how many there are. point_count and
// point_indices are not compared with them here.
Result<void, ChartError> validate_number_reference(const ChartDataReference& ref) {
  TAVRO_TRY(check_nonblank_chart_text(ref.formula, "c:numRef/c:f"));
  // An absent code fails like an empty one, so a reference built elsewhere must set "General"
  // itself.
  const std::string code = ref.format_code.value_or("");
  if (code.empty()) return Err(ChartError::invalid_value("c:formatCode", ""));
  TAVRO_TRY(check_xml_char_value(code, "c:formatCode"));
  for (double v : ref.numbers)
    if (!std::isfinite(v)) return Err(ChartError::invalid_value("c:v", format_double_shortest(v)));
  return check_point_count_limit(ref.numbers.size(), "c:numCache");
}

Result<void, ChartError> check_nonblank_chart_text(std::string_view text, std::string_view context) {
  bool blank = true;
  size_t pos = 0;
  while (pos < text.size() && blank) {
    const std::optional<char32_t> c = decode_utf8(text, pos);
    // Bytes that do not decode count as not blank, which ends the scan and leaves the verdict to
    // the XML character check.
    if (!c || !is_white_space(*c)) blank = false;
  }
  if (blank) return Err(ChartError::invalid_value(std::string(context), std::string(text)));
  return check_xml_char_value(text, context);
}

// Takes 64 bits so that a larger size is compared as it is instead of being cut to 32 bits first.
Result<void, ChartError> check_point_count_limit(uint64_t count, std::string_view context) {
  if (count > kMaxPoints) return Err(ChartError::invalid_value(std::string(context), std::to_string(count)));
  return Ok{};
}

}  // namespace tavro::chart
