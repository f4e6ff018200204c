// PdfError and RasterError: the failures of PDF and raster output as the document
// reports them. The output components above the document build these values; they
// are defined here so that DocumentError can hold them by value.
// Tested by tests/cpp/document/document_error_test.cpp.
//
//   error_text(RasterError::page_out_of_range(4, 2))
//       == "raster page index 4 is out of range for 2 pages"
#ifndef TAVRO_DOCUMENT_OUTPUT_ERRORS_H_
#define TAVRO_DOCUMENT_OUTPUT_ERRORS_H_

#include <cstdint>
#include <string>

namespace tavro::document {

// Declaration order is part of the contract.
enum class PdfErrorKind {
  MissingEmbeddedFont,  // font_id      "font {} cannot be embedded for PDF/A"
  InvalidStructure,     // -            "invalid tagged PDF structure"
  ForbiddenAction,      // text         "action is forbidden in PDF/A output: {}"
  UnsupportedColor,     // -            "unsupported PDF/A color state"
  UnsupportedPaint,     // text (fixed) "unsupported PDF/A paint: {}"
};

struct PdfError {
  PdfErrorKind kind = PdfErrorKind::InvalidStructure;
  uint64_t font_id = 0;  // MissingEmbeddedFont
  std::string text;      // the action or the paint
  friend bool operator==(const PdfError&, const PdfError&) = default;
};

std::string error_text(const PdfError& e);

// Declaration order is part of the contract.
enum class RasterErrorKind {
  InvalidDpi,          // -                     "raster DPI must be finite and positive"
  EmptyPageSelection,  // -                     "at least one raster page is required"
  PageOutOfRange,      // page_index, page_count "raster page index {} is out of range for {} pages"
  DuplicatePage,       // page_index            "raster page index {} was selected more than once"
  InvalidJpegQuality,  // quality               "JPEG quality {} is outside 1 through 100"
  InvalidDimensions,   // -                     "raster dimensions are invalid for the requested format"
  EncodeFailed,        // format (fixed text)   "{} raster encoding failed"
};

struct RasterError {
  RasterErrorKind kind = RasterErrorKind::InvalidDimensions;
  uint64_t page_index = 0;  // PageOutOfRange, DuplicatePage
  uint64_t page_count = 0;  // PageOutOfRange
  uint8_t quality = 0;      // InvalidJpegQuality
  std::string format;       // EncodeFailed: "PNG", "JPEG", ...

  static RasterError page_out_of_range(uint64_t index, uint64_t count) {
    RasterError e{RasterErrorKind::PageOutOfRange};
    e.page_index = index;
    e.page_count = count;
    return e;
  }
  friend bool operator==(const RasterError&, const RasterError&) = default;
};

std::string error_text(const RasterError& e);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_OUTPUT_ERRORS_H_
