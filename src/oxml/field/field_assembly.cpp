// Tested by tests/cpp/oxml/field/field_assembly_test.cpp.
//
// Complex fields in three steps: the tokens of every run (field characters, instruction
// text, result text, tabs, breaks) in document order; a walk over them with a stack of
// open fields that completes each field at its end character and nests it into the
// field still open in its instruction; then the installation of each outermost field,
// from the last to the first, in place of the runs it covers.
//
// The stack never grows past kMaxFieldNestingDepth: a deeper begin character makes the
// whole outermost field invalid and is only counted, so that its end character pairs
// with it and not with an outer one; the runs then stay as read.
#include "oxml/field/field_assembly.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "oxml/body/fragment_readers.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/property_reading.h"
#include "oxml/field/legacy_form_field.h"
#include "xml/capture.h"
#include "xml/element_text.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

// Other: any further child but w:rPr, which counts only where it stands outside every
// field (it is then content of the run beside a field).
enum class TokenKind : uint8_t { Begin, Separate, End, InstructionText, ResultText, Other };

struct RunToken {
  TokenKind kind = TokenKind::ResultText;
  std::optional<bool> dirty;  // field characters
  std::string text;           // instruction or result text (a tab or break as its character)
};

// The Word prefix entries of a scope: what a field keeps of where it stood. Binding
// records are left out, so a field compares equal after a write moved declarations.
WordPrefixScope word_prefix_list(const WordPrefixScope& scope) {
  WordPrefixScope out;
  for (const std::string& e : scope)
    if (!is_binding_record(e)) out.push_back(e);
  return out;
}

std::optional<bool> word_on_off(std::string_view tag, std::string_view local, const WordPrefixScope& scope) {
  const std::optional<std::string> v = find_retained_start_attribute(tag, local, scope);
  return v ? parse_on_off_token(*v) : std::nullopt;
}

std::optional<RunToken> read_field_char(std::string_view tag, const WordPrefixScope& scope) {
  const std::optional<std::string> type = find_retained_start_attribute(tag, "fldCharType", scope);
  RunToken t;
  if (type == "begin") {
    t.kind = TokenKind::Begin;
  } else if (type == "separate") {
    t.kind = TokenKind::Separate;
  } else if (type == "end") {
    t.kind = TokenKind::End;
  } else {
    return std::nullopt;
  }
  t.dirty = word_on_off(tag, "dirty", scope);
  return t;
}

std::string break_text(std::string_view tag, const WordPrefixScope& scope) {
  const std::optional<std::string> type = find_retained_start_attribute(tag, "type", scope);
  if (type == "page") return "\f";
  if (type == "column") return "\v";
  return "\n";
}

// Opens a reader over `bytes` at its first start tag named r (any prefix); the scope of
// that tag, or nothing when there is none.
Result<std::optional<WordPrefixScope>, xml::OxmlError> open_run(xml::Reader& reader, const WordPrefixScope& scope) {
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(xml::OxmlError::xml(next.error()));
    if (next->is_eof()) return std::optional<WordPrefixScope>();
    if (next->is_start() && xml::local_name(next->name) == "r") {
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope s, extend_namespace_scope(next->content, scope));
      return std::optional<WordPrefixScope>(std::move(s));
    }
  }
}

Result<std::vector<RunToken>, xml::OxmlError> run_tokens(std::string_view source, const WordPrefixScope& scope) {
  std::vector<RunToken> tokens;
  xml::Reader reader(source);
  TAVRO_ASSIGN_OR_RETURN(std::optional<WordPrefixScope> run, open_run(reader, scope));
  if (!run) return tokens;
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(xml::OxmlError::xml(next.error()));
    const xml::Event& ev = *next;
    if (ev.is_eof() || (ev.is_end() && xml::local_name(ev.name) == "r")) return tokens;
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, *run));
    const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, child); };
    if (is("fldChar")) {
      std::optional<RunToken> t = read_field_char(ev.content, child);
      tokens.push_back(t ? std::move(*t) : RunToken{TokenKind::Other, std::nullopt, {}});
    } else if (is("tab")) {
      tokens.push_back(RunToken{TokenKind::ResultText, std::nullopt, "\t"});
    } else if (is("br")) {
      tokens.push_back(RunToken{TokenKind::ResultText, std::nullopt, break_text(ev.content, child)});
    } else if (ev.is_start() && (is("instrText") || is("t"))) {
      const TokenKind kind = is("t") ? TokenKind::ResultText : TokenKind::InstructionText;
      tokens.push_back(RunToken{kind, std::nullopt, xml::read_element_text(reader, ev.name)});
      continue;
    } else if (!is("rPr")) {
      tokens.push_back(RunToken{TokenKind::Other, std::nullopt, {}});
    }
    if (ev.is_start()) TAVRO_TRY(xml::skip_element(reader, ev.name));
  }
}

