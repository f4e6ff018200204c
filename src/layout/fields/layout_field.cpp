// Tested by tests/cpp/layout/fields/layout_field_test.cpp.
//
// REF picks its mode from its switches (\w full, \r relative, \n level, in that order of
// precedence; \p alone: position only) and prints the number the target paragraph's
// list context records, or the bookmark's text when the target is not a numbered body
// paragraph. \p then adds "above" or "below" by the order of the two paragraphs' source
// ids, which follow document order in the body.
#include "layout/fields/layout_field.h"

#include <algorithm>
#include <variant>

#include "layout/fields/page_number_text.h"
#include "layout/fields/ref_paragraph_number.h"

namespace tavro::layout {
namespace {

// Turns a field into the text its paragraph is laid out with. PAGE, NUMPAGES and PAGEREF give a
// provisional text with a tag naming the page number meant, while REF gives its final text and an
// empty tag. PAGE and NUMPAGES need only the instruction; the other two also need the run's
// lookups and registry. An empty optional means there is no display to offer, and an unresolved
// bookmark is then also reported to the context's diagnostics, if it has any.
bool has_switch(const oxml::FieldInstruction& instruction, std::string_view name) {
  return std::any_of(instruction.switches.begin(), instruction.switches.end(),
                     [&](const oxml::FieldSwitch& s) { return s.name == name; });
}

// Gives nothing when the first argument is not plain text; later arguments are not tried. The view
// points into the instruction, which must outlive it.
std::optional<std::string_view> first_text_argument(const oxml::FieldInstruction& instruction) {
  if (instruction.arguments.empty()) return std::nullopt;
  const auto* text = std::get_if<std::string>(&instruction.arguments.front());
  if (text == nullptr) return std::nullopt;
  return std::string_view(*text);
}

void diagnose(const FieldLayoutContext& context, std::string message) {
  if (context.diagnostics != nullptr) context.diagnostics->push_back(std::move(message));
}

// Null means the field has no parsed source; a parsed field with nothing stored gives a pointer to
// an empty string, so callers check both.
const std::string* stored_result(const oxml::Field& field) {
  if (!std::holds_alternative<oxml::ParsedFieldSource>(field.source)) return nullptr;
  return &field.cached_result;
}

// The stored result, whatever form it shows the number in, else the page-number
// placeholder.
std::string page_reference_placeholder(const oxml::Field& field) {
  const std::string* result = stored_result(field);
  if (result == nullptr || result->empty()) return std::string(kPageNumberPlaceholder);
  return *result;
}

enum class RefMode { Full, Relative, Level, Position };

std::optional<FieldDisplay> ref_display(const oxml::FieldInstruction& instruction, std::string_view name,
                                        const FieldLayoutContext& context) {
  // Looked up before the switches are read, so a REF that prints only a number also needs a
  // resolvable bookmark, and its text still counts among the texts the index has made.
  const std::string* bookmark_text = context.lookups->bookmarks.text(name);
  if (bookmark_text == nullptr) {
    diagnose(context, "REF target " + std::string(name) + " was not found, stored display retained");
    return std::nullopt;
  }
  std::optional<RefMode> mode;
  if (has_switch(instruction, "w")) {
    mode = RefMode::Full;
  } else if (has_switch(instruction, "r")) {
    mode = RefMode::Relative;
  } else if (has_switch(instruction, "n")) {
    mode = RefMode::Level;
  } else if (has_switch(instruction, "p")) {
    // Reached only when \p stands alone; beside \w, \r or \n it just adds its word at the end.
    mode = RefMode::Position;
  }
  if (!mode) return FieldDisplay{*bookmark_text, {}};

  const ParagraphLayoutRegistry& registry = *context.registry;
  const std::string key(name);
  const auto source = registry.bookmark_sources.find(key);
  // 0 stands for a bookmark with no known source, since source ids start at 1.
  const std::uint32_t target_id = source == registry.bookmark_sources.end() ? 0 : source->second;
  const bool target_in_body = target_id != 0 && registry.body_source_ids.contains(target_id);
  const bool field_in_body = context.source_id != 0 && registry.body_source_ids.contains(context.source_id);
  const bool suppress = has_switch(instruction, "t");

  std::string text;
  if (*mode == RefMode::Position) {
    // Left empty when the word can be added below. Otherwise that step is skipped too, and the
    // bookmark's text is shown so that the field does not come out blank.
    text = target_in_body && field_in_body ? std::string() : *bookmark_text;
  } else if (const auto list = registry.list_contexts_by_bookmark.find(key);
             target_in_body && list != registry.list_contexts_by_bookmark.end()) {
    const ListContext& target = list->second;
    switch (*mode) {
      case RefMode::Full: text = suppress ? target.full_number : target.full_text; break;
      case RefMode::Level: text = suppress ? target.level_number : target.level_text; break;
      case RefMode::Relative:
        // The number is made relative to the field's own list context; a field outside the body
        // has none to give and passes null.
        text = format_ref_paragraph_number(
            target, field_in_body ? list_context_for_source(registry, context.source_id) : nullptr, suppress);
        break;
      // Handled before the switch; listed only so that every mode has a case.
      case RefMode::Position: break;
    }
  } else {
    text = *bookmark_text;
  }
  if (has_switch(instruction, "p") && target_in_body && field_in_body) {
    // The space only separates: "2.1" becomes "2.1 below", while an empty text becomes just
    // "below".
    if (!text.empty()) text += ' ';
    // With target 7 and field 3 the word is "below". Equal ids, a field inside its own target
    // paragraph, give "above".
    text += target_id > context.source_id ? "below" : "above";
  }
  return FieldDisplay{std::move(text), {}};
}

}  // namespace

std::optional<FieldDisplay> layout_field_display(const oxml::Field& field, const FieldLayoutContext& context) {
  // Kept in a local for the whole function, because the name views taken below point into it.
  const oxml::FieldInstruction instruction = oxml::effective_field_instruction(field);
  if (instruction.name == "NUMPAGES") {
    return FieldDisplay{std::string(kPageNumberPlaceholder), text::TotalPages{number_switches_of(instruction)}};
  }
  if (instruction.name == "PAGE") {
    return FieldDisplay{std::string(kPageNumberPlaceholder), text::CurrentPage{number_switches_of(instruction)}};
  }
  // The two fields above work without these; everything below reads them.
  if (context.lookups == nullptr || context.registry == nullptr) return std::nullopt;
  if (instruction.name == "PAGEREF") {
    const std::optional<std::string_view> name = first_text_argument(instruction);
    if (!name) return std::nullopt;
    // Asks only whether the name has a range, so a PAGEREF does not cause the bookmark's text to
    // be made.
    if (!context.lookups->bookmarks.resolves(*name)) {
      diagnose(context, "PAGEREF target " + std::string(*name) + " was not found, stored display retained");
      return std::nullopt;
    }
    const std::optional<std::uint64_t> target = context.lookups->targets.index_of(*name);
    // The bookmark exists but has no page target; this gives up without a diagnostic.
    if (!target) return std::nullopt;
    // The stored result serves as the provisional text, and the key says which target's page the
    // number belongs to.
    return FieldDisplay{page_reference_placeholder(field), text::KeyedPage{*target, number_switches_of(instruction)}};
  }
  if (instruction.name == "REF") {
    const std::optional<std::string_view> name = first_text_argument(instruction);
    if (!name) return std::nullopt;
    return ref_display(instruction, *name, context);
  }
  // Any other field is declined without a diagnostic.
  return std::nullopt;
}

}  // namespace tavro::layout
