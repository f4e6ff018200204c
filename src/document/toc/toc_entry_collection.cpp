// Tested by tests/cpp/document/toc/toc_entry_collection_test.cpp.
#include "document/toc/toc_entry_collection.h"

#include <map>
#include <variant>

#include "core/ascii.h"
#include "core/str_cat.h"
#include "document/field/bookmark_index.h"
#include "document/field/field_evaluation.h"
#include "document/field/detail/effective_paragraph_properties.h"
#include "document/field/field_evaluation_context.h"
#include "document/stories/accepted_text.h"
#include "oxml/field/field.h"

namespace tavro::document {
namespace {

// A document position: (paragraph, run position).
using Position = std::pair<size_t, size_t>;

// Positions compare by paragraph first, then by run, and the end is excluded. A range from (2, 1)
// to (4, 0) leaves out run 0 of paragraph 2, holds all of paragraph 3 and nothing of paragraph 4.
struct BookmarkRange {
  Position start;
  Position end;
  bool holds(Position p) const { return start <= p && p < end; }
};

// Where the fields lie by paragraph, found once for all rebuilt fields: which
// paragraphs lie wholly inside a result, and the fields that begin or end in each.
struct FieldPlaces {
  std::vector<bool> inside_a_result;
  // Holds pointers into the scopes vector given to the constructor, so that vector must outlive
  // this object and not be resized.
  std::multimap<size_t, const TocFieldScope*> by_edge_paragraph;

  FieldPlaces(const std::vector<TocFieldScope>& scopes, size_t paragraphs) : inside_a_result(paragraphs, false) {
    // Results are disjoint and in order, so marking them is linear in the paragraphs.
    for (const TocFieldScope& s : scopes) {
      // The edge paragraphs are left unmarked because they can hold text outside the field: a
      // field from paragraph 3 to 7 marks 4, 5 and 6. The edges are settled run by run.
      for (size_t u = s.begin_paragraph + 1; u < s.end_paragraph && u < paragraphs; ++u) inside_a_result[u] = true;
      by_edge_paragraph.emplace(s.begin_paragraph, &s);
      // A field that begins and ends in one paragraph is entered once, so a lookup does not visit
      // it twice.
      if (s.end_paragraph != s.begin_paragraph) by_edge_paragraph.emplace(s.end_paragraph, &s);
    }
  }

