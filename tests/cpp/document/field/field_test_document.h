// Small documents for the field evaluation tests: paragraphs of text runs with
// bookmark markers and styles, built in memory.
#ifndef TAVRO_TESTS_CPP_DOCUMENT_FIELD_FIELD_TEST_DOCUMENT_H_
#define TAVRO_TESTS_CPP_DOCUMENT_FIELD_FIELD_TEST_DOCUMENT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/field/field_evaluation.h"
#include "document/field/field_evaluation_context.h"
#include "document/field/field_evaluation_result.h"
#include "document/model/word_document.h"
#include "oxml/body/run.h"
#include "oxml/field/field.h"

namespace tavro::document::field_test {

// A paragraph of one run per text, with an optional paragraph style reference.
inline oxml::CT_P paragraph(std::vector<std::string> runs, std::optional<std::string> style = std::nullopt) {
  oxml::CT_P p;
  for (std::string& r : runs) p.runs.push_back(oxml::new_text_run(std::move(r)));
  if (style) {
    oxml::CT_PPr ppr;
    ppr.style_id = std::move(style);
    p.properties = std::move(ppr);
  }
  return p;
}

// Adds a bookmark marker standing before run `run` of the paragraph.
inline void mark(oxml::CT_P& p, bool start, std::optional<int32_t> id, size_t run,
                 std::optional<std::string> name = std::nullopt) {
  oxml::BookmarkMarker m;
  m.start = start;
  m.id = id;
  m.name = std::move(name);
  m.run_index = run;
  m.projected_run_index = run;
  p.bookmark_markers.push_back(std::move(m));
}

// A field as a reader gives it: parsed from `instruction`, showing `stored`.
inline oxml::Field read_field(std::string_view instruction, std::string stored) {
  oxml::Field f = oxml::new_field_from_instruction(instruction);
  oxml::ParsedFieldSource source;
  source.original_instruction = f.instruction;
  source.original_cached_result = stored;
  f.cached_result = std::move(stored);
  f.source = std::move(source);
  return f;
}

// A run holding one field.
inline oxml::CT_R field_run(oxml::Field f) {
  oxml::CT_R r;
  r.content.emplace_back(Box<oxml::Field>(std::move(f)));
  return r;
}

inline WordDocument document_of(std::vector<oxml::CT_P> paragraphs) {
  WordDocument document;
  for (oxml::CT_P& p : paragraphs) document.body.edit().body.items.emplace_back(std::move(p));
  return document;
}

inline oxml::CT_Style paragraph_style(std::string id, std::optional<std::string> name,
                                      std::optional<uint32_t> outline = std::nullopt,
                                      std::optional<uint32_t> num_id = std::nullopt) {
  oxml::CT_Style s;
  s.style_id = std::move(id);
  s.name = std::move(name);
  if (outline || num_id) {
    oxml::CT_PPr ppr;
    ppr.outline_lvl = outline;
    ppr.num_id = num_id;
    s.paragraph_properties = std::move(ppr);
  }
  return s;
}

// The text of a result, the message of a diagnostic, or the name of another variant.
inline std::string shown(const FieldEvaluation& e) {
  if (const auto* t = std::get_if<FieldText>(&e)) return t->text;
  if (const auto* d = std::get_if<FieldDiagnostic>(&e)) return d->message;
  if (std::holds_alternative<DeferredPagination>(e)) return "<deferred>";
  if (std::holds_alternative<MergeRecordAction>(e)) return "<merge record>";
  return "<other>";
}

// A field from text and nested fields, in order, recorded as read.
inline oxml::Field nested_field(std::vector<oxml::FieldInstructionPart> parts) {
  auto [instruction, order] = oxml::parse_field_instruction_parts(std::move(parts));
  oxml::Field f;
  f.instruction = instruction;
  f.nested_order = std::move(order);
  // As a reader records it: the nested fields outlined, so that the record does not
  // double the model at every level.
  oxml::ParsedFieldSource source;
  source.original_instruction = oxml::instruction_as_read(instruction);
  f.source = std::move(source);
  return f;
}

inline oxml::FieldInstructionPart part(oxml::Field f) { return Box<oxml::Field>(std::move(f)); }
inline oxml::FieldInstructionPart part(std::string_view text) { return std::string(text); }

// A document, its inputs and one context over them, evaluating fields as if they
// stood in paragraph `position`.
struct Evaluation {
  explicit Evaluation(WordDocument d, FieldEvaluationInputs i = {})
      : document(std::move(d)), inputs(std::move(i)), context(build_bookmark_index(document, inputs)),
        paragraphs(build_paragraph_sequence(document.body->body)) {}
  Evaluation(const Evaluation&) = delete;

  FieldEvaluation evaluate(const oxml::Field& f, size_t position = 0) {
    return evaluate_field(context, f, paragraphs, position);
  }
  std::string run(std::string_view instruction, size_t position = 0) {
    return shown(evaluate(oxml::new_field_from_instruction(instruction), position));
  }

  WordDocument document;
  FieldEvaluationInputs inputs;
  FieldEvaluationContext context;
  ParagraphSequence paragraphs;
};

}  // namespace tavro::document::field_test

#endif  // TAVRO_TESTS_CPP_DOCUMENT_FIELD_FIELD_TEST_DOCUMENT_H_
