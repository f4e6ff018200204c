// Tested by tests/cpp/oxml/field/field_writer_test.cpp.
//
// The in-place updates are one loop over the retained source with a frame per open
// element (its scope, the end-tag name to write instead of the source's, whether it is
// a run that takes part); each event is copied as read unless a rule changes it.
#include "oxml/field/field_writer.h"

#include <utility>
#include <vector>

#include "core/unicode.h"
#include "oxml/body/fragment_readers.h"
#include "oxml/common/detail/body_writing.h"
#include "oxml/common/fragment_namespaces.h"
#include "oxml/field/detail/field_xml.h"
#include "oxml/field/detail/form_element.h"
#include "oxml/field/detail/scoped_walk.h"
#include "oxml/field/field_result_writer.h"
#include "oxml/field/field_tag.h"
#include "oxml/field/legacy_form_writer.h"
#include "oxml/field/nested_field_writer.h"
#include "oxml/properties/run_properties_writer.h"
#include "oxml/properties/run_property_overlay.h"
#include "xml/capture.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

// Writes a field back as markup, staying as close to its retained source as the edits allow.
// write_field chooses the way: an unchanged source is copied, a source whose instruction still
// matches is updated in place by write_simple_field or write_complex_field, and anything else is
// written anew as a w:fldSimple or as begin, instruction, separate, result and end runs. Edits to
// the properties of the run standing for the field are applied last, by restyle_field_runs on
// retained markup or through KeptBeginRun on new complex runs.
bool has_nested(const FieldInstruction& i) {
  for (const FieldArgument& a : i.arguments)
    if (std::holds_alternative<Box<Field>>(a)) return true;
  for (const FieldSwitch& s : i.switches)
    if (s.argument && std::holds_alternative<Box<Field>>(*s.argument)) return true;
  return false;
}

// Null when the field did not come from a parsed source; callers use that to tell whether there is
// retained markup to work from.
const ParsedFieldSource* parsed_of(const Field& f) { return std::get_if<ParsedFieldSource>(&f.source); }

// What a field read as complex keeps when it is written anew: the properties of the
// run holding its begin character and the w:ffData inside that character.
struct KeptBeginRun {
  std::optional<CT_RPr> properties;
  std::optional<std::string> form_data;  // completed to stand alone
};

// Walks the source only as far as the end of the run holding the first begin character, which is
// the field's own; a nested field's begin comes later and is ignored. Without a begin character
// both members stay empty.
Result<KeptBeginRun, xml::OxmlError> keep_begin_run(const ParsedFieldSource& source) {
  KeptBeginRun kept;
  xml::Reader reader(source.raw_xml);
  detail::ScopedWalk walk(reader, source.word_prefixes);
  std::optional<CT_RPr> run_properties;
  bool in_begin = false;  // inside the begin character
  bool found = false;     // the begin character has been met; its run is the last read
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, walk.next());
    if (ev.is_eof()) break;
    if (ev.is_end()) {
      // Back at the level of the run's children, so the begin character, if it was open, has just
      // closed.
      if (walk.depth() == 1) in_begin = false;
      if (walk.depth() == 0) {
        if (found) break;
        // The run that ended had no begin character, so its properties must not pass to the next
        // run.
        run_properties.reset();
      }
      continue;
    }
    if (!ev.is_tag()) continue;
    const size_t depth = walk.depth();
    TAVRO_ASSIGN_OR_RETURN(detail::ScopedWalk::Tag tag, walk.tag(ev));
    const std::optional<std::string_view> local = tag.local;
    if (depth == 1 && local == "rPr" && ev.is_start()) {
      // The capture consumes the whole element, so it is not entered and the walk's depth stays
      // that of the run's children.
      TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader, ev));
      TAVRO_ASSIGN_OR_RETURN(CT_RPr rpr, parse_run_properties_fragment(bytes, walk.scope(),
                                                                       collect_recorded_bindings(walk.scope())));
      run_properties = std::move(rpr);
      continue;
    }
    if (depth == 1 && !found && local == "fldChar" &&
        find_retained_start_attribute(ev.content, "fldCharType", tag.scope) == "begin") {
      // A w:rPr comes first in its run, so the properties last read are those of this run.
      kept.properties = run_properties;
      found = true;
      // An empty-element begin character has no content, so no w:ffData is looked for in it.
      in_begin = ev.is_start();
    } else if (depth == 2 && in_begin && local == "ffData") {
      std::string bytes = ev.is_start() ? std::string() : xml::serialize_empty_element(ev.content);
      if (ev.is_start()) {
        TAVRO_ASSIGN_OR_RETURN(bytes, xml::capture_element_as_raw_xml(reader, ev));
      }
      // The form data will stand in a new run, away from the ancestors that declared its prefixes,
      // so the bindings in force here are used to complete it.
      TAVRO_ASSIGN_OR_RETURN(std::string alone,
                             analyze_fragment_namespaces(bytes, collect_recorded_bindings(tag.scope)));
      kept.form_data = std::move(alone);
      continue;
    }
    walk.enter(ev, std::move(tag));
  }
  return kept;
}

