// Tested by tests/cpp/oxml/field/nested_field_writer_test.cpp.
//
// The owning field's source is mapped once (its top-level runs with the ranges of their
// children, and the spans of the fields that stand directly in its instruction). Each
// changed nested field is cut out as its own runs, rewritten by the same writers as a
// top-level field, and its new run content spliced back over its span; the splices are
// applied from the last to the first so that earlier offsets stay valid.
#include "oxml/field/nested_field_writer.h"

#include <algorithm>
#include <optional>

#include "core/unicode.h"
#include "oxml/body/fragment_readers.h"
#include "oxml/field/detail/field_xml.h"
#include "oxml/field/detail/form_element.h"
#include "oxml/field/field_result_writer.h"
#include "oxml/field/field_writer.h"
#include "oxml/field/legacy_form_writer.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {

// Maps the runs and nested fields of a complex field's source, then rewrites the nested fields
// that the model changed. locate_nested_field_spans supplies byte offsets,
// collect_nested_fields_in_order supplies the model's fields, and
// write_complex_field_with_nested_fields pairs the two lists by position, so both must be in
// source order. A changed field is cut out as a small source of its own and passes through the
// instruction, form data and result steps in turn, each taking the previous step's output. Offsets
// hold for just the string they were measured in, hence the fresh map after rewriting.
struct OpenChar {
  size_t start = 0;
  size_t run = 0;
  bool separated = false;
};

// Works as a bracket matcher over w:fldChar. A span is recorded when an end leaves one field open,
// the outermost, and that field has not reached its separator. For begin A, begin B, begin C, end
// C, end B, the end of C leaves two open and records nothing, while the end of B leaves one and
// records B. Spans therefore come out in source order and do not overlap. An end or separate with
// nothing open is ignored.
void track_nested_field_char(const std::optional<std::string>& type, size_t start, size_t end, size_t run,
                             std::vector<OpenChar>& open, std::vector<NestedFieldSpan>& spans) {
  if (type == "begin") {
    open.push_back(OpenChar{start, run, false});
  } else if (type == "separate") {
    if (!open.empty()) open.back().separated = true;
  } else if (type == "end" && !open.empty()) {
    const OpenChar popped = open.back();
    open.pop_back();
    if (open.size() == 1 && !open.front().separated) spans.push_back(NestedFieldSpan{popped.start, end, popped.run, run});
  }
}

Result<void, xml::OxmlError> write_instr_text_element(xml::Writer& w, std::string_view tag,
                                                      std::optional<std::string_view> text, bool declare) {
  // xml:space is left out of the kept attributes because the need for it depends on the new text,
  // not the old. An existing xmlns:w is dropped when this function declares its own, since a tag
  // may not carry the same attribute twice.
  TAVRO_ASSIGN_OR_RETURN(std::vector<xml::Attribute> kept, detail::attributes_except(tag, [&](std::string_view name) {
                           return name == "xml:space" || (declare && name == "xmlns:w");
                         }));
  w.begin_tag("w:instrText");
  for (const xml::Attribute& a : kept) detail::write_attribute_as_written(w, a);
  if (declare) w.attribute("xmlns:w", kWordMainNamespace);
  if (text && needs_preserved_space(*text)) w.attribute("xml:space", "preserve");
  w.finish_start();
  if (text) w.text(*text);
  w.end("w:instrText");
  return Ok{};
}

