// Tested by tests/cpp/oxml/body/run_test.cpp.
//
// One loop over the run's children. A child is classified in its own scope (the run's
// scope extended with the child's declarations). Modelled children with content are
// read in place: w:rPr as its captured copy reads, w:t and w:delText take
// their text and CDATA; everything unmodelled is captured (or, for an
// empty-element tag, serialized) and stored with the count of modelled children so far.
#include "oxml/body/run.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "core/parse_int.h"
#include "core/str_cat.h"
#include "core/utf8.h"
#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/plain_scalar_tag.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/body/detail/child_scope.h"
#include "oxml/body/detail/memo_readers.h"
#include "oxml/body/detail/property_interning.h"
#include "oxml/body/detail/word_tag_name.h"
#include "oxml/body/fragment_readers.h"
#include "oxml/common/property_reading.h"
#include "oxml/properties/detail/property_fragment.h"
#include "oxml/drawing/run_drawing.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace {

// xml:space="preserve" among the tag's attributes, compared literally; a malformed
// attribute ends the search.
bool has_preserve_space(std::string_view tag, size_t name_size) {
  if (detail::names_no_attribute(tag, name_size)) return false;  // most w:t tags: no attribute at all
  // The tag whose scope was just read is mostly the memo's: it read without fault, so
  // its attributes are the ones the walk below would meet, and none repeats.
  if (const detail::TagAttributeMemo::Hit* hit = detail::TagAttributeMemo::for_thread().find(tag)) {
    for (size_t i = 0; i < hit->size(); ++i) {
      const xml::Attribute a = hit->attribute(tag, i);
      if (a.name == "xml:space" && a.value == "preserve") return true;
    }
    return false;
  }
  xml::Attributes attrs(tag, /*check_duplicates=*/false);
  bool preserve = false;
  static_cast<void>(xml::for_each_attribute(attrs, [&](const xml::Attribute& a) {
    preserve = a.name == "xml:space" && a.value == "preserve";
    return !preserve;
  }));
  return preserve;
}

// The text of a w:t or w:delText whose start tag the reader just delivered, up to its
// matching end tag or the end of the input: text with its references resolved, CDATA
// sections as their characters, and other markup inside as the characters it is made
// of. A reference that names no character is kept as written; one that names a
// character XML 1.0 forbids is refused, since no well-formed part could hold it. Read
// into `t`, a fresh text that stands in the run's content already: a text returned and
// moved into its item, and the item into the run, cost three moves of its string.
Result<void, xml::OxmlError> read_text_element_into(CT_Text& t, xml::Reader& reader, const xml::Event& start) {
  t.preserve_space = has_preserve_space(start.content, start.name.size());
  size_t depth = 1;
  const auto append = [&](std::string_view piece) -> Result<void, xml::OxmlError> {
    if (auto valid = validate_utf8(piece); !valid)
      return Err(detail::invalid_value("cannot decode input using UTF-8: " + error_text(valid.error())));
    // A raw control character is refused like a reference to one: the model never holds
    // text the writer cannot put back, so a document that opens can be saved.
    TAVRO_TRY(detail::refuse_forbidden_text(piece));
    t.text.append(piece);
    return Ok{};
  };
  xml::Event ev;  // one for every event, handed out by the reader in place
  for (;;) {
    const size_t at = reader.offset();
    if (const xml::Error* e = reader.next_into(ev)) [[unlikely]]
      return Err(detail::child_walk_reader_error(*e));
    switch (ev.kind) {
      case xml::EventKind::Eof:
        return Ok{};
      case xml::EventKind::Text:
      case xml::EventKind::CData:
        TAVRO_TRY(append(ev.content));
        break;
      case xml::EventKind::Reference: {
        std::string c;
        if (!xml::append_reference(ev.content, c)) {
          TAVRO_TRY(append(str_cat({"&", ev.content, ";"})));
          break;
        }
        TAVRO_TRY(detail::refuse_forbidden_text(c));
        t.text.append(c);
        break;
      }
      default:
        if (ev.kind == xml::EventKind::End && detail::same_name_bytes(ev.name, start.name) && --depth == 0)
          return Ok{};
        if (ev.kind == xml::EventKind::Start && detail::same_name_bytes(ev.name, start.name)) ++depth;
        TAVRO_TRY(append(reader.input().substr(at, reader.offset() - at)));
        break;
    }
  }
}

