// Tested by tests/cpp/pdf/object_writer_test.cpp.
#include "pdf/detail/compress.h"

#include <libdeflate.h>

#include <cassert>
#include <memory>
#include <string>

namespace tavro::pdf::detail {
namespace {

// The most room a thread keeps for the streams it compresses; a larger stream gets
// room of its own.
constexpr size_t kKeptCompressRoom = size_t{1} << 20;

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
  const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), data.size());
  if (bound > kKeptCompressRoom) {
    // A large picture: compressed in place, the string cut to the compressed size.
    std::string out(bound, '\0');
    const size_t size = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), bound);
    assert(size > 0);  // the bound always suffices
    out.resize(size);
    return out;
  }
  // The compressor writes into room the thread keeps (sized to the bound, which a
  // stream seldom approaches), so that only the compressed bytes are copied out and no
  // stream pays for clearing room it does not use.
  thread_local std::string room;
  if (room.size() < bound) room.resize(bound);
  const size_t size = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), room.data(), bound);
  assert(size > 0);  // the bound always suffices
  return std::string(room.data(), size);
}

}  // namespace tavro::pdf::detail