  // Whether the run at `locator` in paragraph `u` lies inside the result of a field
  // that begins or ends there.
  bool run_inside_a_field(size_t u, const StoryRunLocator& locator) const {
    const auto [first, last] = by_edge_paragraph.equal_range(u);
    for (auto it = first; it != last; ++it) {
      const TocFieldScope& s = *it->second;
      if (s.begin_paragraph == u && !toc_locator_before(locator, s.result_start_locator)) return true;
      if (s.end_paragraph == u && toc_locator_before(locator, s.end_marker_locator)) return true;
    }
    return false;
  }
};

// The \s identifier is the SEQ field's first argument, compared ignoring ASCII case.
bool is_sequence(const oxml::Field& field, const std::optional<std::string>& identifier) {
  if (!identifier) return false;
  const oxml::FieldInstruction instruction = oxml::effective_field_instruction(field);
  if (instruction.name != "SEQ" || instruction.arguments.empty()) return false;
  // The argument may hold something other than plain text, in which case the field does not match.
  const auto* text = std::get_if<std::string>(&instruction.arguments.front());
  return text && equals_ignore_ascii_case(*text, *identifier);
}

}  // namespace

bool toc_paragraph_may_be_numbered(const oxml::CT_P& paragraph, const oxml::CT_Styles& styles) {
  // In WordprocessingML a numbering id of 0 switches inherited numbering off, so it counts as not
  // numbered.
  const std::optional<uint32_t> num_id = detail::effective_paragraph_properties(paragraph, styles).num_id;
  return num_id && *num_id != 0;
}

Result<std::vector<std::vector<TocEntry>>, DocumentError> collect_toc_entries(
    const WordDocument& document, const std::vector<TocFieldScope>& scopes,
    const std::vector<std::optional<TocOptions>>& options, const TocSourceBookmarks& bookmarks,
    const TocLabelSource& labels, const TocNumberingSource& numbering) {
  // One list per scope, in scope order; the lists of fields without options stay empty.
  std::vector<std::vector<TocEntry>> out(scopes.size());
  const ParagraphSequence paragraphs = build_paragraph_sequence(document.body->body);
  const FieldEvaluationInputs inputs;
  // The bookmark index and the optional numbering layout are prepared once and shared as the base
  // for all rebuilt fields.
  FieldEvaluationContext base = build_bookmark_index(document, inputs);
  if (numbering) {
    TAVRO_ASSIGN_OR_RETURN(base.layout, numbering());
  }
  const oxml::CT_Styles& styles = *document.styles;
  const FieldPlaces places(scopes, paragraphs.size());
  for (size_t i = 0; i < scopes.size() && i < options.size(); ++i) {
    if (!options[i]) continue;
    const TocOptions& o = *options[i];
    std::optional<BookmarkRange> range;
    if (o.bookmark) {
      const auto found = bookmarks.ranges.find(*o.bookmark);
      if (found == bookmarks.ranges.end())
        return Err(DocumentError::other(str_cat({"table of contents source bookmark ", *o.bookmark, " was not found"})));
      const TocBookmarkRange& r = found->second;
      range = BookmarkRange{{r.start_paragraph, r.start_run}, {r.end_paragraph, r.end_run}};
    }
    // Each table walks the document again from its first paragraph, so it starts with a fresh
    // context and no sequence value.
    FieldEvaluationContext context = base.fresh_context();
    std::optional<std::string> sequence_value;
    std::vector<TocEntry>& entries = out[i];
    // Reads sequence_value at the moment of the call, so an entry gets the value of the last
    // matching SEQ field met before it was added.
    const auto entry = [&](std::string text, size_t u, uint8_t level, bool omit) {
      TocEntry e;
      e.text = std::move(text);
      e.page_prefix = sequence_value;
      if (labels) e.label = labels(u);
      e.source_paragraph = u;
      e.omit_page_number = omit;
      // A bookmark is needed unless the entry has neither a page number nor a hyperlink.
      e.needs_bookmark = !omit || o.hyperlinks;
      e.level = level;
      entries.push_back(std::move(e));
    };
    for (size_t u = 0; u < paragraphs.size(); ++u) {
      // Skipped before any evaluation, so old table entries add no text and their fields do not
      // affect the sequence value.
      if (places.inside_a_result[u]) continue;
      const oxml::CT_P& paragraph = *paragraphs[u];
      std::string text;
      bool in_range = !range;
      const std::vector<TocRunLocator> runs = collect_paragraph_run_locators(paragraph);
      // The index r also counts runs skipped for lying in a field, because the bookmark range is
      // expressed in positions among all the runs.
      for (size_t r = 0; r < runs.size(); ++r) {
        if (places.run_inside_a_field(u, runs[r].locator)) continue;
        const bool run_in_range = !range || range->holds({u, r});
        in_range = in_range || run_in_range;
        const oxml::CT_R& run = *runs[r].run;
        // Text is gathered from runs outside the range too: a paragraph the bookmark covers in
        // part is listed with its full text.
        text += accepted_run_text(run.content);
        for (const oxml::RunContent& item : run.content) {
          const auto* boxed = std::get_if<Box<oxml::Field>>(&item);
          if (!boxed) continue;
          const oxml::Field& field = **boxed;
          // Fields outside the bookmark range are evaluated as well, so a SEQ field ahead of the
          // range still supplies the page prefix for entries within it.
          const FieldEvaluation result = evaluate_field(context, field, paragraphs, u);
          if (const auto* shown = std::get_if<FieldText>(&result)) {
            if (is_sequence(field, o.sequence_identifier)) sequence_value = shown->text;
          } else if (const auto* tc = std::get_if<TcFieldResult>(&result)) {
            // A TC entry needs its own run in the range, whereas the paragraph's entry below needs
            // just one such run anywhere in the paragraph.
            if (toc_takes_tc_entry(o, *tc) && run_in_range)
              entry(tc->text, u, tc->level, tc->omit_page_number || toc_omits_page_number(o, tc->level));
          }
        }
      }
      if (!in_range) continue;
      const std::optional<uint8_t> level = toc_paragraph_level(paragraph, styles, o);
      if (!level || text.empty()) continue;
      // Added after the run loop, so it follows the paragraph's TC entries and takes the sequence
      // value left by the paragraph's last matching SEQ field.
      entry(std::move(text), u, *level, toc_omits_page_number(o, *level));
    }
    sort_toc_entries(entries);
  }
  return out;
}

}  // namespace tavro::document