// Writes the runs of one field with the same opening: the namespace declaration if asked for, then
// the same properties. It keeps a reference to the writer and a pointer to the properties, so both
// must outlive it.
class RunShape {
 public:
  RunShape(xml::Writer& w, bool declare_w, const std::optional<CT_RPr>* properties)
      : w_(w), declare_w_(declare_w), properties_(properties) {}

  // Leaves the w:r open; each caller adds its content and writes the end tag. The properties go
  // first because w:rPr must be the first child of a run.
  Result<void, xml::OxmlError> open() {
    w_.begin_tag("w:r");
    if (declare_w_) w_.attribute("xmlns:w", kWordMainNamespace);
    w_.finish_start();
    if (properties_ != nullptr && *properties_) TAVRO_TRY(write_run_properties(w_, **properties_, std::nullopt));
    return Ok{};
  }

  Result<void, xml::OxmlError> field_char(std::string_view type, std::optional<bool> dirty,
                                          const std::string* form_data = nullptr) {
    TAVRO_TRY(open());
    w_.begin_tag("w:fldChar");
    w_.attribute("w:fldCharType", type);
    if (dirty) w_.attribute("w:dirty", *dirty ? "1" : "0");
    if (form_data != nullptr) {
      w_.finish_start();
      // Appended without escaping, so the form data has to be complete, well-formed markup.
      w_.append_raw(*form_data);
      w_.end("w:fldChar");
    } else {
      w_.finish_empty();
    }
    w_.end("w:r");
    return Ok{};
  }

  Result<void, xml::OxmlError> instruction(std::string_view text) {
    TAVRO_TRY(open());
    w_.begin_tag("w:instrText");
    // The text usually begins and ends with the spaces that separate it from the neighbouring
    // pieces of the instruction; without this attribute they could be lost.
    w_.attribute("xml:space", "preserve");
    w_.finish_start();
    w_.text(text);
    w_.end("w:instrText");
    w_.end("w:r");
    return Ok{};
  }

  Result<void, xml::OxmlError> result(const Field& field) {
    // Without properties the plain run writer gives the same run, so only a result with properties
    // is put together here.
    if (properties_ == nullptr || !*properties_) return write_field_result_runs(w_, field, declare_w_);
    TAVRO_TRY(open());
    TAVRO_TRY(write_field_result_content(w_, field_result_text(field), std::nullopt, false));
    w_.end("w:r");
    return Ok{};
  }

 private:
  xml::Writer& w_;
  bool declare_w_;
  // A null pointer and an empty optional both mean that no w:rPr is written.
  const std::optional<CT_RPr>* properties_;
};