void append_cached_segment(std::vector<CachedDisplaySegment>& segments, size_t run, std::string_view text,
                           const BoxedOptional<CT_RPr>& properties) {
  if (!segments.empty() && segments.back().run_index == run) {
    segments.back().text += text;
    return;
  }
  segments.push_back(CachedDisplaySegment{run, properties, std::string(text)});
}

struct OpenField {
  bool in_result = false;
  std::vector<FieldInstructionPart> parts;
  std::string result;
  std::vector<CachedDisplaySegment> segments;
  size_t begin_run = 0;
  bool valid = true;
  std::optional<bool> dirty;
  bool content_before = false;  // its begin run holds content before the begin character
};

std::optional<bool> merge_dirty(std::optional<bool> have, std::optional<bool> token) {
  return token == true || !have ? token : have;
}

struct Recorded {
  Field field;
  size_t begin_run;
  size_t end_run;
  bool content_beside = false;  // its begin or end run holds content outside the field
};

class Assembler {
 public:
  Assembler(CT_P& p, std::vector<std::optional<std::string>>& sources, const WordPrefixScope& scope)
      : p_(p), sources_(sources), scope_(scope) {}

  Result<void, xml::OxmlError> run() {
    index_fragments();
    for (size_t r = 0; r < p_.runs.size(); ++r) {
      if (!sources_[r]) continue;
      TAVRO_ASSIGN_OR_RETURN(std::vector<RunToken> tokens, run_tokens(*sources_[r], scope_));
      for (RunToken& t : tokens) token(r, std::move(t));
    }
    between_.clear();  // views into fragments that installing removes
    install_all();
    return Ok{};
  }

 private:
  void token(size_t r, RunToken t) {
    if (overflow_ == 0 && stack_.empty() && t.kind != TokenKind::Begin) {
      // Content outside every field: in the run where the last field ended, or where
      // the next begins, it belongs to neither.
      outside_run_ = r;
      if (!recorded_.empty() && recorded_.back().end_run == r) recorded_.back().content_beside = true;
    }
    switch (t.kind) {
      case TokenKind::Begin:
        if (stack_.size() == kMaxFieldNestingDepth || overflow_ > 0) {
          ++overflow_;
          for (OpenField& f : stack_) f.valid = false;
          return;
        }
        stack_.push_back(OpenField{false, {}, {}, {}, r, true, t.dirty, stack_.empty() && outside_run_ == r});
        return;
      case TokenKind::Separate:
        if (overflow_ > 0 || stack_.empty()) return;
        stack_.back().dirty = merge_dirty(stack_.back().dirty, t.dirty);
        if (stack_.back().in_result) stack_.back().valid = false;
        stack_.back().in_result = true;
        return;
      case TokenKind::InstructionText:
        if (overflow_ == 0 && !stack_.empty() && !stack_.back().in_result)
          stack_.back().parts.emplace_back(std::move(t.text));
        return;
      case TokenKind::Other:
        return;
      case TokenKind::ResultText:
        for (OpenField& f : stack_) {
          if (!f.in_result) continue;
          f.result += t.text;
          append_cached_segment(f.segments, r, t.text, p_.runs[r].properties);
        }
        return;
      case TokenKind::End:
        if (overflow_ > 0) {
          --overflow_;
          return;
        }
        if (stack_.empty()) return;
        complete(r, t.dirty);
        return;
    }
  }

  void complete(size_t r, std::optional<bool> end_dirty) {
    OpenField f = std::move(stack_.back());
    stack_.pop_back();
    bool usable = f.valid;
    for (size_t i = f.begin_run; usable && i <= r; ++i) usable = sources_[i].has_value();
    auto [instruction, order] = parse_field_instruction_parts(std::move(f.parts));
    usable = usable && !instruction.name.empty();
    if (!usable) {
      if (!stack_.empty()) stack_.back().valid = false;
      return;
    }
    Field field = read_legacy_form_field(std::move(instruction), std::move(f.result), std::move(f.segments),
                                         merge_dirty(f.dirty, end_dirty), FieldForm::Complex,
                                         span_source(f.begin_run, r), word_prefix_list(scope_));
    field.nested_order = std::move(order);
    if (!stack_.empty()) {
      // A field in the result of another is part of that result only.
      if (!stack_.back().in_result) stack_.back().parts.emplace_back(Box<Field>(std::move(field)));
      return;
    }
    // The run that will hold the field reads as the field's first run.
    std::get<ParsedFieldSource>(field.source).run_properties = p_.runs[f.begin_run].properties;
    recorded_.push_back(Recorded{std::move(field), f.begin_run, r, f.content_before});
  }