// A note reference id: absent or unparsable gives 0.
int32_t note_id(std::string_view tag, const WordPrefixScope& scope) {
  const std::optional<std::string> raw = find_retained_start_attribute(tag, "id", scope);
  if (!raw) return 0;
  auto id = parse_int<int32_t>(*raw);
  return id ? *id : 0;
}

// Reads into a run it is given (a fresh one), which may stand where the caller keeps it.
class RunReader {
 public:
  RunReader(xml::Reader& reader, const WordPrefixScope& scope, const detail::WordPrefixMemo& memo, CT_R& into)
      : reader_(reader), scope_(scope), prefix_memo_(memo), run_(into) {}

  Result<void, xml::OxmlError> run() {
    // Text, comments and the like directly inside w:r are not kept; the end of input
    // ends the run.
    TAVRO_TRY(detail::walk_children<detail::WalkedEvents::PastLayout>(
        reader_, detail::local_end_tag("r"), detail::bare_or_extended_scope_of(scope_),
        [&](const xml::Event& ev, const WordPrefixScope& child) {
          return ev.is_start() ? start_child(ev, child) : empty_child(ev, child);
        }));
    return Ok{};
  }

 private:
  void modelled(RunContent item) {
    run_.content.push_back(std::move(item));
    ++count_;
  }

  // A w:t or w:delText, read into its item at the end of the content; an item whose
  // reading fails is taken back, as if it had never been added.
  template <class Item>
  Result<void, xml::OxmlError> text(const xml::Event& ev) {
    RunContent& item = run_.content.emplace_back(std::in_place_type<Item>);
    if (auto read = read_text_element_into(std::get<Item>(item).value, reader_, ev); !read) {
      run_.content.pop_back();
      return read;
    }
    ++count_;
    return Ok{};
  }

  void retain(std::string bytes) {
    run_.extra_xml.push_back(std::move(bytes));
    run_.extra_xml_positions.push_back(count_);
  }

