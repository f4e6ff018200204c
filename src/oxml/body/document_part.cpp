// Tested by tests/cpp/oxml/body/document_part_test.cpp.
//
// The part reader walks the root level with three states (before the root, inside it,
// after it); the children of the root are each consumed whole (the body by
// read_body_blocks, the background by capture, the rest by skipping), so every event it
// sees is at root level. The body reader likewise hands each block to its reader or
// captures it, so the only end tag it meets is its container's.
#include "oxml/body/document_part.h"

#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/block_store.h"
#include "core/parallel_jobs.h"
#include "core/str_cat.h"
#include "core/utf8.h"
#include "oxml/body/detail/body_chunks.h"
#include "oxml/body/detail/child_scope.h"
#include "oxml/body/detail/memo_readers.h"
#include "oxml/body/detail/property_interning.h"
#include "oxml/body/detail/word_tag_name.h"
#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/root_attributes.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/start_tag_reading.h"
#include "oxml/table/table.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
// Not an anonymous namespace: DocumentPartRead::State, declared in the header, holds
// a DocumentPartReader.
namespace detail {

bool only_outside_space(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') return false;
  return true;
}

class BodyBlocksReader {
 public:
  // `section_taken`: the container's section properties were read before the children
  // this reader reads (by the reader of an earlier chunk).
  BodyBlocksReader(xml::Reader& reader, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& inherited,
                   std::string_view container, bool section_taken = false)
      : reader_(reader), scope_(scope), inherited_(inherited), container_(container), section_taken_(section_taken) {}

  Result<CT_Body, xml::OxmlError> run() {
    TAVRO_TRY(read(kNoStop));
    // Held at the size read: a body's items are a few hundred bytes each, and doubling
    // growth leaves up to half of them unused for as long as the document is open.
    body_.items.shrink_to_fit();
    return std::move(body_);
  }

  // Reads children up to the container's end tag (false), or up to the first event
  // after which the reader stands at or past `stop` (true).
  // Text, comments and the like directly in the body are not kept.
  Result<bool, xml::OxmlError> read(size_t stop) {
    const auto is_end = detail::word_end_tag(container_, scope_);
    xml::Event ev;
    for (;;) {
      if (const xml::Error* e = reader_.next_past_layout_into(ev)) [[unlikely]]
        return Err(detail::child_walk_reader_error(*e));
      if (ev.is_eof()) return Err(detail::missing_element(str_cat({"w:", container_, " end"})));
      if (ev.is_end()) {
        if (is_end(ev)) return false;
      } else if (ev.is_tag()) {
        TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, detail::child_scope(ev, scope_, tag_reading_));
        const detail::WordTagName is(ev.name, child, scope_, prefix_memo_);
        if (is("p")) {
          TAVRO_TRY(paragraph(ev, child));
        } else if (ev.is_start()) {
          TAVRO_TRY(start_child(ev, child, is));
        } else {
          TAVRO_TRY(empty_child(ev, child, is));
        }
      }
      if (reader_.offset() >= stop) [[unlikely]]
        return true;
    }
  }

  CT_Body& body() { return body_; }

 private:
  static constexpr size_t kNoStop = static_cast<size_t>(-1);

