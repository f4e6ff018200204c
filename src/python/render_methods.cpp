// Tested by tests/python/test_render.py.
//
// The three methods share one frame: borrow the document shared, convert the
// arguments, then with the interpreter lock released take the output-mode layout and
// paint and encode the pages from it; the layout result is let go before the lock is
// taken back, and the encoded files become bytes objects after that. The raster
// exporter's errors are the document's Raster errors here, which the package raises
// as LayoutError.
#include "python/render_methods.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "layout/entry/layout_document.h"
#include "pdf/raster/layout_raster.h"
#include "python/arguments.h"
#include "python/borrow.h"
#include "python/call_frame.h"
#include "python/conversions.h"
#include "python/document_class.h"

namespace tavro::python {
namespace {

using pdf::raster::EncodedPage;

constexpr double kDefaultDpi = 150.0;

constexpr Parameter kPageIndexDpi[] = {{"page_index", true}, {"dpi", false}};
constexpr Parameter kDpi[] = {{"dpi", false}};
constexpr Parameter kRenderOptions[] = {
    {"dpi", false}, {"format", false}, {"quality", false}, {"transparent", false}, {"pages", false}};

constexpr Signature kRenderPageToPng{"Document", "render_page_to_png", kPageIndexDpi, {}};
constexpr Signature kRenderAllPages{"Document", "render_all_pages", kDpi, {}};
constexpr Signature kRenderPages{"Document", "render_pages", {}, kRenderOptions};

// The exporter's error as the document reports it; the kinds are declared in the same
// order on both sides, the fields a kind does not use are 0 or empty on both.
document::RasterError document_raster_error(const pdf::raster::RasterError& error) {
  using From = pdf::raster::RasterError::Kind;
  using To = document::RasterErrorKind;
  To kind = To::InvalidDimensions;
  switch (error.kind()) {
    case From::InvalidDpi: kind = To::InvalidDpi; break;
    case From::EmptyPageSelection: kind = To::EmptyPageSelection; break;
    case From::PageOutOfRange: kind = To::PageOutOfRange; break;
    case From::DuplicatePage: kind = To::DuplicatePage; break;
    case From::InvalidJpegQuality: kind = To::InvalidJpegQuality; break;
    case From::InvalidDimensions: kind = To::InvalidDimensions; break;
    case From::EncodeFailed: kind = To::EncodeFailed; break;
  }
  document::RasterError out{kind};
  out.page_index = error.page_index();
  out.page_count = error.page_count();
  out.quality = error.quality();
  out.format = error.format();
  return out;
}

// `paint` (the layout result to Result<T, pdf::raster::RasterError>, or to a plain T
// when it cannot fail) applied to the output-mode layout with the interpreter lock
// released. The shared layout result is dropped inside, before the lock is back.
template <class T, class Paint>
Result<T, document::DocumentError> on_output_layout(PyObject* self, Paint&& paint) {
  document::WordDocument& document = document_of(self);
  return without_interpreter_lock([&]() -> Result<T, document::DocumentError> {
    auto layout = layout::layout_document_cached(document, layout::LayoutCacheMode::Output);
    if (!layout) return Err(std::move(layout).error());
    auto painted = paint(**layout);
    if constexpr (std::is_same_v<decltype(painted), T>) {
      return painted;
    } else {
      if (!painted) return Err(document::DocumentError(document_raster_error(painted.error())));
      return std::move(painted).value();
    }
  });
}

PyResult<PyRef> bytes_of(const EncodedPage& file) {
  PyObject* bytes = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(file.data()),
                                              static_cast<Py_ssize_t>(file.size()));
  if (bytes == nullptr) return python_error();
  return PyRef(bytes);
}

// Each file is let go as soon as its bytes object holds it, so that the files of many
// pages do not stand in memory twice.
PyResult<PyRef> list_of(std::vector<EncodedPage>&& files) {
  PyRef list(PyList_New(static_cast<Py_ssize_t>(files.size())));
  if (!list) return python_error();
  for (std::size_t i = 0; i < files.size(); ++i) {
    TAVRO_ASSIGN_OR_RETURN(PyRef bytes, bytes_of(files[i]));
    EncodedPage().swap(files[i]);
    // PyList_SetItem takes the reference over.
    if (PyList_SetItem(list.get(), static_cast<Py_ssize_t>(i), bytes.release()) != 0) return python_error();
  }
  return list;
}

PyResult<double> dpi_argument(PyObject* value) {
  if (value == nullptr) return kDefaultDpi;
  return extract_f64(value, "dpi");
}

// The arguments of render_pages, converted in signature order (`values` in the order
// of kRenderOptions); the format name stays text until the lock is released.
struct RenderRequest {
  pdf::raster::RasterOptions options;
  std::string format = "png";
};

PyResult<RenderRequest> render_request(PyObject* const* values) {
  RenderRequest request;
  TAVRO_ASSIGN_OR_RETURN(request.options.dpi, dpi_argument(values[0]));
  if (values[1] != nullptr) {
    TAVRO_ASSIGN_OR_RETURN(request.format, noted(text_of(values[1]), "format"));
  }
  if (values[2] != nullptr) {
    TAVRO_ASSIGN_OR_RETURN(int64_t quality, noted(integer_in_range(values[2], 0, UINT8_MAX), "quality"));
    request.options.quality = static_cast<std::uint8_t>(quality);
  }
  if (values[3] != nullptr) {
    TAVRO_ASSIGN_OR_RETURN(request.options.transparent, extract_bool(values[3], "transparent"));
  }
  if (values[4] != nullptr && values[4] != Py_None) {
    TAVRO_ASSIGN_OR_RETURN(std::vector<uint64_t> pages, noted(index_list_of(values[4]), "pages"));
    request.options.pages.emplace(pages.begin(), pages.end());
  }
  return request;
}

}  // namespace