  // The runs b..e with the fragments that stand between them, as read.
  std::string span_source(size_t b, size_t e) const {
    std::string out;
    for (size_t i = b; i <= e; ++i) {
      if (sources_[i]) out += *sources_[i];
      if (i == e) break;
      for (const auto& [span, xml] : between_[i + 1]) {
        if (span != kParagraph && (p_.hyperlinks[span].run_start > b || p_.hyperlinks[span].run_end <= e)) continue;
        out += *xml;
      }
    }
    return out;
  }

  // The fragments at each run position: the paragraph's in list order, then those of
  // its hyperlinks (by absolute position). Built before anything moves.
  void index_fragments() {
    between_.assign(p_.runs.size() + 1, {});
    for (const ParagraphFragment& f : p_.extra_xml)
      if (f.run_index < between_.size()) between_[f.run_index].emplace_back(kParagraph, &f.xml);
    for (size_t s = 0; s < p_.hyperlinks.size(); ++s)
      for (const HyperlinkFragment& f : p_.hyperlinks[s].extra_xml) {
        const size_t at = p_.hyperlinks[s].run_start + f.run_offset;
        if (at < between_.size()) between_[at].emplace_back(s, &f.xml);
      }
  }

  // Installs every recorded field that can be, in one pass over the paragraph, so that
  // a paragraph of many fields costs linear time. Nothing before a field's runs moves
  // before it is installed, so its raw_xml is still the source of its runs.
  void install_all() {
    const size_t n = p_.runs.size();
    // Positions that a field may not enclose (b < p <= e), as prefix counts: comment
    // ranges, bookmarks, tracked changes, content controls, hyperlinks without runs, and the places where
    // the hyperlink a run belongs to changes (a field must lie inside one or none).
    std::vector<size_t> stops(n + 2, 0);
    const auto stop_at = [&](size_t pos) {
      if (pos <= n) ++stops[pos + 1];
    };
    for (const CommentRangeMarker& m : p_.comment_ranges) stop_at(m.run_index);
    for (const BookmarkMarker& m : p_.bookmark_markers) stop_at(m.run_index);
    for (const ParagraphRevision& r : p_.revisions) stop_at(r.run_index);
    for (const ParagraphContentControl& c : p_.content_controls) stop_at(c.run_index);
    constexpr size_t kNoSpan = SIZE_MAX;
    std::vector<size_t> span_of(n, kNoSpan);
    for (size_t k = 0; k < p_.hyperlinks.size(); ++k) {
      const HyperlinkSpan& h = p_.hyperlinks[k];
      if (h.run_start == h.run_end) stop_at(h.run_start);
      for (size_t i = h.run_start; i < h.run_end && i < n; ++i) span_of[i] = k;
    }
    for (size_t i = 1; i < n; ++i)
      if (span_of[i] != span_of[i - 1]) stop_at(i);
    for (size_t i = 1; i < stops.size(); ++i) stops[i] += stops[i - 1];
    const auto blocked = [&](size_t b, size_t e) { return stops[e + 1] - stops[b + 1] > 0; };

    // Fields that share a run with another field, which installing one after the other
    // would write twice or lose, stay as read (see the header); so do fields whose
    // boundary runs hold content beside them ("Figure " before a SEQ field, the rest of
    // a caption after it): the run holding the field would carry it only in its source,
    // and it would neither be read as text nor survive a field written anew.
    std::vector<Recorded*> installed;
    for (size_t i = 0; i < recorded_.size(); ++i) {
      const bool shares = (i > 0 && recorded_[i - 1].end_run >= recorded_[i].begin_run) ||
                          (i + 1 < recorded_.size() && recorded_[i].end_run >= recorded_[i + 1].begin_run);
      if (!shares && !recorded_[i].content_beside && !blocked(recorded_[i].begin_run, recorded_[i].end_run))
        installed.push_back(&recorded_[i]);
    }
    if (installed.empty()) return;

    // Where each old run position goes: runs b..e become one run at b, positions
    // inside (b, e] go just after it, later ones move up by what was removed before.
    std::vector<size_t> moved(n + 1);
    std::vector<bool> inside(n + 1, false);
    std::vector<size_t> removed_before(n + 1, 0);
    size_t removed = 0;
    size_t g = 0;
    for (size_t pos = 0; pos <= n; ++pos) {
      while (g < installed.size() && installed[g]->end_run < pos) {
        removed += installed[g]->end_run - installed[g]->begin_run;
        ++g;
      }
      removed_before[pos] = removed;
      const bool in = g < installed.size() && installed[g]->begin_run < pos && pos <= installed[g]->end_run;
      inside[pos] = in;
      moved[pos] = in ? installed[g]->begin_run - removed + 1 : pos - removed;
    }
    const auto move = [&](size_t pos) { return pos <= n ? moved[pos] : pos - removed; };
    const auto is_inside = [&](size_t pos) { return pos <= n && inside[pos]; };

    std::vector<CT_R> runs;
    std::vector<std::optional<std::string>> sources;
    g = 0;
    for (size_t i = 0; i < n; ++i) {
      if (g < installed.size() && installed[g]->begin_run == i) {
        runs.push_back(field_run(std::move(installed[g]->field)));
        sources.emplace_back();
        i = installed[g++]->end_run;
        continue;
      }
      runs.push_back(std::move(p_.runs[i]));
      sources.push_back(std::move(sources_[i]));
    }
    p_.runs = std::move(runs);
    sources_ = std::move(sources);

    erase_if(p_.extra_xml, [&](const ParagraphFragment& f) { return is_inside(f.run_index); });
    for (ParagraphFragment& f : p_.extra_xml) f.run_index = move(f.run_index);
    for (CommentRangeMarker& m : p_.comment_ranges) m.run_index = move(m.run_index);
    for (BookmarkMarker& m : p_.bookmark_markers) {
      const size_t d = m.run_index <= n ? removed_before[m.run_index] : removed;
      m.projected_run_index = m.projected_run_index >= d ? m.projected_run_index - d : 0;
      m.tracked_run_index = m.tracked_run_index >= d ? m.tracked_run_index - d : 0;
      m.run_index = move(m.run_index);
    }
    for (ParagraphRevision& r : p_.revisions) r.run_index = move(r.run_index);
    // A control keeps its raw_before: the fragments at its new position are those of
    // its old one, as nothing inside a field's span is left there.
    for (ParagraphContentControl& c : p_.content_controls) c.run_index = move(c.run_index);
    for (HyperlinkSpan& h : p_.hyperlinks) {
      const size_t old_start = h.run_start;
      std::erase_if(h.extra_xml, [&](const HyperlinkFragment& f) { return is_inside(old_start + f.run_offset); });
      h.run_start = move(h.run_start);
      h.run_end = move(h.run_end);
      for (HyperlinkFragment& f : h.extra_xml) {
        const size_t absolute = move(old_start + f.run_offset);
        f.run_offset = absolute >= h.run_start ? absolute - h.run_start : 0;
      }
    }
  }

