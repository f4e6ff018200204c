// Opens arbitrary bytes as a Word document: the package reader, then every step of
// the open (main part checks, the part readers, the signature check and the
// identifier inventory). Any failure must come back as an error value with a text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "document/document_error.h"
#include "document/open/load_document.h"
#include "opc/package_reader.h"
#include "opc/zip_source.h"

namespace document_fuzzer {

// Far below the real limit, so that a hostile input cannot take the fuzzer past its
// memory budget while the limit's own code paths are still reached.
constexpr uint64_t kFuzzTotalLimit = uint64_t{64} << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  opc::MemoryZipSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  auto package = opc::read_package_from_source(source, kFuzzTotalLimit);
  if (!package) return 0;
  auto document = document::load_document_from_package(std::move(*package));
  if (!document) {
    if (document::error_text(document.error()).empty()) std::abort();
    return 0;
  }
  // An open document has its main part and a style set, read or default.
  if (document->main_part_name.empty() || document->main_part_name[0] != '/') std::abort();
  return 0;
}

}  // namespace document_fuzzer
