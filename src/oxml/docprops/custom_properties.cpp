// Tested by tests/cpp/oxml/docprops/custom_properties_test.cpp.
//
// Two passes over the part. The first resolves namespaces and checks only the
// structure (root, property, value) so that a part from another vocabulary is refused
// as a whole; the second reads the content by local names with the plain reader. The
// walk is this part's own: only property children, each with exactly one value.
#include "oxml/docprops/custom_properties.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/ascii.h"
#include "core/number_format.h"
#include "core/parse_int.h"
#include "core/quote.h"
#include "core/unicode.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/next_event.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/written_scope.h"
#include "oxml/docprops/detail/custom_property_fields.h"
#include "xml/attribute_lookup.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/element_text.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

// Parses the custom properties part into records and defines the text form of their floating-point
// values. After the structure check, read_custom_properties_part moves one reader along the part:
// it keeps the root's namespaces, then hands each property tag to read_property, which passes the
// value's tag on to read_value. Each of these consumes input through the matching end tag, so its
// caller resumes just after it. The root's scope must be recorded before the first property,
// because a raw value is completed from it. A failure at any step ends the read with an error and
// no partial record.
constexpr std::string_view kNamespaceCheck = "custom properties namespace";

using detail::kCustomWrittenRoot;

// What a retained value needs beyond the written root: the source root's scope with
// the property's own declarations, against the root the writer writes.
struct ScopeContext {
  // Namespace bindings of the source root; read_property copies them as the starting point of each
  // property's scope.
  std::vector<NamespaceBinding> root_scope;
  std::vector<std::pair<std::string, std::string>> written_namespaces;  // root_namespaces
};

// The structure check of the first pass: Properties, then property, then any element
// of the value types namespace; nothing deeper is looked at.
bool namespace_structure_is_valid(std::string_view bytes) {
  xml::NsReader reader(bytes);
  // Number of elements open at this point. An empty-element tag never raises it, as no end tag
  // will follow to lower it.
  size_t depth = 0;
  // Input without any element also ends at depth 0; this flag makes it invalid.
  bool seen = false;
  for (;;) {
    auto next = reader.next();
    if (!next) return false;
    const xml::Event& ev = *next;
    if (ev.is_eof()) return seen && depth == 0;
    if (ev.is_end()) {
      if (depth > 0) --depth;
      continue;
    }
    if (!ev.is_tag()) continue;
    const xml::ResolvedName n = reader.resolve_element(ev.name);
    if (depth == 0) {
      // Depth returns to 0 once the root closes, so a second Properties root passes here. The
      // second pass refuses it.
      if (!n.ns.is(kCustomPropertiesNamespace) || n.local != "Properties") return false;
    } else if (depth == 1) {
      if (!n.ns.is(kCustomPropertiesNamespace) || n.local != "property") return false;
      // A malformed attribute fails the check as a prefixed one does.
      xml::Attributes attrs(ev, /*check_duplicates=*/false);
      bool prefixed = false;
      // The walk stops at the first prefixed attribute, so a later plain one cannot reset the
      // flag.
      const auto walked = xml::for_each_attribute(attrs, [&](const xml::Attribute& a) {
        prefixed = !xml::is_namespace_declaration(a.name) && a.name.find(':') != std::string_view::npos;
        return !prefixed;
      });
      if (!walked || prefixed) return false;
    } else if (depth == 2) {
      // Only the namespace counts, not the local name: a vt:vector passes, and read_value later
      // keeps it as raw XML.
      if (!n.ns.is(kDocPropsVTypesNamespace)) return false;
    }
    seen = true;
    if (ev.is_start()) ++depth;
  }
}

// The attributes beyond the first fmtid, pid and name (by local part, as the lookups
// find them), beyond any other attribute named exactly so and beyond namespace
// declarations (a retained value that needs one gets it itself), in order, values
// normalised.
Result<std::vector<std::pair<std::string, std::string>>, xml::OxmlError> extra_attributes_of(
    const xml::Event& tag) {
  std::vector<std::pair<std::string, std::string>> extras;
  // Each flag is set by the first attribute with that local name. For a tag with fmtid, pid, name
  // and linkTarget, the first three set their flags and only linkTarget reaches the result.
  bool fmtid = false, pid = false, name = false;
  xml::Attributes attrs(tag);
  TAVRO_TRY(detail::for_each_attribute(attrs, [&](const xml::Attribute& a) -> detail::AttributeStep {
    const std::string_view local = xml::local_name(a.name);
    bool* consumed = local == "fmtid" ? &fmtid : local == "pid" ? &pid : local == "name" ? &name : nullptr;
    if (consumed != nullptr && !*consumed) {
      *consumed = true;
      return Ok{};
    }
    // The writer writes these three itself; a second one would be a duplicate.
    if (a.name == "fmtid" || a.name == "pid" || a.name == "name") return Ok{};
    if (xml::is_namespace_declaration(a.name)) return Ok{};
    TAVRO_TRY(detail::check_copied_attribute_name(a.name));
    // Character references and entities are resolved here, so the record holds the decoded value
    // and not the source spelling.
    TAVRO_ASSIGN_OR_RETURN(std::string value, xml::normalize_attribute_value(a.value));
    extras.emplace_back(std::string(a.name), std::move(value));
    return Ok{};
  }));
  return extras;
}

