// Tested by tests/cpp/opc/opc_error_test.cpp.
#include "opc/opc_error.h"

namespace tavro::opc {

// Renders an OpcError: kind() casts the variant's index to OpcErrorKind, the switch picks the
// wording, and std::get fetches the alternative that supplies the details. The assertion compares
// counts only (Utf8 is index 9, so 10 alternatives); if the two orders differed, std::get would
// throw std::bad_variant_access.
static_assert(std::variant_size_v<decltype(OpcError::value)> ==
                  static_cast<size_t>(OpcErrorKind::Utf8) + 1,
              "one alternative per kind, in the same order");

std::string error_text(const OpcError& e) {
  switch (e.kind()) {
    case OpcErrorKind::Zip:
      return "ZIP error: " + error_text(std::get<ZipError>(e.value));
    case OpcErrorKind::Io:
      return "I/O error: " + error_text(std::get<IoError>(e.value));
    case OpcErrorKind::Xml:
      return "XML error: " + std::get<OpcError::Xml>(e.value).error.to_string();
    case OpcErrorKind::XmlAttr:
      return "XML attribute error: " + std::get<OpcError::XmlAttr>(e.value).error.to_string();
    case OpcErrorKind::PartNotFound:
      return "part not found: " + std::get<OpcError::PartNotFound>(e.value).name;
    case OpcErrorKind::DuplicatePartName:
      return "duplicate OPC part name: " + std::get<OpcError::DuplicatePartName>(e.value).name;
    case OpcErrorKind::PackageLimitExceeded: {
      const auto& p = std::get<OpcError::PackageLimitExceeded>(e.value);
      return "OPC package exceeds " + p.kind + " limit of " + std::to_string(p.limit);
    }
    case OpcErrorKind::InvalidContentTypes:
      return "invalid content types XML";
    case OpcErrorKind::InvalidRelationship:
      return "invalid relationship XML";
    case OpcErrorKind::Utf8:
      // Qualified because the overloads in tavro::opc hide the outer namespace's from ordinary
      // lookup.
      return "UTF-8 error: " + tavro::error_text(std::get<Utf8Error>(e.value));
  }
  // A variant left valueless by an exception matches no case and gives an empty string.
  return {};
}

}  // namespace tavro::opc
