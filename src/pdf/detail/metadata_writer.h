// The document-level description: the catalog entries of a tagged file, the document
// information dictionary (object 3) and the XMP packet that claims accessibility
// conformance (PDF/UA-1).
// Tested by tests/cpp/pdf/metadata_writer_test.cpp.
//
// The claim needs a document language: the packet is written only for a tagged file
// whose text never shows the missing glyph and whose document declares its language.
// /Lang is that language, or "und" (undetermined) when the document names none.
#ifndef TAVRO_PDF_DETAIL_METADATA_WRITER_H_
#define TAVRO_PDF_DETAIL_METADATA_WRITER_H_

#include <optional>
#include <string>
#include <string_view>

#include "pdf/detail/object_writer.h"
#include "pdf/pdf_input.h"

namespace tavro::pdf::detail {

inline constexpr ObjectNumber kInfoObject = 3;
inline constexpr std::string_view kDefaultTitle = "Untitled document";
inline constexpr std::string_view kProducer = "tavro-pdf";
inline constexpr std::string_view kUndeterminedLanguage = "und";

// "&", "<", ">", '"' and "'" as entities, in that order.
std::string escape_xml_text(std::string_view text);

// /MarkInfo, /Lang and /ViewerPreferences of a tagged file; /Metadata when written.
void write_catalog_document_entries(ObjectWriter& w, bool tagged, const std::optional<std::string>& language,
                                    ObjectNumber metadata);

// Writes object 3 when there is document information or the file is tagged; says
// whether it did.
bool write_information_dictionary(ObjectWriter& w, const std::optional<DocumentInfo>& info, bool tagged);

// The packet's bytes.
std::string xmp_packet(const std::optional<DocumentInfo>& info);
void write_xmp_metadata(ObjectWriter& w, ObjectNumber number, const std::optional<DocumentInfo>& info);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_METADATA_WRITER_H_
