// Takes the input as the main part of a package and checks that the identifier
// inventory an open builds, which skips its pass over a main part the body reader
// accepted when name searches show nothing to scan, equals the one of the full pass:
// the same registries or the same failure text, and the same scan of the main part.
#include <cstdint>
#include <string>
#include <string_view>

#include "document/ids/identifier_inventory.h"
#include "document/ids/relationship_types.h"
#include "fuzz_checks.h"
#include "oxml/body/document_part.h"

namespace identifier_scan_fuzzer {

using namespace tavro;

constexpr std::string_view kMainPartName = "/word/document.xml";

opc::Package package_around(std::string_view main) {
  opc::Package package;
  package.parts[std::string(kMainPartName)] = std::string(main);
  package.package_relationships.relationships.push_back(
      opc::Relationship{"rId1", std::string(document::kOfficeDocumentRelationshipType), "word/document.xml", {}});
  return package;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > tavro::fuzzing::kMaxInput) return 0;
  const opc::Package package = package_around(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view main = *opc::part_data(package, kMainPartName);
  if (!oxml::read_document_part(main)) return 0;
  document::MainPartScan exact_scan;
  document::MainPartScan open_scan;
  const auto exact = document::build_story_identifier_inventory(package, &exact_scan);
  const auto at_open = document::build_story_identifier_inventory(package, &open_scan, main);
  tavro::fuzzing::check(exact.ok() == at_open.ok());
  if (exact.ok()) {
    tavro::fuzzing::check(*exact == *at_open);
  } else {
    tavro::fuzzing::check(error_text(exact.error()) == error_text(at_open.error()));
  }
  tavro::fuzzing::check(exact_scan.read_whole == open_scan.read_whole);
  tavro::fuzzing::check(exact_scan.paragraph_section_tags == open_scan.paragraph_section_tags);
  return 0;
}

}  // namespace identifier_scan_fuzzer
