// ListContext: the numbering facts of one numbered paragraph, recorded when its label
// is made, so that REF fields elsewhere can print the paragraph's number.
#ifndef TAVRO_LAYOUT_PARAGRAPH_LIST_CONTEXT_H_
#define TAVRO_LAYOUT_PARAGRAPH_LIST_CONTEXT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "oxml/properties/run_properties.h"

namespace tavro::layout {

struct ListContext {
  std::uint32_t list_id = 0;                // the numbering instance id
  std::uint32_t level = 0;
  std::uint32_t current_number = 0;
  std::vector<std::string> level_numbers;   // levels 0 to `level`
  std::vector<std::string> separators;      // between them
  std::vector<std::string> relative_texts;  // by the count of leading levels shared
  std::string full_number;                  // relative_texts[0]
  std::string full_text;
  std::string level_number;                 // the paragraph's own level number alone
  std::string level_text;                   // the label text with its literal text
  std::string shown_label;                  // the label as shown, trailing full stops kept
  bool relative_flag = false;
  oxml::CT_RPr label_properties;
  std::string suffix;
  friend bool operator==(const ListContext&, const ListContext&) = default;
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_PARAGRAPH_LIST_CONTEXT_H_
