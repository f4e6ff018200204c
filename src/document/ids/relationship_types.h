// The relationship types and content types through which the document reaches the
// parts it models. Types are compared byte for byte; a lookup by type also accepts the
// type's strict-vocabulary form (`is_relationship_type`), so that a strict package
// reaches the same parts. New relationships are always written in the transitional form.
#ifndef TAVRO_DOCUMENT_IDS_RELATIONSHIP_TYPES_H_
#define TAVRO_DOCUMENT_IDS_RELATIONSHIP_TYPES_H_

#include <string_view>

namespace tavro::document {

#define TAVRO_WORD_RELATIONSHIP(short_name) \
  "http://schemas.openxmlformats.org/officeDocument/2006/relationships/" short_name

inline constexpr std::string_view kOfficeDocumentRelationshipType = TAVRO_WORD_RELATIONSHIP("officeDocument");
inline constexpr std::string_view kStylesRelationshipType = TAVRO_WORD_RELATIONSHIP("styles");
inline constexpr std::string_view kNumberingRelationshipType = TAVRO_WORD_RELATIONSHIP("numbering");
inline constexpr std::string_view kSettingsRelationshipType = TAVRO_WORD_RELATIONSHIP("settings");
inline constexpr std::string_view kThemeRelationshipType = TAVRO_WORD_RELATIONSHIP("theme");
inline constexpr std::string_view kFontTableRelationshipType = TAVRO_WORD_RELATIONSHIP("fontTable");
inline constexpr std::string_view kAppPropertiesRelationshipType = TAVRO_WORD_RELATIONSHIP("extended-properties");
inline constexpr std::string_view kCustomPropertiesRelationshipType = TAVRO_WORD_RELATIONSHIP("custom-properties");
inline constexpr std::string_view kFootnotesRelationshipType = TAVRO_WORD_RELATIONSHIP("footnotes");
inline constexpr std::string_view kEndnotesRelationshipType = TAVRO_WORD_RELATIONSHIP("endnotes");
inline constexpr std::string_view kCommentsRelationshipType = TAVRO_WORD_RELATIONSHIP("comments");
inline constexpr std::string_view kHeaderRelationshipType = TAVRO_WORD_RELATIONSHIP("header");
inline constexpr std::string_view kFooterRelationshipType = TAVRO_WORD_RELATIONSHIP("footer");
inline constexpr std::string_view kGlossaryRelationshipType = TAVRO_WORD_RELATIONSHIP("glossaryDocument");
inline constexpr std::string_view kImageRelationshipType = TAVRO_WORD_RELATIONSHIP("image");
inline constexpr std::string_view kCorePropertiesRelationshipType =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
inline constexpr std::string_view kCommentsExtendedRelationshipType =
    "http://schemas.microsoft.com/office/2011/relationships/commentsExtended";

#undef TAVRO_WORD_RELATIONSHIP

// What every strict-vocabulary relationship type begins with.
inline constexpr std::string_view kStrictRelationshipTypePrefix = "http://purl.oclc.org/ooxml/officeDocument/relationships/";

#define TAVRO_STRICT_RELATIONSHIP(short_name) "http://purl.oclc.org/ooxml/officeDocument/relationships/" short_name

// A transitional relationship type and its strict form. Two short names differ in the
// strict vocabulary (the document-property parts); the core properties and Word's own
// extensions have one form only.
struct StrictRelationshipType {
  std::string_view transitional;
  std::string_view strict;
};

inline constexpr StrictRelationshipType kStrictRelationshipTypes[] = {
    {kOfficeDocumentRelationshipType, TAVRO_STRICT_RELATIONSHIP("officeDocument")},
    {kStylesRelationshipType, TAVRO_STRICT_RELATIONSHIP("styles")},
    {kNumberingRelationshipType, TAVRO_STRICT_RELATIONSHIP("numbering")},
    {kSettingsRelationshipType, TAVRO_STRICT_RELATIONSHIP("settings")},
    {kThemeRelationshipType, TAVRO_STRICT_RELATIONSHIP("theme")},
    {kFontTableRelationshipType, TAVRO_STRICT_RELATIONSHIP("fontTable")},
    {kAppPropertiesRelationshipType, TAVRO_STRICT_RELATIONSHIP("extendedProperties")},
    {kCustomPropertiesRelationshipType, TAVRO_STRICT_RELATIONSHIP("customProperties")},
    {kFootnotesRelationshipType, TAVRO_STRICT_RELATIONSHIP("footnotes")},
    {kEndnotesRelationshipType, TAVRO_STRICT_RELATIONSHIP("endnotes")},
    {kCommentsRelationshipType, TAVRO_STRICT_RELATIONSHIP("comments")},
    {kHeaderRelationshipType, TAVRO_STRICT_RELATIONSHIP("header")},
    {kFooterRelationshipType, TAVRO_STRICT_RELATIONSHIP("footer")},
    {kGlossaryRelationshipType, TAVRO_STRICT_RELATIONSHIP("glossaryDocument")},
};

#undef TAVRO_STRICT_RELATIONSHIP

constexpr bool every_strict_type_has_the_strict_prefix() {
  for (const StrictRelationshipType& t : kStrictRelationshipTypes)
    if (!t.strict.starts_with(kStrictRelationshipTypePrefix)) return false;
  return true;
}
static_assert(every_strict_type_has_the_strict_prefix());

// True when `rel_type` is the transitional type `transitional` or its strict form.
// Linear in the short table above, which is searched only for a type of the strict
// vocabulary: the open asks this of every relationship of the main part for each part
// it looks for, and nearly all of them are transitional types of other parts.
constexpr bool is_relationship_type(std::string_view rel_type, std::string_view transitional) {
  if (rel_type == transitional) return true;
  if (!rel_type.starts_with(kStrictRelationshipTypePrefix)) return false;
  for (const StrictRelationshipType& t : kStrictRelationshipTypes)
    if (t.transitional == transitional) return rel_type == t.strict;
  return false;
}

inline constexpr std::string_view kStylesContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml";
inline constexpr std::string_view kNumberingContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml";
inline constexpr std::string_view kFootnotesContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml";
inline constexpr std::string_view kCommentsContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.comments+xml";
inline constexpr std::string_view kCommentsExtendedContentType = "application/vnd.ms-word.commentsExtended+xml";
inline constexpr std::string_view kCorePropertiesContentType =
    "application/vnd.openxmlformats-package.core-properties+xml";
inline constexpr std::string_view kAppPropertiesContentType =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
inline constexpr std::string_view kCustomPropertiesContentType =
    "application/vnd.openxmlformats-officedocument.custom-properties+xml";
inline constexpr std::string_view kGlossaryContentType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.glossary+xml";

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_IDS_RELATIONSHIP_TYPES_H_
