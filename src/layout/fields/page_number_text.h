// The text a page number shows: the page's own form (its section's number format,
// w:pgNumType w:fmt) and a PAGE, NUMPAGES or PAGEREF field's format switches over it.
// Tested by tests/cpp/layout/fields/page_number_text_test.cpp.
//
//   PageNumberLabel page{4, parse_number_format("lowerRoman")};
//   page_label_text(page) == "iv"
//   page_number_field_text(page, NumberSwitches{{}, {"ArabicDash"}}) == "- 4 -"
//
// A field without a switch that picks a number form shows the number as its page does,
// so PAGE in the footer of a Roman-numbered section and a PAGEREF to such a page read
// "iv"; \# and a number form (\* roman, alphabetic, Arabic, ArabicDash, ordinal, ...)
// start from the number itself; the case formats (\* Upper, Lower, FirstCap, Caps)
// change whatever text they are given. A switch that cannot apply (an unknown format,
// a bad picture) leaves the page's own text: a page number is never lost to a switch.
// Constant work per number but the switches' own texts.
#ifndef TAVRO_LAYOUT_FIELDS_PAGE_NUMBER_TEXT_H_
#define TAVRO_LAYOUT_FIELDS_PAGE_NUMBER_TEXT_H_

#include <cstdint>
#include <string>

#include "oxml/field/field_instruction.h"
#include "oxml/numbering/number_format.h"
#include "oxml/section/section_properties.h"
#include "text/text_marks.h"

namespace tavro::layout {

// A page's number and the form its section writes page numbers in.
struct PageNumberLabel {
  std::uint64_t number = 0;
  oxml::ST_NumberFormat format;  // decimal unless the section says otherwise
  friend bool operator==(const PageNumberLabel&, const PageNumberLabel&) = default;
};

// The section's page-number format (w:pgNumType w:fmt); decimal when it has none.
oxml::ST_NumberFormat page_number_format_of(const oxml::CT_SectPr* section);

// The number in the page's form: Roman numerals up to 3999 and letters as a list label
// writes them (format_list_number), NumberInDash as "- 4 -", every other format and a
// form that would give no text (bullet, none, Roman or letters of 0) in decimal.
std::string page_label_text(const PageNumberLabel& page);

// The \# picture and \* formats of a page-number field's instruction.
text::NumberSwitches number_switches_of(const oxml::FieldInstruction& instruction);

// The text of a page-number field showing `page` under its switches (see above).
std::string page_number_field_text(const PageNumberLabel& page, const text::NumberSwitches& switches);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FIELDS_PAGE_NUMBER_TEXT_H_
