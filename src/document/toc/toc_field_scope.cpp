// Tested by tests/cpp/document/toc/toc_field_scope_test.cpp.
#include "document/toc/toc_field_scope.h"

#include <algorithm>
#include <map>
#include <set>
#include <optional>
#include <tuple>

#include "core/str_cat.h"
#include "core/utf8.h"
#include "document/toc/paragraph_content_ranges.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/field/field.h"
#include "oxml/field/field_instruction.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::document {
namespace {


using LocatorKey = std::tuple<uint64_t, std::optional<uint64_t>, uint64_t>;

// One entry per numbered paragraph. Runs inside a plain hyperlink count as direct runs here too,
// since run_locator looks only for insertion, move and content control wrappers.
struct ParagraphRunState {
  uint64_t runs = 0;   // direct runs and named simple fields met so far
  uint64_t slots = 0;  // other direct children since the last direct run
  // How many wrapped runs have already received the same container kind, container and run
  // ordinal; the next one takes this count as its occurrence. Two adjacent inline content controls
  // share a key, so a run in each gets occurrences 0 and 1.
  std::map<LocatorKey, uint64_t> occurrences;
};

// A complex field whose end marker has not been met. The separator's values arrive in two steps:
// field_character fills the start at the marker, and run_end fills separator_run_end once the
// enclosing run closes.
struct OpenComplexField {
  bool separator_seen = false;
  uint64_t separator_paragraph = 0;
  std::optional<uint64_t> separator_run_start;
  std::optional<uint64_t> separator_run_end;
  std::optional<StoryRunLocator> result_start_locator;
  std::string instruction;
  std::vector<std::string> open_containers;
  std::vector<TocInstructionRun> instruction_runs;
  std::optional<std::string> paragraph_element_name;
  uint64_t begin_offset = 0;
  uint64_t begin_paragraph = 0;
  uint64_t begin_paragraph_offset = 0;
  uint64_t begin_run_offset = 0;
};

DocumentError fail(std::string_view message) { return DocumentError::other(std::string(message)); }

bool scope_is_the_paragraph(const OpenStoryElement& e, uint64_t p) {
  return e.is_numbered_paragraph && e.in_paragraph != 0 && e.paragraph == p;
}

// Compares the local name alone. Callers that need the Word namespace test in_w_namespace
// themselves.
bool counted_as(const OpenStoryElement& e, uint64_t p, std::string_view local) {
  return e.inline_container && e.in_paragraph != 0 && e.paragraph == p && e.local_name == local;
}

// Runs below one of these are addressed through the wrapper instead of by a direct run ordinal. A
// hyperlink is not among them, so its own runs stay direct.
bool is_wrapper_name(std::string_view local) {
  return local == "sdtContent" || local == "moveTo" || local == "ins" || local == "sdt";
}

// Scans the events once with a stack of open elements, a stack of open fields and a list of
// finished scopes. A scope is created at its end marker, gets end_marker_end when that run closes,
// and gets its content start in finish. An object serves one run, because finish moves the scopes
// out and nothing is reset.
class TocFieldScan {
 public:
  explicit TocFieldScan(std::string_view xml) : xml_(xml) {}

  Result<std::vector<TocFieldScope>, DocumentError> run() {
    xml::Reader reader(xml_);
    for (;;) {
      auto event = reader.next();
      if (!event) return Err(DocumentError::other(str_cat({"invalid table of contents XML: ", event.error().to_string()})));
      const xml::Event& ev = *event;
      if (ev.is_eof()) break;
      if (ev.is_start()) {
        TAVRO_TRY(start_tag(ev));
      } else if (ev.is_empty()) {
        // An empty tag has no end event, so it is handled whole here and is not pushed on the
        // stack.
        TAVRO_TRY(empty_tag(ev));
      } else if (ev.is_end()) {
        TAVRO_TRY(end_tag(ev));
      } else if (ev.kind == xml::EventKind::Text || ev.kind == xml::EventKind::CData ||
                 ev.kind == xml::EventKind::Reference) {
        TAVRO_TRY(text(ev));
      }
    }
    return finish();
  }

