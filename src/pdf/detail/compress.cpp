// Tested by tests/cpp/pdf/object_writer_test.cpp.
#include "pdf/detail/compress.h"

#include <libdeflate.h>

#include <cassert>
#include <memory>

namespace tavro::pdf::detail {

std::string compress_stream_data(std::string_view data) {
  struct Free {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
  };
  // Making a compressor clears tables of about a megabyte; a file compresses a stream
  // per page, so each thread keeps one.
  thread_local const std::unique_ptr<libdeflate_compressor, Free> compressor(libdeflate_alloc_compressor(6));
  std::string out;
  if (!compressor) {
    assert(false && "out of memory");
    return out;
  }
  out.resize(libdeflate_zlib_compress_bound(compressor.get(), data.size()));
  const size_t size = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
  assert(size > 0);  // the bound always suffices
  out.resize(size);
  return out;
}

}  // namespace tavro::pdf::detail
