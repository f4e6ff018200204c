// Tested by tests/cpp/document/integrity/embedded_error_test.cpp.
#include "document/integrity/embedded_error.h"

namespace tavro::document {

// The views returned refer to string literals, so they stay valid for the whole run. With no
// default case, compilers that warn about unhandled enumerators can point out a new one here.
std::string_view operation_text(EmbeddedOperation operation) {
  switch (operation) {
    case EmbeddedOperation::kInventoryEmbeddedContent:
      return "inventory embedded content";
    case EmbeddedOperation::kResolveEmbeddedContent:
      return "resolve embedded content";
    case EmbeddedOperation::kScanEmbeddedXml:
      return "scan embedded XML";
    case EmbeddedOperation::kInspectPackageSignature:
      return "inspect package signature";
  }
  return "";  // unreachable: every operation is handled above
}

std::string error_text(const EmbeddedError& error) {
  // The view is copied into an owned string to append to; an empty message leaves the text ending
  // in "failed: ".
  std::string out(operation_text(error.operation));
  out += " failed: ";
  out += error.message;
  return out;
}

}  // namespace tavro::document