  Result<void, xml::OxmlError> start_child(const xml::Event& ev, const WordPrefixScope& child) {
    const detail::WordTagName is(ev.name, child, scope_, prefix_memo_);
    if (is("rPr")) {
      // `child` is the run's scope extended by the element's own tag: the run's scope and
      // the bytes are all it depends on.
      TAVRO_ASSIGN_OR_RETURN(run_.properties, detail::read_interned_into<CT_RPr>(reader_, ev, scope_, {}, [&](CT_RPr& rpr) {
                               return detail::read_property_as_captured_into<CT_RPr>(rpr, reader_, ev, child, {},
                                                                                     read_run_properties_into);
                             }));
      ++count_;
      return Ok{};
    }
    if (is("t")) return text<RunText>(ev);
    if (is("delText")) return text<RunDeletedText>(ev);
    if (is("commentReference")) {
      TAVRO_ASSIGN_OR_RETURN(int32_t id, require_word_id_attribute(ev.content, child));
      TAVRO_TRY(xml::skip_element(reader_, ev.name));
      modelled(CommentReference{id, run_.extra_xml.size()});
      return Ok{};
    }
    TAVRO_ASSIGN_OR_RETURN(const bool drawing, read_run_drawing_child(reader_, ev, child, scope_, run_, count_));
    if (drawing) return Ok{};
    // Field characters, instruction text and every child of another namespace are kept
    // as they are.
    TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader_, ev));
    retain(std::move(bytes));
    return Ok{};
  }

  // A modelled empty-element child with its attributes beyond the model kept beside the
  // item. Where they cannot be collected (a malformed list, a value that does not
  // decode) the element is retained whole instead, so nothing is lost.
  Result<void, xml::OxmlError> modelled_with_attributes(const xml::Event& ev, const WordPrefixScope& child,
                                                        std::initializer_list<std::string_view> named,
                                                        RunContent item) {
    // Most such children (w:tab, w:br) are their name alone: nothing to keep, and no
    // bindings to gather for it.
    if (detail::names_no_attribute(ev.content, ev.name.size())) {
      modelled(std::move(item));
      return Ok{};
    }
    // The bindings only declare the prefixes of kept attributes outside the Word
    // namespace: a copy of the scope's records (thirty strings under a root that binds
    // thirty namespaces) is made only for a tag that keeps one.
    auto extra = collect_extra_attributes(ev.content, child, {}, named);
    if (extra && std::any_of(extra->begin(), extra->end(), [](const ExtraAttribute& a) { return !a.is_word; }))
      extra = collect_extra_attributes(ev.content, child, collect_recorded_bindings(child), named);
    if (!extra) {
      retain(xml::serialize_empty_element(ev.content));
      return Ok{};
    }
    if (!extra->empty())
      run_.content_attributes.push_back(RunContentAttributes{run_.content.size(), std::move(extra).value()});
    modelled(std::move(item));
    return Ok{};
  }

  Result<void, xml::OxmlError> empty_child(const xml::Event& ev, const WordPrefixScope& child) {
    const detail::WordTagName is(ev.name, child, scope_, prefix_memo_);
    if (is("tab")) return modelled_with_attributes(ev, child, {}, RunTab{});
    if (is("br")) {
      const std::optional<std::string> type = find_retained_start_attribute(ev.content, "type", child);
      RunBreak br;
      if (type == "page") br.type = BreakType::Page;
      if (type == "column") br.type = BreakType::Column;
      // Any other type (textWrapping and its clear) stays among the kept attributes.
      if (br.type == BreakType::Line) return modelled_with_attributes(ev, child, {}, br);
      return modelled_with_attributes(ev, child, {"type"}, br);
    }
    if (is("footnoteReference"))
      return modelled_with_attributes(ev, child, {"id"}, FootnoteRef{note_id(ev.content, child)});
    if (is("endnoteReference"))
      return modelled_with_attributes(ev, child, {"id"}, EndnoteRef{note_id(ev.content, child)});
    if (is("commentReference")) {
      TAVRO_ASSIGN_OR_RETURN(int32_t id, require_word_id_attribute(ev.content, child));
      return modelled_with_attributes(ev, child, {"id"}, CommentReference{id, run_.extra_xml.size()});
    }
    if (is("rPr")) return Ok{};  // an empty w:rPr holds nothing
    retain(xml::serialize_empty_element(ev.content));
    return Ok{};
  }

  xml::Reader& reader_;
  const WordPrefixScope& scope_;
  detail::WordPrefixMemo prefix_memo_;  // serves scope_
  CT_R& run_;
  uint64_t count_ = 0;  // modelled children read so far
};

}  // namespace

// The run is completed inside the result that returns it.
Result<CT_R, xml::OxmlError> read_run(xml::Reader& reader, const WordPrefixScope& scope) {
  return detail::read_run(reader, scope, {});
}

Result<CT_R, xml::OxmlError> detail::read_run(xml::Reader& reader, const WordPrefixScope& scope,
                                              const WordPrefixMemo& memo) {
  Result<CT_R, xml::OxmlError> r = CT_R{};
  TAVRO_TRY(RunReader(reader, scope, memo, *r).run());
  return r;
}

Result<void, xml::OxmlError> detail::read_run_into(CT_R& run, xml::Reader& reader, const WordPrefixScope& scope,
                                                   const WordPrefixMemo& memo) {
  return RunReader(reader, scope, memo, run).run();
}

CT_R new_text_run(std::string text) {
  CT_Text t;
  const auto is_xml_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  t.preserve_space = !text.empty() && (is_xml_space(text.front()) || is_xml_space(text.back()));
  t.text = std::move(text);
  CT_R run;
  run.content.push_back(RunText{std::move(t)});
  return run;
}

}  // namespace tavro::oxml
