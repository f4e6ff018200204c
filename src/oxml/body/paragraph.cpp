// Tested by tests/cpp/oxml/body/paragraph_test.cpp.
//
// One loop over the paragraph's children, each classified in its own scope (the
// paragraph's scope extended with the child's declarations). Positions are counted as
// the reader goes: the run index is the length of the run list, and the raw before of an
// item is the number of fragments already recorded at that run index, kept in a counter
// that restarts whenever a run is appended. Whitespace-only text between children is not
// recorded at all: it would be removed at the end of the paragraph anyway and never
// counts towards a raw before.
//
// Two run counters (projected and tracked) give the bookmark markers their places in
// the paragraph's run sequences. Until tracked changes and content controls contribute
// their projections, both sequences are the paragraph's own run list; a hyperlink adds
// its runs to both.
//
// A tracked change is read from a copy of its captured bytes, which stay a fragment
// either way: the writers put the element back from there.
#include "oxml/body/paragraph.h"

#include "oxml/body/bookmark_projection.h"
#include "oxml/content_control/content_control.h"

#include <algorithm>
#include <utility>

#include "core/inline_one_vector.h"
#include "core/parse_int.h"
#include "core/utf8.h"
#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/start_tag_reading.h"
#include "oxml/body/detail/child_scope.h"
#include "oxml/body/detail/memo_readers.h"
#include "oxml/body/detail/property_interning.h"
#include "oxml/body/detail/word_tag_name.h"
#include "oxml/body/fragment_readers.h"
#include "oxml/field/field_assembly.h"
#include "oxml/properties/detail/property_fragment.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

bool has_binding_record(const WordPrefixScope& scope, std::string_view prefix) {
  for (const std::string& entry : scope) {
    const std::optional<BindingRecordParts> record = split_binding_record(entry);
    if (record && record->prefix == prefix) return true;
  }
  return false;
}

std::optional<int32_t> parse_bookmark_id(const std::optional<std::string>& raw) {
  if (!raw) return std::nullopt;
  auto id = parse_int<int32_t>(*raw);
  if (!id) return std::nullopt;
  return *id;
}

// The bytes of the w:r a run was read from, if any: owned when they were captured, a
// view into the part's input when the run was read in place.
struct RunSource {
  std::string owned;
  std::string_view view;
  bool present = false;
  bool viewed = false;

  static RunSource owning(std::string bytes) { return RunSource{std::move(bytes), {}, true, false}; }
  static RunSource viewing(std::string_view bytes) { return RunSource{{}, bytes, true, true}; }

  std::string_view bytes() const { return viewed ? view : std::string_view(owned); }
  std::optional<std::string> take() {
    if (!present) return std::nullopt;
    if (viewed) return std::string(view);
    return std::move(owned);
  }
};

// What reading a hyperlink's captured bytes gives.
struct HyperlinkContent {
  std::vector<CT_R> runs;
  std::vector<HyperlinkFragment> fragments;
  std::vector<NestedRevision> revisions;  // run_index: the hyperlink's runs before it
  std::vector<RunSource> run_sources;     // the bytes of each run
};

