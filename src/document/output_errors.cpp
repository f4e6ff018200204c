// Tested by tests/cpp/document/document_error_test.cpp.
#include "document/output_errors.h"

#include "core/str_cat.h"

namespace tavro::document {

// Turns the failure values of PDF and raster output into message text, one overload per error
// type. Each switches on the kind and reads only the fields that kind uses, so whatever the other
// fields hold has no effect on the text.
std::string error_text(const PdfError& e) {
  switch (e.kind) {
    case PdfErrorKind::MissingEmbeddedFont:
      return str_cat({"font ", std::to_string(e.font_id), " cannot be embedded for PDF/A"});
    case PdfErrorKind::InvalidStructure:
      return "invalid tagged PDF structure";
    case PdfErrorKind::ForbiddenAction:
      return str_cat({"action is forbidden in PDF/A output: ", e.text});
    case PdfErrorKind::UnsupportedColor:
      return "unsupported PDF/A color state";
    case PdfErrorKind::UnsupportedPaint:
      return str_cat({"unsupported PDF/A paint: ", e.text});
  }
  // Reached only when the kind holds a value outside its enumerators, for example after a cast;
  // the text is then empty.
  return {};
}

std::string error_text(const RasterError& e) {
  switch (e.kind) {
    case RasterErrorKind::InvalidDpi:
      return "raster DPI must be finite and positive";
    case RasterErrorKind::EmptyPageSelection:
      return "at least one raster page is required";
    case RasterErrorKind::PageOutOfRange:
      // The index is printed as stored, with no one added for display, so the first page reads as
      // 0.
      return str_cat({"raster page index ", std::to_string(e.page_index), " is out of range for ",
                      std::to_string(e.page_count), " pages"});
    case RasterErrorKind::DuplicatePage:
      return str_cat({"raster page index ", std::to_string(e.page_index), " was selected more than once"});
    case RasterErrorKind::InvalidJpegQuality:
      // std::to_string widens the uint8_t to int, so a quality of 0 prints as the digit "0" and
      // not as a character.
      return str_cat({"JPEG quality ", std::to_string(e.quality), " is outside 1 through 100"});
    case RasterErrorKind::InvalidDimensions:
      return "raster dimensions are invalid for the requested format";
    case RasterErrorKind::EncodeFailed:
      return str_cat({e.format, " raster encoding failed"});
  }
  return {};
}

}  // namespace tavro::document