// Collects instruction text in a buffer and writes it out whenever a nested field interrupts it.
// An IF with arguments "a", a nested field and "b" gives begin, " IF a ", the nested field's runs,
// " b ", separate, result, end. The recursion through write_nested_field_runs has no depth check
// of its own; write_field and write_complex_field_runs check before they call.
Result<void, xml::OxmlError> write_complex_runs(xml::Writer& w, const Field& field, bool declare_w,
                                                const KeptBeginRun* kept) {
  const std::optional<CT_RPr> none;
  RunShape runs(w, declare_w, kept != nullptr ? &kept->properties : &none);
  const std::string* form = kept != nullptr && kept->form_data ? &*kept->form_data : nullptr;
  TAVRO_TRY(runs.field_char("begin", field.dirty, form));
  std::string buffer = " " + field.instruction.name;
  // Returns false for a text argument and writes nothing, leaving it to the caller to append. For
  // a nested field it writes the pending text first, to keep source order; between two adjacent
  // nested fields that text is a single space, which keeps them apart.
  const auto nested = [&](const FieldArgument& a) -> Result<bool, xml::OxmlError> {
    const auto* box = std::get_if<Box<Field>>(&a);
    if (box == nullptr) return false;
    buffer.push_back(' ');
    TAVRO_TRY(runs.instruction(buffer));
    buffer.clear();
    TAVRO_TRY(write_nested_field_runs(w, **box, declare_w));
    return true;
  };
  for (const FieldArgument& a : field.instruction.arguments) {
    TAVRO_ASSIGN_OR_RETURN(bool was_nested, nested(a));
    if (!was_nested) append_field_instruction_token(buffer, std::get<std::string>(a));
  }
  for (const FieldSwitch& s : field.instruction.switches) {
    // The switch name goes into the buffer before its argument is looked at, so that a nested
    // argument follows its own switch.
    buffer += " \\";
    buffer += s.name;
    if (!s.argument) continue;
    TAVRO_ASSIGN_OR_RETURN(bool was_nested, nested(*s.argument));
    if (!was_nested) append_field_instruction_token(buffer, std::get<std::string>(*s.argument));
  }
  buffer.push_back(' ');
  // A buffer of white space only, as after a nested field in last place or for an instruction with
  // no name and no tokens, gives no run.
  if (!is_all_white_space(buffer)) TAVRO_TRY(runs.instruction(buffer));
  // Only the begin character carries w:dirty.
  TAVRO_TRY(runs.field_char("separate", std::nullopt));
  TAVRO_TRY(runs.result(field));
  TAVRO_TRY(runs.field_char("end", std::nullopt));
  return Ok{};
}

// A w:rPr written where a field's run stood: it declares w when w is not a Word prefix
// there.
Result<void, xml::OxmlError> write_field_run_properties(xml::Writer& w, const CT_RPr& properties,
                                                        const WordPrefixScope& run_scope) {
  // Written to a buffer of its own first, so that the namespace declaration can be added to the
  // finished element before it goes to the output.
  std::string buffer;
  xml::Writer inner(buffer);
  TAVRO_TRY(write_present_run_properties(inner, properties, std::nullopt));
  if (!has_word_entry(run_scope, "w")) {
    TAVRO_ASSIGN_OR_RETURN(buffer,
                           analyze_fragment_namespaces(buffer, {NamespaceBinding{"w", std::string(kWordMainNamespace)}}));
  }
  w.append_raw(buffer);
  return Ok{};
}