// Reads the children of the hyperlink whose start tag the reader has just delivered, up
// to its end tag or the end of input, into `out`, in `h`, the hyperlink's scope. Either
// the reader reads the hyperlink's copy, and each run is read from a copy of its own, or
// `in_place`: it is the part's reader, its settings the copy's, each run read from it and
// its source a view of its bytes there, as the copy's reading gives for a copy that is
// those bytes.
Result<void, xml::OxmlError> read_hyperlink_children(xml::Reader& reader, const WordPrefixScope& h, bool in_place,
                                                     HyperlinkContent& out) {
  size_t revisions_before = 0;  // tracked changes read since the last run
  const auto keep = [&](std::string xml) {
    out.fragments.push_back(HyperlinkFragment{out.runs.size(), revisions_before, std::move(xml)});
  };
  // A tracked change that reads belongs to the span; one that does not stays a fragment.
  const auto revision_or_keep = [&](std::string xml, const WordPrefixScope& c) {
    std::optional<CT_Revision> r = read_revision_element_lenient(xml, c);
    if (!r) return keep(std::move(xml));
    out.revisions.push_back(NestedRevision{out.runs.size(), std::move(*r)});
    ++revisions_before;
  };
  // What parse_run_fragment reads of the run's copy, read from the reader, whose
  // settings are left as they were: the copy's reading changes only the copy's.
  const auto run_here = [&](const xml::Event& ev, const WordPrefixScope& c) -> Result<void, xml::OxmlError> {
    const xml::ReaderSettings settings = reader.settings();
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope inner, extend_namespace_scope(ev.content, c));
    TAVRO_ASSIGN_OR_RETURN(StartTagAttributes attributes, collect_start_tag_attribute_list(ev.content, inner, {}));
    CT_R& run = out.runs.emplace_back();
    TAVRO_TRY(detail::read_run_into(run, reader, inner, {}));
    reader.settings() = settings;
    run.extra_attributes = std::move(attributes);  // at the size read, as a paragraph's
    out.run_sources.push_back(RunSource::viewing(reader.input().substr(ev.begin, reader.offset() - ev.begin)));
    return Ok{};
  };
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    switch (ev.kind) {
      case xml::EventKind::Eof: return Ok{};
      case xml::EventKind::Start: {
        TAVRO_ASSIGN_OR_RETURN(WordPrefixScope c, extend_namespace_scope(ev.content, h));
        const bool run = is_word_qname(ev.name, "r", c);
        if (run && in_place) {
          TAVRO_TRY(run_here(ev, c));
          revisions_before = 0;
          break;
        }
        TAVRO_ASSIGN_OR_RETURN(std::string child, xml::capture_element_as_raw_xml(reader, ev));
        if (run) {
          TAVRO_ASSIGN_OR_RETURN(CT_R read, parse_run_fragment(child, c));
          out.runs.push_back(std::move(read));
          out.run_sources.push_back(RunSource::owning(std::move(child)));
          revisions_before = 0;
        } else if (is_revision_wrapper_name(ev.name, c)) {
          revision_or_keep(std::move(child), c);
        } else {
          keep(std::move(child));
        }
        break;
      }
      case xml::EventKind::Empty: {
        TAVRO_ASSIGN_OR_RETURN(WordPrefixScope c, extend_namespace_scope(ev.content, h));
        if (is_revision_wrapper_name(ev.name, c)) {
          revision_or_keep(xml::serialize_empty_element(ev.content), c);
        } else {
          keep(xml::serialize_empty_element(ev.content));
        }
        break;
      }
      case xml::EventKind::End:
        if (xml::local_name(ev.name) == "hyperlink") return Ok{};
        break;
      case xml::EventKind::Comment:
      case xml::EventKind::Pi:
        keep(serialize_single_event(ev));
        break;
      default:
        break;  // whitespace between children is not kept; other text is dropped
    }
  }
}

Result<HyperlinkContent, xml::OxmlError> read_hyperlink_content(std::string_view bytes,
                                                                const WordPrefixScope& h) {
  HyperlinkContent out;
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    switch (ev.kind) {
      case xml::EventKind::Eof: return out;
      case xml::EventKind::Start:
        // The hyperlink itself: its scope is checked, its children read in h.
        TAVRO_TRY(extend_namespace_scope(ev.content, h));
        TAVRO_TRY(read_hyperlink_children(reader, h, false, out));
        return out;
      case xml::EventKind::Empty: return out;  // an empty-element hyperlink holds nothing
      case xml::EventKind::End:
        if (xml::local_name(ev.name) == "hyperlink") return out;
        break;
      default:
        break;
    }
  }
}

// Reads into a paragraph it is given (a fresh one), which may stand where the caller
// keeps it: a paragraph moved from one place to the next leaves one behind to destroy
// each time. After an error the paragraph holds what was read.
class ParagraphReader {
 public:
  ParagraphReader(xml::Reader& reader, const WordPrefixScope& scope, const detail::WordPrefixMemo& memo, CT_P& into)
      : reader_(reader), scope_(scope), prefix_memo_(memo), p_(into) {}

