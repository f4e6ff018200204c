// The records of a section's page setup, header and footer references, columns and page
// numbering, and the routines that read them from their elements' attributes.
// Tested by tests/cpp/oxml/section/page_setup_test.cpp.
//
// Attribute names count only under a Word prefix of the element's scope; an unprefixed
// attribute never does. Every attribute walk runs with the duplicate check on. What the
// model cannot hold of an empty-element child (the w:code of w:pgSz, a foreign
// attribute) is kept in `extra_attributes`, and tokens outside ST_SectionType and
// ST_PageOrientation are kept as written, so a save loses nothing.
#ifndef TAVRO_OXML_SECTION_PAGE_SETUP_H_
#define TAVRO_OXML_SECTION_PAGE_SETUP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/measurement.h"
#include "oxml/common/namespaces.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {


enum class ST_PageOrientation : uint8_t { Portrait, Landscape };
std::string_view st_page_orientation_token(ST_PageOrientation v);
// Fails with InvalidValue "invalid ST_PageOrientation: {token}".
[[nodiscard]] Result<ST_PageOrientation, xml::OxmlError> parse_st_page_orientation(std::string_view token);

enum class ST_SectionType : uint8_t { NextPage, Continuous, EvenPage, OddPage, NextColumn };
std::string_view st_section_type_token(ST_SectionType v);
// Fails with InvalidValue "invalid ST_SectionType: {token}".
[[nodiscard]] Result<ST_SectionType, xml::OxmlError> parse_st_section_type(std::string_view token);

enum class HdrFtrType : uint8_t { Default, First, Even };
std::string_view hdr_ftr_type_token(HdrFtrType v);
// The type a reference's w:type gives: "even" Even, "first" First, any other text Default.
HdrFtrType hdr_ftr_type_from_reference_token(std::string_view token);

struct HdrFtrRef {
  HdrFtrType hdr_ftr_type = HdrFtrType::Default;
  std::string rel_id;  // relationship id as read
  std::vector<ExtraAttribute> extra_attributes;  // other attributes of an empty-element
                                                 // reference; not part of its identity
  // The w:type as read when it is not the canonical token of its type ("odd", say, read
  // as Default), or absent; `type_absent`: the reference was read without a w:type. The
  // writer writes what was read while `hdr_ftr_type` still reads from it, so a rewrite
  // neither adds a type nor respells one. Neither is part of the identity.
  std::optional<std::string> type_token;
  bool type_absent = false;

  // Two references are the same reference when type and id are equal (anchors count
  // equal references by this).
  friend bool operator==(const HdrFtrRef& a, const HdrFtrRef& b) {
    return a.hdr_ftr_type == b.hdr_ftr_type && a.rel_id == b.rel_id;
  }
};

// The keys of the column measurements kept as written (`written_measures` of CT_Column
// and CT_Columns).
enum class ColumnMeasure : uint8_t { Width, Space };

struct CT_Column {
  std::optional<Twips> width;  // w:w
  std::optional<Twips> space;  // w:space
  std::vector<ExtraAttribute> extra_attributes;
  WrittenMeasures written_measures;  // w:w and w:space written with a unit, by ColumnMeasure

  friend bool operator==(const CT_Column&, const CT_Column&) = default;
};

struct CT_Columns {
  static constexpr std::string_view kXmlName = "w:cols";

  std::optional<uint32_t> num;      // w:num; 1 when absent
  std::optional<Twips> space;       // w:space; 720 when absent
  std::optional<bool> equal_width;  // w:equalWidth; true when absent
  std::optional<bool> sep;          // w:sep
  std::vector<CT_Column> columns;   // empty-element w:col children
  std::vector<ExtraAttribute> extra_attributes;  // other attributes of w:cols
  std::vector<std::string> extra_xml;  // other children of a w:cols start tag, completed,
                                       // in reading order (written after the columns)
  // The values above that the reader filled in because their attribute was absent
  // (kImpliedNum, kImpliedSpace, kImpliedEqualWidth). The writer leaves such a value out
  // while it still holds its default, so that re-writing an edited section does not add
  // attributes the document never had.
  uint8_t implied = 0;
  static constexpr uint8_t kImpliedNum = 1;
  static constexpr uint8_t kImpliedSpace = 2;
  static constexpr uint8_t kImpliedEqualWidth = 4;
  WrittenMeasures written_measures;  // w:space written with a unit (ColumnMeasure::Space)

