#include "document/save/serialize_document.h"

#include "opc/package_writer.h"

namespace tavro::document {

// Placeholder until the save pipeline lands: the package as read, which is what an
// unedited document saves to.
Result<std::string, DocumentError> serialize_document_to_bytes(const WordDocument& document) {
  std::string out;
  if (auto written = opc::write_package_to_zip_bytes(document.package, out); !written)
    return Err(DocumentError(std::move(written).error()));
  return out;
}

}  // namespace tavro::document