  Result<void, xml::OxmlError> run() {
    reader_.settings().trim_text_start = false;
    reader_.settings().trim_text_end = false;
    // The end of input ends the paragraph.
    TAVRO_TRY(detail::walk_children<detail::WalkedEvents::PastLayout>(
        reader_, detail::local_end_tag("p"), detail::bare_or_extended_scope_of(scope_, tag_reading_),
        [&](const xml::Event& ev, WordPrefixScope child) {
          return ev.is_start() ? start_child(ev, std::move(child)) : empty_child(ev, child);
        },
        [&](const xml::Event& ev) -> Result<void, xml::OxmlError> {
          // See the file comment on whitespace; other text, CDATA and references go.
          if (ev.kind == xml::EventKind::Comment || ev.kind == xml::EventKind::Pi) keep(serialize_single_event(ev));
          return Ok{};
        }));
    return finish();
  }

 private:
  size_t run_index() const { return p_.runs.size(); }
  size_t raw_before() const { return raw_count_run_ == run_index() ? raw_count_ : 0; }

  void keep(std::string xml) {
    if (raw_count_run_ != run_index()) {
      raw_count_run_ = run_index();
      raw_count_ = 0;
    }
    ++raw_count_;
    p_.extra_xml.push_back(ParagraphFragment{run_index(), std::move(xml)});
  }

  void append_run(CT_R&& run, RunSource&& source) {
    p_.runs.push_back(std::move(run));
    appended_run(std::move(source));
  }
  // A fresh run at the end of the list, made where it stays: the list's own emplace_back
  // makes a run to move in whenever it grows, as at every paragraph's first run. The
  // list grows as that one grows it.
  CT_R& new_run() {
    if (p_.runs.size() == p_.runs.capacity()) p_.runs.reserve(p_.runs.empty() ? 1 : 2 * p_.runs.size());
    return p_.runs.emplace_back();
  }
  // The rest of append_run, for a run already put at the end of the list.
  void appended_run(RunSource&& source) {
    run_sources_.emplace_back(std::move(source));
    ++projected_;
    ++tracked_;
  }

  // Complex fields are paired once every run is known; the run sources go with it. Only
  // a field character begins a field, and assembly does nothing for a paragraph whose
  // run sources hold none: the sources are made into the strings it takes only then.
  Result<void, xml::OxmlError> finish() {
    const bool field_character = std::any_of(run_sources_.begin(), run_sources_.end(), [](const RunSource& s) {
      return s.present && s.bytes().find("fldChar") != std::string_view::npos;
    });
    if (field_character) {
      std::vector<std::optional<std::string>> sources;
      sources.reserve(run_sources_.size());
      for (RunSource& s : run_sources_) sources.push_back(s.take());
      TAVRO_TRY(assemble_paragraph_complex_fields(p_, sources, scope_));
    }
    run_sources_.clear();
    return Ok{};
  }