  friend bool operator==(const CT_Columns&, const CT_Columns&) = default;
};

struct CT_PageNumberType {
  static constexpr std::string_view kXmlName = "w:pgNumType";

  std::optional<uint32_t> start;                      // w:start as modelled now
  std::optional<std::string> format;                  // w:fmt as read (saved through raw_xml)
  std::optional<std::string> raw_xml;                 // the element, completed
  std::optional<uint32_t> parsed_start;               // w:start as read
  std::optional<std::string> start_attribute_name;    // "w:start" as written
  std::optional<std::string> start_insertion_prefix;  // a Word prefix to add w:start under
  std::vector<std::string> reserved_insertion_prefixes;  // sorted, unique

  friend bool operator==(const CT_PageNumberType&, const CT_PageNumberType&) = default;
};

struct CT_SectPr;

enum class PageSetupElement : uint8_t { PgSz, PgMar };

// Check of a start-tag w:pgSz / w:pgMar: only Word attributes of the element's names,
// numbers of 64-bit range, orient "portrait" or "landscape". False when anything else is
// found. Fails with XmlAttr, Utf8, Xml.
[[nodiscard]] Result<bool, xml::OxmlError> check_page_setup_attributes(std::string_view tag,
                                                                     PageSetupElement element,
                                                                     const WordPrefixScope& scope);

// Fill (start-tag form after a passing check, `extra` null) or direct read
// (empty-element form) of the page size or margin fields of `section`. Numbers are
// signed 32-bit; failures are ParseInt. In the direct read an unknown orient token
// leaves `orientation` absent and is kept in `orientation_token`, and attributes without
// a field go to `*extra`. Also fails with XmlAttr, Utf8, Xml.
[[nodiscard]] Result<void, xml::OxmlError> read_page_setup_attributes(
    std::string_view tag, PageSetupElement element, const WordPrefixScope& scope,
    const std::vector<NamespaceBinding>& bindings, CT_SectPr& section,
    std::vector<ExtraAttribute>* extra);

// P:id where the scope binds P to the relationships namespace.
bool is_relationship_id_attribute(std::string_view qname, const WordPrefixScope& scope);

// Start-tag form: true exactly when the attributes are one id, at most one valid type,
// and nothing else. Fails with XmlAttr, Utf8, Xml.
[[nodiscard]] Result<bool, xml::OxmlError> check_header_footer_reference(std::string_view tag,
                                                                       const WordPrefixScope& scope);

// A reference when an id attribute is found (type Default when none is given). Fails
// with XmlAttr, Utf8, Xml. Attributes without a field go to the reference's extras.
[[nodiscard]] Result<std::optional<HdrFtrRef>, xml::OxmlError> read_header_footer_reference(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings);

// A CT_Columns with the defaults filled and no columns. Fails with ParseInt (w:num,
// w:space), XmlAttr, Utf8, Xml.
[[nodiscard]] Result<CT_Columns, xml::OxmlError> read_columns_attributes(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings);

// Reads a w:cols start tag and its children up to its end tag: empty-element w:col
// children become columns; everything else is kept whole in `extra_xml`.
[[nodiscard]] Result<CT_Columns, xml::OxmlError> read_columns_element(
    xml::Reader& reader, std::string_view tag, const WordPrefixScope& scope,
    const std::vector<NamespaceBinding>& bindings);

// Reads a w:pgNumType from its tag and its completed fragment. An unparsable w:start is
// not an error. Fails with XmlAttr, Utf8, Xml.
[[nodiscard]] Result<CT_PageNumberType, xml::OxmlError> read_page_number_type(
    std::string_view tag, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings,
    std::string fragment);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_SECTION_PAGE_SETUP_H_
