// What paragraph layout shows for a field: most fields show their stored result; page
// numbers (PAGE, NUMPAGES), page references (PAGEREF) and bookmark references (REF)
// are shown by layout itself.
// Tested by tests/cpp/layout/fields/layout_field_test.cpp.
//
//   FieldLayoutContext context{&lookups, &registry, &diagnostics, source_id};
//   if (std::optional<FieldDisplay> shown = layout_field_display(field, context)) ...
//   // else: the stored result
//
// A page number measures as "99" until pagination puts the number in; a page
// reference measures as its stored result (else "99"), so that a reference whose
// target never reaches a page keeps what the document showed, and shows the number
// its target's page displays, in that page's form ("iv" in Roman front matter). The
// field's format switches travel with the number (page_number_text.h). A missing
// bookmark appends a diagnostic
// and keeps the stored result. Nothing here changes the document. Constant work but
// the lookups (field_lookups.h).
#ifndef TAVRO_LAYOUT_FIELDS_LAYOUT_FIELD_H_
#define TAVRO_LAYOUT_FIELDS_LAYOUT_FIELD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "layout/fields/field_lookups.h"
#include "layout/paragraph/paragraph_layout_registry.h"
#include "oxml/field/field.h"
#include "text/text_marks.h"

namespace tavro::layout {

// What a page number field measures as until pagination puts the number in.
inline constexpr std::string_view kPageNumberPlaceholder = "99";

struct FieldLayoutContext {
  const FieldLookups* lookups = nullptr;           // nullptr: REF and PAGEREF show their stored result
  const ParagraphLayoutRegistry* registry = nullptr;
  std::vector<std::string>* diagnostics = nullptr;
  std::uint32_t source_id = 0;                     // of the paragraph holding the field
};

struct FieldDisplay {
  std::string text;
  text::DynamicNumber number;  // the number pagination fills in, if any
  friend bool operator==(const FieldDisplay&, const FieldDisplay&) = default;
};

// The text layout shows in place of the field's stored result; nothing to show that.
std::optional<FieldDisplay> layout_field_display(const oxml::Field& field, const FieldLayoutContext& context);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FIELDS_LAYOUT_FIELD_H_
