// Tested by tests/cpp/layout/fields/layout_field_test.cpp.
#include "layout/fields/number_ref_scan.h"

#include <algorithm>
#include <variant>

#include "layout/fields/body_paragraph_order.h"
#include "layout/paragraph/inline_items.h"

namespace tavro::layout {
namespace {

// Decides whether a first layout pass could have printed a REF number too early. The check works
// downwards: from the whole input to each story's paragraphs, then to the fields in a paragraph's
// runs, and last to the switches tested here. Nothing is stored, and each level returns at the
// first match, so a document without such a field is the one scanned in full.
bool is_number_switch(const oxml::FieldSwitch& s) {
  return s.name == "n" || s.name == "r" || s.name == "w" || s.name == "p";
}

template <class Paragraphs>
bool any_number_ref(const Paragraphs& paragraphs) {
  return std::any_of(paragraphs.begin(), paragraphs.end(),
                     [](const oxml::CT_P& p) { return paragraph_has_number_ref(p); });
}

// An absent notes part counts as having no such field, and so does a part with no notes.
bool notes_have_number_ref(const std::optional<oxml::NotesPart>& notes) {
  if (!notes) return false;
  return std::any_of(notes->notes.begin(), notes->notes.end(),
                     [](const oxml::Note& note) { return any_number_ref(note.paragraphs); });
}

}  // namespace

bool paragraph_has_number_ref(const oxml::CT_P& paragraph) {
  // Passing false lists the paragraph without revision markup, whatever the layout run itself
  // uses.
  for (const InlineRunItem& item : collect_paragraph_inline_items(paragraph, false)) {
    for (const oxml::RunContent& content : item.run->content) {
      const auto* field = std::get_if<Box<oxml::Field>>(&content);
      if (field == nullptr) continue;
      const oxml::FieldInstruction instruction = oxml::effective_field_instruction(**field);
      if (instruction.name != "REF") continue;
      // One matching switch is enough, so a REF with \h and \r counts while a REF with \h alone
      // does not.
      if (std::any_of(instruction.switches.begin(), instruction.switches.end(), is_number_switch)) return true;
    }
  }
  return false;
}

bool needs_second_pass(const LayoutInput& input) {
  for (const oxml::CT_P* p : list_body_paragraphs(input.body)) {
    if (paragraph_has_number_ref(*p)) return true;
  }
  // Headers and footers are keyed collections, so the lambda reads the story from each entry's
  // second member and ignores the key.
  const auto story_has = [](const auto& stories) {
    return std::any_of(stories.begin(), stories.end(),
                       [](const auto& entry) { return any_number_ref(entry.second.paragraphs); });
  };
  return story_has(input.headers) || story_has(input.footers) || notes_have_number_ref(input.footnotes) ||
         notes_have_number_ref(input.endnotes);
}

}  // namespace tavro::layout
