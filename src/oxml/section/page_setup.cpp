// Tested by tests/cpp/oxml/section/page_setup_test.cpp.
#include "oxml/section/page_setup.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "core/parse_int.h"
#include "core/token_table.h"
#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/typed_token.h"
#include "oxml/common/measurement.h"
#include "oxml/common/property_reading.h"
#include "oxml/section/section_properties.h"
#include "xml/attributes.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

// Turns the attributes of a section's child elements into typed records. The routines walk the
// tag's attributes, skip namespace declarations where these could matter, match names by their
// namespace prefix, decode each value and only then parse it. Page size, margins and references
// come as a check and a read: the check changes nothing and tells the caller whether a start-tag
// element fits the model, so it must run before the read, which skips names it does not know.
// Columns and page numbering have no check, because they carry their leftovers with them as extra
// attributes, fragments or the raw element.
constexpr std::array<std::string_view, 5> kSectionTypeTokens = {
    "nextPage", "continuous", "evenPage", "oddPage", "nextColumn",
};

// These two tables decide what the check accepts and what the read looks at. A new margin name
// also needs a branch in geometry_field and a place in the lists given to
// collect_extra_attributes, or the read passes over it or keeps it as an extra as well.
constexpr std::array<std::string_view, 3> kPgSzNames = {"w", "h", "orient"};
constexpr std::array<std::string_view, 9> kPgMarNames = {"top",    "right",  "end",    "bottom", "left",
                                                         "start",  "gutter", "header", "footer"};

// The local name of a Word attribute (prefix in the scope's Word entries), or nothing.
std::optional<std::string_view> section_attribute_local(std::string_view qname, const WordPrefixScope& scope) {
  const size_t colon = qname.find(':');
  // In XML a default namespace does not reach attributes, so an unprefixed name belongs to no
  // namespace and cannot be a Word one.
  if (colon == std::string_view::npos) return std::nullopt;
  if (!detail::is_word_prefix(qname.substr(0, colon), scope)) return std::nullopt;
  // For "w:orient" the colon is at 1 and the result is "orient". It is a view into `qname`, valid
  // only as long as the tag's text.
  return qname.substr(colon + 1);
}

template <size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view local) {
  return std::find(names.begin(), names.end(), local) != names.end();
}

// The margin or page-size field of `local`, with its key; nothing for another name.
std::optional<std::pair<std::optional<Twips>*, SectPrMeasure>> geometry_field(CT_SectPr& s, PageSetupElement element,
                                                                              std::string_view local) {
  using K = SectPrMeasure;
  // "orient" has no entry here because it is a token, not a measure; the read handles it before
  // asking for a field.
  if (element == PageSetupElement::PgSz) {
    if (local == "w") return std::pair(&s.page_width, K::PageWidth);
    if (local == "h") return std::pair(&s.page_height, K::PageHeight);
    return std::nullopt;
  }
  if (local == "top") return std::pair(&s.margin_top, K::MarginTop);
  // Two spellings share one field and one key. A tag with both "right" and "end" passes a
  // duplicate check on names, and the later of the two sets the margin.
  if (local == "right" || local == "end") return std::pair(&s.margin_right, K::MarginRight);
  if (local == "bottom") return std::pair(&s.margin_bottom, K::MarginBottom);
  if (local == "left" || local == "start") return std::pair(&s.margin_left, K::MarginLeft);
  if (local == "gutter") return std::pair(&s.gutter, K::Gutter);
  if (local == "header") return std::pair(&s.header_distance, K::HeaderDistance);
  if (local == "footer") return std::pair(&s.footer_distance, K::FooterDistance);
  return std::nullopt;
}

bool is_element_name(PageSetupElement element, std::string_view local) {
  return element == PageSetupElement::PgSz ? among(kPgSzNames, local) : among(kPgMarNames, local);
}

}  // namespace

std::string_view st_page_orientation_token(ST_PageOrientation v) {
  return v == ST_PageOrientation::Portrait ? "portrait" : "landscape";
}

