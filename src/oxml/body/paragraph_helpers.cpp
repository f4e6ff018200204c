// Tested by tests/cpp/oxml/body/paragraph_helpers_test.cpp.
#include "oxml/body/paragraph_helpers.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "oxml/body/fragment_readers.h"
#include "oxml/body/paragraph_writer.h"
#include "oxml/body/run.h"
#include "oxml/section/page_setup.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

template <typename T>
void lay_over(std::optional<T>& destination, const std::optional<T>& source) {
  if (source) destination = source;
}

}  // namespace

bool reparse_paragraph_xml(CT_P& paragraph) {
  WordPrefixScope scope{"w", make_binding_record("r", kRelationshipsNamespace),
                        make_binding_record("mc", kMarkupCompatibilityNamespace)};
  for (const BookmarkMarker& m : paragraph.bookmark_markers)
    for (const std::string& entry : m.word_prefixes)
      if (std::find(scope.begin(), scope.end(), entry) == scope.end()) scope.push_back(entry);
  std::string buffer;
  xml::Writer writer(buffer);
  if (!write_paragraph(writer, paragraph, std::nullopt)) return false;
  xml::Reader reader(buffer);
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) return false;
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
  return parse_run_fragment(bytes, scope).ok();
}

void copy_modeled_paragraph_properties(CT_PPr& d, const CT_PPr& s) {
  lay_over(d.style_id, s.style_id);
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
  lay_over(d.num_ilvl, s.num_ilvl);
  lay_over(d.num_id, s.num_id);
}

}  // namespace tavro::oxml
