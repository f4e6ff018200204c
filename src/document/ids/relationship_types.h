// The relationship types and content types through which the document reaches the
// parts it models. Types are compared byte for byte.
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