  CT_P& p_;
  std::vector<std::optional<std::string>>& sources_;
  const WordPrefixScope& scope_;
  std::vector<OpenField> stack_;
  size_t overflow_ = 0;  // begin characters past the nesting limit still open
  std::optional<size_t> outside_run_;  // the last run with content outside every field
  std::vector<Recorded> recorded_;
  static constexpr size_t kParagraph = SIZE_MAX;  // a fragment of the paragraph itself
  std::vector<std::vector<std::pair<size_t, const std::string*>>> between_;
};

}  // namespace

CT_R field_run(Field field) {
  CT_R run;
  if (const auto* parsed = std::get_if<ParsedFieldSource>(&field.source)) run.properties = parsed->run_properties;
  run.content.emplace_back(Box<Field>(std::move(field)));
  return run;
}

const Field* sole_field_of(const CT_R& run) {
  if (run.content.size() != 1) return nullptr;
  const auto* box = std::get_if<Box<Field>>(&run.content.front());
  return box == nullptr ? nullptr : &**box;
}

Result<std::optional<Field>, xml::OxmlError> parse_simple_field_fragment(std::string_view bytes,
                                                                         const WordPrefixScope& scope) {
  xml::Reader reader(bytes);
  std::optional<WordPrefixScope> own;
  std::string_view tag;
  while (!own) {
    auto next = reader.next();
    if (!next) return Err(xml::OxmlError::xml(next.error()));
    if (next->is_eof()) return std::optional<Field>();
    if (!next->is_start() || xml::local_name(next->name) != "fldSimple") continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope s, extend_namespace_scope(next->content, scope));
    if (!is_word_qname(next->name, "fldSimple", s)) return std::optional<Field>();
    tag = next->content;
    own = std::move(s);
  }
  const std::optional<std::string> instr = find_retained_start_attribute(tag, "instr", *own);
  if (!instr) return std::optional<Field>();
  const std::optional<bool> dirty = word_on_off(tag, "dirty", *own);

  std::string result;
  std::vector<CachedDisplaySegment> segments;
  BoxedOptional<CT_RPr> first_run_properties;
  size_t run_counter = 0;
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(xml::OxmlError::xml(next.error()));
    const xml::Event& ev = *next;
    if (ev.is_eof() || (ev.is_end() && xml::local_name(ev.name) == "fldSimple")) break;
    if (!ev.is_start()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, *own));
    if (!is_word_qname(ev.name, "r", child)) {
      TAVRO_TRY(xml::skip_element(reader, ev.name));
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(std::string run_bytes, xml::capture_element_as_raw_xml(reader, ev));
    TAVRO_ASSIGN_OR_RETURN(CT_R run, parse_run_fragment(run_bytes, *own));
    if (run_counter == 0) first_run_properties = run.properties;
    // The run's display text; deleted text counts, as it is what the result showed.
    std::optional<std::string> text;
    xml::Reader again(run_bytes);
    TAVRO_ASSIGN_OR_RETURN(std::optional<WordPrefixScope> run_scope, open_run(again, *own));
    for (bool done = !run_scope; !done;) {
      auto e = again.next();
      if (!e) return Err(xml::OxmlError::xml(e.error()));
      const xml::Event& c = *e;
      if (c.is_eof() || (c.is_end() && xml::local_name(c.name) == "r")) break;
      if (!c.is_tag()) continue;
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope cs, extend_namespace_scope(c.content, *run_scope));
      const auto is = [&](std::string_view local) { return is_word_qname(c.name, local, cs); };
      if (is("t") || is("delText")) {
        if (!text) text.emplace();
        if (c.is_start()) {
          TAVRO_ASSIGN_OR_RETURN(xml::ByteRange range, xml::skip_element(again, c.name));
          *text += unescaped_event_text(run_bytes.substr(range.begin, range.end - range.begin));
        }
        continue;
      }
      if (is("tab")) {
        text = text.value_or("") + "\t";
      } else if (is("br")) {
        text = text.value_or("") + break_text(c.content, cs);
      }
      if (c.is_start()) TAVRO_TRY(xml::skip_element(again, c.name));
    }
    if (text) {
      result += *text;
      segments.push_back(CachedDisplaySegment{run_counter, run.properties, std::move(*text)});
    }
    ++run_counter;
  }
  FieldInstruction instruction = parse_field_instruction(*instr);
  if (instruction.name.empty()) return std::optional<Field>();
  Field field = read_legacy_form_field(std::move(instruction), std::move(result), std::move(segments), dirty,
                                      FieldForm::Simple, std::string(bytes), word_prefix_list(*own));
  std::get<ParsedFieldSource>(field.source).run_properties = std::move(first_run_properties);
  return std::optional<Field>(std::move(field));
}

