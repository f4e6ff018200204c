// RasterError, RasterFormat and RasterOptions: what a raster export is asked for and
// how it fails.
// Tested by tests/cpp/pdf/raster/raster_export_test.cpp.
#ifndef TAVRO_PDF_RASTER_RASTER_ERROR_H_
#define TAVRO_PDF_RASTER_RASTER_ERROR_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace tavro::pdf::raster {

enum class RasterFormat : std::uint8_t { Png, Jpeg, Tiff };

// "png"; "jpeg" or "jpg"; "tiff" or "tif", compared byte for byte (lower case only).
std::optional<RasterFormat> raster_format_from_name(std::string_view name);

// What the caller reports for a name raster_format_from_name does not know, as the
// package's base error: "unknown raster format {}, expected png, jpeg, or tiff", the
// name quoted (core/quote.h).
std::string unknown_raster_format_message(std::string_view name);

struct RasterOptions {
  double dpi = 150.0;                          // pixels per inch, 72 points an inch
  RasterFormat format = RasterFormat::Png;
  std::uint8_t quality = 90;                   // JPEG only
  bool transparent = false;                    // PNG only: start from transparent, not white
  std::optional<std::vector<std::size_t>> pages;  // zero-based, in output order; absent = all
};

class RasterError {
 public:
  // Declaration order is part of the contract.
  enum class Kind : std::uint8_t {
    InvalidDpi,          //                      "raster DPI must be finite and positive"
    EmptyPageSelection,  //                      "at least one raster page is required"
    PageOutOfRange,      // page_index, count    "raster page index {} is out of range for {} pages"
    DuplicatePage,       // page_index           "raster page index {} was selected more than once"
    InvalidJpegQuality,  // quality              "JPEG quality {} is outside 1 through 100"
    InvalidDimensions,   //                      "raster dimensions are invalid for the requested format"
    EncodeFailed,        // format               "{} raster encoding failed"
  };

  static RasterError invalid_dpi() { return RasterError(Kind::InvalidDpi); }
  static RasterError empty_page_selection() { return RasterError(Kind::EmptyPageSelection); }
  static RasterError page_out_of_range(std::size_t index, std::size_t count) {
    RasterError e(Kind::PageOutOfRange);
    e.page_index_ = index;
    e.page_count_ = count;
    return e;
  }
  static RasterError duplicate_page(std::size_t index) {
    RasterError e(Kind::DuplicatePage);
    e.page_index_ = index;
    return e;
  }
  static RasterError invalid_jpeg_quality(std::uint8_t quality) {
    RasterError e(Kind::InvalidJpegQuality);
    e.quality_ = quality;
    return e;
  }
  static RasterError invalid_dimensions() { return RasterError(Kind::InvalidDimensions); }
  // `format` is "PNG", "JPEG" or "TIFF".
  static RasterError encode_failed(std::string_view format) {
    RasterError e(Kind::EncodeFailed);
    e.format_ = std::string(format);
    return e;
  }

  Kind kind() const { return kind_; }
  std::size_t page_index() const { return page_index_; }
  std::size_t page_count() const { return page_count_; }
  std::uint8_t quality() const { return quality_; }
  const std::string& format() const { return format_; }

  friend bool operator==(const RasterError&, const RasterError&) = default;

 private:
  explicit RasterError(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::uint8_t quality_ = 0;
  std::size_t page_index_ = 0;
  std::size_t page_count_ = 0;
  std::string format_;
};

// The one text of each kind, as listed above.
std::string error_text(const RasterError& error);

// The checks of a request against a layout of `page_count` pages, in this order:
// InvalidDpi (not finite or not above 0), EmptyPageSelection, InvalidJpegQuality (JPEG
// only, outside 1..100), then per selected index in order PageOutOfRange or
// DuplicatePage, the first offending index deciding. Returns the selection.
[[nodiscard]] Result<std::vector<std::size_t>, RasterError> validate_raster_request(const RasterOptions& options,
                                                                                 std::size_t page_count);

}  // namespace tavro::pdf::raster

#endif  // TAVRO_PDF_RASTER_RASTER_ERROR_H_