// The field's source with the edits that turned `before` into `after` carried onto the
// properties of each of its runs: the top-level runs of a complex field's source (its
// nested fields' runs among them), the w:r children of a w:fldSimple. A run whose
// properties the edits leave as they are keeps its bytes; one without a w:rPr gains one
// when the edits give it something to hold; a w:fldSimple without a run gains a run
// holding only the properties, so that they are there when the field is read again.
Result<std::string, xml::OxmlError> restyle_field_runs(std::string_view source, const WordPrefixScope& word_prefixes,
                                                       FieldForm form, const CT_RPr& before, const CT_RPr& after) {
  // What a run without properties of its own would get: the edits applied to an empty set. If they
  // change nothing there, or leave the set empty, no run gains a w:rPr.
  CT_RPr fresh;
  const bool gains = carry_run_property_edits(fresh, before, after) && !rpr_is_empty(fresh);
  std::string out;
  detail::SourceCopy copy(source, word_prefixes, out);
  xml::Writer& w = copy.writer();
  // The runs of a complex field are the outermost elements of its source; those of a simple field
  // lie one level down, inside the w:fldSimple.
  const size_t run_depth = form == FieldForm::Complex ? 0 : 1;
  std::optional<WordPrefixScope> first_child_due;  // the scope of a run whose first child is still to come
  bool in_run = false;    // inside a run of the field (the only other renamed end is the w:fldSimple's)
  bool run_seen = false;  // the w:fldSimple has held a run
  WordPrefixScope simple_scope;  // inside the w:fldSimple
  // Turns an empty-element tag into a start tag with the same name and attributes, so that content
  // can be put inside; the caller writes the end tag.
  const auto opening = [&](const xml::Event& ev) {
    xml::Event start = ev;
    start.kind = xml::EventKind::Start;
    w.write(start);
  };
  const auto run_with_properties = [&](const WordPrefixScope& scope) -> Result<void, xml::OxmlError> {
    const bool declare = !has_word_entry(scope, "w");
    w.begin_tag("w:r");
    if (declare) w.attribute("xmlns:w", kWordMainNamespace);
    w.finish_start();
    TAVRO_TRY(write_run_properties(w, fresh, std::nullopt));
    w.end("w:r");
    return Ok{};
  };
  // Called before the end tag of an element entered with an end name, here a run or the
  // w:fldSimple. A run whose first child is still due had no child element, so its properties are
  // written now, at the last chance.
  const auto before_end = [&]() -> Result<void, xml::OxmlError> {
    if (in_run) {
      in_run = false;
      if (!first_child_due) return Ok{};
      const WordPrefixScope scope = std::move(*first_child_due);
      first_child_due.reset();
      return gains ? write_field_run_properties(w, fresh, scope) : Result<void, xml::OxmlError>(Ok{});
    }
    if (!run_seen && gains) TAVRO_TRY(run_with_properties(simple_scope));
    return Ok{};
  };
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<detail::SourceTag> tag, copy.next(before_end));
    if (!tag) return out;
    const xml::Event& ev = tag->event;
    // The first child decides: a w:rPr is edited where it stands, while any other element gets the
    // new w:rPr written before it and is then handled below like every other tag.
    if (first_child_due) {
      const WordPrefixScope scope = std::move(*first_child_due);
      first_child_due.reset();
      if (tag->local == "rPr") {
        TAVRO_ASSIGN_OR_RETURN(std::string bytes, copy.capture(*tag));
        TAVRO_ASSIGN_OR_RETURN(CT_RPr properties, parse_run_properties_fragment(bytes, scope, {}));
        // When the edits make no difference to this run, its captured bytes are written back
        // rather than the parsed properties, which could be spelled differently.
        if (carry_run_property_edits(properties, before, after)) {
          TAVRO_TRY(write_field_run_properties(w, properties, scope));
        } else {
          w.append_raw(bytes);
        }
        continue;
      }
      if (gains) TAVRO_TRY(write_field_run_properties(w, fresh, scope));
    }
    if (form == FieldForm::Simple && copy.depth() == 0 && tag->local == "fldSimple") {
      // An empty w:fldSimple has no end tag at which before_end could add the run, so it is
      // opened, filled and closed here.
      if (ev.is_empty() && gains) {
        opening(ev);
        TAVRO_TRY(run_with_properties(tag->scope));
        w.end(ev.name);
        continue;
      }
      w.write(ev);
      // Entering with an end name, though it is the source's own, is what makes before_end run at
      // this element's end tag.
      copy.enter(*tag, std::string(ev.name), false);
      simple_scope = tag->scope;
      continue;
    }
    // Runs at other depths, such as those inside a drawing's text box, are copied without
    // restyling.
    if (copy.depth() == run_depth && tag->local == "r") {
      run_seen = true;
      if (ev.is_empty()) {
        if (!gains) {
          w.write(ev);
          continue;
        }
        opening(ev);
        TAVRO_TRY(write_field_run_properties(w, fresh, tag->scope));
        w.end(ev.name);
        continue;
      }
      w.write(ev);
      copy.enter(*tag, std::string(ev.name), false);
      in_run = true;
      first_child_due = tag->scope;
      continue;
    }
    copy.copy(*tag);
  }
}

}  // namespace

