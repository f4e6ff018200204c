// Tested by tests/cpp/document/toc/simple_toc_field_count_test.cpp.
#include "document/toc/simple_toc_field_count.h"

#include <algorithm>
#include "core/str_cat.h"
#include <vector>

#include "document/toc/story_element_tracking.h"
#include "oxml/field/field.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

// A w:fldSimple the body reader keeps as a field of the paragraph: directly in it, or
// in a counted insertion of it.
bool modelled_simple_field_place(bool in_w, std::string_view local, const OpenStoryStack& stack) {
  if (!in_w || local != "fldSimple" || stack.empty()) return false;
  const OpenStoryElement& parent = stack.back();
  if (parent.in_paragraph == 0) return false;
  // The numbered paragraph itself is the parent, so the field stands directly in it.
  if (parent.is_numbered_paragraph) return true;
  // The parent's own flag is needed besides its name: an insertion with a bad w:id, or one the
  // nesting limit has switched off, is still called "ins" but no longer counts.
  return parent.inline_container && (parent.local_name == "ins" || parent.local_name == "moveTo");
}

// A tag without w:instr gives false, and a failed read returns as the error. Otherwise the
// instruction is parsed and the resulting field name must equal "TOC" exactly.
Result<bool, DocumentError> is_toc_simple_field(const xml::Event& tag, const StoryNamespaceScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(const auto instr, read_story_element_attribute(tag, scope, "instr", StoryAttributeNamespace::Main));
  return instr && oxml::new_field_from_instruction(instr->value).instruction.name == "TOC";
}

// The switched-off insertion is still open, so what was recorded at or after its start lies inside
// it. With 300, 500 and 620 found and an offset of 500, only 300 stays.
void forget_from(std::vector<uint64_t>& found, std::optional<uint64_t> offset) {
  if (!offset) return;
  found.erase(std::remove_if(found.begin(), found.end(), [&](uint64_t o) { return o >= *offset; }), found.end());
}

}  // namespace

// Start offsets are kept instead of a bare number because the nesting limit can take back fields
// already found; the count is read off at the end.
Result<uint64_t, DocumentError> count_simple_toc_fields(std::string_view xml) {
  std::vector<uint64_t> found;
  OpenStoryStack stack;
  uint64_t counter = 0;
  xml::Reader reader(xml);
  static const StoryNamespaceScope kNoScope;
  for (;;) {
    auto event = reader.next();
    if (!event)
      return Err(DocumentError::other(str_cat({"invalid table of contents XML: ", event.error().to_string()})));
    const xml::Event& ev = *event;
    if (ev.is_eof()) return static_cast<uint64_t>(found.size());
    if (ev.is_end()) {
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    if (!ev.is_tag()) continue;
    const StoryNamespaceScope& outer = stack.empty() ? kNoScope : *stack.back().scope;
    const std::string_view local = story_local_name(ev.name);
    if (ev.is_empty()) {
      // The tag's own declarations resolve its name and attributes, as the body reader
      // resolves them.
      TAVRO_ASSIGN_OR_RETURN(const auto scopes, element_namespace_scopes(ev, stack));
      const StoryNamespaceScope& own = *scopes.first;
      const bool in_w = story_name_in_w_namespace(ev.name, own);
      // This must come before the classification and the inline check, since it may clear flags on
      // the stack that both the inline check and the place test read.
      forget_from(found, apply_revision_nesting_limit(in_w, local, stack));
      const auto [kind, level] = classify_block_element(in_w, local, stack);
      // An empty w:p is never pushed, yet it takes a paragraph number just as an opened one does
      // in enter_paragraph_context, so later paragraphs keep their index.
      if (kind == StoryBlockKind::Paragraph) ++counter;
      const bool in_paragraph = !stack.empty() && stack.back().in_paragraph != 0;
      const uint64_t paragraph = stack.empty() ? 0 : stack.back().paragraph;
      TAVRO_ASSIGN_OR_RETURN(const bool inline_flag,
                             is_inline_container(ev, own, in_w, local, stack, in_paragraph, paragraph));
      // An empty w:sdtContent also uses up its control's single content place, so a second one
      // beside it will not count.
      note_sdt_content(in_w, local, kind, inline_flag, stack);
      if (modelled_simple_field_place(in_w, local, stack)) {
        TAVRO_ASSIGN_OR_RETURN(const bool toc, is_toc_simple_field(ev, own));
        if (toc) found.push_back(ev.begin);
      }
      continue;
    }
    OpenStoryElement record;
    // The limit is applied with the name resolved where the tag stands; a tag that
    // rebinds its own prefix is resolved again below.
    forget_from(found, apply_revision_nesting_limit(story_name_in_w_namespace(ev.name, outer), local, stack));
    TAVRO_ASSIGN_OR_RETURN(record, open_story_element(ev, xml, stack, counter, true));
    // Tested before the push, while the top of the stack is still the field's parent.
    if (modelled_simple_field_place(record.in_w_namespace, local, stack)) {
      TAVRO_ASSIGN_OR_RETURN(const bool toc, is_toc_simple_field(ev, *record.scope));
      if (toc) found.push_back(ev.begin);
    }
    stack.push_back(std::move(record));
  }
}

}  // namespace tavro::document