  Result<void, xml::OxmlError> start_child(const xml::Event& ev, WordPrefixScope child) {
    detail::WordTagName is(ev.name, child, scope_, prefix_memo_);
    if (is("pPr")) {
      // Read in the paragraph's scope (the element's own declarations are in its bytes).
      TAVRO_ASSIGN_OR_RETURN(p_.properties, detail::read_interned_into<CT_PPr>(reader_, ev, scope_, {}, [&](CT_PPr& ppr) {
                               return detail::read_property_as_captured_into<CT_PPr>(ppr, reader_, ev, scope_, {},
                                                                                     read_paragraph_properties_into);
                             }));
      return Ok{};
    }
    if (!is("r") && xml::local_name(ev.name) == "r") {
      // A run whose prefix nobody declared is taken for a Word run, as producers that
      // drop declarations write them; a prefix declared for another namespace is not.
      const std::string_view prefix = xml::name_prefix(ev.name);
      if (!has_binding_record(child, prefix)) {
        TAVRO_TRY(validate_utf8(prefix));
        child.emplace_back(prefix);
        is = detail::WordTagName(ev.name, child);  // the prefix is a Word prefix now
      }
    }
    if (is("r")) return read_run(ev, child);
    if (is("hyperlink")) return hyperlink(ev, child);
    if (is("fldSimple")) {
      TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader_, ev));
      TAVRO_ASSIGN_OR_RETURN(std::optional<Field> field, parse_simple_field_fragment(bytes, child));
      if (field) {
        append_run(field_run(std::move(*field)), RunSource{});
      } else {
        keep(std::move(bytes));
      }
      return Ok{};
    }
    if (is("commentRangeStart") || is("commentRangeEnd")) {
      TAVRO_ASSIGN_OR_RETURN(int32_t id, require_word_id_attribute(ev.content, child));
      TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, collect_extra_attributes(ev.content, child, {}, {"id"}));
      const bool start = is("commentRangeStart");
      TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader_, ev));
      comment_range(start, id, body_fragment_has_child_content(bytes), std::move(extra));
      return Ok{};
    }
    if (is("bookmarkStart") || is("bookmarkEnd")) {
      const size_t before = raw_before();
      TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader_, ev));
      const bool content = body_fragment_has_child_content(bytes);
      bookmark(ev, std::move(child), before, content);
      keep(std::move(bytes));
      return Ok{};
    }
    if (is_revision_wrapper_name(ev.name, child)) {
      const size_t before = raw_before();
      TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader_, ev));
      revision(bytes, child, before);
      keep(std::move(bytes));
      return Ok{};
    }
    // A content control that reads is modelled, its source kept as the fragment it
    // stands for; equations and everything unmodelled stay as they are.
    const size_t before = raw_before();
    TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader_, ev));
    if (is("sdt")) {
      if (std::optional<CT_Sdt> sdt = parse_content_control_fragment(bytes, scope_, kRunLevel)) {
        append_projected_bookmarks(p_.bookmark_markers, projected_, tracked_,
                                   content_control_bookmark_projection(*sdt), run_index(), before);
        p_.content_controls.push_back(ParagraphContentControl{run_index(), before, Box<CT_Sdt>(std::move(*sdt))});
      }
    }
    keep(std::move(bytes));
    return Ok{};
  }

  Result<void, xml::OxmlError> empty_child(const xml::Event& ev, const WordPrefixScope& child) {
    const detail::WordTagName is(ev.name, child, scope_, prefix_memo_);
    if (is("commentRangeStart") || is("commentRangeEnd")) {
      TAVRO_ASSIGN_OR_RETURN(int32_t id, require_word_id_attribute(ev.content, child));
      TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, collect_extra_attributes(ev.content, child, {}, {"id"}));
      comment_range(is("commentRangeStart"), id, false, std::move(extra));
      return Ok{};
    }
    if (is("bookmarkStart") || is("bookmarkEnd")) {
      bookmark(ev, child, raw_before(), false);
      keep(xml::serialize_empty_element(ev.content));
      return Ok{};
    }
    if (is("fldSimple")) {
      if (std::optional<Field> field = read_empty_simple_field(ev, child)) {
        append_run(field_run(std::move(*field)), RunSource{});
        return Ok{};
      }
    }
    if (xml::local_name(ev.name) == "p") return Ok{};  // a paragraph inside a paragraph holds nothing
    std::string bytes = xml::serialize_empty_element(ev.content);
    if (is_revision_wrapper_name(ev.name, child)) revision(bytes, child, raw_before());
    keep(std::move(bytes));
    return Ok{};
  }

  // A run is read as its captured copy reads (parse_run_fragment), and that copy is its
  // source. Where the reader's settings are the copy's, the run is read straight from
  // the part's reader instead, as detail::read_property_as_captured_into reads a container,
  // its bytes in the part being its source; only where capturing would change those
  // bytes (nearly never) is it read from its copy after all.
  Result<void, xml::OxmlError> read_run(const xml::Event& ev, const WordPrefixScope& child) {
    if (!detail::reads_as_captured_copy(reader_.settings()) || !detail::starts_tag_at(reader_, ev)) {
      TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader_, ev));
      TAVRO_ASSIGN_OR_RETURN(CT_R run, parse_run_fragment(bytes, child));
      append_run(std::move(run), RunSource::owning(std::move(bytes)));
      return Ok{};
    }
    const size_t depth = reader_.depth();  // the run is open at it
    const xml::ReaderSettings settings = reader_.settings();
    Result<void, xml::OxmlError> read = read_run_here(ev, child);
    reader_.settings() = settings;  // what the copy's reading changed stayed with the copy
    if (!read) {
      TAVRO_TRY(detail::read_through_as_captured(reader_, depth));
    }
    const std::string_view bytes = reader_.input().substr(ev.begin, reader_.offset() - ev.begin);
    if (xml::capture_copies_verbatim(bytes)) {
      if (!read) return read;
      appended_run(RunSource::viewing(bytes));
      return Ok{};
    }
    // The reading takes text from the source as it stands, which the capture changed:
    // the run is read from its copy after all.
    if (read) p_.runs.pop_back();
    TAVRO_ASSIGN_OR_RETURN(std::string copy, xml::capture_element_again(bytes, settings));
    TAVRO_ASSIGN_OR_RETURN(CT_R run, parse_run_fragment(copy, child));
    append_run(std::move(run), RunSource::owning(std::move(copy)));
    return Ok{};
  }

  // What parse_run_fragment does with the copy of the run whose start tag `ev` is, done
  // with the part's reader; the run goes at the end of the paragraph's, and is taken
  // back when the reading fails.
  Result<void, xml::OxmlError> read_run_here(const xml::Event& ev, const WordPrefixScope& child) {
    // A tag that declares nothing leaves the run's scope as it is: no second extension.
    std::optional<WordPrefixScope> extended;
    if (!child.shares_entries_with(scope_)) {
      TAVRO_ASSIGN_OR_RETURN(extended, extend_namespace_scope(ev.content, child));
    }
    const WordPrefixScope& inner = extended ? *extended : child;
    // A w:r that is its name alone (nearly every one) keeps the empty list it is made with.
    const bool bare = detail::is_bare_name(ev);
    StartTagAttributes attributes;
    if (!bare) {
      TAVRO_ASSIGN_OR_RETURN(attributes, collect_start_tag_attribute_list(ev.content, inner, {}, tag_reading_));
    }
    CT_R& run = new_run();
    if (auto read = detail::read_run_into(run, reader_, inner, detail::memo_for(inner, scope_, prefix_memo_)); !read) {
      p_.runs.pop_back();
      return read;
    }
    if (!bare) run.extra_attributes = std::move(attributes);  // at the size read, as a paragraph's
    return Ok{};
  }

  // A tracked change of the paragraph, whose own source becomes the fragment at `before`.
  void revision(const std::string& bytes, const WordPrefixScope& child, size_t before) {
    auto r = read_revision_element(bytes, child, false);
    if (!r) return;
    // Its runs, and the bookmarks of an insertion's content, count in the sequences.
    append_projected_bookmarks(p_.bookmark_markers, projected_, tracked_, revision_bookmark_projection(*r),
                               run_index(), before);
    p_.revisions.push_back(ParagraphRevision{run_index(), before, std::move(r).value()});
  }

  void comment_range(bool start, int32_t id, bool has_content, std::vector<ExtraAttribute> extra) {
    CommentRangeMarker m;
    m.kind = start ? CommentRangeMarker::Kind::Start : CommentRangeMarker::Kind::End;
    m.id = id;
    m.run_index = run_index();
    m.raw_before = raw_before();
    m.has_child_content = has_content;
    m.extra_attributes = std::move(extra);
    p_.comment_ranges.push_back(std::move(m));
  }

  void bookmark(const xml::Event& ev, WordPrefixScope child, size_t before, bool has_content) {
    BookmarkMarker m;
    m.start = is_word_qname(ev.name, "bookmarkStart", child);
    m.id = parse_bookmark_id(find_retained_start_attribute(ev.content, "id", child));
    m.name = find_retained_start_attribute(ev.content, "name", child);
    m.run_index = run_index();
    m.raw_before = before;
    m.projected_run_index = projected_;
    m.tracked_run_index = tracked_;
    m.has_child_content = has_content;
    m.word_prefixes = std::move(child);
    p_.bookmark_markers.push_back(std::move(m));
  }

  // What read_hyperlink_content gives for the copy of the hyperlink whose start tag
  // `ev` is, into `content`, with the copy in `bytes`. Where the reader's settings are the
  // copy's, the hyperlink is read straight from the part's reader instead, as read_run
  // reads a run; `source` is then its bytes, which the copy is, and `bytes` is left empty.
  Result<void, xml::OxmlError> hyperlink_content(const xml::Event& ev, const WordPrefixScope& h, std::string& bytes,
                                                 std::string_view& source, HyperlinkContent& content) {
    if (!detail::reads_as_captured_copy(reader_.settings()) || !detail::starts_tag_at(reader_, ev)) {
      TAVRO_ASSIGN_OR_RETURN(bytes, xml::capture_element_as_raw_xml(reader_, ev));
      TAVRO_ASSIGN_OR_RETURN(content, read_hyperlink_content(bytes, h));
      return Ok{};
    }
    const size_t depth = reader_.depth();  // the hyperlink is open at it
    const xml::ReaderSettings settings = reader_.settings();
    Result<void, xml::OxmlError> read = read_hyperlink_children(reader_, h, true, content);
    reader_.settings() = settings;
    if (!read) {
      TAVRO_TRY(detail::read_through_as_captured(reader_, depth));
    }
    const std::string_view in_part = reader_.input().substr(ev.begin, reader_.offset() - ev.begin);
    if (xml::capture_copies_verbatim(in_part)) {
      if (!read) return read;
      source = in_part;
      return Ok{};
    }
    // The runs' sources stand as written, which the capture changed: the copy is read.
    TAVRO_ASSIGN_OR_RETURN(bytes, xml::capture_element_again(in_part, settings));
    TAVRO_ASSIGN_OR_RETURN(content, read_hyperlink_content(bytes, h));
    return Ok{};
  }

  Result<void, xml::OxmlError> hyperlink(const xml::Event& ev, const WordPrefixScope& h) {
    HyperlinkSpan span;
    xml::Attributes attrs(ev);
    TAVRO_TRY(detail::for_each_attribute(attrs, [&](const xml::Attribute& a) -> detail::AttributeStep {
      TAVRO_ASSIGN_OR_RETURN(std::string value, xml::unescape(a.value));
      if (is_attribute_in_namespace(a.name, "id", kRelationshipsNamespace, h)) {
        span.rel_id = std::move(value);
      } else if (is_attribute_in_namespace(a.name, "anchor", kWordMainNamespace, h)) {
        span.anchor = std::move(value);
      } else if (is_attribute_in_namespace(a.name, "tooltip", kWordMainNamespace, h)) {
        span.tooltip = std::move(value);
      } else if (is_attribute_in_namespace(a.name, "docLocation", kWordMainNamespace, h)) {
        span.doc_location = std::move(value);
      } else {
        TAVRO_TRY(validate_utf8(a.name));
        span.extra_attributes.emplace_back(std::string(a.name), std::move(value));
      }
      return Ok{};
    }));
    std::string bytes;
    std::string_view source;  // the hyperlink's bytes in the part, when its copy is them
    HyperlinkContent content;
    TAVRO_TRY(hyperlink_content(ev, h, bytes, source, content));
    // The hyperlink's bytes are kept only where no run anchors its span.
    if (content.runs.empty() && !source.empty()) bytes.assign(source);
    if (content.runs.empty() && content.revisions.empty()) {
      // Nothing to anchor a span to: the hyperlink stays whole as one fragment.
      keep(std::move(bytes));
      return Ok{};
    }
    // A span of tracked changes only has no run to write its element from, so the
    // element is kept as a fragment too, and the span records which one.
    if (content.runs.empty()) span.preserved_raw_before = raw_before();
    span.run_start = run_index();
    span.run_end = span.run_start + content.runs.size();
    // The span's runs, its tracked changes' runs and its bookmarks count in the sequences.
    append_projected_bookmarks(
        p_.bookmark_markers, projected_, tracked_,
        hyperlink_bookmark_projection(content.runs.size(), content.revisions, content.fragments, h), span.run_start,
        raw_before());
    span.extra_xml = std::move(content.fragments);
    const uint64_t owner = p_.hyperlinks.size() | kHyperlinkRevisionOwner;
    for (NestedRevision& r : content.revisions)
      p_.revisions.push_back(ParagraphRevision{span.run_start + r.run_index, owner, std::move(r.revision)});
    for (size_t i = 0; i < content.runs.size(); ++i) {  // counted above
      p_.runs.push_back(std::move(content.runs[i]));
      run_sources_.emplace_back(std::move(content.run_sources[i]));
    }
    p_.hyperlinks.push_back(std::move(span));
    if (content.runs.empty()) keep(std::move(bytes));
    return Ok{};
  }

  xml::Reader& reader_;
  const WordPrefixScope& scope_;
  detail::WordPrefixMemo prefix_memo_;  // serves scope_
  CT_P& p_;
  // One per run: its w:r as read. Nearly every paragraph holds at most one run, kept in
  // place; a run read in place names its bytes in the part's input, which outlives the
  // paragraph's reading, instead of copying them.
  InlineOneVector<RunSource> run_sources_;
  size_t projected_ = 0;      // runs of the projected run sequence so far
  size_t tracked_ = 0;        // runs of the tracked run sequence so far
  size_t raw_count_run_ = 0;  // the run index that raw_count_ counts fragments at
  size_t raw_count_ = 0;
  detail::StartTagReading tag_reading_;  // what each child's scope reading left for its kept attributes
};

