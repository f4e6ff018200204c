// Tested by tests/cpp/pdf/raster/raster_export_test.cpp.
#include "pdf/raster/raster_error.h"

#include <cmath>
#include <unordered_set>

#include "core/quote.h"


namespace tavro::pdf::raster {

// Covers what a raster export settles before any page is painted and the wording of its failures.
// Format names are matched by exact comparison, and an unknown one yields an empty optional, for
// which the caller builds the message separately. A request passes through ordered checks that
// stop at the first failure and otherwise give the page indices to export. The resulting
// RasterError holds only a kind and numbers or a format name; error_text turns these into a
// sentence on demand. The functions keep no state between calls.
std::optional<RasterFormat> raster_format_from_name(std::string_view name) {
  if (name == "png") return RasterFormat::Png;
  if (name == "jpeg" || name == "jpg") return RasterFormat::Jpeg;
  if (name == "tiff" || name == "tif") return RasterFormat::Tiff;
  return std::nullopt;
}

std::string unknown_raster_format_message(std::string_view name) {
  return "unknown raster format " + quoted_form(name) + ", expected png, jpeg, or tiff";
}

std::string error_text(const RasterError& error) {
  switch (error.kind()) {
    case RasterError::Kind::InvalidDpi: return "raster DPI must be finite and positive";
    case RasterError::Kind::EmptyPageSelection: return "at least one raster page is required";
    case RasterError::Kind::PageOutOfRange:
      return "raster page index " + std::to_string(error.page_index()) + " is out of range for " +
             std::to_string(error.page_count()) + " pages";
    case RasterError::Kind::DuplicatePage:
      return "raster page index " + std::to_string(error.page_index()) + " was selected more than once";
    case RasterError::Kind::InvalidJpegQuality:
      // to_string takes the 8-bit quality as an int, so 200 prints as "200" and not as a
      // character.
      return "JPEG quality " + std::to_string(error.quality()) + " is outside 1 through 100";
    case RasterError::Kind::InvalidDimensions: return "raster dimensions are invalid for the requested format";
    case RasterError::Kind::EncodeFailed: return error.format() + " raster encoding failed";
  }
  // Reached only if kind holds a value outside the enumerators, since each case above returns.
  return {};
}

Result<std::vector<std::size_t>, RasterError> validate_raster_request(const RasterOptions& options,
                                                                     std::size_t page_count) {
  if (!std::isfinite(options.dpi) || !(options.dpi > 0)) return Err(RasterError::invalid_dpi());
  std::vector<std::size_t> selection;
  if (options.pages) {
    selection = *options.pages;
  } else {
    selection.resize(page_count);
    for (std::size_t i = 0; i < page_count; ++i) selection[i] = i;
  }
  // Also met when no pages were named and the layout itself has none.
  if (selection.empty()) return Err(RasterError::empty_page_selection());
  if (options.format == RasterFormat::Jpeg && (options.quality < 1 || options.quality > 100)) {
    return Err(RasterError::invalid_jpeg_quality(options.quality));
  }
  std::unordered_set<std::size_t> seen;
  for (std::size_t index : selection) {
    // Range is tested before repetition: with 3 pages, {0, 5, 5} reports 5 as out of range, while
    // {1, 1, 7} stops at the repeated 1 and never reaches 7.
    if (index >= page_count) return Err(RasterError::page_out_of_range(index, page_count));
    if (!seen.insert(index).second) return Err(RasterError::duplicate_page(index));
  }
  return selection;
}

}  // namespace tavro::pdf::raster