// Takes the text before trimming, so that the message shows the value as it stood in the source.
xml::OxmlError got(std::string_view what, std::string_view untrimmed) {
  return xml::OxmlError::invalid_value(std::string(what) + ", got " + quoted_form(untrimmed));
}

// For an empty-element tag such as <vt:i4/>, which has no text to quote.
xml::OxmlError got_empty(std::string_view what) {
  return xml::OxmlError::invalid_value(std::string(what) + ", got an empty value");
}

// The value of the first child element of a property, with the reader just after
// its tag (a start tag is consumed through its end tag).
Result<CustomPropertyValue, xml::OxmlError> read_value(xml::Reader& reader, const xml::Event& ev) {
  // Matching by local name is enough because the first pass has already tied this element to the
  // value types namespace, whatever its prefix.
  const std::string_view local = xml::local_name(ev.name);
  const bool empty = ev.is_empty();
  if (local == "lpstr" || local == "lpwstr" || local == "filetime") {
    // An empty-element tag has no end tag to read up to, so it must not reach read_element_text.
    // For the text kinds it simply means an empty string; for numbers and Booleans below it is an
    // error.
    std::string text = empty ? std::string() : xml::read_element_text(reader, ev.name);
    if (local == "lpstr") return CustomPropertyValue::lpstr(std::move(text));
    if (local == "lpwstr") return CustomPropertyValue::lpwstr(std::move(text));
    return CustomPropertyValue::filetime(std::move(text));
  }
  if (local == "i4") {
    if (empty) return Err(got_empty("vt:i4 must be an integer"));
    const std::string text = xml::read_element_text(reader, ev.name);
    // White space around the number is accepted, but int32_t sets the range: 2147483648 is refused
    // rather than wrapped.
    auto v = parse_int<int32_t>(trim_white_space(text));
    if (!v) return Err(got("vt:i4 must be an integer", text));
    return CustomPropertyValue::of_i4(*v);
  }
  if (local == "r8") {
    if (empty) return Err(got_empty("vt:r8 must be a number"));
    const std::string text = xml::read_element_text(reader, ev.name);
    auto v = parse_custom_r8(trim_white_space(text));
    if (!v) return Err(got("vt:r8 must be a number", text));
    return CustomPropertyValue::of_r8(*v);
  }
  if (local == "bool") {
    if (empty) return Err(got_empty("vt:bool must be a Boolean"));
    const std::string text = xml::read_element_text(reader, ev.name);
    const std::string_view t = trim_white_space(text);
    // Exactly these four spellings count, and case matters: "TRUE" is an error.
    if (t == "1" || t == "true") return CustomPropertyValue::of_bool(true);
    if (t == "0" || t == "false") return CustomPropertyValue::of_bool(false);
    return Err(got("vt:bool must be a Boolean", text));
  }
  if (local == "empty") {
    // Content inside the element is passed over and not kept; skipping it leaves the reader after
    // the end tag, as the other branches do.
    if (!empty) TAVRO_TRY(xml::skip_element(reader, ev.name));
    return CustomPropertyValue::empty();
  }
  // Every other kind is kept as XML. The fragment may still use prefixes declared outside it,
  // which read_property sees to.
  if (empty) return CustomPropertyValue::raw(xml::serialize_empty_element(ev.content));
  TAVRO_ASSIGN_OR_RETURN(std::string fragment, xml::capture_element_as_raw_xml(reader, ev));
  return CustomPropertyValue::raw(std::move(fragment));
}

