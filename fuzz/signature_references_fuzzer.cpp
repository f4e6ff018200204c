// Drives the reading side of package signatures over arbitrary bytes: the input is
// scanned as an XML signature, every reference found is tested against a small
// package, and the same bytes stand as the signature part of a signed package for
// the check at open. Each "\n"-separated line is also judged as a part URI and
// cross-checked: a safe URI has none of the forbidden characters, and an escape-free
// safe URI decodes to itself.
#include <cstdint>
#include <string>
#include <string_view>

#include "document/integrity/package_signature.h"
#include "document/integrity/part_uri_safety.h"
#include "document/integrity/signature_references.h"
#include "fuzz_checks.h"

namespace signature_references_fuzzer {

using namespace tavro;
using namespace tavro::document;

using tavro::fuzzing::check;

opc::Package signed_package(std::string_view signature) {
  opc::Package p;
  p.content_types.defaults["sigs"] = std::string(kSignatureOriginContentType);
  p.content_types.defaults["xml"] = std::string(kSignatureContentType);
  p.parts["/word/document.xml"] = "";
  p.parts["/o.sigs"] = "";
  p.parts["/s.xml"] = std::string(signature);
  p.package_relationships.relationships = {
      opc::Relationship{"rId1", "urn:doc", "word/document.xml", std::nullopt},
      opc::Relationship{"rId2", std::string(kSignatureOriginRelationshipType), "o.sigs", std::nullopt}};
  p.relationships_by_part["/o.sigs"].relationships = {
      opc::Relationship{"rId1", std::string(kSignatureRelationshipType), "s.xml", std::nullopt}};
  p.relationships_by_part["/word/document.xml"].relationships = {
      opc::Relationship{"rId1", "urn:x", "a.xml", std::nullopt}};
  return p;
}

void exercise_uri(std::string_view uri) {
  const bool safe = is_safe_part_uri(uri);
  const auto decoded = percent_decode_part_uri(uri);
  if (safe) {
    check(!uri.empty() && uri.find_first_of("#?\\") == std::string_view::npos);
    check(!has_dot_terminated_segment(uri));
    if (uri.find('%') == std::string_view::npos) check(decoded && *decoded == uri);
  }
  if (decoded) check(decoded->size() <= uri.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const opc::Package package = signed_package(input);
  check(inspect_package_signature(package).ok());
  auto references = scan_signature_references(input);
  if (references)
    for (const SignedReference& reference : references.value()) (void)is_signed_reference_covered(package, reference);
  const bool invalidated = detect_invalidated_package_signature(package);
  // Only a dangling reference can invalidate this package, and only a readable scan finds one.
  if (invalidated) check(references.ok());

  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    exercise_uri(input.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}

}  // namespace signature_references_fuzzer