  // The declarations in force inside a child: the inherited ones with the child's own.
  Result<std::vector<NamespaceBinding>, xml::OxmlError> declarations_in(const xml::Event& ev) {
    TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> own, collect_word_namespace_declarations(ev.content, scope_));
    return apply_namespace_declarations(inherited_, own);
  }

  Result<void, xml::OxmlError> retain(std::string fragment) {
    TAVRO_ASSIGN_OR_RETURN(std::string completed, detail::complete_fragment(std::move(fragment), inherited_));
    body_.items.emplace_back(RawXml{std::move(completed)});
    return Ok{};
  }

  // A paragraph, empty or not: its reader takes either tag.
  Result<void, xml::OxmlError> paragraph(const xml::Event& ev, const WordPrefixScope& child) {
    if (ev.is_empty()) {
      // Only the tag's attributes, as read_paragraph_element reads them, on a paragraph
      // made in its place.
      TAVRO_ASSIGN_OR_RETURN(StartTagAttributes attributes,
                             collect_start_tag_attribute_list(ev.content, child, inherited_, tag_reading_));
      std::get<CT_P>(body_.items.emplace_back(std::in_place_type<CT_P>)).extra_attributes = std::move(attributes);
      return Ok{};
    }
    // Read where it stays: what the paragraph holds is read by readers of their own, and
    // nothing adds to this body meanwhile.
    CT_P& p = std::get<CT_P>(body_.items.emplace_back(std::in_place_type<CT_P>));
    return detail::read_paragraph_element_into(p, reader_, ev, child, inherited_,
                                               detail::memo_for(child, scope_, prefix_memo_), &tag_reading_);
  }

  Result<void, xml::OxmlError> start_child(const xml::Event& ev, const WordPrefixScope& child,
                                           const detail::WordTagName& is) {
    if (is("tbl")) {
      // A table tag whose scope is the body's declared nothing (its declarations read
      // without fault and none was found): the declarations in force are the body's own,
      // and are not copied for it.
      std::optional<std::vector<NamespaceBinding>> own;
      if (!child.shares_entries_with(scope_)) {
        TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> in, declarations_in(ev));
        own.emplace(std::move(in));
      }
      const std::vector<NamespaceBinding>& decls = own ? *own : inherited_;
      TAVRO_ASSIGN_OR_RETURN(StartTagAttributes attributes,
                             collect_start_tag_attribute_list(ev.content, child, inherited_, tag_reading_));
      // Read where it stays, as a paragraph is: the walk adds nothing to this body.
      CT_Tbl& t = std::get<CT_Tbl>(body_.items.emplace_back(std::in_place_type<CT_Tbl>));
      TAVRO_TRY(read_table_into(t, reader_, child, decls, 0));
      t.extra_attributes = std::move(attributes);
      return Ok{};
    }
    if (is("sectPr") && !section_taken_) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls, declarations_in(ev));
      TAVRO_ASSIGN_OR_RETURN(CT_SectPr s, read_section_properties_element(reader_, ev.content, child, decls));
      body_.section_properties = std::move(s);
      section_taken_ = true;
      return Ok{};
    }
    // Later section properties, content controls that do not read and every unmodelled
    // block stay in place as they are.
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader_, ev));
    TAVRO_ASSIGN_OR_RETURN(std::string completed, detail::complete_fragment(std::move(raw), inherited_));
    if (is("sdt")) {
      if (std::optional<CT_Sdt> sdt = parse_content_control_fragment(completed, scope_, kBlockLevel)) {
        body_.items.emplace_back(Box<CT_Sdt>(std::move(*sdt)));
        return Ok{};
      }
    }
    body_.items.emplace_back(RawXml{std::move(completed)});
    return Ok{};
  }

  Result<void, xml::OxmlError> empty_child(const xml::Event& ev, const WordPrefixScope& child,
                                           const detail::WordTagName& is) {
    if (is("tbl")) {
      body_.items.emplace_back(CT_Tbl{});
      return Ok{};
    }
    if (is("sectPr") && !section_taken_) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls, declarations_in(ev));
      CT_SectPr s;
      TAVRO_ASSIGN_OR_RETURN(s.attributes, collect_all_attributes(ev.content, child, decls));
      body_.section_properties = std::move(s);
      section_taken_ = true;
      return Ok{};
    }
    return retain(xml::serialize_empty_element(ev.content));
  }

  xml::Reader& reader_;
  const WordPrefixScope& scope_;
  detail::WordPrefixMemo prefix_memo_;  // serves scope_
  const std::vector<NamespaceBinding>& inherited_;
  std::string_view container_;
  bool section_taken_;  // the first w:sectPr has been read: later ones are retained
  // What each child's scope reading left for the attributes its paragraph or table
  // keeps: their tags are not read a second time.
  detail::StartTagReading tag_reading_;
  CT_Body body_;
};

// Where DocumentPartReader::advance stopped.
enum class PartStep { Done, AtBody };

class DocumentPartReader {
 public:
  explicit DocumentPartReader(std::string_view bytes) : reader_(bytes) {}

  // Reads on to the end (the body's children first, when paused at its start tag).
  Result<DocumentBody, xml::OxmlError> run() {
    if (paused_) {
      TAVRO_ASSIGN_OR_RETURN(CT_Body body, read_body_blocks(reader_, body_scope_, body_declarations_, "body"));
      doc_.body = std::move(body);
      doc_.body.attributes = std::move(body_attributes_);
      body_read_ = true;
      paused_ = false;
    }
    TAVRO_TRY(advance());
    return std::move(doc_);
  }