// The field's instruction written into the first instruction text of its own level,
// its other instruction texts emptied.
Result<std::string, xml::OxmlError> rewrite_nested_field_instruction(const Field& field, std::string_view source,
                                                                     const WordPrefixScope& word_prefixes) {
  std::string text(" ");
  text += format_field_instruction(effective_field_instruction(field));
  text.push_back(' ');
  // The replacement element is named with the w prefix whatever prefix the source uses, so it must
  // declare w itself when the surrounding scope has no such entry.
  const bool declare = !has_word_entry(word_prefixes, "w");
  std::string out;
  detail::SourceCopy copy(source, word_prefixes, out);
  // Depth 1 is the field's own level and deeper levels belong to fields nested in it. Instruction
  // text is replaced at depth 1 before the separator, so text of inner fields and anything in the
  // result is copied as it stands.
  size_t depth = 0;
  bool in_result = false;
  bool replaced = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<detail::SourceTag> tag, copy.next());
    if (!tag) break;
    const std::optional<std::string_view>& local = tag->local;
    if (copy.in_top_run() && local == "fldChar") {
      const std::optional<std::string> type = find_retained_start_attribute(tag->event.content, "fldCharType", tag->scope);
      if (type == "begin") {
        ++depth;
      } else if (type == "separate" && depth == 1) {
        in_result = true;
      } else if (type == "end" && depth >= 1) {
        if (--depth == 0) in_result = false;
      }
    } else if (copy.in_top_run() && local == "instrText" && depth == 1 && !in_result) {
      // The old element is skipped whole before the new one is written, and the continue keeps the
      // copy below from writing its tag again.
      TAVRO_TRY(copy.skip(*tag));
      TAVRO_TRY(write_instr_text_element(copy.writer(), tag->event.content,
                                         replaced ? std::nullopt : std::optional<std::string_view>(text), declare));
      replaced = true;
      continue;
    }
    copy.copy(*tag, copy.depth() == 0 && local == "r");
  }
  // Without an instruction text at its own level the field has no place for the new instruction,
  // so this fails rather than return the source with the edit lost.
  if (!replaced) return Err(xml::OxmlError::missing_element("nested complex field instruction text"));
  return out;
}

// The source without the content ranges of the fields nested in its own instruction.
Result<std::string, xml::OxmlError> drop_nested_fields(std::string_view own_runs, const WordPrefixScope& word_prefixes) {
  // Removes whole run children that lie inside a nested span. The runs themselves stay with their
  // properties, even if nothing else is left in them, and children that share a run with the span
  // but stand outside it are kept.
  TAVRO_ASSIGN_OR_RETURN(FieldSourceMap map, locate_nested_field_spans(own_runs, word_prefixes));
  std::vector<std::pair<size_t, size_t>> ranges;
  for (const NestedFieldSpan& s : map.nested_spans)
    for (size_t r = s.first_run; r <= s.last_run && r < map.runs.size(); ++r)
      for (const auto& range : map.runs[r].content)
        if (range.first >= s.start && range.second <= s.end) ranges.push_back(range);
  // Sorted order lets the loop below erase from the back, so that the offsets still to be used
  // stay valid. Dropping equal ranges makes sure no bytes are erased twice.
  std::sort(ranges.begin(), ranges.end());
  ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
  std::string out(own_runs);
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) out.erase(it->first, it->second - it->first);
  return out;
}

// Builds a well-formed source for one nested field: the first run's start tag, the bytes of the
// span, and the last run's end tag. With a text before the field in its first run and another
// after it in its last run, both texts are left out. The span's run indexes must come from the
// same map, and the span may start and end in one run.
std::string cut_own_runs(std::string_view source, const FieldSourceMap& map, const NestedFieldSpan& s) {
  const FieldSourceRun& first = map.runs[s.first_run];
  const FieldSourceRun& last = map.runs[s.last_run];
  const auto part = [&](size_t a, size_t b) { return source.substr(a, b - a); };
  std::string own_runs(part(first.start, first.content_start));
  if (s.first_run != s.last_run) {
    own_runs += part(s.start, first.end);
    own_runs += part(first.end, last.content_start);
    own_runs += part(last.content_start, s.end);
  } else {
    own_runs += part(s.start, s.end);
  }
  own_runs += part(last.content_end, last.end);
  return own_runs;
}

}  // namespace