 private:
  Result<std::vector<TocFieldScope>, DocumentError> finish() {
    if (!stack_.empty()) return Err(fail("table of contents XML has an unclosed element"));
    // Only an unfinished TOC field is an error; other fields left open at the end of the document
    // are ignored.
    for (const OpenComplexField& f : fields_)
      if (oxml::parse_field_instruction(f.instruction).name == "TOC")
        return Err(fail("table of contents field is missing its end marker"));
    // Scopes are appended in the order of their end markers, so an inner field stands before the
    // outer one until this sort.
    std::stable_sort(scopes_.begin(), scopes_.end(),
                     [](const TocFieldScope& a, const TocFieldScope& b) { return a.begin_offset < b.begin_offset; });
    // After the sort, comparing neighbours finds any overlap. Scopes 100 to 900 and 300 to 500
    // fail because 300 is less than 900.
    for (size_t i = 1; i < scopes_.size(); ++i)
      if (scopes_[i].begin_offset < scopes_[i - 1].end_marker_offset)
        return Err(fail("nested table of contents fields have ambiguous ownership"));
    // Content starts come from a separate pass over the same XML, whose ranges are indexed by the
    // same paragraph numbers as the scan's.
    TAVRO_ASSIGN_OR_RETURN(const auto ranges, collect_paragraph_content_ranges(xml_));
    for (TocFieldScope& s : scopes_) {
      if (s.end_paragraph >= ranges.size())
        return Err(fail("table of contents end paragraph was not found in package XML"));
      s.end_paragraph_content_start = ranges[s.end_paragraph].start;
    }
    return std::move(scopes_);
  }

  // Forgets the fields and scopes that begin at or after `from`.
  void prune(uint64_t from) {
    std::erase_if(fields_, [from](const OpenComplexField& f) { return f.begin_offset >= from; });
    std::erase_if(scopes_, [from](const TocFieldScope& s) { return s.begin_offset >= from; });
    // Text that follows must not be appended to whichever field is now innermost.
    collecting_ = false;
  }

  // The bindings around the tag being read. The root element has no parent, so it gets an empty
  // scope that lives as long as the program and the reference stays valid.
  const StoryNamespaceScope& outer_scope() const {
    static const StoryNamespaceScope kNone;
    return stack_.empty() ? kNone : *stack_.back().scope;
  }

  // Holds for the parent only while the element being read is not yet on the stack, which is why
  // start_tag pushes last.
  bool parent_is_paragraph(uint64_t p) const { return !stack_.empty() && scope_is_the_paragraph(stack_.back(), p); }

  // Whether the parent is an inline-counted w:r of the numbered paragraph `p`.
  bool parent_is_counted_run(uint64_t p) const {
    return !stack_.empty() && stack_.back().in_w_namespace && counted_as(stack_.back(), p, "r");
  }

  // Searches from the innermost element outwards, so a paragraph nested in another is found by its
  // own number. The result is an index into stack_, good until the stack changes.
  std::optional<size_t> paragraph_record(uint64_t p) const {
    for (size_t i = stack_.size(); i-- > 0;)
      if (scope_is_the_paragraph(stack_[i], p)) return i;
    return std::nullopt;
  }

  std::optional<size_t> run_record(uint64_t p) const {
    for (size_t i = stack_.size(); i-- > 0;) {
      const OpenStoryElement& e = stack_[i];
      if (e.in_w_namespace && e.local_name == "r" && e.in_paragraph != 0 && e.paragraph == p) return i;
    }
    return std::nullopt;
  }