  // While paused: the reader at the body's first child, and the body's context.
  const xml::Reader& reader() const { return reader_; }
  const WordPrefixScope& body_scope() const { return body_scope_; }
  const std::vector<NamespaceBinding>& body_declarations() const { return body_declarations_; }

  // The body's children, read by the caller while paused; `reader` stands after the
  // body's end tag.
  void body_read(CT_Body body, xml::Reader reader) {
    doc_.body = std::move(body);
    doc_.body.attributes = std::move(body_attributes_);
    body_read_ = true;
    paused_ = false;
    reader_ = std::move(reader);
  }

  // Reads to the end of the part (Done), or, with `pause_at_body`, up to the start tag
  // of a body that has children (AtBody): the body's scope, declarations and attributes
  // are then taken, and its children are for the caller to read, who hands them to
  // `body_read` and goes on with `advance()`.
  Result<PartStep, xml::OxmlError> advance(bool pause_at_body = false) {
    pause_at_body_ = pause_at_body;
    for (;;) {
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader_));
      switch (ev.kind) {
        case xml::EventKind::Eof:
          if (!after_) return Err(detail::missing_element("w:document end"));
          if (!body_read_) return Err(detail::missing_element("w:body"));
          return PartStep::Done;
        case xml::EventKind::Start:
          TAVRO_TRY(start_tag(ev));
          if (paused_) return PartStep::AtBody;
          break;
        case xml::EventKind::Empty:
          TAVRO_TRY(empty_tag(ev));
          break;
        case xml::EventKind::End:
          if (is_word_qname(ev.name, "document", scope_)) {
            if (!inside_) return Err(xml::OxmlError::unexpected_element("w:document end"));
            inside_ = false;
            after_ = true;
          }
          break;
        case xml::EventKind::Text:
          if (!only_outside_space(ev.content))
            return Err(xml::OxmlError::unexpected_element("text outside w:body"));
          break;
        default:
          break;
      }
    }
  }

 private:
  static xml::OxmlError unexpected(const xml::Event& ev) {
    return xml::OxmlError::unexpected_element(utf8_lossy(ev.name));
  }

  Result<void, xml::OxmlError> start_tag(const xml::Event& ev) {
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope s, extend_namespace_scope(ev.content, scope_));
    if (is_word_qname(ev.name, "document", s)) {
      if (inside_ || after_) return Err(xml::OxmlError::unexpected_element("w:document"));
      // The writer declares w, r and mc itself.
      TAVRO_ASSIGN_OR_RETURN(doc_.extra_namespaces, collect_root_declarations(ev.content, {"w", "r", "mc"}));
      TAVRO_ASSIGN_OR_RETURN(doc_.root_attributes, collect_root_attributes(ev.content));
      scope_ = std::move(s);
      inside_ = true;
      return Ok{};
    }
    if (!inside_) return Err(unexpected(ev));
    if (is_word_qname(ev.name, "body", s) && !body_read_) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls,
                             collect_word_namespace_declarations(ev.content, scope_));
      TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> attributes, collect_start_tag_attributes(ev.content, s, {}));
      if (pause_at_body_) {
        body_scope_ = std::move(s);
        body_declarations_ = std::move(decls);
        body_attributes_ = std::move(attributes);
        paused_ = true;
        return Ok{};
      }
      TAVRO_ASSIGN_OR_RETURN(doc_.body, read_body_blocks(reader_, s, decls, "body"));
      doc_.body.attributes = std::move(attributes);
      body_read_ = true;
      return Ok{};
    }
    if (xml::local_name(ev.name) == "background") {
      TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader_, ev));
      if (is_word_qname(ev.name, "background", s)) {
        doc_.background = std::move(raw);
      } else {
        doc_.extra_xml.push_back(std::move(raw));
      }
      return Ok{};
    }
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader_, ev));
    keep_child(std::move(raw));
    return Ok{};
  }

  // A child the model does not know: kept whole on its side of the body. A second body
  // is one of them: Word shows the first, and the second stays as written.
  void keep_child(std::string raw) { (body_read_ ? doc_.after_body_xml : doc_.extra_xml).push_back(std::move(raw)); }

  Result<void, xml::OxmlError> empty_tag(const xml::Event& ev) {
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope s, extend_namespace_scope(ev.content, scope_));
    if (!inside_ || is_word_qname(ev.name, "document", s)) return Err(unexpected(ev));
    if (is_word_qname(ev.name, "body", s) && !body_read_) {
      doc_.body = CT_Body{};
      body_read_ = true;
      return Ok{};
    }
    if (xml::local_name(ev.name) == "background") {
      std::string raw = xml::serialize_empty_element(ev.content);
      if (is_word_qname(ev.name, "background", s)) {
        doc_.background = std::move(raw);
      } else {
        doc_.extra_xml.push_back(std::move(raw));
      }
      return Ok{};
    }
    keep_child(xml::serialize_empty_element(ev.content));
    return Ok{};
  }

  xml::Reader reader_;
  WordPrefixScope scope_;  // empty before the root, the root's scope from then on
  bool pause_at_body_ = false;
  bool paused_ = false;  // at the body's start tag, its children not yet read
  WordPrefixScope body_scope_;                     // while paused: the body's
  std::vector<NamespaceBinding> body_declarations_;  // and what its retained blocks take
  std::vector<ExtraAttribute> body_attributes_;
  bool inside_ = false;
  bool after_ = false;
  bool body_read_ = false;
  DocumentBody doc_;
};

}  // namespace detail

