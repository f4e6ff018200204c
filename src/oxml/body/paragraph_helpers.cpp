// Tested by tests/cpp/oxml/body/paragraph_helpers_test.cpp.
#include "oxml/body/paragraph_helpers.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "oxml/body/fragment_readers.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/content_control/content_control.h"
#include "oxml/field/field.h"
#include "oxml/field/field_instruction.h"
#include "oxml/field/nested_field_writer.h"
#include "oxml/body/paragraph_writer.h"
#include "oxml/body/run.h"
#include "oxml/section/page_setup.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// An absent source leaves the destination as it was, so laying over can set or replace a value but
// never clear one.
template <typename T>
void lay_over(std::optional<T>& destination, const std::optional<T>& source) {
  if (source) destination = source;
}

// The runs of a paragraph in document order, those of its inline content controls
// (nested ones included) at the places where the controls stand. Walked with an
// explicit stack; linear in the number of runs and controls.
std::vector<const CT_R*> paragraph_runs_with_controls(const CT_P& paragraph) {
  // Holds pointers into the paragraph and its controls, so the list is good only while neither is
  // changed.
  std::vector<const CT_R*> out;
  const auto control_runs = [&out](const CT_Sdt& control) {
    // Each entry pairs a control with the index of its next child, so a parent resumes after a
    // nested control where it left off.
    std::vector<std::pair<const CT_Sdt*, size_t>> stack{{&control, 0}};
    while (!stack.empty()) {
      auto& [sdt, next] = stack.back();
      if (next == sdt->content.size()) {
        stack.pop_back();
        continue;
      }
      // The index moves on before anything is pushed: `sdt` and `next` refer into the stack's last
      // entry, and the emplace_back below may reallocate the stack and leave both dangling. `item`
      // refers into the control's content and stays usable.
      const ControlContent& item = sdt->content[next++];
      if (const CT_R* run = std::get_if<CT_R>(&item)) {
        out.push_back(run);
      } else if (const Box<CT_Sdt>* inner = std::get_if<Box<CT_Sdt>>(&item)) {
        stack.emplace_back(&**inner, 0);
      }
    }
  };
  size_t control = 0;
  // One turn more than there are runs, for controls standing after the last run. With two runs and
  // a control at run_index 2, turns 0 and 1 give the runs and turn 2 gives the control's runs.
  for (size_t i = 0; i <= paragraph.runs.size(); ++i) {
    // `control` only moves forward, which relies on content_controls being in document order.
    // Controls come before the run of the same index, since run_index counts the runs read before
    // them.
    for (; control < paragraph.content_controls.size() && paragraph.content_controls[control].run_index <= i;
         ++control)
      control_runs(*paragraph.content_controls[control].control);
    if (i < paragraph.runs.size()) out.push_back(&paragraph.runs[i]);
  }
  return out;
}

// Appends the source XML of `field` when it was read as a complex field, then that of
// the fields nested in its instruction, depth first, with an explicit stack.
void collect_complex_field_sources(const Field& field, std::vector<std::string>& out) {
  std::vector<const Field*> stack{&field};
  while (!stack.empty()) {
    const Field* f = stack.back();
    stack.pop_back();
    const FieldInstruction* original = nullptr;
    if (const ParsedFieldSource* parsed = std::get_if<ParsedFieldSource>(&f->source)) {
      // Only complex fields are listed, but a field of another form is still searched for nested
      // ones below.
      if (parsed->form == FieldForm::Complex) out.push_back(parsed->raw_xml);
      original = &parsed->original_instruction;
    } else {
      original = &std::get<NewFieldSource>(f->source).original_instruction;
    }
    // A new field has no source to list, yet it too carries an original instruction to compare
    // with.
    const bool equivalent = field_instructions_equivalent(f->instruction, *original);
    // Edited into the same instruction with other text: its nested fields are no longer
    // those the source holds.
    if (equivalent && f->instruction.raw != original->raw) continue;
    const std::vector<const Field*> nested = collect_nested_fields_in_order(f->nested_order, f->instruction, equivalent);
    // Pushed in reverse so that the first nested field is popped first: for A then B, A and all
    // that A nests are listed before B.
    stack.insert(stack.end(), nested.rbegin(), nested.rend());
  }
}

// The complex field sources of a paragraph and of the paragraphs its tracked changes
// carry, in that order; the changes (nested ones after their outer one) are walked
// with an explicit stack.
std::vector<std::string> complex_field_sources(const CT_P& root) {
  std::vector<std::string> out;
  const auto of_runs = [&out](const CT_P& paragraph) {
    for (const CT_R* run : paragraph_runs_with_controls(paragraph))
      for (const RunContent& item : run->content)
        if (const Box<Field>* field = std::get_if<Box<Field>>(&item)) collect_complex_field_sources(**field, out);
  };
  of_runs(root);
  std::vector<const CT_Revision*> stack;
  // Reversed for the same reason as the nested fields: the stack then gives the changes in
  // document order.
  for (auto it = root.revisions.rbegin(); it != root.revisions.rend(); ++it) stack.push_back(&it->revision);
  while (!stack.empty()) {
    const CT_Revision* r = stack.back();
    stack.pop_back();
    if (r->content_paragraph) of_runs(**r->content_paragraph);
    for (auto it = r->nested_revisions.rbegin(); it != r->nested_revisions.rend(); ++it)
      stack.push_back(&it->revision);
  }
  return out;
}

}  // namespace

