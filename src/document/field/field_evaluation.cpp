// Tested by tests/cpp/document/field/field_evaluation_test.cpp.
//
// The frame of evaluation is a post-order walk over the nested fields with an explicit
// stack of pending fields, one evaluation frame each: a pending field hands out its
// nested fields one at a time, and when it has none left, its own evaluator runs over
// the results its frame gathered; the result goes into the parent's frame, or back to
// the caller for the outermost field.
#include "document/field/field_evaluation.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "document/field/detail/instruction_lookup.h"
#include "document/field/detail/pending_field_evaluators.h"
#include "document/field/document_info_fields.h"
#include "document/field/field_comparison.h"
#include "document/field/field_format_switches.h"
#include "document/field/field_validation.h"
#include "document/field/formula.h"
#include "document/field/input_fields.h"
#include "document/field/merge_field.h"
#include "document/field/merge_record.h"
#include "document/field/reference_fields.h"
#include "document/field/sequence_field.h"
#include "oxml/field/nested_field_writer.h"

namespace tavro::document {
namespace {

// Computes a field's value from its instruction and its nested fields' results. evaluate_field
// drives the walk; finish_field checks each instruction, picks the evaluator by name and applies
// the format switches to a text result. Evaluators read their arguments back through
// evaluate_nested_field, which looks in the last entry of context.frames, so that entry must
// belong to the field being finished. Counters and the merge cursor also live in the context,
// which makes the order of evaluation part of the result.
struct PendingField {
  const oxml::Field* identity = nullptr;  // where its result goes in the parent's frame
  // Held through a pointer so that `instruction` keeps its target when the PendingField is moved,
  // as happens when the pending vector grows.
  std::unique_ptr<const oxml::FieldInstruction> copy;  // the effective instruction, when
                                                       // it is not the field's own
  const oxml::FieldInstruction* instruction = nullptr;  // the effective instruction
  std::vector<const oxml::Field*> nested;  // in evaluation order
  size_t next = 0;                        // the first nested field not yet handed out
};

// The field's effective instruction is nearly always its own, unchanged since it was
// read: then it is used in place, because a copy at every level of nesting would cost
// the square of the nesting depth.
PendingField pending_field(const oxml::Field& field) {
  PendingField p;
  p.identity = &field;
  const oxml::FieldInstruction& original = oxml::original_field_instruction(field);
  const bool equivalent = oxml::field_instructions_equivalent(field.instruction, original);
  // Equivalence alone is not enough to use the instruction in place: an equivalent one whose raw
  // text differs still goes through effective_field_instruction.
  if (equivalent && field.instruction.raw == original.raw) {
    p.instruction = &field.instruction;
  } else {
    p.copy = std::make_unique<const oxml::FieldInstruction>(oxml::effective_field_instruction(field));
    p.instruction = p.copy.get();
  }
  // Collected from the effective instruction, so it must follow the choice above; the pointers may
  // lead into `copy`, which lives as long as the PendingField.
  p.nested = oxml::collect_nested_fields_in_order(field.nested_order, *p.instruction, equivalent);
  return p;
}

// The texts of the first `count` arguments, or the first failure.
Result<std::vector<std::string>, FieldError> argument_texts(FieldEvaluationContext& context,
                                                            const oxml::FieldInstruction& instruction, size_t count,
                                                            const ParagraphSequence& paragraphs, size_t position) {
  std::vector<std::string> texts;
  // Fewer arguments than `count` is no error here: two arguments with a count of 3 give two texts.
  // A caller that indexes the result relies on the operand count having been checked first.
  for (size_t i = 0; i < count && i < instruction.arguments.size(); ++i) {
    TAVRO_ASSIGN_OR_RETURN(std::string text,
                           evaluate_nested_field(context, instruction.arguments[i], paragraphs, position));
    texts.push_back(std::move(text));
  }
  return texts;
}

// Reads five arguments: 0 to 2 make the condition, 3 is the result when it holds and 4 when it
// does not. The indexing relies on validate_field_instruction having run first.
FieldEvaluation evaluate_if_field(FieldEvaluationContext& context, const oxml::FieldInstruction& instruction,
                                  const ParagraphSequence& paragraphs, size_t position) {
  // Failures are kept beside the texts instead of returned at once, because a failure in the
  // branch not taken must not spoil the field: if the condition holds, an error in argument 4 is
  // never looked at.
  std::vector<Result<std::string, FieldError>> parts;
  for (const oxml::FieldArgument& a : instruction.arguments)
    parts.push_back(evaluate_nested_field(context, a, paragraphs, position));
  // The first failing part of the condition, in argument order, gives the diagnostic.
  for (size_t i = 0; i < 3; ++i)
    if (!parts[i]) return field_diagnostic(parts[i].error());
  const Result<bool, FieldError> holds = evaluate_field_condition("IF", *parts[0], *parts[1], *parts[2]);
  if (!holds) return field_diagnostic(holds.error());
  return field_text_or_diagnostic(parts[*holds ? 3 : 4]);
}

FieldEvaluation evaluate_formula_field(FieldEvaluationContext& context, const oxml::FieldInstruction& instruction,
                                       const ParagraphSequence& paragraphs, size_t position) {
  // Arguments are resolved in order and the length is checked as each one is added, so
  // that an over-long text fails before a later argument's failure is seen.
  std::vector<std::string> texts;
  size_t length = 0;
  for (const oxml::FieldArgument& argument : instruction.arguments) {
    auto text = evaluate_nested_field(context, argument, paragraphs, position);
    if (!text) return field_diagnostic(text.error());
    // Counts one separator byte between texts: "1", "+", "2" bring the length to 1, 3 and then 5.
    // Nothing is added while the length is still 0. A total equal to kMaxFormulaBytes passes.
    length += (length == 0 ? 0 : 1) + text->size();
    if (length > kMaxFormulaBytes) return field_diagnostic(FieldError::of(FieldErrorKind::FormulaLength));
    texts.push_back(std::move(*text));
  }
  // The views borrow from `texts`, which must not change from here on.
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  const auto formula = build_formula_text(views);
  if (!formula) return field_diagnostic(formula.error());
  return field_text_or_diagnostic(evaluate_formula(*formula));
}

// The match is exact, case included. No match lets dispatch_field go on to the remaining names.
std::optional<MergeRecordKind> merge_record_kind(std::string_view name) {
  for (const MergeRecordKind k : {MergeRecordKind::Next, MergeRecordKind::NextIf, MergeRecordKind::SkipIf,
                                  MergeRecordKind::MergeRec, MergeRecordKind::MergeSeq})
    if (merge_record_field_name(k) == name) return k;
  return std::nullopt;
}

FieldEvaluation evaluate_merge_record_field(FieldEvaluationContext& context, MergeRecordKind kind,
                                            const oxml::FieldInstruction& instruction,
                                            const ParagraphSequence& paragraphs, size_t position) {
  // Stays false for the kinds that take no condition. For NextIf and SkipIf it may hold an error,
  // which is handed to evaluate_merge_record instead of being returned here.
  Result<bool, FieldError> condition = false;
  if (kind == MergeRecordKind::NextIf || kind == MergeRecordKind::SkipIf) {
    const auto texts = argument_texts(context, instruction, 3, paragraphs, position);
    condition = texts ? evaluate_field_condition(instruction.name, (*texts)[0], (*texts)[1], (*texts)[2])
                      : Result<bool, FieldError>(Err(texts.error()));
  }
  // Empty until a merge record field has stored a cursor in this context; later fields carry on
  // from the stored one.
  std::optional<MergeCursor> cursor;
  if (const auto found = context.merge_cursors.find(kMainStory); found != context.merge_cursors.end())
    cursor = found->second;
  const auto action = evaluate_merge_record(kind, context.inputs, cursor, condition);
  // Stored before `action` is checked, so a cursor left set by the call is kept even when the
  // field itself ends in a diagnostic.
  if (cursor) context.merge_cursors.insert_or_assign(std::string(kMainStory), *cursor);
  if (!action) return field_diagnostic(action.error());
  return *action;
}

// The evaluator of the field's name, after the common checks.
FieldEvaluation dispatch_field(FieldEvaluationContext& context, const oxml::FieldInstruction& instruction,
                               const ParagraphSequence& paragraphs, size_t position) {
  const std::string& name = instruction.name;
  const FieldEvaluationInputs& inputs = context.inputs;
  if (name == "=") return evaluate_formula_field(context, instruction, paragraphs, position);
  if (name == "IF") return evaluate_if_field(context, instruction, paragraphs, position);
  if (name == "TC") return detail::dispatch_tc_field(context, instruction, paragraphs, position);
  if (name == "REF") return field_text_or_diagnostic(evaluate_ref_field(context, instruction, position));
  if (name == "SEQ") return field_text_or_diagnostic(evaluate_seq_field(context, instruction, paragraphs, position));
  if (name == "TOC") return detail::dispatch_toc_field(context, instruction, paragraphs, position);
  // Page numbers need layout, so these give a marker that passes through the format switches
  // untouched.
  if (name == "PAGE" || name == "NUMPAGES") return DeferredPagination{};
  if (name == "DATE" || name == "TIME") return field_text_or_diagnostic(evaluate_date_time_field(inputs, instruction));
  if (const auto kind = merge_record_kind(name))
    return evaluate_merge_record_field(context, *kind, instruction, paragraphs, position);
  if (name == "AUTHOR") return field_text_or_diagnostic(evaluate_author_field(context.document));
  // Success here is not a text, so the result is unwrapped by hand instead of through
  // field_text_or_diagnostic.
  if (name == "PAGEREF") {
    const auto deferred = evaluate_pageref_field(context, instruction);
    if (!deferred) return field_diagnostic(deferred.error());
    return *deferred;
  }
  if (name == "STYLEREF")
    return field_text_or_diagnostic(evaluate_styleref_field(context, instruction, paragraphs, position));
  if (name == "FILENAME") return field_text_or_diagnostic(evaluate_filename_field(inputs, instruction));
  if (name == "MERGEFIELD") return field_text_or_diagnostic(evaluate_mergefield_field(inputs, instruction));
  if (name == "DOCPROPERTY") return field_text_or_diagnostic(evaluate_docproperty_field(context.document, instruction));
  if (name == "DOCVARIABLE") return field_text_or_diagnostic(evaluate_docvariable_field(context.document, instruction));
  if (name == "INCLUDETEXT") return field_text_or_diagnostic(evaluate_includetext_field(inputs, instruction));
  if (name == "MERGEBARCODE" || name == "DISPLAYBARCODE")
    return detail::dispatch_barcode_field(context, instruction, paragraphs, position);
  return field_diagnostic(FieldError::of_field(FieldErrorKind::FieldUnsupported, name));
}

// The common checks, the evaluator and the format switches of a field whose nested
// fields are all in the top frame.
FieldEvaluation finish_field(FieldEvaluationContext& context, const oxml::FieldInstruction& instruction,
                             const ParagraphSequence& paragraphs, size_t position) {
  // A failed check stops only this field's own evaluator. Its nested fields have already run, and
  // their effects on the context remain.
  if (const auto checked = validate_field_instruction(instruction); !checked) return field_diagnostic(checked.error());
  FieldEvaluation result = dispatch_field(context, instruction, paragraphs, position);
  // Diagnostics, deferred page numbers and other results without text skip the format switches.
  if (const auto* text = std::get_if<FieldText>(&result)) {
    return field_text_or_diagnostic(apply_field_format_switches(instruction, text->text, context.inputs.date_time));
  }
  return result;
}

FieldEvaluation nesting_too_deep() { return field_diagnostic(FieldError::of(FieldErrorKind::FieldNestingDepth)); }

}  // namespace

FieldEvaluation evaluate_field(FieldEvaluationContext& context, const oxml::Field& field,
                               const ParagraphSequence& paragraphs, size_t position) {
  // The frames may already hold outer fields when evaluate_nested_field calls back in, so the
  // limit covers the whole chain and not just this walk.
  if (context.frames.size() >= oxml::kMaxFieldNestingDepth) return nesting_too_deep();
  std::vector<PendingField> pending;
  pending.push_back(pending_field(field));
  // `pending` and the frames grow and shrink together, which keeps the last frame that of
  // `pending.back()`.
  context.frames.emplace_back();
  while (true) {
    PendingField& top = pending.back();
    if (top.next < top.nested.size()) {
      // `next` advances before anything is pushed, since push_back may move the elements and leave
      // `top` dangling; each path that pushes therefore continues at once.
      const oxml::Field* nested = top.nested[top.next++];
      // A field that already has a result in this frame is not run again, or a SEQ would count
      // twice.
      if (context.frames.back().count(nested) != 0) continue;
      // With a limit of 64, a field met while 63 frames are open still gets the last one; with 64
      // open it gets the diagnostic, and its own nested fields are not visited.
      if (context.frames.size() >= oxml::kMaxFieldNestingDepth) {
        context.frames.back().emplace(nested, nesting_too_deep());
        continue;
      }
      pending.push_back(pending_field(*nested));
      context.frames.emplace_back();
      continue;
    }
    FieldEvaluation result = finish_field(context, *top.instruction, paragraphs, position);
    // Copied out because pop_back destroys `top`. The frame must go first too, so that the last
    // frame is the parent's when the result is stored.
    const oxml::Field* identity = top.identity;
    context.frames.pop_back();
    pending.pop_back();
    // The frames are back to the number they had on entry, so a caller with its own frame open
    // finds it last again.
    if (pending.empty()) return result;
    context.frames.back().insert_or_assign(identity, std::move(result));
  }
}

Result<std::string, FieldError> evaluate_nested_field(FieldEvaluationContext& context,
                                                      const oxml::FieldArgument& argument,
                                                      const ParagraphSequence& paragraphs, size_t position) {
  if (const auto* text = std::get_if<std::string>(&argument)) return *text;
  // The Field's address is the key, so it must be the same object the walk stored the result
  // under.
  const oxml::Field* nested = &*std::get<Box<oxml::Field>>(argument);
  auto found = context.frames.back().find(nested);
  if (found == context.frames.back().end()) {
    FieldEvaluation result = evaluate_field(context, *nested, paragraphs, position);
    // The last frame is looked up afresh because evaluate_field pushed and popped frames, which
    // can move them. Storing the result lets a second request for the same argument reuse it.
    found = context.frames.back().insert_or_assign(nested, std::move(result)).first;
  }
  const FieldEvaluation& result = found->second;
  if (const auto* text = std::get_if<FieldText>(&result)) return text->text;
  if (std::holds_alternative<DeferredPagination>(result)) return Err(FieldError::of(FieldErrorKind::NestedDeferred));
  // The nested message is carried whole, so a failure several levels down is wrapped once more at
  // each level it passes.
  if (const auto* d = std::get_if<FieldDiagnostic>(&result))
    return Err(FieldError::with(FieldErrorKind::NestedUnresolved, d->message));
  return Err(FieldError::of(FieldErrorKind::NestedNonText));
}

// Walks the instructions without evaluating anything, so counters and cursors are untouched and no
// context is needed.
bool field_needs_paragraph_numbers(const oxml::Field& field) {
  std::vector<PendingField> stack;
  stack.push_back(pending_field(field));
  while (!stack.empty()) {
    // Moved out before the pushes below, which may reallocate the stack; `instruction` stays valid
    // because it points to the field or to the heap copy.
    PendingField p = std::move(stack.back());
    stack.pop_back();
    const oxml::FieldInstruction& i = *p.instruction;
    // A REF that fails the checks never reaches its evaluator, so its switches do not count, but
    // its nested fields are still searched.
    if (i.name == "REF" && validate_field_instruction(i) &&
        (detail::first_switch(i, "n") != nullptr || detail::first_switch(i, "r") != nullptr ||
         detail::first_switch(i, "w") != nullptr))
      return true;
    // Pushed in reverse so that the first nested field is popped first.
    for (auto n = p.nested.rbegin(); n != p.nested.rend(); ++n) stack.push_back(pending_field(**n));
  }
  return false;
}

}  // namespace tavro::document