using detail::BodyBlocksReader;
using detail::DocumentPartReader;
using detail::PartStep;

Result<CT_Body, xml::OxmlError> read_body_blocks(xml::Reader& reader, const WordPrefixScope& scope,
                                                const std::vector<NamespaceBinding>& inherited,
                                                std::string_view container) {
  // The blocks of the blocks read live as long as the model: they come from chunks, which
  // free in bulk (core/block_store.h).
  BlockStore blocks;
  // Property elements repeated within the story are read once (oxml/body/detail/property_interning.h).
  detail::PropertyInterningScope interning;
  return BodyBlocksReader(reader, scope, inherited, container).run();
}

Result<DocumentBody, xml::OxmlError> read_document_part(std::string_view bytes) {
  return DocumentPartReader(bytes).run();
}

// The chunks of one body, each read by a reader of its own that starts where the one
// before it should stop, in the state a read in one piece would be in there: at the
// body's level, in its scope, with the reader settings and the section flag that the
// chunks before it left. That state is only known once the chunk before has been read,
// so each chunk assumes the state at the body's start tag, and the join takes a chunk
// only where the chunk before it did end at its first byte and left that state; from
// the first chunk that fails this, the rest of the body is read in one piece.
struct DocumentPartRead::State {
  struct Chunk {
    size_t begin = 0;
    size_t end = 0;       // where the next chunk begins; for the last, the input's end
    bool clean = false;   // read from begin to exactly end (the last: to the body's end
                          // tag), at the body's level, without error
    bool section = false;  // it read the body's section properties (the first w:sectPr)
    CT_Body body;
    std::optional<xml::Reader> reader;  // where it stopped
  };

  State(std::string_view bytes, size_t chunk_bytes, unsigned threads) : input(bytes), part(bytes) {
    Result<PartStep, xml::OxmlError> step = part.advance(true);
    if (!step) {
      failed.emplace(std::move(step).error());
      return;
    }
    if (*step != PartStep::AtBody) return;
    const xml::Reader& at = part.reader();
    const size_t begin = at.offset();
    open.assign(at.open_elements().begin(), at.open_elements().end());
    settings = at.settings();
    if (input.size() - begin < 2 * chunk_bytes) return;
    const std::vector<size_t> cuts = detail::find_body_chunk_ends(input, begin, chunk_bytes, threads);
    if (cuts.empty()) return;
    chunks.resize(cuts.size() + 1);
    for (size_t i = 0; i < chunks.size(); ++i) {
      chunks[i].begin = i == 0 ? begin : cuts[i - 1];
      chunks[i].end = i < cuts.size() ? cuts[i] : input.size();
    }
  }

  bool last(size_t i) const { return i + 1 == chunks.size(); }

