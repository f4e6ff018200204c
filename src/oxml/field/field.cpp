// Tested by tests/cpp/oxml/field/field_instruction_test.cpp.
#include "oxml/field/field.h"

#include <atomic>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tavro::oxml {
namespace {

// Copies, compares and destroys fields that hold other fields, and settles whether a field still
// matches what was read and which instruction is to be written for it. A field carries two
// instructions, the current one and the one its source records; both can hold nested fields, so
// the level functions treat them alike and queue the nested fields they meet. The test for an
// unchanged field pairs each nested field with its outline in the record by source id, so that
// record must have the shape instruction_as_read gives it.
std::atomic<uint64_t> g_next_source_id{1};

// The argument keeps ownership: the pointer lasts only until the argument is reassigned or
// destroyed. Text gives null.
const Field* nested_of(const FieldArgument& a) {
  const auto* box = std::get_if<Box<Field>>(&a);
  return box == nullptr ? nullptr : &**box;
}

}  // namespace

// Copying, comparing and destroying walk a field's nested fields with a work list: each
// step handles one field's own members and hands its nested fields on, so no call
// nests inside another over the depth of the fields.
namespace {

// Calls `visit` with every argument slot of `instruction` (positional and switch
// arguments) that holds a nested field.
template <class Instruction, class Visit>
void for_each_nested_field_slot(Instruction& instruction, Visit visit) {
  // `visit` may replace the value in a slot, as detaching does, but must not resize the lists
  // being walked.
  for (auto& a : instruction.arguments)
    if (std::holds_alternative<Box<Field>>(a)) visit(a);
  for (auto& s : instruction.switches)
    if (s.argument && std::holds_alternative<Box<Field>>(*s.argument)) visit(*s.argument);
}

// The result is const when `field` is. It refers into field.source, so assigning a new source
// leaves an earlier reference dangling.
template <class F>
auto& recorded_instruction(F& field) {
  if (auto* parsed = std::get_if<ParsedFieldSource>(&field.source)) return parsed->original_instruction;
  return std::get<NewFieldSource>(field.source).original_instruction;
}

using FieldCopyWork = std::vector<std::pair<const Field*, Field*>>;

// `to` gets `from`'s text, name and text arguments; each nested field becomes an empty
// Field for the work list to fill.
void copy_instruction_level(const FieldInstruction& from, FieldInstruction& to, FieldCopyWork& work) {
  to.raw = from.raw;
  to.name = from.name;
  const auto copy_argument = [&](const FieldArgument& a) -> FieldArgument {
    const auto* nested = std::get_if<Box<Field>>(&a);
    if (nested == nullptr) return std::get<std::string>(a);
    Box<Field> slot{Field()};
    work.emplace_back(&**nested, &*slot);  // the Field stays where it is when the Box moves
    return FieldArgument(std::move(slot));
  };
  to.arguments.clear();
  to.arguments.reserve(from.arguments.size());
  for (const FieldArgument& a : from.arguments) to.arguments.push_back(copy_argument(a));
  to.switches.clear();
  to.switches.reserve(from.switches.size());
  for (const FieldSwitch& s : from.switches)
    to.switches.push_back(
        FieldSwitch{s.name, s.argument ? std::optional<FieldArgument>(copy_argument(*s.argument)) : std::nullopt});
}

// Fills one level. The nested fields of `to` stay default-made until the caller takes their pairs
// off `work`.
void copy_field_level(const Field& from, Field& to, FieldCopyWork& work) {
  to.cached_result = from.cached_result;
  to.dirty = from.dirty;
  to.legacy_form = from.legacy_form;
  to.legacy_form_parse_error = from.legacy_form_parse_error;
  to.nested_order = from.nested_order;
  copy_instruction_level(from.instruction, to.instruction, work);
  if (const auto* parsed = std::get_if<ParsedFieldSource>(&from.source)) {
    ParsedFieldSource source;
    source.source_id = parsed->source_id;
    source.form = parsed->form;
    source.raw_xml = parsed->raw_xml;
    source.original_cached_result = parsed->original_cached_result;
    source.cached_segments = parsed->cached_segments;
    source.original_dirty = parsed->original_dirty;
    source.original_legacy_form = parsed->original_legacy_form;
    source.word_prefixes = parsed->word_prefixes;
    to.source = std::move(source);
  } else {
    to.source = NewFieldSource{};
  }
  // This has to follow the assignment of to.source: only then do both sides hold the same
  // alternative, and a target pointer queued earlier would point into a record that the assignment
  // replaces.
  copy_instruction_level(recorded_instruction(from), recorded_instruction(to), work);
}

using FieldCompareWork = std::vector<std::pair<const Field*, const Field*>>;

// True means no difference was found at this level; for two nested fields the verdict is still
// open until their pair on `work` has been compared.
bool argument_level_equal(const FieldArgument& a, const FieldArgument& b, FieldCompareWork& work) {
  // Equal indexes guarantee that the std::get calls on `b` below find the alternative that `a`
  // holds.
  if (a.index() != b.index()) return false;
  if (const auto* nested = std::get_if<Box<Field>>(&a)) {
    work.emplace_back(&**nested, &*std::get<Box<Field>>(b));
    return true;
  }
  return std::get<std::string>(a) == std::get<std::string>(b);
}

bool instruction_level_equal(const FieldInstruction& a, const FieldInstruction& b, FieldCompareWork& work) {
  if (a.raw != b.raw || a.name != b.name || a.arguments.size() != b.arguments.size() ||
      a.switches.size() != b.switches.size())
    return false;
  for (size_t i = 0; i < a.arguments.size(); ++i)
    if (!argument_level_equal(a.arguments[i], b.arguments[i], work)) return false;
  for (size_t i = 0; i < a.switches.size(); ++i) {
    const FieldSwitch& x = a.switches[i];
    const FieldSwitch& y = b.switches[i];
    if (x.name != y.name || x.argument.has_value() != y.argument.has_value()) return false;
    if (x.argument && !argument_level_equal(*x.argument, *y.argument, work)) return false;
  }
  return true;
}

bool field_level_equal(const Field& a, const Field& b, FieldCompareWork& work) {
  if (a.cached_result != b.cached_result || a.dirty != b.dirty || a.legacy_form != b.legacy_form ||
      a.legacy_form_parse_error != b.legacy_form_parse_error || a.nested_order != b.nested_order ||
      a.source.index() != b.source.index())
    return false;
  // The index check above makes `b` a Parsed source too. A New source has nothing besides its
  // instruction, which the return statement compares.
  if (const auto* parsed = std::get_if<ParsedFieldSource>(&a.source))
    if (!parsed->equal_but_instruction(std::get<ParsedFieldSource>(b.source))) return false;
  return instruction_level_equal(a.instruction, b.instruction, work) &&
         instruction_level_equal(recorded_instruction(a), recorded_instruction(b), work);
}

// Moves the nested fields of `field` onto `pending`, leaving text in their slots.
void detach_nested_fields(Field& field, std::vector<Box<Field>>& pending) {
  const auto detach = [&](FieldArgument& slot) {
    // The Box has to leave before the slot becomes text, since that assignment destroys whatever
    // the slot still holds.
    pending.push_back(std::move(std::get<Box<Field>>(slot)));
    slot = std::string();
  };
  for_each_nested_field_slot(field.instruction, detach);
  for_each_nested_field_slot(recorded_instruction(field), detach);
}

}  // namespace