// Checks that each nested field still stands where it was read. Text in both places passes without
// being compared, as does a missing switch argument against text; a nested field against text
// fails. Two nested fields must both be parsed and share a source_id, so swapping two that read
// alike is noticed and stops an in-place update from using the wrong source.
bool nested_field_sources_correspond(const FieldInstruction& current, const FieldInstruction& as_read) {
  const auto pair_up = [](const FieldArgument* a, const FieldArgument* b) {
    const auto* x = a == nullptr ? nullptr : std::get_if<Box<Field>>(a);
    const auto* y = b == nullptr ? nullptr : std::get_if<Box<Field>>(b);
    if ((x == nullptr) != (y == nullptr)) return false;
    if (x == nullptr) return true;
    const ParsedFieldSource* p = parsed_of(**x);
    const ParsedFieldSource* q = parsed_of(**y);
    return p != nullptr && q != nullptr && p->source_id == q->source_id;
  };
  if (current.arguments.size() != as_read.arguments.size() || current.switches.size() != as_read.switches.size())
    return false;
  for (size_t i = 0; i < current.arguments.size(); ++i)
    if (!pair_up(&current.arguments[i], &as_read.arguments[i])) return false;
  for (size_t i = 0; i < current.switches.size(); ++i) {
    const auto& a = current.switches[i].argument;
    const auto& b = as_read.switches[i].argument;
    if (!pair_up(a ? &*a : nullptr, b ? &*b : nullptr)) return false;
  }
  return true;
}

void write_field_char_run(xml::Writer& w, std::string_view type, std::optional<bool> dirty, bool declare_w) {
  RunShape runs(w, declare_w, nullptr);
  (void)runs.field_char(type, dirty);  // without properties nothing can fail
}

// The text is taken as it is: unlike write_complex_runs, this adds no spaces around it, so the
// caller supplies those that separate it from its neighbours.
void write_instruction_text_run(xml::Writer& w, std::string_view text, bool declare_w) {
  RunShape runs(w, declare_w, nullptr);
  (void)runs.instruction(text);
}

Result<void, xml::OxmlError> write_complex_field_runs(xml::Writer& w, const Field& field, bool declare_w) {
  // Checked before anything is written, because the writing below recurses once per nesting level.
  if (field_nesting_depth(field) > kMaxFieldNestingDepth)
    return Err(xml::OxmlError::invalid_value("field nesting exceeds 64 levels"));
  return write_complex_runs(w, field, declare_w, nullptr);
}

// Works on a copy so that the instruction in effect can replace the stored one without touching
// the caller's field. It does not check the nesting depth, and it writes no run properties or form
// data.
Result<void, xml::OxmlError> write_nested_field_runs(xml::Writer& w, const Field& field, bool declare_w) {
  Field copy = field;
  copy.instruction = effective_field_instruction(field);
  return write_complex_runs(w, copy, declare_w, nullptr);
}

Result<void, xml::OxmlError> write_new_simple_field(xml::Writer& w, const Field& field,
                                                    const std::optional<CT_RPr>& run_properties, bool declare_w) {
  w.begin_tag("w:fldSimple");
  if (declare_w) w.attribute("xmlns:w", kWordMainNamespace);
  // Only the raw text reaches the attribute; name, arguments and switches are not consulted, so
  // the caller must pass an instruction whose raw text is current.
  w.attribute("w:instr", field.instruction.raw);
  if (field.dirty) w.attribute("w:dirty", *field.dirty ? "1" : "0");
  w.finish_start();
  RunShape runs(w, declare_w, &run_properties);
  TAVRO_TRY(runs.result(field));
  w.end("w:fldSimple");
  return Ok{};
}

