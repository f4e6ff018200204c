// Opens arbitrary bytes as a Word document and saves it unedited. A save may fail (a
// package whose relationship ids repeat cannot take new ones), but only as an error
// value with a text; when it succeeds, every part of the input comes back with its
// bytes, and saving what was saved gives the same archive again.
#include <cstdint>
#include <string>
#include <string_view>

#include "document/document_error.h"
#include "document/open/load_document.h"
#include "document/save/serialize_document.h"
#include "fuzz_checks.h"
#include "opc/package_reader.h"
#include "opc/zip_source.h"

namespace document_save_fuzzer {

// Far below the real limit, as for the open target.
constexpr uint64_t kFuzzTotalLimit = uint64_t{64} << 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  using fuzzing::check;
  opc::MemoryZipSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  auto package = opc::read_package_from_source(source, kFuzzTotalLimit);
  if (!package) return 0;
  const opc::Package original = *package;
  auto document = document::load_document_from_package(std::move(*package));
  if (!document) return 0;
  auto saved = document::serialize_document_to_bytes(*document);
  if (!saved) {
    check(!document::error_text(saved.error()).empty());
    return 0;
  }
  auto reread = opc::read_package_from_bytes(*saved);
  check(reread.ok());
  for (const auto& [name, bytes] : original.parts) {
    const auto kept = opc::part_data(*reread, name);
    check(kept.has_value() && *kept == bytes);
  }
  auto reopened = document::load_document_from_package(std::move(*reread));
  check(reopened.ok());
  auto again = document::serialize_document_to_bytes(*reopened);
  check(again.ok() && *again == *saved);
  return 0;
}

}  // namespace document_save_fuzzer
