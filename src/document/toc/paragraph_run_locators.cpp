// Tested by tests/cpp/document/toc/paragraph_run_locators_test.cpp.
#include "document/toc/paragraph_run_locators.h"

#include <functional>
#include <tuple>
#include <variant>

#include "document/toc/toc_field_scope.h"
#include "oxml/body/bookmark_projection.h"
#include "oxml/field/field_assembly.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

// The number of XML runs a model run was read from: the w:r elements of a paired
// complex field, one for anything else.
uint64_t run_locator_xml_width(const oxml::CT_R& run) {
  const oxml::Field* field = oxml::sole_field_of(run);
  if (field == nullptr) return 1;
  const auto* parsed = std::get_if<oxml::ParsedFieldSource>(&field->source);
  if (parsed == nullptr || parsed->form != oxml::FieldForm::Complex) return 1;
  xml::Reader reader(parsed->raw_xml);
  uint64_t runs = 0;
  size_t depth = 0;
  for (;;) {
    auto event = reader.next();
    // A read error ends the count like the end of input does, keeping the runs counted so far.
    if (!event || event->is_eof()) break;
    if (event->is_start()) {
      // Elements at depth 0 are counted whatever their name; their children are not.
      // <w:r><w:t/></w:r><w:r/> gives 2.
      if (depth++ == 0) ++runs;
    } else if (event->is_empty()) {
      if (depth == 0) ++runs;
    } else if (event->is_end() && depth > 0) {
      --depth;
    }
  }
  // At least 1, so the ordinal in the caller advances past every direct run.
  return runs == 0 ? 1 : runs;
}

}  // namespace

// Compares by run ordinal first; the other fields break ties. An absent container sorts before any
// present one.
bool toc_locator_before(const StoryRunLocator& a, const StoryRunLocator& b) {
  return std::tie(a.run_ordinal, a.container_kind, a.container, a.occurrence) <
         std::tie(b.run_ordinal, b.container_kind, b.container, b.occurrence);
}

std::vector<TocRunLocator> collect_paragraph_run_locators(const oxml::CT_P& paragraph) {
  const oxml::RunSequence runs = oxml::paragraph_projected_runs(paragraph);
  std::vector<TocRunLocator> out;
  out.reserve(runs.size());
  const oxml::CT_R* first = paragraph.runs.data();
  const oxml::CT_R* last = first == nullptr ? nullptr : first + paragraph.runs.size();
  // std::less orders pointers into unrelated arrays consistently, which the built-in < does not
  // promise; wrapped runs need not lie in paragraph.runs.
  const std::less<const oxml::CT_R*> before;
  uint64_t ordinal = 0;        // XML direct runs so far
  uint64_t wrapped_here = 0;   // wrapped runs met at this ordinal
  for (const oxml::CT_R* run : runs) {
    const bool direct = first != nullptr && !before(run, first) && before(run, last);
    if (direct) {
      out.push_back({StoryRunLocator{kDirectRun, std::nullopt, ordinal, 0}, run});
      // A plain run, a complex field of 5 w:r and another plain run get ordinals 0, 1 and 6.
      ordinal += run_locator_xml_width(*run);
      wrapped_here = 0;
    } else {
      // Wrapped runs do not advance the ordinal: two of them after the first plain run get ordinal
      // 1 with occurrences 0 and 1.
      out.push_back({StoryRunLocator{kWrapperRun, 0, ordinal, wrapped_here++}, run});
    }
  }
  return out;
}

}  // namespace tavro::document