  Result<void, DocumentError> start_tag(const xml::Event& ev) {
    const std::string_view local = story_local_name(ev.name);
    if (const auto from = apply_revision_nesting_limit(story_name_in_w_namespace(ev.name, outer_scope()), local, stack_))
      prune(*from);
    TAVRO_ASSIGN_OR_RETURN(OpenStoryElement record, open_story_element(ev, xml_, stack_, paragraph_counter_, true));
    // paragraphs_ must grow by one for each numbered paragraph, here and in empty_tag, so that a
    // paragraph number can index it.
    if (record.is_numbered_paragraph) paragraphs_.emplace_back();
    const bool in_w = record.in_w_namespace;
    const uint64_t p = record.paragraph;
    // A simple field counts as a run only if its instruction names a field. Directly in a
    // paragraph, one without a name takes a slot instead.
    bool named_simple = false;
    if (in_w && local == "fldSimple") {
      TAVRO_ASSIGN_OR_RETURN(const auto instr,
                             read_story_element_attribute(ev, *record.scope, "instr", StoryAttributeNamespace::Main));
      named_simple = instr && !oxml::parse_field_instruction(instr->value).name.empty();
    }
    // run_locator reads the parent and the paragraph's state without checking them, so both must
    // exist. It must also run before the slot count below: an insertion is addressed by the slots
    // before it, not including itself.
    if (record.in_paragraph != 0 && !stack_.empty() && p < paragraphs_.size())
      record.run_locator = run_locator(record, named_simple);
    if (in_w && local == "hyperlink" && parent_is_paragraph(p)) TAVRO_TRY(hyperlink_locators(ev, record));
    if (record.in_paragraph != 0 && parent_is_paragraph(p)) {
      // Direct runs and named simple fields are counted in runs, and a hyperlink may take its slot
      // later, in end_tag. Properties and inline content controls take none.
      const bool not_a_slot = (in_w && local == "r" && record.inline_container) || named_simple ||
                              (in_w && local == "pPr") || (in_w && local == "sdt" && record.inline_container) ||
                              local == "hyperlink";
      if (!not_a_slot) ++paragraphs_[p].slots;
    }
    if (in_w && record.in_paragraph != 0 && parent_is_counted_run(p)) {
      // Instruction text counts only directly inside a counted run and while a field is open.
      if (local == "instrText" && !fields_.empty()) collecting_ = true;
      if (local == "fldChar") TAVRO_TRY(field_character(ev, *record.scope, p));
    }
    // Pushed last, because the steps above read the top of the stack as the parent of this
    // element.
    stack_.push_back(std::move(record));
    return {};
  }

  Result<void, DocumentError> empty_tag(const xml::Event& ev) {
    const std::string_view local = story_local_name(ev.name);
    // The tag's own declarations resolve its name and attributes, as the body reader
    // resolves them.
    TAVRO_ASSIGN_OR_RETURN(const auto scopes, element_namespace_scopes(ev, stack_));
    const StoryNamespaceScope& scope = *scopes.first;
    const bool in_w = story_name_in_w_namespace(ev.name, scope);
    if (const auto from = apply_revision_nesting_limit(in_w, local, stack_)) prune(*from);
    const auto [kind, level] = classify_block_element(in_w, local, stack_);
    if (kind == StoryBlockKind::Paragraph) {
      // A self-closed paragraph holds no runs but still takes a number; without this every later
      // paragraph number would be one too low.
      ++paragraph_counter_;
      paragraphs_.emplace_back();
      return {};
    }
    if (stack_.empty() || stack_.back().in_paragraph == 0) return {};
    const uint64_t p = stack_.back().paragraph;
    TAVRO_ASSIGN_OR_RETURN(const bool inline_flag, is_inline_container(ev, scope, in_w, local, stack_, true, p));
    // An empty run is a slot here, not a direct run, so it takes no run ordinal.
    if (parent_is_paragraph(p) && !(in_w && local == "pPr") && local != "hyperlink") ++paragraphs_[p].slots;
    note_sdt_content(in_w, local, kind, inline_flag, stack_);
    // Field characters are usually written as empty tags, so most markers arrive by this path.
    if (in_w && local == "fldChar" && parent_is_counted_run(p)) TAVRO_TRY(field_character(ev, scope, p));
    return {};
  }

  Result<void, DocumentError> end_tag(const xml::Event& ev) {
    if (stack_.empty()) return Err(fail("table of contents XML has an unmatched end element"));
    const OpenStoryElement record = std::move(stack_.back());
    stack_.pop_back();
    // A hyperlink without direct runs takes one slot, counted only once it closes, so that the
    // wrappers inside it are addressed with the slot count from before the hyperlink.
    if (record.hyperlink_locators && record.hyperlink_locators->no_direct_runs && record.in_paragraph != 0 &&
        record.paragraph < paragraphs_.size())
      ++paragraphs_[record.paragraph].slots;
    if (!record.in_w_namespace) return {};
    if (record.local_name == "instrText") collecting_ = false;
    // The record is already off the stack. ev.end lies just behind the end tag, which gives
    // run_end the exclusive end of the run.
    if (record.local_name == "r") run_end(record, ev.end);
    return {};
  }