Result<ST_PageOrientation, xml::OxmlError> parse_st_page_orientation(std::string_view token) {
  if (token == "portrait") return ST_PageOrientation::Portrait;
  if (token == "landscape") return ST_PageOrientation::Landscape;
  return Err(detail::invalid_value("invalid ST_PageOrientation: " + std::string(token)));
}

std::string_view st_section_type_token(ST_SectionType v) {
  // The table is indexed by the enumerator's value, so its order must stay that of ST_SectionType:
  // NextColumn is 4 and gives the fifth token.
  return kSectionTypeTokens[static_cast<size_t>(v)];
}

Result<ST_SectionType, xml::OxmlError> parse_st_section_type(std::string_view token) {
  // Uses the same table as st_section_type_token, so the two stay inverse to each other when a
  // token is added.
  if (std::optional<ST_SectionType> v = token_enum<ST_SectionType>(kSectionTypeTokens, token)) return *v;
  return Err(detail::invalid_value("invalid ST_SectionType: " + std::string(token)));
}

HdrFtrType hdr_ftr_type_from_reference_token(std::string_view token) {
  // This never fails and so can lose text: "odd" becomes Default. The reference reader compares
  // the value with the type's canonical token afterwards to notice that.
  return token == "even" ? HdrFtrType::Even : token == "first" ? HdrFtrType::First : HdrFtrType::Default;
}

std::string_view hdr_ftr_type_token(HdrFtrType v) {
  switch (v) {
    case HdrFtrType::Default: return "default";
    case HdrFtrType::First: return "first";
    case HdrFtrType::Even: return "even";
  }
  // Reached only by a value that is none of the three enumerators.
  return "default";
}

// A mismatch only clears `passes` and the walk goes on, so a malformed attribute later in the tag
// is still reported as an error and not hidden behind a false. Nothing is written, which leaves
// the caller free to retain the element whole.
Result<bool, xml::OxmlError> check_page_setup_attributes(std::string_view tag, PageSetupElement element,
                                                       const WordPrefixScope& scope) {
  bool passes = true;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    if (is_namespace_declaration(attr.name)) return Ok{};
    const std::optional<std::string_view> local = section_attribute_local(attr.name, scope);
    if (!local || !is_element_name(element, *local)) {
      passes = false;
      return Ok{};
    }
    TAVRO_ASSIGN_OR_RETURN(const std::string value, decode_attribute_value(attr.value));
    if (*local == "orient") {
      if (value != "portrait" && value != "landscape") passes = false;
    } else if (!parse_int<int64_t>(value).ok()) {
      passes = false;
    }
    return Ok{};
  }));
  return passes;
}

// Values go into `s` while the walk runs, so after a failure some fields may already be changed
// and `s` should not be used. Fields whose attribute is missing keep what they had, so a second
// w:pgSz with only w:w replaces the width and leaves the height.
Result<void, xml::OxmlError> read_page_setup_attributes(std::string_view tag, PageSetupElement element,
                                                      const WordPrefixScope& scope,
                                                      const std::vector<NamespaceBinding>& bindings,
                                                      CT_SectPr& s, std::vector<ExtraAttribute>* extra) {
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    if (is_namespace_declaration(attr.name)) return Ok{};
    const std::optional<std::string_view> local = section_attribute_local(attr.name, scope);
    // Skipping loses nothing: with `extra` given the attribute is collected below, and with a null
    // `extra` a passing check has already ruled it out.
    if (!local || !is_element_name(element, *local)) return Ok{};
    TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
    // Must come before geometry_field, which has no entry for this name and would let the
    // orientation drop out.
    if (*local == "orient") {
      detail::set_typed_or_token(std::move(value), parse_st_page_orientation, s.orientation, s.orientation_token);
      return Ok{};
    }
    const auto field = geometry_field(s, element, *local);
    if (!field) return Ok{};
    // The key tells written_measures which field the text belongs to, so a value written with a
    // unit can be kept under it. The number is stored in the field only when parsing succeeds.
    TAVRO_ASSIGN_OR_RETURN(int32_t v, read_twips_measure(value, s.written_measures, field->second));
    *field->first = Twips{v};
    return Ok{};
  }));
  // The names listed below must match kPgSzNames and kPgMarNames. A name missing here would be
  // held both in its field and as an extra attribute. The vector is replaced, not appended to.
  if (extra != nullptr) {
    if (element == PageSetupElement::PgSz) {
      TAVRO_ASSIGN_OR_RETURN(*extra, collect_extra_attributes(tag, scope, bindings, {"w", "h", "orient"}));
    } else {
      TAVRO_ASSIGN_OR_RETURN(*extra, collect_extra_attributes(tag, scope, bindings,
                                                              {"top", "right", "end", "bottom", "left",
                                                               "start", "gutter", "header", "footer"}));
    }
  }
  return Ok{};
}

