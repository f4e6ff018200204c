// DocumentError: the one error of every document operation. It wraps the errors of the
// package layer, the part readers, the operating system, text layout, PDF and raster
// output and story location, and adds the document-level failures. Its text form is
// the whole message a caller (the Python exception included) shows.
// Tested by tests/cpp/document/document_error_test.cpp.
//
// A wrapped error is held by value and shown through its own text form after the
// variant's prefix; there is no source chain. The variant index (kind()) is part of
// the contract: the Python layer maps it to exception classes.
//
//   error_text(DocumentError::no_document_part()) == "document has no main document part"
//   error_text(DocumentError::other("relationship id range is exhausted"))
//       == "relationship id range is exhausted"
#ifndef TAVRO_DOCUMENT_DOCUMENT_ERROR_H_
#define TAVRO_DOCUMENT_DOCUMENT_ERROR_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "document/integrity/embedded_error.h"
#include "document/merge/merge_error.h"
#include "document/output_errors.h"
#include "document/story_location_error.h"
#include "document/text_layout_error.h"
#include "opc/io_error.h"
#include "opc/opc_error.h"
#include "xml/oxml_error.h"

namespace tavro::document {

// The variants in declaration order (the order is the variant index).
enum class DocumentErrorKind {
  Opc,                         // OpcError              "OPC package error: {}"
  Oxml,                        // OxmlError, part?      "OXML parsing error: {}" or "OXML parsing error: {part}: {}"
  Io,                          // operating-system error "I/O error: {}"
  Layout,                      // TextLayoutError       "layout error: {}"
  Pdf,                         // PdfError              "PDF conformance error: {}"
  Raster,                      // RasterError           "raster export error: {}"
  NoDocumentPart,              // -                     "document has no main document part"
  UnavailableImageDimensions,  // filename              "image dimensions are unavailable for {}"
  Rtf,                         // offset, message       "RTF parse error at byte {}: {}"
  HtmlBodyMain,                // location, message     "HTML import error at {}: {}"
  Mhtml,                       // part?, offset, message "MHTML error in {} at byte {}: {}"
  Odt,                         // part?, offset, message "ODT import error in {} at byte {}: {}"
  InvalidEmbeddedMutation,     // operation, message    "{} failed: {}"
  Story,                       // StoryLocationError    "story location error: {}"
  Other,                       // text                  the text itself
};

class DocumentError {
 public:
  // A part reader's failure; the part it was reading, when known, is named before the
  // reader's text so that a failed open says which part stopped it.
  struct Oxml {
    xml::OxmlError error;
    std::optional<std::string> part_name;
    friend bool operator==(const Oxml&, const Oxml&) = default;
  };
  struct NoDocumentPart {
    friend bool operator==(const NoDocumentPart&, const NoDocumentPart&) = default;
  };
  struct UnavailableImageDimensions {
    std::string filename;
    friend bool operator==(const UnavailableImageDimensions&, const UnavailableImageDimensions&) = default;
  };
  struct Rtf {
    uint64_t offset = 0;
    std::string message;
    friend bool operator==(const Rtf&, const Rtf&) = default;
  };
  struct HtmlBodyMain {
    std::string location;
    std::string message;
    friend bool operator==(const HtmlBodyMain&, const HtmlBodyMain&) = default;
  };
  // Mhtml and Odt: the optional part shows in its debug form, None or Some("...").
  struct Mhtml {
    std::optional<std::string> part;
    uint64_t offset = 0;
    std::string message;
    friend bool operator==(const Mhtml&, const Mhtml&) = default;
  };
  struct Odt {
    std::optional<std::string> part;
    uint64_t offset = 0;
    std::string message;
    friend bool operator==(const Odt&, const Odt&) = default;
  };
  struct Other {
    std::string message;
    friend bool operator==(const Other&, const Other&) = default;
  };

  // Alternatives in the order of DocumentErrorKind. Io holds the package layer's
  // I/O error, whose Os kind carries the operating system's error number.
  using Value = std::variant<opc::OpcError, Oxml, opc::IoError, TextLayoutError, PdfError, RasterError,
                             NoDocumentPart, UnavailableImageDimensions, Rtf, HtmlBodyMain, Mhtml, Odt,
                             EmbeddedError, StoryLocationError, Other>;

  // Wrapping is the point of these conversions.
  DocumentError(opc::OpcError e) : value_(std::move(e)) {}             // NOLINT
  DocumentError(xml::OxmlError e) : value_(Oxml{std::move(e), std::nullopt}) {}  // NOLINT
  DocumentError(opc::IoError e) : value_(std::move(e)) {}              // NOLINT
  DocumentError(TextLayoutError e) : value_(std::move(e)) {}           // NOLINT
  DocumentError(PdfError e) : value_(std::move(e)) {}                  // NOLINT
  DocumentError(RasterError e) : value_(std::move(e)) {}               // NOLINT
  DocumentError(EmbeddedError e) : value_(std::move(e)) {}             // NOLINT: InvalidEmbeddedMutation
  DocumentError(StoryLocationError e) : value_(std::move(e)) {}        // NOLINT
  DocumentError(NoDocumentPart e) : value_(e) {}                       // NOLINT
  DocumentError(UnavailableImageDimensions e) : value_(std::move(e)) {}  // NOLINT
  DocumentError(Rtf e) : value_(std::move(e)) {}                       // NOLINT
  DocumentError(HtmlBodyMain e) : value_(std::move(e)) {}              // NOLINT
  DocumentError(Mhtml e) : value_(std::move(e)) {}                     // NOLINT
  DocumentError(Odt e) : value_(std::move(e)) {}                       // NOLINT
  DocumentError(Other e) : value_(std::move(e)) {}                     // NOLINT
  DocumentError(Oxml e) : value_(std::move(e)) {}                      // NOLINT
  // The namespace scans' error: its XML error as Oxml, its message as Other.
  DocumentError(MergeError e);  // NOLINT

  static DocumentError no_document_part() { return DocumentError(NoDocumentPart{}); }
  static DocumentError oxml_in_part(xml::OxmlError e, std::string part_name) {
    return DocumentError(Oxml{std::move(e), std::move(part_name)});
  }
  static DocumentError other(std::string message) { return DocumentError(Other{std::move(message)}); }
  static DocumentError invalid_embedded_mutation(EmbeddedOperation operation, std::string message) {
    return DocumentError(EmbeddedError{operation, std::move(message)});
  }

  DocumentErrorKind kind() const { return static_cast<DocumentErrorKind>(value_.index()); }
  const Value& value() const { return value_; }
  // The text of an Other error; asserts the kind.
  const std::string& other_message() const { return std::get<Other>(value_).message; }

  friend bool operator==(const DocumentError&, const DocumentError&) = default;

 private:
  Value value_;
};

// The text form: the variant's template filled with its members, a wrapped error
// contributing its own full text.
std::string error_text(const DocumentError& e);

// Appends the text form to `sink`. Writing into a string never fails, so this always
// returns false (the sink did not fail).
bool fmt_document_error(const DocumentError& e, std::string& sink);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_DOCUMENT_ERROR_H_