  Result<void, DocumentError> text(const xml::Event& ev) {
    // Text goes to the innermost open field, so a field nested in an instruction keeps its own
    // text. Once the separator is seen, text belongs to the result and is dropped.
    if (!collecting_ || fields_.empty() || fields_.back().separator_seen) return {};
    std::string& instruction = fields_.back().instruction;
    if (ev.kind == xml::EventKind::Reference) {
      // The reader hands references apart from the text around them; they belong to
      // the instruction (a quote written as &quot; delimits an argument all the same).
      if (!xml::append_reference(ev.content, instruction))
        return Err(fail(str_cat({"invalid table of contents instruction: unknown reference &", ev.content, ";"})));
      return {};
    }
    if (!is_valid_utf8(ev.content)) return Err(fail("invalid table of contents instruction: text is not utf-8"));
    instruction.append(ev.content);
    return {};
  }

  // Gives the element its address in the body model, or nothing if it has none. It advances the
  // paragraph's counters and the hyperlink's cursor, so it must be called once per element, in
  // document order.
  std::optional<StoryRunLocator> run_locator(const OpenStoryElement& record, bool named_simple) {
    const uint64_t p = record.paragraph;
    ParagraphRunState& state = paragraphs_[p];
    OpenStoryElement& parent = stack_.back();
    const std::optional<StoryRunLocator> inherited = parent.run_locator;
    // The ordinal is the count before this run, so the first run gets 0. Slots start again at 0
    // because they are counted from the last direct run.
    const auto direct = [&state] {
      const StoryRunLocator l{kDirectRun, std::nullopt, state.runs, 0};
      ++state.runs;
      state.slots = 0;
      return l;
    };
    // A run under an addressed wrapper takes over that wrapper's key; without one the key is built
    // from container 0 and the current run count.
    const auto wrapped = [&state, &inherited] {
      const LocatorKey key = inherited ? LocatorKey{inherited->container_kind, inherited->container, inherited->run_ordinal}
                                       : LocatorKey{kWrapperRun, uint64_t{0}, state.runs};
      const uint64_t occurrence = state.occurrences[key]++;
      return StoryRunLocator{std::get<0>(key), std::get<1>(key), std::get<2>(key), occurrence};
    };
    const std::string_view local = record.local_name;
    // A named simple field is addressed like a run directly in the paragraph or directly in a
    // counted insertion or move; elsewhere it gets no locator.
    if (record.in_w_namespace && local == "fldSimple" && named_simple) {
      if (scope_is_the_paragraph(parent, p)) return direct();
      if (parent.in_w_namespace && (counted_as(parent, p, "ins") || counted_as(parent, p, "moveTo"))) return wrapped();
      return std::nullopt;
    }
    if (!record.inline_container) return std::nullopt;
    if (local == "r") {
      // The search stops at the paragraph, so wrappers around the paragraph itself do not matter.
      // A run in a hyperlink inside an insertion is wrapped; one in a hyperlink alone is direct.
      for (size_t i = stack_.size(); i-- > 0;) {
        if (scope_is_the_paragraph(stack_[i], p)) break;
        if (is_wrapper_name(stack_[i].local_name)) return wrapped();
      }
      return direct();
    }
    // Passes on the address of a wrapper around the hyperlink, so that runs inside both are still
    // counted under that wrapper.
    if (local == "hyperlink") return inherited;
    if (!is_wrapper_name(local)) return std::nullopt;
    // Nested wrappers share the address of the outermost one.
    if (inherited) return inherited;
    // The addresses of wrappers in a hyperlink depend on runs that come after them, so
    // hyperlink_locators worked them out at its start tag; they are handed out here in document
    // order.
    if (counted_as(parent, p, "hyperlink")) {
      auto& links = parent.hyperlink_locators;
      if (!links || links->cursor >= links->pairs.size()) return std::nullopt;
      const auto [kind, container] = links->pairs[links->cursor++];
      return StoryRunLocator{kind, container, state.runs, 0};
    }
    // A run, a bookmark start and then an insertion give container 1 and run ordinal 1: one slot
    // since the last direct run, and one run so far.
    return StoryRunLocator{kWrapperRun, state.slots, state.runs, 0};
  }

