// Tested by tests/cpp/python/save_document_test.cpp.
#include "python/save_document.h"

#include <string>
#include <utility>

#include "document/save/serialize_document.h"
#include "python/atomic_file.h"

namespace tavro::python {

// Serializes the whole document into memory, then passes the archive to the atomic writer as a
// single write. Serialization errors return before the writer is called; a sink error is wrapped
// as an OpcError inside the callback, and the writer's error becomes a DocumentError at the end.
Result<void, document::DocumentError> save_document_to_file(const document::WordDocument& document,
                                                            std::string_view path) {
  TAVRO_ASSIGN_OR_RETURN(const std::string archive, document::serialize_document_to_bytes(document));
  auto written = write_file_atomically(path, [&](opc::ZipSink& sink) -> Result<void, opc::OpcError> {
    if (auto put = sink.write(archive); !put) return Err(opc::OpcError(std::move(put).error()));
    return Ok{};
  });
  if (!written) return Err(document::DocumentError(std::move(written).error()));
  return Ok{};
}

}  // namespace tavro::python