PyObject* document_render_page_to_png(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[2];
    TAVRO_TRY(match_arguments(kRenderPageToPng, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(uint64_t page_index, extract_u64(values[0], "page_index"));
    TAVRO_ASSIGN_OR_RETURN(double dpi, dpi_argument(values[1]));
    auto file = on_output_layout<std::optional<EncodedPage>>(self, [&](const layout::LayoutResult& layout) {
      // An index beyond size_t names no page either.
      if (page_index >= layout.pages.size()) return std::optional<EncodedPage>();
      return pdf::raster::render_layout_page_to_png(layout, static_cast<std::size_t>(page_index), dpi);
    });
    if (!file) return map_document_error(file.error());
    if (!*file) return PyRef::borrow(Py_None);
    return bytes_of(**file);
  });
}

PyObject* document_render_all_pages(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[1];
    TAVRO_TRY(match_arguments(kRenderAllPages, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(double dpi, dpi_argument(values[0]));
    auto files = on_output_layout<std::vector<EncodedPage>>(
        self, [&](const layout::LayoutResult& layout) { return pdf::raster::render_all_layout_pages(layout, dpi); });
    if (!files) return map_document_error(files.error());
    return list_of(std::move(files).value());
  });
}

PyObject* document_render_pages(PyObject* self, PyObject* args, PyObject* kwargs) {
  return run_frame([&]() -> PyResult<PyRef> {
    PyObject* values[5];
    TAVRO_TRY(match_arguments(kRenderPages, args, kwargs, values));
    TAVRO_ASSIGN_OR_RETURN(Borrow borrow, Borrow::shared(borrow_flag(self)));
    TAVRO_ASSIGN_OR_RETURN(RenderRequest request, render_request(values));
    // An unknown name is refused before anything is laid out.
    std::optional<pdf::raster::RasterFormat> format = pdf::raster::raster_format_from_name(request.format);
    if (!format) {
      return map_document_error(
          document::DocumentError::other(pdf::raster::unknown_raster_format_message(request.format)));
    }
    request.options.format = *format;
    auto files = on_output_layout<std::vector<EncodedPage>>(self, [&](const layout::LayoutResult& layout) {
      return pdf::raster::render_layout_pages(layout, request.options);
    });
    if (!files) return map_document_error(files.error());
    if (*format == pdf::raster::RasterFormat::Tiff) {
      if (files->size() != 1) return internal_failure("the TIFF export gave other than one file");
      return bytes_of(files->front());
    }
    return list_of(std::move(files).value());
  });
}

}  // namespace tavro::python