  void read_chunk(size_t i) {
    Chunk& c = chunks[i];
    BlockStore blocks;
    detail::PropertyInterningScope interning;
    const WordPrefixScope scope = part.body_scope().unshared();
    const std::vector<NamespaceBinding> declarations = part.body_declarations();
    xml::Reader reader(input, c.begin, open, settings);
    BodyBlocksReader body(reader, scope, declarations, "body");
    Result<bool, xml::OxmlError> stopped = body.read(last(i) ? input.size() + 1 : c.end);
    if (!stopped) return;  // the read in one piece meets the error
    const bool clean = last(i) ? !*stopped : *stopped && reader.offset() == c.end && reader.depth() == open.size();
    c.section = body.body().section_properties.has_value();
    c.body = std::move(body.body());
    c.reader.emplace(std::move(reader));
    c.clean = clean;
  }

  // The body's children from `begin` on, in one piece, in the state given.
  Result<xml::Reader, xml::OxmlError> read_rest(CT_Body& into, size_t begin, const xml::ReaderSettings& state,
                                                bool section_taken) {
    BlockStore blocks;
    detail::PropertyInterningScope interning;
    xml::Reader reader(input, begin, open, state);
    BodyBlocksReader rest(reader, part.body_scope(), part.body_declarations(), "body", section_taken);
    TAVRO_TRY(rest.read(static_cast<size_t>(-1)));
    CT_Body& read = rest.body();
    into.items.insert(into.items.end(), std::make_move_iterator(read.items.begin()),
                      std::make_move_iterator(read.items.end()));
    if (read.section_properties) into.section_properties = std::move(read.section_properties);
    return reader;
  }

  Result<DocumentBody, xml::OxmlError> finish() {
    if (failed) return Err(std::move(*failed));
    if (chunks.empty()) return part.run();
    CT_Body body;
    size_t items = 0;
    for (const Chunk& c : chunks) items += c.body.items.size();
    body.items.reserve(items);
    xml::ReaderSettings state = settings;  // what the chunks read so far left
    bool section_taken = false;
    std::optional<xml::Reader> after;
    for (Chunk& c : chunks) {
      const bool usable = c.clean && state == settings && !(section_taken && c.section);
      if (!usable) {
        TAVRO_ASSIGN_OR_RETURN(xml::Reader rest, read_rest(body, c.begin, state, section_taken));
        after.emplace(std::move(rest));
        break;
      }
      body.items.insert(body.items.end(), std::make_move_iterator(c.body.items.begin()),
                        std::make_move_iterator(c.body.items.end()));
      if (c.section) {
        body.section_properties = std::move(c.body.section_properties);
        section_taken = true;
      }
      state = c.reader->settings();
      ++taken;
      if (&c == &chunks.back()) after.emplace(std::move(*c.reader));
      // A chunk's list goes as soon as its items have moved: the lists of all chunks
      // held beside the joined one until the end set the high-water mark of a long
      // body's open, by about the size of the joined list.
      c.body = CT_Body{};
    }
    chunks.clear();
    body.items.shrink_to_fit();
    part.body_read(std::move(body), std::move(*after));
    return part.run();
  }

  std::string_view input;
  DocumentPartReader part;
  std::optional<xml::OxmlError> failed;   // before the body
  std::vector<std::string_view> open;     // at the body's level
  xml::ReaderSettings settings;           // at the body's start tag
  std::vector<Chunk> chunks;
  size_t taken = 0;  // by finish
};

DocumentPartRead::DocumentPartRead(std::string_view bytes, size_t chunk_bytes, unsigned threads)
    : state_(std::make_unique<State>(bytes, chunk_bytes, threads)) {}

DocumentPartRead::~DocumentPartRead() = default;

size_t DocumentPartRead::chunk_count() const { return state_->chunks.size(); }

size_t DocumentPartRead::chunk_size(size_t i) const { return state_->chunks[i].end - state_->chunks[i].begin; }

void DocumentPartRead::read_chunk(size_t i) { state_->read_chunk(i); }

Result<DocumentBody, xml::OxmlError> DocumentPartRead::finish() { return state_->finish(); }

size_t DocumentPartRead::chunks_taken() const { return state_->taken; }

Result<DocumentBody, xml::OxmlError> read_document_part_in_chunks(std::string_view bytes, unsigned threads,
                                                                 size_t chunk_bytes) {
  DocumentPartRead read(bytes, chunk_bytes, threads);
  run_parallel_jobs(read.chunk_count(), threads, [&](size_t i) { read.read_chunk(i); });
  return read.finish();
}

}  // namespace tavro::oxml