bool is_relationship_id_attribute(std::string_view qname, const WordPrefixScope& scope) {
  const size_t colon = qname.find(':');
  // The test for npos has to come first: npos + 1 wraps to 0, so an unprefixed "id" would
  // otherwise compare equal to "id" and be accepted.
  if (colon == std::string_view::npos || qname.substr(colon + 1) != "id") return false;
  const std::string_view prefix = qname.substr(0, colon);
  // The record that decides is the last one of the prefix (a scope holds one per prefix).
  // Read in place: a copy of every binding per attribute cost more than the test.
  for (const std::string& entry : scope) {
    // A scope mixes plain Word prefixes with binding records; an entry that does not split into a
    // prefix and a URI is passed over.
    const std::optional<BindingRecordParts> record = split_binding_record(entry);
    if (record && record->prefix == prefix) return record->uri == kRelationshipsNamespace;
  }
  // A prefix without a record is refused whatever its spelling, even "r", since only the URI it is
  // bound to counts.
  return false;
}

Result<bool, xml::OxmlError> check_header_footer_reference(std::string_view tag, const WordPrefixScope& scope) {
  int ids = 0;
  int types = 0;
  bool passes = true;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    if (is_namespace_declaration(attr.name)) return Ok{};
    if (is_word_attribute(attr.name, "type", scope)) {
      TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
      // The count catches two types under different Word prefixes, which are different names to a
      // duplicate check. A bad value skips the increment, but the result is false by then anyway.
      if ((value != "default" && value != "first" && value != "even") || ++types > 1) passes = false;
    } else if (is_relationship_id_attribute(attr.name, scope)) {
      TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
      // An empty id is refused here, while the read below would take it as an id; the check is the
      // stricter of the two.
      if (value.empty() || ++ids > 1) passes = false;
    } else {
      passes = false;
    }
    return Ok{};
  }));
  // `passes` stays true for a tag without attributes, so the id has to be counted as well. A
  // missing type is accepted and later read as Default.
  return passes && ids == 1;
}

Result<std::optional<HdrFtrRef>, xml::OxmlError> read_header_footer_reference(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings) {
  HdrFtrRef ref;
  bool has_id = false;
  bool has_type = false;
  std::vector<ExtraAttribute> extra;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    if (is_namespace_declaration(attr.name)) return Ok{};
    if (is_word_attribute(attr.name, "type", scope)) {
      TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
      ref.hdr_ftr_type = hdr_ftr_type_from_reference_token(value);
      has_type = true;
      // Clears what an earlier type attribute under another Word prefix may have left, so the
      // token always belongs to the last type read.
      ref.type_token.reset();
      // "odd" is read as Default, whose token is "default"; the texts differ and "odd" is kept.
      // "first" equals its token and leaves this absent.
      if (value != hdr_ftr_type_token(ref.hdr_ftr_type)) ref.type_token = std::move(value);
    } else if (is_relationship_id_attribute(attr.name, scope)) {
      TAVRO_ASSIGN_OR_RETURN(ref.rel_id, decode_attribute_value(attr.value));
      has_id = true;
    }
    return Ok{};
  }));
  // Tells the caller that there is nothing to model, so that it can retain the element itself. The
  // extras are not collected in that case.
  if (!has_id) return std::optional<HdrFtrRef>();
  ref.type_absent = !has_type;
  // The type is a Word attribute and the id is not, so all attributes are fetched and these two
  // are filtered out with the same tests that recognised them above.
  TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> all, collect_all_attributes(tag, scope, bindings));
  for (ExtraAttribute& e : all) {
    if (is_word_attribute(e.name, "type", scope) || is_relationship_id_attribute(e.name, scope)) continue;
    ref.extra_attributes.push_back(std::move(e));
  }
  // An "xmlns:" entry kept only for the relationship prefix is not needed by the extras.
  std::erase_if(ref.extra_attributes, [&](const ExtraAttribute& e) {
    if (!e.name.starts_with("xmlns:")) return false;
    // Six is the length of "xmlns:", so "xmlns:r" gives "r". The declaration goes when no
    // remaining attribute has that prefix.
    const std::string_view p = std::string_view(e.name).substr(6);
    return std::none_of(ref.extra_attributes.begin(), ref.extra_attributes.end(), [&](const ExtraAttribute& o) {
      return !o.name.starts_with("xmlns") && xml::name_prefix(o.name) == p;
    });
  });
  return std::optional<HdrFtrRef>(std::move(ref));
}