// Builds one record from a property start tag and the content up to its end tag. The attributes
// come from the tag alone, so they are checked before the reader moves on.
Result<CustomProperty, xml::OxmlError> read_property(xml::Reader& reader, const xml::Event& tag,
                                                     const ScopeContext& context) {
  CustomProperty prop;
  TAVRO_ASSIGN_OR_RETURN(prop.fmtid, require_custom_property_attribute(tag.content, "fmtid"));
  auto pid_text = require_custom_property_attribute(tag.content, "pid");
  if (!pid_text) return Err(std::move(pid_text).error());
  // The text goes to the parser as it stands, without the trimming that a vt:i4 value gets.
  const auto pid = parse_int<int32_t>(*pid_text);
  if (!pid)
    return Err(xml::OxmlError::invalid_value("custom property pid must be an integer, got " +
                                             quoted_form(*pid_text)));
  prop.pid = *pid;
  // The name may be absent, unlike fmtid and pid, so no error is raised for a missing one.
  TAVRO_ASSIGN_OR_RETURN(prop.name, xml::attribute_value_by_local_name(tag.content, "name"));
  TAVRO_ASSIGN_OR_RETURN(prop.extra_attributes, extra_attributes_of(tag));

  bool has_value = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) break;
    if (ev.is_end()) {
      // read_value has already consumed the value's own end tag, so the end tag seen here closes
      // this property.
      if (xml::local_name(ev.name) == "property") break;
      continue;
    }
    if (!ev.is_tag()) continue;
    // Checked before the second value is read, so two values are refused even if the second is
    // malformed.
    if (has_value)
      return Err(xml::OxmlError::invalid_value("custom property has more than one value"));
    TAVRO_ASSIGN_OR_RETURN(prop.value, read_value(reader, ev));
    has_value = true;
  }
  if (!has_value) return Err(missing_custom_property_value_error());
  if (prop.value.kind == CustomPropertyValue::Kind::Raw) {
    // Works on a copy, so that declarations on this property do not leak into the next one.
    std::vector<NamespaceBinding> scope = context.root_scope;
    TAVRO_TRY(detail::apply_tag_declarations(tag.content, scope));
    // Bindings that the source had in force but the written root will not make. For example, with
    // xmlns:x declared only on the property tag, x is in this list, and a fragment that uses it
    // would otherwise be written with an unbound prefix.
    const std::vector<NamespaceBinding> missing =
        detail::bindings_missing_from(scope, detail::written_root_scope(kCustomWrittenRoot, context.written_namespaces));
    TAVRO_ASSIGN_OR_RETURN(prop.value.text, detail::complete_fragment(std::move(prop.value.text), missing));
  }
  return prop;
}

// Digits with an optional point (a digit on at least one side), an optional exponent.
bool is_decimal_number(std::string_view s) {
  // Accepts "12.", ".5" and "1e+5"; refuses ".", "1e" and "5 kg". The last fails on the closing
  // test that the whole text was used.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && is_ascii_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && is_ascii_digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

}  // namespace

// Only absence is an error: an attribute that is present but empty is returned as an empty string.
Result<std::string, xml::OxmlError> require_custom_property_attribute(std::string_view raw_tag,
                                                                      std::string_view name) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> value,
                         xml::attribute_value_by_local_name(raw_tag, name));
  if (!value)
    return Err(xml::OxmlError::missing_element("custom property " + std::string(name) +
                                               " attribute"));
  return std::move(*value);
}

xml::OxmlError missing_custom_property_value_error() {
  return xml::OxmlError::missing_element("custom property value");
}

// Compares only the payload that the kind selects, so leftovers in the other fields have no
// effect.
bool operator==(const CustomPropertyValue& a, const CustomPropertyValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case CustomPropertyValue::Kind::Lpstr:
    case CustomPropertyValue::Kind::Lpwstr:
    case CustomPropertyValue::Kind::Filetime:
    case CustomPropertyValue::Kind::Raw:
      return a.text == b.text;
    case CustomPropertyValue::Kind::I4:
      return a.i4 == b.i4;
    case CustomPropertyValue::Kind::R8:
      // NaN compares unequal even to itself, so it needs its own test before the ordinary
      // comparison.
      if (std::isnan(a.r8) || std::isnan(b.r8)) return std::isnan(a.r8) && std::isnan(b.r8);
      // 0.0 == -0.0 holds for doubles; the sign bits tell the two apart.
      return a.r8 == b.r8 && std::signbit(a.r8) == std::signbit(b.r8);
    case CustomPropertyValue::Kind::Bool:
      return a.boolean == b.boolean;
    case CustomPropertyValue::Kind::Empty:
      return true;
  }
  // Reached only when kind holds a number that is none of the enumerators.
  return false;
}

// A linear search by exact, case-sensitive name that skips unnamed properties. The pointer refers
// into `properties`, so changing that vector can invalidate it.
const CustomProperty* CustomProperties::find(std::string_view name) const {
  for (const CustomProperty& p : properties)
    if (p.name && *p.name == name) return &p;
  return nullptr;
}

