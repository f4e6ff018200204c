// Corpus check of src/oxml/docprops/core_properties.cpp, app_properties.cpp and
// custom_properties.cpp: every document-property part of the real documents reads,
// writes back with nothing lost (same namespace-resolved tree), and reads again into
// the same model.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "opc/package.h"
#include "opc/package_reader.h"
#include "oxml/docprops/app_properties.h"
#include "oxml/docprops/app_properties_writer.h"
#include "oxml/docprops/core_properties.h"
#include "oxml/docprops/core_properties_writer.h"
#include "oxml/docprops/custom_properties.h"
#include "oxml/docprops/custom_properties_writer.h"
#include "support/corpus_archives.h"
#include "support/xml_tree_dump.h"

namespace tavro {
namespace document_properties_corpus_test {

constexpr std::string_view kCoreType =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
constexpr std::string_view kAppType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
constexpr std::string_view kCustomType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties";

// The part that the first internal package relationship of `type` points to.
std::optional<std::string> property_part(const opc::Package& pkg, std::string_view type) {
  for (const opc::Relationship& r : pkg.package_relationships.relationships) {
    if (r.rel_type != type || (r.target_mode && *r.target_mode != "Internal")) continue;
    return opc::resolve_relationship_target("/", r.target);
  }
  return std::nullopt;
}

// The writers give typed values their canonical spelling (a Boolean 0 becomes
// "false"); that changes no value, so both sides are compared in that spelling.
void canonical_typed_value(std::string_view element, std::string& text) {
  static const std::string kBool = "{" + std::string(oxml::kDocPropsVTypesNamespace) + "}bool";
  if (element == kBool) {
    if (text == "1") text = "true";
    if (text == "0") text = "false";
  }
}

// Reads `bytes`, writes the model, and checks the written part against the source and
// the model read back against the first. Returns a description of the first problem.
template <class Read, class Write>
std::string round_trip(std::string_view bytes, Read read, Write write) {
  auto model = read(bytes);
  if (!model) return "read failed: " + model.error().to_string();
  const std::string written = write(*model);
  const std::string before = tavro::testing::xml_tree_dump(bytes, canonical_typed_value);
  const std::string after = tavro::testing::xml_tree_dump(written, canonical_typed_value);
  if (before != after) {
    // Report the first line that differs, with the element it belongs to.
    size_t i = 0;
    while (i < before.size() && i < after.size() && before[i] == after[i]) ++i;
    const size_t line = before.rfind('\n', i == 0 ? 0 : i - 1);
    const size_t from = line == std::string::npos ? 0 : line + 1;
    const size_t context = before.rfind("start ", from == 0 ? 0 : from - 1);
    return "tree differs at\n  " + before.substr(context == std::string::npos ? 0 : context, 200) +
           "\nwritten\n  " + after.substr(context == std::string::npos ? 0 : context, 200);
  }
  auto again = read(written);
  if (!again) return "reading the written part failed: " + again.error().to_string();
  if (!(*again == *model)) return "model changed after a write and a read";
  return {};
}

TEST(DocumentPropertiesCorpusTest, EveryPropertyPartRoundTrips) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  size_t checked = 0;
  // Packages the reader refuses are the package tests' business.
  for (const tavro::testing::CorpusPackage& corpus : tavro::testing::corpus_packages()) {
    const opc::Package* pkg = &corpus.package;
    const std::filesystem::path& path = corpus.file;
    struct Kind {
      std::string_view type;
      std::string (*check)(std::string_view);
    };
    const Kind kinds[] = {
        {kCoreType,
         [](std::string_view b) {
           return round_trip(b, oxml::read_core_properties_part, oxml::write_core_properties_part);
         }},
        {kAppType,
         [](std::string_view b) {
           return round_trip(b, oxml::read_app_properties_part, oxml::write_app_properties_part);
         }},
        {kCustomType,
         [](std::string_view b) {
           return round_trip(b, oxml::read_custom_properties_part, oxml::write_custom_properties_part);
         }},
    };
    for (const Kind& k : kinds) {
      const auto name = property_part(*pkg, k.type);
      if (!name) continue;
      const auto bytes = opc::part_data(*pkg, *name);
      if (!bytes) continue;
      ++checked;
      const std::string problem = k.check(*bytes);
      EXPECT_TRUE(problem.empty()) << path.filename().string() << " " << *name << ": " << problem;
    }
  }
  EXPECT_GT(checked, 0u);
}

}  // namespace document_properties_corpus_test
}  // namespace tavro