  // The runs and counted insertions directly in the hyperlink, read from the element
  // alone: they decide how the body reader addresses the wrappers it holds.
  Result<void, DocumentError> hyperlink_locators(const xml::Event& ev, OpenStoryElement& record) {
    if (record.in_paragraph == 0 || record.paragraph >= paragraphs_.size())
      return Err(fail("table of contents hyperlink has no paragraph position"));
    if (ev.begin > xml_.size()) return Err(fail("table of contents element offset is outside the document"));
    const std::string_view rest = xml_.substr(ev.begin);
    // Measures the element by counting open tags until its own end tag. Offsets are relative to
    // rest, so the end of that tag is the length.
    xml::Reader cutter(rest);
    size_t depth = 0;
    size_t length = 0;
    for (;;) {
      auto e = cutter.next();
      if (!e) return Err(DocumentError::other(str_cat({"invalid table of contents XML: ", e.error().to_string()})));
      if (e->is_eof()) return Err(fail("table of contents element is not balanced"));
      if (e->is_start()) {
        ++depth;
      } else if (e->is_end()) {
        if (depth >= 2) {
          --depth;
        } else {
          length = e->end;
          break;
        }
      } else if (e->is_empty() && depth == 0) {
        length = e->end;
        break;
      }
    }
    // Cut out of its place, the hyperlink loses the prefixes declared around it; the wrapper
    // element declares them again so that names resolve.
    std::string wrapped = "<tavro-scope";
    append_namespace_declarations(wrapped, *record.scope, std::set<std::string_view>{});
    wrapped.append(">").append(rest.substr(0, length)).append("</tavro-scope>");

    // One stack entry carrying the hyperlink's bindings stands in for the parent when the
    // namespaces of its children are resolved.
    OpenStoryStack hyperlink_stack(1);
    hyperlink_stack.back().scope = record.scope;
    xml::NsReader reader(wrapped);
    size_t d = 0;
    uint64_t runs = 0;
    std::vector<uint64_t> marks;
    for (;;) {
      auto e = reader.next();
      if (!e) return Err(DocumentError::other(str_cat({"invalid hyperlink XML: ", e.error().to_string()})));
      if (e->is_eof()) return Err(fail("table of contents hyperlink is not balanced"));
      if (e->is_end()) {
        if (d < 2) break;
        --d;
        continue;
      }
      if (!e->is_start()) continue;
      // The wrapper opens at depth 0 and the hyperlink at 1, so depth 2 means a direct child of
      // the hyperlink. Empty tags were skipped above, so an empty run is not counted, as in the
      // main scan.
      if (d == 2) {
        const xml::ResolvedName name = reader.resolve_element(e->name);
        if (name.ns.is(oxml::kWordMainNamespace)) {
          if (name.local == "r") {
            ++runs;
          } else if (name.local == "ins" || name.local == "moveTo") {
            TAVRO_ASSIGN_OR_RETURN(const auto child_scopes, element_namespace_scopes(*e, hyperlink_stack));
            const StoryNamespaceScope& child = *child_scopes.first;
            TAVRO_ASSIGN_OR_RETURN(const auto id, read_story_element_attribute(*e, child, "id", StoryAttributeNamespace::Main));
            TAVRO_ASSIGN_OR_RETURN(const auto author,
                                   read_story_element_attribute(*e, child, "author", StoryAttributeNamespace::Main));
            // Each mark is the number of direct runs before the insertion. One without a 32-bit id
            // or an author gets no mark.
            if (id && attribute_is_int32(id->value) && author) marks.push_back(runs);
          }
        }
      }
      ++d;
    }
    const uint64_t slots = paragraphs_[record.paragraph].slots;
    StoryHyperlinkLocators locators;
    // With run, insertion, run, insertion the marks are 1 and 2 and runs is 2: the first insertion
    // is addressed at the direct run after it, the second behind the last run. With no direct runs
    // at all, each is a wrapper in the paragraph.
    for (const uint64_t m : marks)
      locators.pairs.emplace_back(runs == 0 ? kWrapperRun : (m == runs ? kBehindDirectRun : kDirectRun), slots);
    locators.no_direct_runs = runs == 0;
    record.hyperlink_locators = std::move(locators);
    return {};
  }

