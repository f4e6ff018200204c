// Drives the rewrite of relationship attributes in story XML over arbitrary bytes, with
// an exchange of two ids and an inherited binding of r. Where the reference scan reads
// the XML the rewrite fails only on a value it cannot unescape or locate, and applying the exchange twice must give the
// input back when it holds no references (an escaped id is replaced by its plain
// form, so only then is the rewrite its own inverse). The start-tag value locator is
// run over every tag-shaped line, and its range must lie inside the tag.
#include <cstdint>
#include <string>
#include <string_view>

#include "document/save/story_relationship_rewrite.h"
#include "document/scan/story_identifiers.h"
#include "fuzz_checks.h"

namespace story_relationships_fuzzer {

using namespace tavro;
using namespace tavro::document;

using tavro::fuzzing::check;

const NamespaceScope& inherited_r() {
  static const NamespaceScope scope = {
      {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"}};
  return scope;
}

void exercise_locator(std::string_view line) {
  for (std::string_view name : {"r:id", "id", "r:embed"}) {
    const auto span = find_attribute_value_span(line, name);
    if (span) check(span->begin <= span->end && span->end <= line.size());
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > tavro::fuzzing::kMaxInput) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const RelationshipIdMap exchange = {{"rId1", "rId2"}, {"rId2", "rId1"}};

  auto once = rewrite_story_relationship_attributes(input, exchange, inherited_r());
  if (!once) {
    (void)error_text(once.error());
    // Both read the XML the same way; the rewrite alone unescapes every value and
    // locates what it replaces.
    const std::string text = error_text(once.error());
    if (collect_story_relationship_ids(input, inherited_r()))
      check(text.starts_with("invalid story relationship id: ") ||
            text == "story relationship attribute source was not found");
  } else if (input.find('&') == std::string_view::npos) {
    check(once->size() == input.size());
    auto twice = rewrite_story_relationship_attributes(*once, exchange, inherited_r());
    check(twice.ok());
    check(*twice == input);
  }

  size_t start = 0;
  while (start < input.size()) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    if (input[start] == '<') exercise_locator(input.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}

}  // namespace story_relationships_fuzzer
