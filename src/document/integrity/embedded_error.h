// The error of the package inventory, part-reference checks and signature inspection.
// Tested by tests/cpp/document/integrity/embedded_error_test.cpp.
//
// Every failure of these checks names the operation that was under way and carries a
// message; its one text form is "{operation} failed: {message}". Callers get it as it
// is: there is no document-level error type above it yet.
//
//   EmbeddedError e{EmbeddedOperation::kResolveEmbeddedContent, "/x.xml: required part is missing"};
//   error_text(e);  // "resolve embedded content failed: /x.xml: required part is missing"
#ifndef TAVRO_DOCUMENT_INTEGRITY_EMBEDDED_ERROR_H_
#define TAVRO_DOCUMENT_INTEGRITY_EMBEDDED_ERROR_H_

#include <string>
#include <string_view>

namespace tavro::document {

// The operation during which a check failed; each has one fixed text.
enum class EmbeddedOperation {
  kInventoryEmbeddedContent,  // "inventory embedded content": signature structure, content types
  kResolveEmbeddedContent,    // "resolve embedded content": ids, internal targets, required parts
  kScanEmbeddedXml,           // "scan embedded XML": attributes of embedded start tags
  kInspectPackageSignature,   // "inspect package signature": references inside signature XML
};

std::string_view operation_text(EmbeddedOperation operation);

struct EmbeddedError {
  EmbeddedOperation operation = EmbeddedOperation::kInventoryEmbeddedContent;
  std::string message;  // already formatted with its names and ids
  friend bool operator==(const EmbeddedError&, const EmbeddedError&) = default;
};

// "{operation} failed: {message}".
std::string error_text(const EmbeddedError& error);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_INTEGRITY_EMBEDDED_ERROR_H_
