// The paragraph number a REF field with \r prints: the target paragraph's list number
// with only as many higher levels as the referring paragraph does not share with it.
// Tested by tests/cpp/layout/fields/ref_paragraph_number_test.cpp.
//
//   format_ref_paragraph_number(target, referrer_or_null, has_t_switch)
//
// Constant work per level of the target.
#ifndef TAVRO_LAYOUT_FIELDS_REF_PARAGRAPH_NUMBER_H_
#define TAVRO_LAYOUT_FIELDS_REF_PARAGRAPH_NUMBER_H_

#include <cstdint>
#include <string>

#include "layout/paragraph/list_context.h"
#include "layout/paragraph/paragraph_layout_registry.h"

namespace tavro::layout {

// `referrer` is nullptr when the referring paragraph is not numbered; `suppress` (\t)
// keeps the bare number instead of ending it with the level's label text.
std::string format_ref_paragraph_number(const ListContext& target, const ListContext* referrer, bool suppress);

// The list context recorded for a paragraph, or nullptr.
const ListContext* list_context_for_source(const ParagraphLayoutRegistry& registry, std::uint32_t source_id);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FIELDS_REF_PARAGRAPH_NUMBER_H_
