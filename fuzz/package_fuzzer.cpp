// Reads arbitrary bytes as a package and, when that succeeds and the package can be
// written, cross-checks the round trip: the written archive must read back into an
// equal package, and writing that one must give the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "opc/package.h"
#include "opc/package_reader.h"
#include "opc/package_writer.h"
#include "opc/zip_source.h"

namespace {

// Far below the real limit, so that a hostile input cannot take the fuzzer past its
// memory budget while the limit's own code paths are still reached.
constexpr uint64_t kFuzzTotalLimit = uint64_t{64} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::opc;
  MemoryZipSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  auto package = read_package_from_source(source, kFuzzTotalLimit);
  if (!package) {
    (void)error_text(package.error());
    return 0;
  }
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
  return 0;
}