Result<std::vector<std::string>, xml::OxmlError> parse_paragraph_xml_root(std::string_view bytes,
                                                                         const WordPrefixScope& scope) {
  xml::Reader reader(bytes);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml::OxmlError::xml(std::move(ev).error()));
    if (ev->is_eof()) break;
    if (!ev->is_tag()) continue;
    // The element's own declarations must be in scope before its name is judged, since its prefix
    // may be bound on this very tag.
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope own, extend_namespace_scope(ev->content, scope));
    if (!is_word_qname(ev->name, "p", own)) break;
    // An empty element has no end tag for read_paragraph to stop at; it would read on into
    // whatever follows.
    if (ev->is_empty()) return std::vector<std::string>();
    TAVRO_ASSIGN_OR_RETURN(CT_P paragraph, read_paragraph(reader, own));
    return complex_field_sources(paragraph);
  }
  return Err(detail::missing_element("w:p root"));
}

bool reparse_paragraph_xml(CT_P& paragraph) {
  WordPrefixScope scope{"w", make_binding_record("r", kRelationshipsNamespace),
                        make_binding_record("mc", kMarkupCompatibilityNamespace)};
  // The fixed bindings come first, then each recorded entry not yet present, so markers sharing
  // declarations add them once.
  for (const BookmarkMarker& m : paragraph.bookmark_markers)
    for (const std::string& entry : m.word_prefixes)
      if (std::find(scope.begin(), scope.end(), entry) == scope.end()) scope.push_back(entry);
  std::string buffer;
  xml::Writer writer(buffer);
  // Everything up to the final assignment works on a separate buffer and a second paragraph, which
  // is why a failure leaves the caller's untouched.
  if (!write_paragraph(writer, paragraph, std::nullopt)) return false;
  xml::Reader reader(buffer);
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) return false;
    // The local name is enough here because write_paragraph opens its output with w:p. An empty
    // tag is not a Start event, so `<w:p/>` runs on to the end of input and gives false.
    if (ev->kind == xml::EventKind::Start && xml::local_name(ev->name) == "p") break;
  }
  auto again = read_paragraph(reader, scope);
  if (!again) return false;
  paragraph.bookmark_markers = std::move(again->bookmark_markers);
  return true;
}

CT_R& push_text_run(CT_P& paragraph, std::string text) {
  paragraph.runs.push_back(new_text_run(std::move(text)));
  return paragraph.runs.back();
}

bool is_readable_run_xml(std::string_view bytes, const WordPrefixScope& scope) {
  // The run is read in full and then dropped; only the outcome is kept.
  return parse_run_fragment(bytes, scope).ok();
}

void copy_modeled_paragraph_properties(CT_PPr& d, const CT_PPr& s) {
  lay_over(d.style_id, s.style_id);
  // The two move as a pair. If the source holds only a token, the destination's old jc is cleared;
  // laid over one by one, that jc would remain beside a token it does not belong to.
  if (s.jc || s.jc_token) {
    d.jc = s.jc;
    d.jc_token = s.jc_token;
  }
  lay_over(d.space_before, s.space_before);
  lay_over(d.space_after, s.space_after);
  lay_over(d.line_spacing, s.line_spacing);
  lay_over(d.line_rule, s.line_rule);
  lay_over(d.before_autospacing, s.before_autospacing);
  lay_over(d.after_autospacing, s.after_autospacing);
  lay_over(d.ind_left, s.ind_left);
  lay_over(d.ind_right, s.ind_right);
  lay_over(d.ind_start, s.ind_start);
  lay_over(d.ind_end, s.ind_end);
  lay_over(d.ind_first_line, s.ind_first_line);
  lay_over(d.ind_hanging, s.ind_hanging);
  lay_over(d.keep_next, s.keep_next);
  lay_over(d.keep_lines, s.keep_lines);
  lay_over(d.page_break_before, s.page_break_before);
  lay_over(d.widow_control, s.widow_control);
  lay_over(d.suppress_auto_hyphens, s.suppress_auto_hyphens);
  lay_over(d.bidi, s.bidi);
  lay_over(d.outline_lvl, s.outline_lvl);
  lay_over(d.borders, s.borders);
  lay_over(d.tabs, s.tabs);
  lay_over(d.shading, s.shading);
  // Level and id are laid over independently: level 2 with id 5, under a source setting only id 7,
  // becomes level 2 with id 7.
  lay_over(d.num_ilvl, s.num_ilvl);
  lay_over(d.num_id, s.num_id);
}

}  // namespace tavro::oxml
