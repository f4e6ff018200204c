// Tested by tests/cpp/pdf/object_writer_test.cpp.
#include "pdf/detail/compress.h"

#include <libdeflate.h>

#include <cassert>
#include <memory>

namespace tavro::pdf::detail {
namespace {

// The room a thread keeps between streams; a larger picture's is given back.
constexpr size_t kKeptCompressRoom = size_t{4} << 20;

}  // namespace


std::string compress_stream_data(std::string_view data) {
  struct Free {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
  };
  // Making a compressor clears tables of about a megabyte; a file compresses a stream
  // per page, so each thread keeps one.
  thread_local const std::unique_ptr<libdeflate_compressor, Free> compressor(libdeflate_alloc_compressor(6));
  if (!compressor) {
    assert(false && "out of memory");
    return {};
  }
  // The compressor writes into room the thread keeps (sized to the bound, which a
  // stream seldom approaches), so that only the compressed bytes are copied out and no
  // stream pays for clearing room it does not use.
  thread_local std::string room;
  const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), data.size());
  if (room.size() < bound) room.resize(bound);
  const size_t size = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), room.data(), bound);
  assert(size > 0);  // the bound always suffices
  std::string out(room.data(), size);
  if (room.size() > kKeptCompressRoom) {
    room.clear();
    room.shrink_to_fit();
  }
  return out;
}

}  // namespace tavro::pdf::detail