Result<CT_Columns, xml::OxmlError> read_columns_attributes(std::string_view tag, const WordPrefixScope& scope,
                                                          const std::vector<NamespaceBinding>& bindings) {
  CT_Columns cols;
  cols.num = 1;
  cols.space = Twips{720};
  cols.equal_width = true;
  // All three bits start set, 1 | 2 | 4 = 7, and each attribute found clears its own: a tag with
  // only w:num="2" ends with 6. `sep` has no default and so no bit.
  cols.implied = CT_Columns::kImpliedNum | CT_Columns::kImpliedSpace | CT_Columns::kImpliedEqualWidth;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    if (is_namespace_declaration(attr.name)) return Ok{};
    const std::optional<std::string_view> local = section_attribute_local(attr.name, scope);
    if (!local) return Ok{};
    if (*local == "num") {
      TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
      TAVRO_ASSIGN_OR_RETURN(uint32_t n, parse_u32_value(value));
      cols.num = n;
      cols.implied &= ~CT_Columns::kImpliedNum;
    } else if (*local == "space") {
      TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
      TAVRO_ASSIGN_OR_RETURN(int32_t n, read_twips_measure(value, cols.written_measures, ColumnMeasure::Space));
      cols.space = Twips{n};
      cols.implied &= ~CT_Columns::kImpliedSpace;
    } else if (*local == "equalWidth" || *local == "sep") {
      TAVRO_ASSIGN_OR_RETURN(const std::string value, decode_attribute_value(attr.value));
      // A token that is neither on nor off counts as false. For equalWidth this differs from
      // leaving the attribute out, which gives true.
      const bool on = parse_on_off_token(value).value_or(false);
      (*local == "sep" ? cols.sep : cols.equal_width) = on;
      if (*local == "equalWidth") cols.implied &= ~CT_Columns::kImpliedEqualWidth;
    }
    return Ok{};
  }));
  TAVRO_ASSIGN_OR_RETURN(cols.extra_attributes,
                         collect_extra_attributes(tag, scope, bindings, {"num", "space", "equalWidth", "sep"}));
  return cols;
}

Result<CT_Columns, xml::OxmlError> read_columns_element(xml::Reader& reader, std::string_view tag,
                                                       const WordPrefixScope& scope,
                                                       const std::vector<NamespaceBinding>& bindings) {
  // The attributes come from `tag` alone; the reader is first moved by the walk below, so it must
  // still stand just behind the w:cols start tag.
  TAVRO_ASSIGN_OR_RETURN(CT_Columns cols, read_columns_attributes(tag, scope, bindings));
  TAVRO_TRY(detail::walk_children(
      reader, detail::end_tag_named("cols"), detail::extended_scope_of(scope),
      [&](const xml::Event& ev, const WordPrefixScope& child) -> Result<void, xml::OxmlError> {
        // Only the empty-element form becomes a column. A w:col with a start and an end tag takes
        // the path below and is kept as a fragment. `child` is the child's own scope and may know
        // prefixes declared on the child itself.
        if (ev.is_empty() && is_word_qname(ev.name, "col", child)) {
          CT_Column col;
          TAVRO_TRY(detail::for_each_attribute(ev.content, [&](const xml::Attribute& attr) -> detail::AttributeStep {
            if (is_word_attribute(attr.name, "w", child) || is_word_attribute(attr.name, "space", child)) {
              TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
              // The local name is enough here, since the condition above has already confirmed a
              // Word prefix and one of the two names.
              const bool width = xml::local_name(attr.name) == "w";
              TAVRO_ASSIGN_OR_RETURN(int32_t n, read_twips_measure(value, col.written_measures,
                                                                   width ? ColumnMeasure::Width : ColumnMeasure::Space));
              (width ? col.width : col.space) = Twips{n};
            }
            return Ok{};
          }));
          TAVRO_ASSIGN_OR_RETURN(col.extra_attributes, collect_extra_attributes(ev.content, child, bindings, {"w", "space"}));
          cols.columns.push_back(std::move(col));
          return Ok{};
        }
        // Anything else inside w:cols is not modelled; it is kept whole.
        TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::retain_completed(reader, ev, bindings));
        cols.extra_xml.push_back(std::move(fragment));
        return Ok{};
      }));
  return cols;
}

