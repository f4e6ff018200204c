// Tested by tests/cpp/oxml/field/field_test.cpp.
#include "oxml/field/field.h"

#include <atomic>
#include <utility>

namespace tavro::oxml {
namespace {

std::atomic<uint64_t> g_next_source_id{1};

const Field* nested_of(const FieldArgument& a) {
  const auto* box = std::get_if<Box<Field>>(&a);
  return box == nullptr ? nullptr : &**box;
}

}  // namespace

uint64_t next_field_source_id() { return g_next_source_id.fetch_add(1, std::memory_order_relaxed); }

const FieldInstruction& original_field_instruction(const Field& field) {
  if (const auto* parsed = std::get_if<ParsedFieldSource>(&field.source)) return parsed->original_instruction;
  return std::get<NewFieldSource>(field.source).original_instruction;
}

bool field_source_unchanged(const Field& field) {
  const auto* parsed = std::get_if<ParsedFieldSource>(&field.source);
  if (parsed == nullptr) return false;
  return field.instruction == parsed->original_instruction && field.cached_result == parsed->original_cached_result &&
         field.dirty == parsed->original_dirty && field.legacy_form == parsed->original_legacy_form;
}

FieldInstruction effective_field_instruction(const Field& field) {
  const FieldInstruction& reference = original_field_instruction(field);
  if (field_instructions_equivalent(field.instruction, reference)) {
    if (field.instruction.raw == reference.raw) return field.instruction;
    return parse_field_instruction(field.instruction.raw);
  }
  FieldInstruction copy = field.instruction;
  copy.raw = format_field_instruction(copy);
  return copy;
}

Field new_field_from_instruction(std::string_view text) {
  Field f;
  f.instruction = parse_field_instruction(text);
  f.source = NewFieldSource{f.instruction};
  return f;
}

size_t field_nesting_depth(const Field& field) {
  // An explicit stack: a model built in memory may nest deeper than a read one.
  std::vector<std::pair<const Field*, size_t>> stack{{&field, 1}};
  size_t deepest = 0;
  while (!stack.empty()) {
    const auto [f, depth] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, depth);
    for (const FieldArgument& a : f->instruction.arguments)
      if (const Field* n = nested_of(a)) stack.emplace_back(n, depth + 1);
    for (const FieldSwitch& s : f->instruction.switches)
      if (s.argument)
        if (const Field* n = nested_of(*s.argument)) stack.emplace_back(n, depth + 1);
  }
  return deepest;
}

}  // namespace tavro::oxml