Result<void, xml::OxmlError> read_paragraph_into(CT_P& p, xml::Reader& reader, const WordPrefixScope& scope,
                                                 const detail::WordPrefixMemo& memo) {
  TAVRO_TRY(ParagraphReader(reader, scope, memo, p).run());
  // An equation's root is named oMath or oMathPara, written out in its bytes; most kept
  // children are bookmarks and the like, for which neither the bindings nor a reading
  // of their first tag are wanted.
  const bool equation = std::any_of(p.extra_xml.begin(), p.extra_xml.end(), [](const ParagraphFragment& f) {
    return f.xml.find("oMath") != std::string::npos;
  });
  if (equation) p.equations = read_paragraph_equations(p.extra_xml, collect_recorded_bindings(scope));
  return Ok{};
}

}  // namespace

// The paragraph is completed inside the result that returns it.
Result<CT_P, xml::OxmlError> read_paragraph(xml::Reader& reader, const WordPrefixScope& scope) {
  Result<CT_P, xml::OxmlError> p = CT_P{};
  TAVRO_TRY(read_paragraph_into(*p, reader, scope, {}));
  return p;
}

Result<CT_P, xml::OxmlError> read_paragraph_element(xml::Reader& reader, const xml::Event& start,
                                                    const WordPrefixScope& scope,
                                                    const std::vector<NamespaceBinding>& inherited) {
  return detail::read_paragraph_element(reader, start, scope, inherited, {});
}