Result<CT_PageNumberType, xml::OxmlError> read_page_number_type(std::string_view tag,
                                                               const WordPrefixScope& scope,
                                                               const std::vector<NamespaceBinding>& bindings,
                                                               std::string fragment) {
  CT_PageNumberType page;
  TAVRO_TRY(detail::for_each_attribute(tag, [&](const xml::Attribute& attr) -> detail::AttributeStep {
    if (is_word_attribute(attr.name, "fmt", scope)) {
      TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
      page.format = std::move(value);
      return Ok{};
    }
    if (!is_word_attribute(attr.name, "start", scope)) return Ok{};
    TAVRO_ASSIGN_OR_RETURN(std::string value, decode_attribute_value(attr.value));
    // Set even when the value does not parse, so that the attribute can still be found under its
    // written name, prefix included, and replaced or deleted.
    page.start_attribute_name = std::string(attr.name);
    auto n = parse_int<uint32_t>(value);
    if (n) {
      // Both get the same number, so a later difference between them shows that the model was
      // changed after reading.
      page.start = *n;
      page.parsed_start = *n;
    } else {
      // Clears the number of an earlier start attribute under another Word prefix; otherwise name
      // and number would come from different attributes.
      page.start.reset();
      page.parsed_start.reset();
    }
    return Ok{};
  }));
  // The element name runs up to the first whitespace: "w:pgNumType w:fmt=..." gives "w:pgNumType"
  // and then "w". Without whitespace the search returns npos and substr takes the whole tag.
  const std::string_view own_prefix = xml::name_prefix(tag.substr(0, tag.find_first_of(" \t\r\n")));
  // The element's own prefix is preferred, since it is certainly in force on that tag. An element
  // in the default namespace has none, and an attribute cannot go without one.
  if (!own_prefix.empty() && detail::is_word_prefix(own_prefix, scope)) {
    page.start_insertion_prefix = std::string(own_prefix);
  } else {
    // Takes the first plain, non-empty Word prefix of the scope. If there is none, the insertion
    // prefix stays absent, the case in which the start editor makes up a prefix of its own.
    for (const std::string& entry : scope) {
      if (!entry.empty() && !is_binding_record(entry)) {
        page.start_insertion_prefix = entry;
        break;
      }
    }
  }
  // Prefixes from both sources are reserved, so that a made-up prefix cannot hide one already in
  // use.
  for (const NamespaceBinding& b : bindings) page.reserved_insertion_prefixes.push_back(b.prefix);
  for (const NamespaceBinding& b : collect_recorded_bindings(scope)) page.reserved_insertion_prefixes.push_back(b.prefix);
  // std::unique removes only adjacent duplicates, so the sort must come first: w, r, w becomes r,
  // w, w and then r, w.
  std::sort(page.reserved_insertion_prefixes.begin(), page.reserved_insertion_prefixes.end());
  page.reserved_insertion_prefixes.erase(
      std::unique(page.reserved_insertion_prefixes.begin(), page.reserved_insertion_prefixes.end()),
      page.reserved_insertion_prefixes.end());
  page.raw_xml = std::move(fragment);
  return page;
}

}  // namespace tavro::oxml
