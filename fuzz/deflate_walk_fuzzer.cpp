// Reads arbitrary bytes two ways. As a raw DEFLATE stream: a stream the walk accepts
// must be one zlib decodes in full, to the size the walk gives. As data: libdeflate's
// stream of it must be walked, and once made joinable and followed by a second stream,
// zlib must decode the pair to the data and the second stream's bytes, as the writer's
// joined blocks are decoded.
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "opc/detail/deflate_walk.h"

namespace deflate_walk_fuzzer {

// More output than this is not followed: a few kilobytes of input can claim a lot.
constexpr size_t kMaxOutput = size_t{1} << 20;

// zlib's output up to kMaxOutput bytes; nothing when it refuses, runs short of input or
// would produce more.
std::optional<std::string> zlib_inflate(std::string_view in) {
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) std::abort();
  std::string out(kMaxOutput + 1, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  if (rc != Z_STREAM_END || out.size() > kMaxOutput) return std::nullopt;
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::opc::detail;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (const std::optional<DeflateLayout> walked = walk_deflate(input, kMaxOutput)) {
    const std::optional<std::string> zlib = zlib_inflate(input);
    if (!zlib || zlib->size() != walked->output_size) std::abort();
  }

  static libdeflate_compressor* const compressor = libdeflate_alloc_compressor(6);
  if (compressor == nullptr) std::abort();
  std::string stream(libdeflate_deflate_compress_bound(compressor, size) + kJoinSlack, '\0');
  const size_t n = libdeflate_deflate_compress(compressor, input.data(), size, stream.data(), stream.size());
  const std::optional<DeflateLayout> layout = walk_deflate(std::string_view(stream.data(), n));
  if (!layout || layout->output_size != size) std::abort();
  stream.resize(make_joinable(reinterpret_cast<unsigned char*>(stream.data()), *layout));
  const std::string tail = "<w:t>joined</w:t>";
  std::string second(libdeflate_deflate_compress_bound(compressor, tail.size()), '\0');
  second.resize(libdeflate_deflate_compress(compressor, tail.data(), tail.size(), second.data(), second.size()));
  const std::optional<std::string> joined = zlib_inflate(stream + second);
  if (!joined || *joined != std::string(input) + tail) std::abort();
  return 0;
}

}  // namespace deflate_walk_fuzzer