// Follows the field characters through the source, counting open fields, and replaces the text
// only between the field's own separate and end characters. With an old result "3" and a new one
// "4", the first w:t there is skipped and "4" written in its place; further text, tabs and breaks
// are skipped with nothing in return. Without `result_changed` only the field's own three
// characters are rewritten.
Result<std::string, xml::OxmlError> write_complex_field(const Field& field, std::string_view source,
                                                        const WordPrefixScope& word_prefixes, bool result_changed) {
  std::string out;
  detail::SourceCopy copy(source, word_prefixes, out);
  xml::Writer& w = copy.writer();
  size_t depth = 0;  // begin characters not yet closed, the field's own included
  bool in_result = false;
  bool written = false;
  // The rewritten tags use the prefix w, whatever the source used, so they declare it where the
  // source does not bind it to Word.
  const bool own_declare = !has_word_entry(word_prefixes, "w");
  const auto write_result = [&]() -> Result<void, xml::OxmlError> {
    written = true;
    return write_field_result_content(w, field.cached_result, std::nullopt, own_declare);
  };
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<detail::SourceTag> tag, copy.next());
    if (!tag) return out;
    const xml::Event& ev = tag->event;
    const std::optional<std::string_view>& local = tag->local;
    // Only the direct content of the outermost runs counts; field characters deeper down, as in a
    // text box, must not disturb the depth count.
    const bool takes_part = copy.in_top_run();
    if (takes_part && local == "fldChar") {
      const std::optional<std::string> type = find_retained_start_attribute(ev.content, "fldCharType", tag->scope);
      const auto retag = [&](std::string_view t, std::optional<bool> dirty) -> Result<void, xml::OxmlError> {
        TAVRO_TRY(rewrite_field_start_tag(w, ev.content, "w:fldChar", tag->scope, {"fldCharType", t}, dirty,
                                          own_declare, ev.is_empty()));
        // The end tag has to match the new name, since the source may have used another prefix.
        copy.enter(*tag, "w:fldChar", false);
        return Ok{};
      };
      // The decision to skip below needs the depth from before this character: a nested end has
      // already lowered the count from 2 to 1 by then, yet it still belongs to the nested field.
      const size_t before = depth;
      if (type == "begin" && depth == 0) {
        depth = 1;
        TAVRO_TRY(retag("begin", field.dirty));
        continue;
      }
      // At depth 2 or more this is the separator of a nested field, which does not start the
      // field's own result.
      if (type == "separate" && depth == 1) {
        in_result = true;
        TAVRO_TRY(retag("separate", std::nullopt));
        continue;
      }
      if (type == "end" && depth == 1) {
        // Nothing in the old result offered a place for the new text, so it goes right before the
        // end character, in the same run.
        if (result_changed && in_result && !written) TAVRO_TRY(write_result());
        depth = 0;
        in_result = false;
        TAVRO_TRY(retag("end", std::nullopt));
        continue;
      }
      if (type == "begin" && depth >= 1) {
        // The old result starts with a nested field: the new text is written first, because the
        // nested field is about to be dropped.
        if (result_changed && in_result && depth == 1 && !written) TAVRO_TRY(write_result());
        ++depth;
      } else if (type == "end" && depth >= 2) {
        --depth;
      }
      // The characters of a field nested in the replaced result go with it.
      if (result_changed && in_result && written && (before >= 2 || (before == 1 && type == "begin"))) {
        TAVRO_TRY(copy.skip(*tag));
      } else {
        copy.copy(*tag);
      }
      continue;
    }
    if (takes_part && result_changed && in_result && depth == 1 && (local == "t" || local == "tab" || local == "br")) {
      TAVRO_TRY(copy.skip(*tag));
      if (!written) TAVRO_TRY(write_result());
      continue;
    }
    // The instruction and result text of a field nested in the replaced result are dropped along
    // with its characters.
    if (takes_part && result_changed && in_result && depth >= 2 &&
        (local == "instrText" || local == "t" || local == "tab" || local == "br")) {
      TAVRO_TRY(copy.skip(*tag));
      continue;
    }
    // Marks an outermost w:r as a run that takes part, which in_top_run reports for its children.
    copy.copy(*tag, copy.depth() == 0 && local == "r");
  }
}

