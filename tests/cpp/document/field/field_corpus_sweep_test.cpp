// Every field of the body of every corpus document, evaluated as the table-of-contents
// rebuild would (no inputs, fields in document order over one context): the count by
// field name and outcome is printed, and no evaluation may give a result outside what
// the field's evaluator documents.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "document/field/field_evaluation.h"
#include "document/open/load_document.h"
#include "oxml/body/bookmark_projection.h"
#include "oxml/field/field_assembly.h"
#include "support/corpus.h"
#include "field_test_document.h"

namespace tavro::document {
namespace field_corpus_sweep_test {

// The outcome as a class: the variant, and for a diagnostic its message with the
// values that vary (names, switches, numbers) cut off at the first of them.
std::string outcome_class(const FieldEvaluation& e) {
  if (std::holds_alternative<FieldText>(e)) return "text";
  if (std::holds_alternative<DeferredPagination>(e)) return "deferred pagination";
  if (std::holds_alternative<MergeRecordAction>(e)) return "merge record";
  if (!std::holds_alternative<FieldDiagnostic>(e)) return "structured";
  const std::string& m = std::get<FieldDiagnostic>(e).message;
  // Keep the words up to the first that names a value the document supplied.
  static const char* const kStops[] = {" target ", " switch \\", " uses unsupported switch", " input ", "general format ",
                                       " operator "};
  size_t cut = m.size();
  for (const char* stop : kStops) {
    const size_t at = m.find(stop);
    if (at != std::string::npos && at < cut) cut = at + std::string(stop).size();
  }
  return "diagnostic: " + m.substr(0, cut);
}

struct Tally {
  std::map<std::pair<std::string, std::string>, size_t> by_name_and_outcome;
  std::vector<std::string> unexpected;
};

// Every body field in document order, with the paragraph that holds it.
std::vector<std::pair<const oxml::Field*, size_t>> body_fields(const ParagraphSequence& paragraphs) {
  std::vector<std::pair<const oxml::Field*, size_t>> out;
  for (size_t position = 0; position < paragraphs.size(); ++position)
    for (const oxml::CT_R* run : oxml::paragraph_projected_runs(*paragraphs[position]))
      if (const oxml::Field* field = oxml::sole_field_of(*run)) out.emplace_back(field, position);
  return out;
}

void sweep(const std::filesystem::path& path, Tally& tally) {
  auto opened = open_document_from_path(path.string());
  if (!opened) return;  // the open's own tests cover documents that do not open
  const WordDocument& document = *opened;
  const FieldEvaluationInputs inputs;
  FieldEvaluationContext context = build_bookmark_index(document, inputs);
  FieldEvaluationContext again = context.fresh_context();
  const ParagraphSequence paragraphs = build_paragraph_sequence(document.body->body);
  for (const auto& [field, position] : body_fields(paragraphs)) {
    const FieldEvaluation result = evaluate_field(context, *field, paragraphs, position);
    const std::string name = oxml::effective_field_instruction(*field).name;
    ++tally.by_name_and_outcome[{name.empty() ? "(none)" : name, outcome_class(result)}];
    const auto* d = std::get_if<FieldDiagnostic>(&result);
    const bool unexpected = (d != nullptr && (!d->message.ends_with(", stored display retained") ||
                                              d->message.find("non-text result") != std::string::npos)) ||
                            !context.frames.empty();
    if (unexpected) tally.unexpected.push_back(path.filename().string() + ": " + field_test::shown(result));
    // A second context over the same index sees the same document the same way.
    if (evaluate_field(again, *field, paragraphs, position) != result)
      tally.unexpected.push_back(path.filename().string() + ": differs in a fresh context: " + field_test::shown(result));
  }
}

TEST(FieldCorpusSweep, EveryBodyFieldEvaluates) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  Tally tally;
  size_t documents = 0;
  for (const auto& entry : std::filesystem::directory_iterator(*tavro::testing::corpus_dir())) {
    if (entry.path().extension() != ".docx") continue;
    ++documents;
    sweep(entry.path(), tally);
  }
  size_t fields = 0;
  std::cout << "field evaluation over " << documents << " corpus documents:\n";
  for (const auto& [key, count] : tally.by_name_and_outcome) {
    std::cout << "  " << key.first << " | " << key.second << " | " << count << "\n";
    fields += count;
  }
  std::cout << "  total fields: " << fields << "\n";
  EXPECT_GT(fields, 0u);
  for (const std::string& u : tally.unexpected) ADD_FAILURE() << u;
}

}  // namespace field_corpus_sweep_test
}  // namespace tavro::document