Result<FieldSourceMap, xml::OxmlError> locate_nested_field_spans(std::string_view source,
                                                                 const WordPrefixScope& word_prefixes) {
  FieldSourceMap map;
  std::vector<OpenChar> open;
  xml::Reader reader(source);
  // A plain value with a flag rather than an optional: GCC cannot follow the optional
  // through the moves below and warns that the run may be used uninitialised.
  FieldSourceRun run;
  bool in_run = false;
  WordPrefixScope run_scope;
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(xml::OxmlError::xml(next.error()));
    const xml::Event& ev = *next;
    if (ev.is_eof()) {
      if (in_run) return Err(xml::OxmlError::missing_element("end of field source run"));
      return map;
    }
    if (!in_run) {
      // An empty w:r is no start event and is left out of the map, as it has no content to hold a
      // field character.
      if (!ev.is_start()) continue;
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, word_prefixes));
      if (detail::word_local_name(ev.name, scope) != "r") {
        // Other top-level elements are passed over with all they contain, so runs inside them are
        // not mapped.
        TAVRO_TRY(xml::skip_element(reader, ev.name));
        continue;
      }
      run = FieldSourceRun{};
      in_run = true;
      run.start = ev.begin;
      run.content_start = ev.end;
      run_scope = std::move(scope);
      continue;
    }
    // Children are skipped whole further down, so the end tag met here closes the run and not
    // something inside it.
    if (ev.is_end()) {
      if (xml::local_name(ev.name) != "r") continue;
      run.content_end = ev.begin;
      run.end = ev.end;
      map.runs.push_back(std::move(run));
      in_run = false;
      continue;
    }
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, run_scope));
    const std::optional<std::string_view> local = detail::word_local_name(ev.name, scope);
    const size_t start = ev.begin;
    size_t end = ev.end;
    if (ev.is_start()) {
      // After the skip the reader stands behind the child's end tag, which makes start to end
      // cover the whole element. An empty child keeps the end of its own tag.
      TAVRO_TRY(xml::skip_element(reader, ev.name));
      end = reader.offset();
    }
    // The current run is appended to the map at its end tag, so map.runs.size() is already the
    // index it will get.
    if (local == "fldChar")
      track_nested_field_char(find_retained_start_attribute(ev.content, "fldCharType", scope), start, end,
                              map.runs.size(), open, map.nested_spans);
    if (local && *local != "rPr") run.content.emplace_back(start, end);
  }
}