// With A holding B and B holding C, copying A queues B and copying B queues C, so the list grows
// with the nesting while the call depth stays the same.
Field::Field(const Field& other) {
  FieldCopyWork work;
  copy_field_level(other, *this, work);
  while (!work.empty()) {
    const auto [from, to] = work.back();
    work.pop_back();
    copy_field_level(*from, *to, work);
  }
}

Field& Field::operator=(const Field& other) {
  // The copy is finished before anything here is replaced. An exception while copying leaves this
  // field as it was, and `other` may even be nested inside this field, because it is read before
  // its owner lets go of it.
  if (this != &other) *this = Field(other);
  return *this;
}

Field::~Field() {
  std::vector<Box<Field>> pending;
  detach_nested_fields(*this, pending);
  while (!pending.empty()) {
    // Each field is emptied of its nested fields before it goes, so its own destructor
    // finds none.
    Box<Field> next = std::move(pending.back());
    pending.pop_back();
    detach_nested_fields(*next, pending);
  }
}

bool operator==(const Field& a, const Field& b) {
  FieldCompareWork work{{&a, &b}};
  while (!work.empty()) {
    const auto [x, y] = work.back();
    work.pop_back();
    // The first difference ends the comparison, and the pairs still queued are dropped; they are
    // plain pointers and own nothing.
    if (!field_level_equal(*x, *y, work)) return false;
  }
  return true;
}