std::optional<double> parse_custom_r8(std::string_view t) {
  // These three spellings are the ones format_custom_r8 writes; the looser forms, such as
  // "+Infinity" or "nan", are taken further down.
  if (t == "INF") return std::numeric_limits<double>::infinity();
  if (t == "-INF") return -std::numeric_limits<double>::infinity();
  if (t == "NaN") return std::numeric_limits<double>::quiet_NaN();
  bool negative = false;
  std::string_view body = t;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    // std::from_chars does not accept a leading plus, so the sign is removed here and applied
    // again at the end.
    body.remove_prefix(1);
  }
  if (equals_ignore_ascii_case(body, "inf") || equals_ignore_ascii_case(body, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  if (equals_ignore_ascii_case(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  // Tests the whole text and not `body`: for "+-5" the body "-5" would pass, while the whole text
  // is refused.
  if (!is_decimal_number(t)) return std::nullopt;

  double value = 0.0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  // std::from_chars leaves `value` unchanged in this case, so the result has to be worked out from
  // the text.
  if (ec == std::errc::result_out_of_range) {
    // Out of range means overflow to infinity or underflow to zero; tell them apart
    // by the decimal magnitude: significant digits before the point plus exponent.
    long magnitude = 0;
    // Set at the first nonzero digit. Zeros before it do not count towards the size: "0012" has
    // magnitude 2.
    bool significant = false;
    size_t i = 0;
    for (; i < body.size() && body[i] != '.' && body[i] != 'e' && body[i] != 'E'; ++i) {
      significant = significant || body[i] != '0';
      if (significant) ++magnitude;
    }
    if (i < body.size() && body[i] == '.') ++i;
    for (; i < body.size() && body[i] != 'e' && body[i] != 'E'; ++i) {
      if (significant) continue;
      // Each zero between the point and the first nonzero digit lowers the magnitude: "0.001"
      // gives -2.
      if (body[i] != '0') significant = true; else --magnitude;
    }
    if (i < body.size()) {
      // An exponent that does not parse, for instance one too long for a long, is replaced by a
      // large number of the same sign. Thus 1e400 gives 1 + 400 = 401 and infinity, and 0.001e-400
      // gives -2 - 400 = -402 and zero.
      auto e = parse_int<long>(body.substr(i + 1));
      magnitude += e ? *e : (body.substr(i + 1).starts_with('-') ? -100000 : 100000);
    }
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != body.data() + body.size()) {
    return std::nullopt;
  }
  // Negating a zero keeps its sign, so "-0" gives -0.0, which operator== distinguishes from 0.0.
  return negative ? -value : value;
}

// NaN and the infinities are handled first, because their spelling here must match what
// parse_custom_r8 accepts.
std::string format_custom_r8(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  return format_double_shortest(value);
}

Result<CustomProperties, xml::OxmlError> read_custom_properties_part(std::string_view bytes) {
  if (!namespace_structure_is_valid(bytes))
    return Err(xml::OxmlError::unexpected_element(std::string(kNamespaceCheck)));

  CustomProperties props;
  ScopeContext context;
  // `inside` holds between the root's start and end tags, `done` once the root is complete.
  // Together they admit exactly one root and properties only within it.
  bool inside = false;
  bool done = false;
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) break;
    const std::string_view local = xml::local_name(ev.name);
    if (ev.is_end()) {
      if (local != "Properties") continue;
      if (!inside) return Err(xml::OxmlError::unexpected_element("Properties"));
      inside = false;
      done = true;
      continue;
    }
    if (!ev.is_tag()) continue;
    if (local == "Properties") {
      if (inside || done) return Err(xml::OxmlError::unexpected_element("Properties"));
      // An empty root is a valid part without properties. Its namespace declarations are not
      // recorded.
      if (ev.is_empty()) {
        done = true;
        continue;
      }
      TAVRO_TRY(detail::keep_root_declarations(ev.content, props.root_namespaces, context.root_scope));
      // Copied after the call above, which fills root_namespaces.
      context.written_namespaces = props.root_namespaces;
      inside = true;
      continue;
    }
    if (local == "property" && inside) {
      // Checked before the attributes, so an empty property reports its missing value even when
      // fmtid or pid is missing too.
      if (ev.is_empty()) return Err(missing_custom_property_value_error());
      TAVRO_ASSIGN_OR_RETURN(CustomProperty p, read_property(reader, ev, context));
      // Properties keep source order, and repeated names or pids are not merged or refused.
      props.properties.push_back(std::move(p));
      continue;
    }
    return Err(xml::OxmlError::unexpected_element(std::string(local)));
  }
  if (!done) return Err(xml::OxmlError::missing_element("Properties root"));
  return props;
}

}  // namespace tavro::oxml
