// Tested by tests/cpp/oxml/field/field_instruction_test.cpp.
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

FieldInstruction instruction_as_read(const FieldInstruction& instruction) {
  const auto outline = [](const FieldArgument& a) -> FieldArgument {
    const Field* n = nested_of(a);
    if (n == nullptr) return a;
    Field out;
    out.instruction = instruction_as_read(n->instruction);
    ParsedFieldSource id_only;
    if (const auto* p = std::get_if<ParsedFieldSource>(&n->source)) id_only.source_id = p->source_id;
    out.source = std::move(id_only);
    return Box<Field>(std::move(out));
  };
  FieldInstruction out;
  out.raw = instruction.raw;
  out.name = instruction.name;
  for (const FieldArgument& a : instruction.arguments) out.arguments.push_back(outline(a));
  for (const FieldSwitch& s : instruction.switches)
    out.switches.push_back(FieldSwitch{s.name, s.argument ? std::optional<FieldArgument>(outline(*s.argument)) : std::nullopt});
  return out;
}

namespace {

bool matches_as_read(const FieldArgument& current, const FieldArgument& as_read) {
  const Field* n = nested_of(current);
  const Field* o = nested_of(as_read);
  if ((n == nullptr) != (o == nullptr)) return false;
  if (n == nullptr) return current == as_read;
  const auto* p = std::get_if<ParsedFieldSource>(&n->source);
  return p != nullptr && p->source_id == std::get<ParsedFieldSource>(o->source).source_id &&
         field_source_unchanged(*n);
}

}  // namespace

bool field_source_unchanged(const Field& field) {
  const auto* parsed = std::get_if<ParsedFieldSource>(&field.source);
  if (parsed == nullptr) return false;
  const FieldInstruction& a = field.instruction;
  const FieldInstruction& b = parsed->original_instruction;
  if (a.raw != b.raw || a.name != b.name || a.arguments.size() != b.arguments.size() ||
      a.switches.size() != b.switches.size())
    return false;
  for (size_t i = 0; i < a.arguments.size(); ++i)
    if (!matches_as_read(a.arguments[i], b.arguments[i])) return false;
  for (size_t i = 0; i < a.switches.size(); ++i) {
    if (a.switches[i].name != b.switches[i].name ||
        a.switches[i].argument.has_value() != b.switches[i].argument.has_value())
      return false;
    if (a.switches[i].argument && !matches_as_read(*a.switches[i].argument, *b.switches[i].argument)) return false;
  }
  return field.cached_result == parsed->original_cached_result && field.dirty == parsed->original_dirty &&
         field.legacy_form == parsed->original_legacy_form;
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