// Relaxed order is enough: the atomic increment alone gives concurrent callers different numbers,
// and no other data is published through the counter.
uint64_t next_field_source_id() { return g_next_source_id.fetch_add(1, std::memory_order_relaxed); }

const FieldInstruction& original_field_instruction(const Field& field) { return recorded_instruction(field); }

// Calls itself once per nesting level, so the depth of the input must be bounded. The outline
// omits the nested field's result, form data and XML.
FieldInstruction instruction_as_read(const FieldInstruction& instruction) {
  const auto outline = [](const FieldArgument& a) -> FieldArgument {
    const Field* n = nested_of(a);
    if (n == nullptr) return a;
    Field out;
    out.instruction = instruction_as_read(n->instruction);
    ParsedFieldSource id_only;
    // A nested field with a New source leaves the outline's id at 0, a value the counter does not
    // hand out first, as it starts at 1.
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

bool instruction_nests_fields(const FieldInstruction& instruction) {
  for (const FieldArgument& a : instruction.arguments)
    if (nested_of(a) != nullptr) return true;
  for (const FieldSwitch& s : instruction.switches)
    if (s.argument && nested_of(*s.argument) != nullptr) return true;
  return false;
}

// An outline lacks most of its field's data, so plain equality would fail for an untouched nested
// field. The ids show that it is the same field, and its own source then shows whether it changed.
// Swapping fields 7 and 8 is therefore noticed even when their texts agree, while a copy of field
// 7 still matches, as copying keeps the id.
bool matches_as_read(const FieldArgument& current, const FieldArgument& as_read) {
  const Field* n = nested_of(current);
  const Field* o = nested_of(as_read);
  if ((n == nullptr) != (o == nullptr)) return false;
  if (n == nullptr) return current == as_read;
  const auto* p = std::get_if<ParsedFieldSource>(&n->source);
  // A nested field in the record must have a Parsed source, or std::get throws.
  // field_source_unchanged calls back into this function, one round per nesting level.
  return p != nullptr && p->source_id == std::get<ParsedFieldSource>(o->source).source_id &&
         field_source_unchanged(*n);
}

}  // namespace

bool field_source_unchanged(const Field& field) {
  const auto* parsed = std::get_if<ParsedFieldSource>(&field.source);
  if (parsed == nullptr) return false;
  const FieldInstruction& a = field.instruction;
  const FieldInstruction& b = parsed->original_instruction;
  // The sizes are compared first because the loops below index both lists with the positions of
  // `a`.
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
    // The raw text holds nothing of nested fields: parsed again, it would lose them.
    if (field.instruction.raw == reference.raw || instruction_nests_fields(field.instruction))
      return field.instruction;
    // Parsing the changed raw text again makes the name, arguments and switches returned agree
    // with that text.
    return parse_field_instruction(field.instruction.raw);
  }
  // Formatting works on a copy, so the caller's field keeps its own raw text even though the
  // written text differs.
  FieldInstruction copy = field.instruction;
  copy.raw = format_field_instruction(copy);
  return copy;
}

Field new_field_from_instruction(std::string_view text) {
  Field f;
  f.instruction = parse_field_instruction(text);
  // The source gets its own copy of the instruction, so later edits to f.instruction can be told
  // from what the field was made with.
  f.source = NewFieldSource{f.instruction};
  return f;
}

// Follows the current instruction and not the source's record. For an IF field holding a PAGE
// field the stack takes IF with 1 and then PAGE with 2, giving 2. The order of visits does not
// matter, as only the maximum is kept.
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