std::optional<Field> read_empty_simple_field(const xml::Event& tag, const WordPrefixScope& scope) {
  const std::optional<std::string> instr = find_retained_start_attribute(tag.content, "instr", scope);
  if (!instr) return std::nullopt;
  FieldInstruction instruction = parse_field_instruction(*instr);
  if (instruction.name.empty()) return std::nullopt;
  return read_legacy_form_field(std::move(instruction), {}, {}, word_on_off(tag.content, "dirty", scope),
                                FieldForm::Simple, xml::serialize_empty_element(tag.content), word_prefix_list(scope));
}

Result<void, xml::OxmlError> assemble_paragraph_complex_fields(CT_P& paragraph,
                                                               std::vector<std::optional<std::string>>& run_sources,
                                                               const WordPrefixScope& scope) {
  if (paragraph.runs.size() != run_sources.size()) return Ok{};
  // Only a field character begins a field, and its local name stands in the run's bytes
  // as written: a paragraph without one (nearly every paragraph) is not tokenized again.
  const bool has_field_character = std::any_of(run_sources.begin(), run_sources.end(), [](const auto& source) {
    return source && source->find("fldChar") != std::string::npos;
  });
  if (!has_field_character) return Ok{};
  return Assembler(paragraph, run_sources, scope).run();
}

}  // namespace tavro::oxml
