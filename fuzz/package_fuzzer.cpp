// Reads arbitrary bytes as a package, once from memory (DEFLATE entries inflated in one
// call where their sizes allow) and once through a source without a view (inflated in
// steps): both must give the same package or the same error. When the read succeeds
// and the package can be written, cross-checks the round trip: the written archive
// must read back into an equal package, and writing that one must give the same bytes,
// on one thread as on several.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "opc/package.h"
#include "opc/package_reader.h"
#include "opc/package_writer.h"
#include "opc/zip_source.h"

namespace package_fuzzer {

// Far below the real limit, so that a hostile input cannot take the fuzzer past its
// memory budget while the limit's own code paths are still reached.
constexpr uint64_t kFuzzTotalLimit = uint64_t{64} << 20;

// The bytes of a memory source, handed out only by read_at, as a file's would be.
class StreamedSource final : public tavro::opc::ZipSource {
 public:
  explicit StreamedSource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  tavro::Result<void, int> read_at(uint64_t offset, char* dst, size_t n) override {
    std::memcpy(dst, bytes_.data() + offset, n);
    return tavro::Ok{};
  }

 private:
  std::string_view bytes_;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::opc;
  MemoryZipSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  auto package = read_package_from_source(source, kFuzzTotalLimit);
  StreamedSource streamed_source(std::string_view(reinterpret_cast<const char*>(data), size));
  auto streamed = read_package_from_source(streamed_source, kFuzzTotalLimit);
  if (package.ok() != streamed.ok()) std::abort();
  if (!package) {
    if (error_text(package.error()) != error_text(streamed.error())) std::abort();
    return 0;
  }
  if (!package_content_equals(*package, *streamed)) std::abort();
  std::string first;
  if (auto w = write_package_to_zip_bytes(*package, first); !w) {
    (void)error_text(w.error());  // e.g. relationships kept for the source "/"
    return 0;
  }
  MemoryZipSource again_source(first);
  auto again = read_package_from_source(again_source, kFuzzTotalLimit);
  if (!again || !package_content_equals(*package, *again)) std::abort();
  std::string second;
  if (!write_package_to_zip_bytes(*again, second) || second != first) std::abort();
  std::string one_thread;
  if (!write_package_to_zip_bytes(*again, one_thread, 1) || one_thread != first) std::abort();
  return 0;
}

}  // namespace package_fuzzer