Result<CT_P, xml::OxmlError> detail::read_paragraph_element(xml::Reader& reader, const xml::Event& start,
                                                            const WordPrefixScope& scope,
                                                            const std::vector<NamespaceBinding>& inherited,
                                                            const WordPrefixMemo& memo,
                                                            const StartTagReading* reading) {
  Result<CT_P, xml::OxmlError> p = CT_P{};
  TAVRO_TRY(read_paragraph_element_into(*p, reader, start, scope, inherited, memo, reading));
  return p;
}

Result<void, xml::OxmlError> detail::read_paragraph_element_into(CT_P& p, xml::Reader& reader, const xml::Event& start,
                                                                 const WordPrefixScope& scope,
                                                                 const std::vector<NamespaceBinding>& inherited,
                                                                 const WordPrefixMemo& memo,
                                                                 const StartTagReading* reading) {
  // A w:p that is its name alone keeps the empty list it is made with.
  if (is_bare_name(start)) {
    if (start.is_start()) return read_paragraph_into(p, reader, scope, memo);
    return Ok{};
  }
  TAVRO_ASSIGN_OR_RETURN(StartTagAttributes attributes,
                         reading != nullptr
                             ? collect_start_tag_attribute_list(start.content, scope, inherited, *reading)
                             : collect_start_tag_attribute_list(start.content, scope, inherited));
  if (start.is_start()) TAVRO_TRY(read_paragraph_into(p, reader, scope, memo));
  p.extra_attributes = std::move(attributes);  // at the size read
  return Ok{};
}

}  // namespace tavro::oxml