std::vector<const Field*> collect_nested_fields_in_order(const std::vector<FieldToken>& nested_order,
                                                         const FieldInstruction& instruction, bool use_order) {
  std::vector<const Field*> out;
  const auto add = [&](const FieldArgument* a) {
    if (a == nullptr) return;
    const auto* box = std::get_if<Box<Field>>(a);
    if (box == nullptr) return;
    const Field* f = &**box;
    // Compared by address, not by value: two equal fields in different arguments are both listed,
    // while one already named by the order list is not added again by the later passes. The
    // pointers lead into the instruction and last no longer than it does.
    if (std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  };
  const auto switch_argument = [&](size_t i) -> const FieldArgument* {
    if (i >= instruction.switches.size() || !instruction.switches[i].argument) return nullptr;
    return &*instruction.switches[i].argument;
  };
  if (use_order) {
    for (const FieldToken& t : nested_order) {
      if (t.kind == FieldToken::Kind::Argument) {
        // An index beyond the arguments yields null, which add ignores; switch_argument treats a
        // switch index the same way.
        add(t.index < instruction.arguments.size() ? &instruction.arguments[t.index] : nullptr);
      } else {
        add(switch_argument(t.index));
      }
    }
  }
  for (const FieldArgument& a : instruction.arguments) add(&a);
  for (size_t i = 0; i < instruction.switches.size(); ++i) add(switch_argument(i));
  return out;
}

Result<std::string, xml::OxmlError> write_complex_field_with_nested_fields(const Field& field, std::string_view source,
                                                                           const WordPrefixScope& word_prefixes) {
  TAVRO_ASSIGN_OR_RETURN(FieldSourceMap map, locate_nested_field_spans(source, word_prefixes));
  const FieldInstruction& original = original_field_instruction(field);
  const bool equivalent = field_instructions_equivalent(field.instruction, original);
  std::vector<const Field*> nested;
  // If the raw text changed but the parsed form is still equivalent, no nested fields are
  // collected, and the source must then hold no nested spans or the count check below fails. The
  // order list holds indexes into arguments and switches, so it is followed just while the
  // instruction is equivalent to the original.
  if (field.instruction.raw == original.raw || !equivalent)
    nested = collect_nested_fields_in_order(field.nested_order, field.instruction, equivalent);
  if (nested.size() != map.nested_spans.size())
    return Err(xml::OxmlError::missing_element("nested field spans in owning complex field"));

  struct Replacement {
    size_t start, end;
    std::string text;
  };
  std::vector<Replacement> replacements;
  for (size_t k = 0; k < nested.size(); ++k) {
    const Field& n = *nested[k];
    const NestedFieldSpan& span = map.nested_spans[k];
    // An unchanged field gets no replacement, so its bytes come through exactly as they stand in
    // the source.
    if (field_source_unchanged(n)) continue;
    std::string own_runs = cut_own_runs(source, map, span);
    const auto* parsed = std::get_if<ParsedFieldSource>(&n.source);
    if (parsed == nullptr) return Err(xml::OxmlError::missing_element("parsed nested field source"));
    // Here the raw text was edited while the parsed form stayed equivalent. The fields inside n
    // are dropped first, then the whole instruction goes into a single text. Otherwise n's nested
    // fields are handled by recursion, with own_runs as their source.
    if (n.instruction.raw != parsed->original_instruction.raw &&
        field_instructions_equivalent(n.instruction, parsed->original_instruction)) {
      TAVRO_ASSIGN_OR_RETURN(std::string reduced, drop_nested_fields(own_runs, word_prefixes));
      TAVRO_ASSIGN_OR_RETURN(own_runs, rewrite_nested_field_instruction(n, reduced, word_prefixes));
    } else {
      TAVRO_ASSIGN_OR_RETURN(own_runs, write_complex_field_with_nested_fields(n, own_runs, word_prefixes));
    }
    // Form data that was read but is now gone from the model cannot be expressed by the value
    // writer, so it is an error and not a silent keep.
    if (!n.legacy_form && parsed->original_legacy_form) return Err(legacy_form_data_error());
    if (n.legacy_form && n.legacy_form != parsed->original_legacy_form) {
      TAVRO_ASSIGN_OR_RETURN(own_runs, write_legacy_form_data(own_runs, word_prefixes, *n.legacy_form));
    }
    // A changed result takes the first branch even if the dirty flag changed too, so the field
    // writer runs at most once here.
    if (n.cached_result != parsed->original_cached_result) {
      TAVRO_ASSIGN_OR_RETURN(own_runs, write_complex_field(n, own_runs, word_prefixes, true));
    } else if (n.dirty != parsed->original_dirty) {
      TAVRO_ASSIGN_OR_RETURN(own_runs, write_complex_field(n, own_runs, word_prefixes, false));
    }
    TAVRO_ASSIGN_OR_RETURN(FieldSourceMap updated, locate_nested_field_spans(own_runs, word_prefixes));
    if (updated.runs.empty()) return Err(xml::OxmlError::missing_element("updated nested field runs"));
    // The owner's source still has the run tags on both sides of the span, so the outer ones are
    // stripped. An own_runs of two runs holding X and Y is spliced in as X, an end tag, a start
    // tag, then Y, which keeps the tags balanced.
    const size_t from = updated.runs.front().content_start;
    const size_t to = updated.runs.back().content_end;
    replacements.push_back(Replacement{span.start, span.end, own_runs.substr(from, to - from)});
  }
  std::string out(source);
  for (auto it = replacements.rbegin(); it != replacements.rend(); ++it)
    out.replace(it->start, it->end - it->start, it->text);
  return out;
}

}  // namespace tavro::oxml
