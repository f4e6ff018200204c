// Tested by tests/cpp/document/document_error_test.cpp.
#include "document/document_error.h"

#include "core/quote.h"
#include "core/str_cat.h"

namespace tavro::document {

// Builds the message text of a DocumentError and converts merge errors into one. error_text
// switches on kind(), which is the variant index cast to DocumentErrorKind, then reads the
// matching alternative with std::get and lets a wrapped error render itself. Enum and variant must
// therefore keep the same order. The assertion compares only their lengths: two swapped entries
// would still compile, and std::get would throw std::bad_variant_access.
static_assert(std::variant_size_v<DocumentError::Value> == static_cast<size_t>(DocumentErrorKind::Other) + 1,
              "one alternative per kind, in the same order");

namespace {

// None, or Some followed by the quoted, escaped text in parentheses.
std::string optional_debug_form(const std::optional<std::string>& text) {
  // An absent part stays distinct from an empty one, which still takes the Some form.
  if (!text) return "None";
  return str_cat({"Some(", quoted_form(*text), ")"});
}

}  // namespace

// Only the Oxml kind keeps its structured error, with no part name; every other kind is flattened
// to its message and reports as Other.
DocumentError::DocumentError(MergeError e)
    : value_(e.kind() == MergeError::Kind::Oxml ? Value(Oxml{e.oxml(), std::nullopt}) : Value(Other{e.message()})) {}

std::string error_text(const DocumentError& e) {
  const DocumentError::Value& v = e.value();
  switch (e.kind()) {
    case DocumentErrorKind::Opc:
      return str_cat({"OPC package error: ", opc::error_text(std::get<opc::OpcError>(v))});
    case DocumentErrorKind::Oxml: {
      const auto& o = std::get<DocumentError::Oxml>(v);
      if (!o.part_name) return str_cat({"OXML parsing error: ", o.error.to_string()});
      return str_cat({"OXML parsing error: ", *o.part_name, ": ", o.error.to_string()});
    }
    case DocumentErrorKind::Io:
      return str_cat({"I/O error: ", opc::error_text(std::get<opc::IoError>(v))});
    case DocumentErrorKind::Layout:
      return str_cat({"layout error: ", error_text(std::get<TextLayoutError>(v))});
    case DocumentErrorKind::Pdf:
      return str_cat({"PDF conformance error: ", error_text(std::get<PdfError>(v))});
    case DocumentErrorKind::Raster:
      return str_cat({"raster export error: ", error_text(std::get<RasterError>(v))});
    case DocumentErrorKind::NoDocumentPart:
      return "document has no main document part";
    case DocumentErrorKind::UnavailableImageDimensions:
      return str_cat(
          {"image dimensions are unavailable for ", std::get<DocumentError::UnavailableImageDimensions>(v).filename});
    case DocumentErrorKind::Rtf: {
      const auto& r = std::get<DocumentError::Rtf>(v);
      return str_cat({"RTF parse error at byte ", std::to_string(r.offset), ": ", r.message});
    }
    case DocumentErrorKind::HtmlBodyMain: {
      const auto& h = std::get<DocumentError::HtmlBodyMain>(v);
      return str_cat({"HTML import error at ", h.location, ": ", h.message});
    }
    case DocumentErrorKind::Mhtml: {
      const auto& m = std::get<DocumentError::Mhtml>(v);
      // With no part, offset 12 and message "bad header" this gives "MHTML error in None at byte
      // 12: bad header".
      return str_cat({"MHTML error in ", optional_debug_form(m.part), " at byte ", std::to_string(m.offset), ": ",
                      m.message});
    }
    case DocumentErrorKind::Odt: {
      const auto& o = std::get<DocumentError::Odt>(v);
      return str_cat({"ODT import error in ", optional_debug_form(o.part), " at byte ", std::to_string(o.offset),
                      ": ", o.message});
    }
    case DocumentErrorKind::InvalidEmbeddedMutation:
      // No prefix is added here, unlike the other wrapped errors.
      return error_text(std::get<EmbeddedError>(v));
    case DocumentErrorKind::Story:
      return str_cat({"story location error: ", error_text(std::get<StoryLocationError>(v))});
    case DocumentErrorKind::Other:
      return std::get<DocumentError::Other>(v).message;
  }
  // Without a default label, compilers that check switches can flag a kind lacking a case. A value
  // outside the enumerators, as from a valueless variant, ends here as empty text.
  return {};
}

bool fmt_document_error(const DocumentError& e, std::string& sink) {
  // Text already in the sink stays in front of the message.
  sink += error_text(e);
  return false;
}

}  // namespace tavro::document