  // A begin marker pushes a field, a separator completes the innermost one, and an end marker pops
  // it and, for a TOC field, builds the scope. The run holding the marker is still open, so
  // offsets behind it are not known yet.
  Result<void, DocumentError> field_character(const xml::Event& ev, const StoryNamespaceScope& scope, uint64_t p) {
    TAVRO_ASSIGN_OR_RETURN(const auto type, read_story_element_attribute(ev, scope, "fldCharType", StoryAttributeNamespace::Main));
    if (!type) return {};
    const std::optional<size_t> para = paragraph_record(p);
    const std::optional<size_t> run = run_record(p);
    if (type->value == "begin") {
      if (!para) return Err(fail("table of contents begin marker is not contained by a paragraph"));
      if (!run) return Err(fail("table of contents begin marker is not contained by a run"));
      // As deep as the readers build fields: every run end visits the open fields, so
      // a file of begin markers that never end must not make that quadratic.
      if (fields_.size() >= oxml::kMaxFieldNestingDepth) return Err(fail("table of contents fields nest too deeply"));
      OpenComplexField f;
      f.begin_offset = ev.begin;
      f.begin_paragraph = p;
      f.begin_paragraph_offset = stack_[*para].start_tag_offset;
      f.begin_run_offset = stack_[*run].start_tag_offset;
      fields_.push_back(std::move(f));
      return {};
    }
    if (type->value == "separate") {
      if (fields_.empty()) return {};
      OpenComplexField& f = fields_.back();
      if (f.separator_seen) return Err(fail("table of contents field has more than one separator"));
      if (!run) return Err(fail("table of contents separator is not contained by a run"));
      if (!para) return Err(fail("table of contents separator is not contained by a paragraph"));
      f.separator_seen = true;
      f.separator_paragraph = p;
      // The start offset identifies the run, so that run_end can recognise it when it closes.
      f.separator_run_start = stack_[*run].start_tag_offset;
      if (const auto& l = stack_[*run].run_locator) {
        // Points one step past the separator's run. Direct run 4 becomes behind-run with ordinal
        // 5; a wrapped run with occurrence 1 becomes occurrence 2 under the same wrapper.
        f.result_start_locator = l->container_kind == kDirectRun
                                     ? StoryRunLocator{kBehindDirectRun, std::nullopt, l->run_ordinal + 1, 0}
                                     : StoryRunLocator{l->container_kind, l->container, l->run_ordinal, l->occurrence + 1};
      }
      // Kept with its prefix as written, because the closing tag made from it must match.
      f.paragraph_element_name = stack_[*para].qualified_name;
      for (size_t i = *para + 1; i < *run; ++i)
        if (stack_[i].inline_container) f.open_containers.push_back(stack_[i].qualified_name);
      return {};
    }
    if (type->value != "end" || fields_.empty()) return {};
    // Popped whatever its name, so that a field inside the result, such as a page reference,
    // leaves the table of contents innermost again.
    OpenComplexField f = std::move(fields_.back());
    fields_.pop_back();
    if (oxml::new_field_from_instruction(f.instruction).instruction.name != "TOC") return {};
    // separator_run_end is set only when that run closes, so a field whose separator and end
    // marker share one run fails here, before the one-paragraph case.
    if (!f.separator_seen || !f.separator_run_end) return Err(fail("table of contents field is missing its separator"));
    // A result that ends in its separator's paragraph ("No table of figures entries
    // found.") has no paragraphs to replace; such a field is left as it stands.
    if (p == f.separator_paragraph && f.separator_paragraph == f.begin_paragraph) {
      ++in_one_paragraph_;
      return {};
    }
    if (p == f.separator_paragraph) return Err(fail("table of contents result must span paragraph boundaries"));
    // From here on the begin marker and the separator are known to share a paragraph, so the scope
    // stores a single number for both.
    if (f.separator_paragraph != f.begin_paragraph)
      return Err(fail("table of contents instruction crosses a paragraph boundary"));
    if (!run) return Err(fail("table of contents end marker is not contained by a run"));
    if (!para) return Err(fail("table of contents end marker is not contained by a paragraph"));
    const OpenStoryElement& run_element = stack_[*run];
    // Both the marker and its run must start behind the separator's run, or the result would have
    // a negative length.
    if (ev.begin < *f.separator_run_end || run_element.start_tag_offset < *f.separator_run_end)
      return Err(fail("table of contents result boundaries are reversed"));
    TocFieldScope s;
    for (size_t i = *para + 1; i < *run; ++i) {
      const OpenStoryElement& e = stack_[i];
      if (!e.inline_container) continue;
      // A content control and its content element make one pair, from the start tag of the first
      // to the content of the second, so the control's properties lie inside it. Control, content,
      // insertion and run give two pairs.
      if (e.local_name == "sdt" && i + 1 < *run && stack_[i + 1].inline_container &&
          stack_[i + 1].local_name == "sdtContent") {
        s.end_marker_wrappers.emplace_back(e.start_tag_offset, stack_[i + 1].content_offset);
        ++i;
        continue;
      }
      s.end_marker_wrappers.emplace_back(e.start_tag_offset, e.content_offset);
    }
    if (!f.result_start_locator) return Err(fail("table of contents separator run position was not retained"));
    if (!run_element.run_locator) return Err(fail("table of contents end run position was not retained"));
    if (!f.paragraph_element_name) return Err(fail("table of contents field is missing its separator"));
    s.result_start_locator = *f.result_start_locator;
    s.end_marker_locator = *run_element.run_locator;
    s.instruction = std::move(f.instruction);
    s.paragraph_element_name = std::move(*f.paragraph_element_name);
    s.open_containers = std::move(f.open_containers);
    s.instruction_runs = std::move(f.instruction_runs);
    s.begin_offset = f.begin_offset;
    s.end_marker_offset = ev.begin;
    s.begin_paragraph = f.separator_paragraph;
    s.end_paragraph = p;
    s.begin_run_offset = f.begin_run_offset;
    s.begin_paragraph_offset = f.begin_paragraph_offset;
    s.result_start = *f.separator_run_end;
    s.end_marker_start = run_element.start_tag_offset;
    s.end_paragraph_offset = stack_[*para].start_tag_offset;
    // Stored while the end marker's run is still open; end_marker_end stays 0 until run_end fills
    // it.
    scopes_.push_back(std::move(s));
    return {};
  }

