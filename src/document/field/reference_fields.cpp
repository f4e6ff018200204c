// Tested by tests/cpp/document/field/reference_fields_test.cpp.
#include "document/field/reference_fields.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "core/ascii.h"
#include "core/str_cat.h"
#include "document/field/detail/effective_paragraph_properties.h"
#include "document/field/detail/instruction_lookup.h"
#include "document/stories/accepted_text.h"

namespace tavro::document {
namespace {

// Resolves references to bookmarks and styled paragraphs, with positions given as indexes into one
// paragraph sequence. PAGEREF only confirms that its bookmark exists and returns a deferred marker
// in place of a page number. REF first picks a number mode, then asks the layout for that number
// and falls back to the bookmark's text. STYLEREF turns a style name into style ids, searches for
// a paragraph that uses one, and reads its text. The context must have its bookmarks set for
// PAGEREF and REF, and its document's styles set for STYLEREF.
enum class NumberMode : uint8_t { None, Full, Relative, Level };

// The order of the tests sets the precedence when several switches are present: \w wins over \r,
// and \r over \n.
NumberMode ref_number_mode(const oxml::FieldInstruction& instruction) {
  if (detail::first_switch(instruction, "w") != nullptr) return NumberMode::Full;
  if (detail::first_switch(instruction, "r") != nullptr) return NumberMode::Relative;
  if (detail::first_switch(instruction, "n") != nullptr) return NumberMode::Level;
  return NumberMode::None;
}

// The number text the mode selects, or nothing when the layout has none for the
// target.
std::optional<std::string> ref_number(const FieldEvaluationContext& context, NumberMode mode, bool numeric_only,
                                      const BookmarkTarget& target, size_t position) {
  if (!context.layout) return std::nullopt;
  std::optional<ParagraphNumberTexts> entry = context.layout->paragraph_number(target.paragraph);
  // Needed for the relative mode too, because relative_paragraph_number may be called only for a
  // numbered target.
  if (!entry) return std::nullopt;
  switch (mode) {
    case NumberMode::Full: return numeric_only ? entry->full_context_numeric : entry->full_context;
    case NumberMode::Level: return numeric_only ? entry->level_numeric : entry->level;
    case NumberMode::Relative:
      return context.layout->relative_paragraph_number(target.paragraph, position, numeric_only);
    case NumberMode::None: break;
  }
  return std::nullopt;
}

}  // namespace

Result<DeferredPagination, FieldError> evaluate_pageref_field(const FieldEvaluationContext& context,
                                                              const oxml::FieldInstruction& instruction) {
  const std::string* name = detail::text_argument(instruction, 0);
  if (name == nullptr) return Err(FieldError::of(FieldErrorKind::PageRefName));
  if (context.bookmarks->find(*name) == nullptr) return Err(FieldError::with(FieldErrorKind::PageRefNotFound, *name));
  return DeferredPagination{};
}

// With the field at paragraph 3, a target at 5 is "below" and one at 1 is "above"; a target at 3
// passes both tests and fails.
Result<std::string, FieldError> ref_relative_position(const BookmarkTarget& target, size_t position) {
  if (target.paragraph > position) return std::string("below");
  if (target.paragraph < position) return std::string("above");
  return Err(FieldError::of(FieldErrorKind::RefContainsField));
}

Result<std::string, FieldError> evaluate_ref_field(const FieldEvaluationContext& context,
                                                   const oxml::FieldInstruction& instruction, size_t position) {
  const std::string* name = detail::text_argument(instruction, 0);
  if (name == nullptr) return Err(FieldError::of(FieldErrorKind::RefName));
  const BookmarkTarget* target = context.bookmarks->find(*name);
  if (target == nullptr) return Err(FieldError::with(FieldErrorKind::RefNotFound, *name));
  const NumberMode mode = ref_number_mode(instruction);
  const bool relative_word = detail::first_switch(instruction, "p") != nullptr;
  if (mode == NumberMode::None) {
    // Here the word is the whole result, so a bookmark in the field's own paragraph makes the
    // field fail.
    if (relative_word) return ref_relative_position(*target, position);
    return context.bookmarks->text(*target);
  }
  const bool numeric_only = detail::first_switch(instruction, "t") != nullptr;
  std::string text = ref_number(context, mode, numeric_only, *target, position)
                         .value_or(context.bookmarks->text(*target));
  if (relative_word) {
    // Here a bookmark in the field's own paragraph only loses the word, and the number or fallback
    // text is still returned.
    if (const auto word = ref_relative_position(*target, position)) text = str_cat({text, " ", *word});
  }
  return text;
}

Result<std::string, FieldError> evaluate_styleref_field(const FieldEvaluationContext& context,
                                                        const oxml::FieldInstruction& instruction,
                                                        const ParagraphSequence& paragraphs, size_t position) {
  const std::string* sought = detail::text_argument(instruction, 0);
  if (sought == nullptr) return Err(FieldError::of(FieldErrorKind::StyleRefName));
  const oxml::CT_Styles& styles = *context.document.styles;
  // Several styles can match, one by id and another by name, so all their ids are kept. The views
  // point into the styles, which outlive this call.
  std::vector<std::string_view> ids;
  for (const oxml::CT_Style& style : styles.styles) {
    if (equals_ignore_ascii_case(style.style_id, *sought) ||
        (style.name && equals_ignore_ascii_case(*style.name, *sought)))
      ids.push_back(style.style_id);
  }
  // Ids are compared exactly, since they were taken from the styles themselves. A paragraph with
  // no style reference of its own never qualifies.
  const auto qualifies = [&](size_t p) {
    const oxml::CT_P& paragraph = *paragraphs[p];
    if (!paragraph.properties || !paragraph.properties->style_id) return false;
    for (const std::string_view id : ids)
      if (*paragraph.properties->style_id == id) return true;
    return false;
  };
  std::optional<size_t> source;
  if (!ids.empty()) {
    if (detail::first_switch(instruction, "l") != nullptr) {
      // The test reads p before lowering it, so three paragraphs are visited as 2, 1, 0 without
      // wrapping below zero.
      for (size_t p = paragraphs.size(); p-- > 0 && !source;)
        if (p != position && qualifies(p)) source = p;
    } else {
      // The min keeps a position past the end within range. With the field at 2 of five
      // paragraphs, this loop tries 1 and 0 and the next one 3 and 4, so the field's own paragraph
      // is never tried.
      for (size_t p = std::min(position, paragraphs.size()); p-- > 0 && !source;)
        if (qualifies(p)) source = p;
      for (size_t p = position + 1; p < paragraphs.size() && !source; ++p)
        if (qualifies(p)) source = p;
    }
  }
  if (!source) return Err(FieldError::with(FieldErrorKind::StyleRefNotFound, *sought));
  const oxml::CT_P& paragraph = *paragraphs[*source];
  // Any one of these switches leads to the same check, so the loop stops after the first one
  // present.
  for (const std::string_view s : {"n", "r", "t", "w"}) {
    if (detail::first_switch(instruction, s) == nullptr) continue;
    const oxml::CT_PPr effective = detail::effective_paragraph_properties(paragraph, styles);
    // A num_id of 0 counts as not being in a list, so such a paragraph still gives its text.
    if (effective.num_id && *effective.num_id != 0) return Err(FieldError::of(FieldErrorKind::StyleRefNumbered));
    break;
  }
  std::string text = accepted_paragraph_text(paragraph);
  // The search never yields the field's own paragraph, so two words cover every case.
  if (detail::first_switch(instruction, "p") != nullptr) text += *source < position ? " above" : " below";
  return text;
}

}  // namespace tavro::document