// Rewrites the w:fldSimple tag and, when the result changed, puts the new text into the first
// text, tab or break found in its runs. For old content w:t "a", w:tab, w:t "b" and the new result
// "x", the first w:t holds "x", the w:tab goes and the second w:t stays but is empty.
Result<std::string, xml::OxmlError> write_simple_field(const Field& field, std::string_view source,
                                                       const WordPrefixScope& word_prefixes, bool result_changed) {
  std::string out;
  detail::SourceCopy copy(source, word_prefixes, out);
  xml::Writer& w = copy.writer();
  bool written = false;
  // At the end tag of the rewritten w:fldSimple: a result with no run to go into gets one.
  const auto before_end = [&]() -> Result<void, xml::OxmlError> {
    if (result_changed && !written) TAVRO_TRY(write_simple_field_result_run(w, field, false));
    return Ok{};
  };
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<detail::SourceTag> tag, copy.next(before_end));
    if (!tag) return out;
    const xml::Event& ev = tag->event;
    const std::optional<std::string_view>& local = tag->local;
    if (copy.depth() == 0 && local == "fldSimple") {
      // An empty-element source with a changed result gains the result run, so the
      // edit is not lost.
      const bool expand = ev.is_empty() && result_changed;
      // The w:fldSimple declares xmlns:w in every case, which is why the content written inside it
      // never has to.
      TAVRO_TRY(rewrite_field_start_tag(w, ev.content, "w:fldSimple", tag->scope, {"instr", field.instruction.raw},
                                        field.dirty, true, ev.is_empty() && !expand));
      if (expand) {
        TAVRO_TRY(write_simple_field_result_run(w, field, false));
        w.end("w:fldSimple");
      }
      copy.enter(*tag, "w:fldSimple", false);
      continue;
    }
    if (copy.in_run_at(1) && result_changed && (local == "t" || local == "delText")) {
      TAVRO_TRY(copy.skip(*tag));
      if (!written) {
        // The old tag lends its attributes to the first new w:t.
        TAVRO_TRY(write_field_result_content(w, field.cached_result, ev.content, false));
      } else {
        TAVRO_TRY(write_field_text_element(w, "", ev.content, false));
      }
      written = true;
      continue;
    }
    // Old tabs and breaks are dropped, since those of the new result are made from the control
    // characters in its text.
    if (copy.in_run_at(1) && result_changed && (local == "tab" || local == "br")) {
      TAVRO_TRY(copy.skip(*tag));
      if (!written) TAVRO_TRY(write_field_result_content(w, field.cached_result, std::nullopt, false));
      written = true;
      continue;
    }
    copy.copy(*tag, copy.depth() == 1 && local == "r");
  }
}