  void run_end(const OpenStoryElement& run, uint64_t end) {
    for (OpenComplexField& f : fields_) {
      // Each open field records the run, so the runs of a field nested in an instruction belong to
      // the outer instruction too. This must come before the next line: the separator's own run is
      // then still recorded, and the instruction can be parsed with its separator.
      if (run.inline_container && !f.separator_run_end)
        f.instruction_runs.push_back({run.start_tag_offset, end, run.parent_scope});
      if (f.separator_run_start == run.start_tag_offset && !f.separator_run_end) f.separator_run_end = end;
    }
    // Searched from the back, since the matching scope was added while this run was open. The test
    // for 0 keeps a finished scope from being changed.
    for (size_t i = scopes_.size(); i-- > 0;) {
      if (scopes_[i].end_marker_start == run.start_tag_offset && scopes_[i].end_marker_end == 0) {
        scopes_[i].end_marker_end = end;
        break;
      }
    }
  }

  // Not owned: the XML must outlive the scan, and all offsets in the scopes refer to it.
  std::string_view xml_;
  OpenStoryStack stack_;
  std::vector<ParagraphRunState> paragraphs_;
  uint64_t paragraph_counter_ = 0;
  // Innermost field last; its size is capped at the begin marker.
  std::vector<OpenComplexField> fields_;
  std::vector<TocFieldScope> scopes_;
  // True between the start and end tags of an instruction text element.
  bool collecting_ = false;
  uint64_t in_one_paragraph_ = 0;

 public:
  uint64_t in_one_paragraph() const { return in_one_paragraph_; }
};

}  // namespace

Result<std::vector<TocFieldScope>, DocumentError> scope_toc_fields_in_xml(std::string_view xml) {
  return TocFieldScan(xml).run();
}

Result<TocFieldScopes, DocumentError> scope_and_count_toc_fields_in_xml(std::string_view xml) {
  TocFieldScan scan(xml);
  // The count is complete only after run returns, so it is read afterwards.
  TAVRO_ASSIGN_OR_RETURN(std::vector<TocFieldScope> scopes, scan.run());
  return TocFieldScopes{std::move(scopes), scan.in_one_paragraph()};
}

}  // namespace tavro::document