Result<void, xml::OxmlError> write_field(xml::Writer& w, const Field& field, const BoxedOptional<CT_RPr>& run_properties,
                                         const std::optional<std::string>& word_namespace) {
  // This check comes first because both comparing instructions and writing nested fields recurse.
  if (field_nesting_depth(field) > kMaxFieldNestingDepth)
    return Err(xml::OxmlError::invalid_value("field nesting exceeds 64 levels"));
  const bool declare_w = word_namespace.has_value();
  const ParsedFieldSource* parsed = parsed_of(field);
  // The run stands for the field: its properties, where they differ from those it was
  // read with, go onto the field's runs.
  const CT_RPr none;
  const CT_RPr& before = parsed != nullptr && parsed->run_properties ? *parsed->run_properties : none;
  const CT_RPr& after = run_properties ? *run_properties : none;
  // The probe exists only for the returned answer: whether going from `before` to `after` changes
  // anything. Its contents are not used.
  CT_RPr probe = before;
  const bool restyled = carry_run_property_edits(probe, before, after);
  // Uses `parsed` without a check, so it may be called only on the paths where the field has a
  // parsed source.
  const auto retained = [&](std::string xml) -> Result<void, xml::OxmlError> {
    if (restyled) {
      TAVRO_ASSIGN_OR_RETURN(xml, restyle_field_runs(xml, parsed->word_prefixes, parsed->form, before, after));
    }
    return detail::write_retained_fragment(w, xml, word_namespace);
  };
  if (field_source_unchanged(field)) {
    if (!restyled) return detail::write_retained_fragment(w, parsed->raw_xml, word_namespace);
    return retained(parsed->raw_xml);
  }
  // The equivalence test leaves out `raw` and does not look at where nested fields came from, so
  // both are compared separately. If any of the three differs, the instruction has to be written
  // anew.
  const bool in_place = parsed != nullptr && field_instructions_equivalent(field.instruction, parsed->original_instruction) &&
                        nested_field_sources_correspond(field.instruction, parsed->original_instruction) &&
                        field.instruction.raw == parsed->original_instruction.raw;
  if (in_place) {
    const bool result_changed = field.cached_result != parsed->original_cached_result;
    std::string xml;
    if (parsed->form == FieldForm::Simple) {
      TAVRO_ASSIGN_OR_RETURN(xml, write_simple_field(field, parsed->raw_xml, parsed->word_prefixes, result_changed));
    } else {
      // Each step takes the previous one's output: nested fields, then form data, then result and
      // dirty mark. A step whose values did not change is skipped, so its part keeps its bytes.
      TAVRO_ASSIGN_OR_RETURN(xml, write_complex_field_with_nested_fields(field, parsed->raw_xml, parsed->word_prefixes));
      if (field.legacy_form != parsed->original_legacy_form) {
        // The form differs and is now absent, so one that was read has been removed; that is
        // reported as an error instead of being written.
        if (!field.legacy_form) return Err(legacy_form_data_error());
        TAVRO_ASSIGN_OR_RETURN(xml, write_legacy_form_data(xml, parsed->word_prefixes, *field.legacy_form));
      }
      if (result_changed || field.dirty != parsed->original_dirty) {
        TAVRO_ASSIGN_OR_RETURN(xml, write_complex_field(field, xml, parsed->word_prefixes, result_changed));
      }
    }
    return retained(std::move(xml));
  }
  Field copy = field;
  copy.instruction = effective_field_instruction(field);
  const bool complex_source = parsed != nullptr && parsed->form == FieldForm::Complex;
  std::optional<CT_RPr> properties;
  if (run_properties) properties = *run_properties;
  // A w:fldSimple keeps its instruction in an attribute, which cannot hold a nested field. A field
  // read as complex stays complex even without one.
  if (!has_nested(copy.instruction) && !complex_source) return write_new_simple_field(w, copy, properties, declare_w);
  if (!complex_source) {
    // There is no begin run to keep from, so each run of the new field takes the properties of the
    // run that stands for it.
    const KeptBeginRun kept{properties, std::nullopt};
    return write_complex_runs(w, copy, declare_w, &kept);
  }
  // A read complex field keeps its form data (with its current value) and the
  // properties of its begin run, with the edits of its run's properties.
  TAVRO_ASSIGN_OR_RETURN(KeptBeginRun kept, keep_begin_run(*parsed));
  if (kept.form_data && field.legacy_form != parsed->original_legacy_form) {
    if (!field.legacy_form) return Err(legacy_form_data_error());
    TAVRO_ASSIGN_OR_RETURN(kept.form_data, write_legacy_form_data(*kept.form_data, parsed->word_prefixes,
                                                                  *field.legacy_form));
  }
  if (restyled) {
    // The edits need a set to act on even if the begin run had no w:rPr.
    if (!kept.properties) kept.properties.emplace();
    (void)carry_run_property_edits(*kept.properties, before, after);
  }
  return write_complex_runs(w, copy, declare_w, &kept);
}

}  // namespace tavro::oxml
