// Tested by tests/cpp/document/stories/story_items_test.cpp.
//
// Every walk here reads a fragment (story_fragment.h): the story element or the item
// behind a wrapper tag that declares the bindings in force where it stands. Offsets
// are kept in fragment terms while walking and turned into part offsets at the end.
//
// Complex fields are tracked as a stack of open fields while the story is walked; a
// field that closes with a usable instruction becomes a candidate. After the walk each
// candidate is tested the way the model reads it: its runs, trimmed to the markers,
// are wrapped in a paragraph that declares the bindings of the run's place and read
// with the paragraph reader; it is a field item only when the reader reports a field
// with exactly those bytes, and only when every field around it passed too.
#include "document/stories/story_items.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <utility>

#include "core/str_cat.h"
#include "core/utf8.h"
#include "document/scan/story_element_xml.h"
#include "oxml/body/paragraph_helpers.h"
#include "oxml/field/field.h"
#include "oxml/field/field_instruction.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/element_text.h"
#include "xml/reader.h"
#include "xml/unescape.h"
#include "xml/writer.h"

namespace tavro::document {
namespace {

DocumentError items_error(std::string_view message, std::string_view detail) {
  return DocumentError::other(str_cat({message, detail}));
}

struct ItemFrame {
  std::optional<StoryItemKind> item;
  bool top_level = false;
  bool nested_story = false;  // a W tc or txbxContent below the story element
  SharedBindings scope;       // in force around the element
};

struct OpenField {
  std::vector<size_t> enclosing_fields;
  std::string instruction;
  size_t begin_start = 0;
  size_t begin_run_start = 0;
  SharedBindings run_scope;
  size_t separators = 0;
  bool instruction_starts_with_field = false;
  bool valid = true;
};

struct ParagraphSpan {
  size_t start = 0;
  size_t end = 0;
  oxml::WordPrefixScope w_prefixes;
};

enum class MarkerType { Begin, Separate, End, Other };

Result<MarkerType, DocumentError> read_marker_type(const xml::NsReader& reader, const xml::Event& tag) {
  MarkerType type = MarkerType::Other;
  xml::Attributes attributes(tag, /*check_duplicates=*/false);
  TAVRO_TRY(xml::for_each_attribute(
      attributes,
      [&](const xml::Attribute& a) -> Result<void, DocumentError> {
        const xml::ResolvedName name = reader.resolve_attribute(a.name);
        if (!name.ns.is(oxml::kWordMainNamespace) || name.local != "fldCharType") return Ok{};
        auto value = xml::unescape(a.value);
        if (!value) return Err(items_error("field marker type decode failed: ", value.error().to_string()));
        type = *value == "begin" ? MarkerType::Begin
               : *value == "separate" ? MarkerType::Separate
               : *value == "end"      ? MarkerType::End
                                      : MarkerType::Other;
        return Ok{};
      },
      [](xml::Error e) { return items_error("field marker attribute scan failed: ", e.to_string()); }));
  return type;
}

// Decoded text of a Text, CData or Reference event; `what` names the walk in errors.
Result<std::string, DocumentError> event_text(const xml::Event& ev, std::string_view decode, std::string_view unescape,
                                              std::string_view cdata) {
  if (ev.kind == xml::EventKind::Reference) return xml::reference_event_text(ev);
  if (ev.kind == xml::EventKind::CData) {
    if (auto valid = validate_utf8(ev.content); !valid) return Err(items_error(cdata, error_text(valid.error())));
    return std::string(ev.content);
  }
  if (auto valid = validate_utf8(ev.content); !valid) return Err(items_error(decode, error_text(valid.error())));
  auto text = xml::unescape(ev.content);
  if (!text) return Err(items_error(unescape, text.error().to_string()));
  return std::move(*text);
}

bool is_text_event(const xml::Event& ev) {
  return ev.kind == xml::EventKind::Text || ev.kind == xml::EventKind::CData ||
         ev.kind == xml::EventKind::Reference;
}

// The prefix the wrapper paragraph uses for W: the first bound to it, else the first
// free name of the series tavrow, tavrow1, ... (added to the bindings).
std::string wrapper_word_prefix(NamespaceBindings& bindings) {
  for (const auto& [prefix, uri] : bindings)
    if (uri == oxml::kWordMainNamespace) return prefix;
  std::string prefix = "tavrow";
  for (uint64_t n = 1; bindings.contains(prefix); ++n) prefix = str_cat({"tavrow", std::to_string(n)});
  bindings.emplace(prefix, std::string(oxml::kWordMainNamespace));
  return prefix;
}

void append_escaped_uri(std::string& out, std::string_view uri) {
  for (const char c : uri) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '&') {
      out += "&amp;";
    } else {
      out += c;
    }
  }
}

// Whether the paragraph reader sees the candidate as one field (see the overview).
Result<bool, DocumentError> field_is_typed(std::string_view xml, const ParagraphSpan& paragraph,
                                           const StoryItemRecord& field) {
  std::string_view local;
  {
    xml::Reader reader(xml.substr(paragraph.start, paragraph.end - paragraph.start), story_reader_settings());
    for (;;) {
      auto ev = reader.next();
      if (!ev) return Err(items_error("typed story field paragraph scan failed: ", ev.error().to_string()));
      if (ev->is_eof()) return Err(DocumentError::other("typed story field paragraph has no root element"));
      if (ev->is_tag()) {
        local = xml::local_name(ev->name);
        break;
      }
    }
  }
  if (field.start < field.outer_start || field.start > field.outer_end) {
    return Err(DocumentError::other("complex story field starts outside its run span"));
  }
  if (field.end > field.outer_end || field.end < field.start) {
    return Err(DocumentError::other("complex story field ends outside its run span"));
  }
  const std::string_view outer = xml.substr(field.outer_start, field.outer_end - field.outer_start);
  xml::Reader reader(outer, story_reader_settings());
  auto first = reader.next();
  if (!first) return Err(items_error("typed story field run scan failed: ", first.error().to_string()));
  if (!first->is_start()) return false;
  const xml::Event run_tag = *first;
  const size_t head = run_tag.end;
  std::optional<size_t> tail;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(items_error("typed story field run scan failed: ", ev.error().to_string()));
    if (ev->is_eof()) break;
    if (ev->is_end() && ev->end == outer.size()) {
      tail = ev->begin;
      break;
    }
  }
  const size_t begin = field.start - field.outer_start;
  const size_t end = field.end - field.outer_start;
  if (!tail || begin < head || end > *tail) return false;
  std::string runs(outer.substr(0, head));
  runs += outer.substr(begin, end - begin);
  runs += outer.substr(*tail);

  NamespaceBindings bindings = field.scope ? *field.scope : NamespaceBindings{};
  TAVRO_TRY(read_scope_namespace_declarations(bindings, run_tag.content));
  const std::string prefix = wrapper_word_prefix(bindings);
  const std::string qname = prefix.empty() ? std::string(local) : str_cat({prefix, ":", local});
  std::string wrapper = str_cat({"<", qname});
  for (const auto& [p, uri] : bindings) {
    wrapper += p.empty() ? " xmlns" : str_cat({" xmlns:", p});
    wrapper += "=\"";
    append_escaped_uri(wrapper, uri);
    wrapper += '"';
  }
  wrapper += '>';
  wrapper += runs;
  wrapper += str_cat({"</", qname, ">"});
  auto sources = oxml::parse_paragraph_xml_root(wrapper, paragraph.w_prefixes);
  if (!sources) return false;
  return std::find(sources->begin(), sources->end(), runs) != sources->end();
}

// The item kind of an element below the story element (not inside a nested story).
std::optional<StoryItemKind> deep_item_kind(const StoryFrame& f) {
  if (f.opaque || !f.is_w()) return std::nullopt;
  if (f.local == "sdt") return StoryItemKind::ContentControl;
  if (f.local == "pict" || f.local == "drawing") return StoryItemKind::Drawing;
  if (f.local == "fldSimple") return StoryItemKind::Field;
  return std::nullopt;
}

std::optional<StoryItemKind> top_item_kind(const StoryFrame& f) {
  if (f.is_transparent_w("p")) return StoryItemKind::Paragraph;
  if (f.is_transparent_w("tbl")) return StoryItemKind::Table;
  if (f.is_transparent_w("sdt")) return StoryItemKind::ContentControl;
  return std::nullopt;
}

class ItemScan {
 public:
  ItemScan(const StoryFragment& fragment, std::shared_ptr<TestedElementVerdicts> verdicts)
      : xml_(fragment.xml),
        events_(fragment, "story item scan failed: "),
        scopes_(fragment.scope),
        verdicts_(std::move(verdicts)),
        to_part_(fragment.from - fragment.content_start) {}

  Result<std::vector<StoryItemRecord>, DocumentError> run(size_t story_end);

 private:
  Result<void, DocumentError> on_tag(const xml::Event& ev);
  Result<bool, DocumentError> on_end(const xml::Event& ev, size_t story_end);
  Result<void, DocumentError> on_marker(const xml::Event& ev);
  void record(StoryItemKind kind, size_t start, size_t end, bool top_level, uint8_t level,
              const SharedBindings& scope) {
    StoryItemRecord r;
    r.kind = kind;
    r.start = r.outer_start = start;
    r.end = r.outer_end = end;
    r.top_level = top_level;
    r.content_control_level = level;
    r.scope = scope;
    r.verdicts = verdicts_;
    items_.push_back(std::move(r));
  }
  bool inside_nested_story() const { return nested_depth_ > 0; }

  std::string_view xml_;
  FragmentReader events_;
  ScopeTracker scopes_;
  std::shared_ptr<TestedElementVerdicts> verdicts_;
  size_t to_part_;  // fragment offset to part offset, modulo 2**64
  std::vector<StoryFrame> frames_;
  std::vector<ItemFrame> extra_;
  size_t nested_depth_ = 0;
  std::vector<OpenField> fields_;
  size_t overflow_ = 0;  // begin markers met beyond kMaxFieldNestingDepth and not yet ended
  std::vector<ParagraphSpan> paragraphs_;
  std::vector<StoryItemRecord> items_;
};

Result<void, DocumentError> ItemScan::on_tag(const xml::Event& ev) {
  TAVRO_ASSIGN_OR_RETURN(StoryFrame frame, classify_story_element(frames_, events_.reader(), ev, xml_, std::nullopt,
                                                                  VerdictScope{verdicts_.get(), to_part_}));
  ItemFrame extra;
  extra.scope = scopes_.current();
  const bool is_story_element = frames_.empty();
  if (!is_story_element && !inside_nested_story()) {
    if (frames_.size() == 1) {
      extra.item = top_item_kind(frame);
      if (!extra.item) {
        extra.item = StoryItemKind::PreservedNode;
        frame.opaque = true;
      }
      extra.top_level = true;
    } else {
      extra.item = deep_item_kind(frame);
      if (frame.is_transparent_w("fldChar")) TAVRO_TRY(on_marker(ev));
    }
  }
  extra.nested_story = !is_story_element && (frame.is_w("tc") || frame.is_w("txbxContent"));
  if (ev.is_empty()) {
    if (extra.item) record(*extra.item, ev.begin, ev.end, extra.top_level, frame.control_level, extra.scope);
    return Ok{};
  }
  if (extra.nested_story) ++nested_depth_;
  TAVRO_TRY(scopes_.enter(ev));
  frames_.push_back(std::move(frame));
  extra_.push_back(std::move(extra));
  return Ok{};
}

Result<bool, DocumentError> ItemScan::on_end(const xml::Event& ev, size_t story_end) {
  if (frames_.empty()) return Err(DocumentError::other("story item XML contains an unmatched closing element"));
  StoryFrame frame = std::move(frames_.back());
  ItemFrame extra = std::move(extra_.back());
  frames_.pop_back();
  extra_.pop_back();
  scopes_.leave();
  if (extra.nested_story) --nested_depth_;
  if (frame.is_transparent_w("p")) {
    // Fields are found outside nested stories only, so only those paragraphs can hold
    // one; they never overlap, so they are recorded in order of their start.
    if (!inside_nested_story()) paragraphs_.push_back({frame.start, ev.end, std::move(frame.w_prefixes)});
    fields_.clear();  // a complex field never spans paragraphs
    overflow_ = 0;
  }
  if (extra.item) record(*extra.item, frame.start, ev.end, extra.top_level, frame.control_level, extra.scope);
  return ev.end == story_end || frames_.empty();
}

Result<void, DocumentError> ItemScan::on_marker(const xml::Event& ev) {
  const StoryFrame* run = nullptr;
  const ItemFrame* run_extra = nullptr;
  for (size_t i = frames_.size(); i-- > 0;) {
    if (frames_[i].is_transparent_w("fldSimple")) return Ok{};
    if (run == nullptr && frames_[i].is_transparent_w("r")) {
      run = &frames_[i];
      run_extra = &extra_[i];
    }
  }
  if (run == nullptr) return Ok{};
  TAVRO_ASSIGN_OR_RETURN(size_t run_end, extract_story_element_xml(xml_, run->start));
  TAVRO_ASSIGN_OR_RETURN(MarkerType type, read_marker_type(events_.reader(), ev));
  switch (type) {
    case MarkerType::Begin: {
      // As in the paragraph reader: a field nested deeper than it models spoils every
      // field around it, and its end pairs with it, not with an open one. None of
      // those fields could pass the reader's test, so none is kept open to be tried.
      if (fields_.size() == oxml::kMaxFieldNestingDepth || overflow_ > 0) {
        ++overflow_;
        for (OpenField& f : fields_) f.valid = false;
        break;
      }
      OpenField field;
      for (const OpenField& f : fields_) field.enclosing_fields.push_back(f.begin_start);
      field.begin_start = ev.begin;
      field.begin_run_start = run->start;
      field.run_scope = run_extra->scope;
      fields_.push_back(std::move(field));
      break;
    }
    case MarkerType::Separate:
      if (overflow_ == 0 && !fields_.empty() && ++fields_.back().separators > 1) fields_.back().valid = false;
      break;
    case MarkerType::End: {
      if (overflow_ > 0) {
        --overflow_;
        break;
      }
      if (fields_.empty()) break;
      OpenField field = std::move(fields_.back());
      fields_.pop_back();
      OpenField* outer = fields_.empty() ? nullptr : &fields_.back();
      if (!field.valid || field.separators > 1 || field.instruction_starts_with_field) {
        if (outer != nullptr) outer->valid = false;
        break;
      }
      const bool named = oxml::field_instruction_has_name(field.instruction);
      if (!named) {
        if (outer != nullptr) outer->valid = false;
        break;
      }
      if (outer != nullptr && outer->separators == 0 && !oxml::field_instruction_has_name(outer->instruction)) {
        outer->instruction_starts_with_field = true;
      }
      StoryItemRecord r;
      r.kind = StoryItemKind::Field;
      r.start = field.begin_start;
      r.end = ev.end;
      r.outer_start = field.begin_run_start;
      r.outer_end = run_end;
      r.complex_field = true;
      r.enclosing_fields = std::move(field.enclosing_fields);
      r.scope = std::move(field.run_scope);
      r.verdicts = verdicts_;
      items_.push_back(std::move(r));
      break;
    }
    case MarkerType::Other: break;
  }
  return Ok{};
}

Result<std::vector<StoryItemRecord>, DocumentError> ItemScan::run(size_t story_end) {
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, events_.next());
    if (ev.is_eof()) break;
    if (ev.is_tag()) {
      TAVRO_TRY(on_tag(ev));
      if (frames_.empty()) break;  // the story element was an empty-element tag
    } else if (ev.is_end()) {
      TAVRO_ASSIGN_OR_RETURN(bool done, on_end(ev, story_end));
      if (done) break;
    } else if (is_text_event(ev) && !frames_.empty() && frames_.back().is_transparent_w("instrText") &&
               !fields_.empty() && fields_.back().separators == 0) {
      TAVRO_ASSIGN_OR_RETURN(std::string text,
                             event_text(ev, "field instruction decode failed: ", "field instruction unescape failed: ",
                                        "field instruction CDATA decode failed: "));
      fields_.back().instruction += text;
    }
  }

  std::map<size_t, bool> verdicts;
  for (const StoryItemRecord& item : items_) {
    if (!item.complex_field) continue;
    // The paragraph holding the field: the last one starting at or before its runs.
    const auto after = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), item.outer_start,
                                        [](size_t offset, const ParagraphSpan& p) { return offset < p.start; });
    if (after == paragraphs_.begin()) continue;
    const ParagraphSpan& p = *std::prev(after);
    if (item.outer_end > p.end) continue;
    TAVRO_ASSIGN_OR_RETURN(bool typed, field_is_typed(xml_, p, item));
    verdicts[item.start] = typed;
  }
  const auto typed = [&](size_t start) {
    const auto it = verdicts.find(start);
    return it != verdicts.end() && it->second;
  };
  std::vector<StoryItemRecord> kept;
  for (StoryItemRecord& item : items_) {
    if (item.complex_field && (!typed(item.start) || !std::all_of(item.enclosing_fields.begin(),
                                                                    item.enclosing_fields.end(), typed))) {
      continue;
    }
    kept.push_back(std::move(item));
  }
  std::stable_sort(kept.begin(), kept.end(), [](const StoryItemRecord& a, const StoryItemRecord& b) {
    return std::pair(a.start, a.end) < std::pair(b.start, b.end);
  });
  std::vector<StoryItemRecord> out;
  for (StoryItemRecord& item : kept) {
    if (!out.empty() && out.back().kind == item.kind && out.back().start == item.start &&
        out.back().end == item.end) {
      continue;
    }
    out.push_back(std::move(item));
  }
  return out;
}

// Moves the offsets of records found in `fragment` back into part terms.
void to_part_offsets(std::vector<StoryItemRecord>& items, const StoryFragment& fragment) {
  for (StoryItemRecord& item : items) {
    item.start = fragment.to_part(item.start);
    item.end = fragment.to_part(item.end);
    item.outer_start = fragment.to_part(item.outer_start);
    item.outer_end = fragment.to_part(item.outer_end);
    for (size_t& s : item.enclosing_fields) s = fragment.to_part(s);
  }
}

Result<std::vector<StoryItemRecord>, DocumentError> scan_items_in_scope(
    std::string_view xml, size_t story_start, size_t story_end, SharedBindings scope,
    std::shared_ptr<TestedElementVerdicts> verdicts) {
  TAVRO_ASSIGN_OR_RETURN(const StoryFragment fragment,
                         story_fragment_in_scope(xml, story_start, story_end, std::move(scope)));
  ItemScan scan(fragment, std::move(verdicts));
  TAVRO_ASSIGN_OR_RETURN(std::vector<StoryItemRecord> items, scan.run(fragment.to_fragment(story_end)));
  to_part_offsets(items, fragment);
  return items;
}

}  // namespace

Result<std::vector<StoryItemRecord>, DocumentError> scan_story_items(std::string_view xml, size_t story_start,
                                                                   size_t story_end) {
  return scan_items_in_scope(xml, story_start, story_end, nullptr, std::make_shared<TestedElementVerdicts>());
}

Result<std::vector<StoryItemRecord>, DocumentError> scan_story_items(const ResolvedStory& story) {
  return scan_items_in_scope(story.xml(), story.start, story.end, story.scope,
                             story.verdicts ? story.verdicts : std::make_shared<TestedElementVerdicts>());
}

Result<StoryFrame, DocumentError> classify_item_walk_element(const std::vector<StoryFrame>& frames,
                                                            const xml::NsReader& reader, const xml::Event& tag,
                                                            const StoryFragment& fragment,
                                                            const StoryItemRecord& item) {
  std::optional<uint8_t> level;
  if (frames.empty() && item.kind == StoryItemKind::ContentControl) level = item.content_control_level;
  return classify_story_element(frames, reader, tag, fragment.xml, level,
                                VerdictScope{item.verdicts.get(), fragment.from - fragment.content_start});
}

std::vector<std::vector<uint64_t>> story_item_paths(const std::vector<StoryItemRecord>& items) {
  struct Open {
    size_t item;
    uint64_t children = 0;
  };
  std::vector<std::vector<uint64_t>> paths(items.size());
  std::vector<Open> open;  // the items holding the current one, outermost first
  uint64_t blocks = 0;
  for (size_t n = 0; n < items.size(); ++n) {
    const StoryItemRecord& item = items[n];
    while (!open.empty()) {
      const StoryItemRecord& holder = items[open.back().item];
      if (!item.top_level && holder.start <= item.start && item.end <= holder.end) break;
      open.pop_back();
    }
    if (open.empty()) {
      paths[n] = {blocks++};
    } else {
      paths[n] = paths[open.back().item];
      paths[n].push_back(open.back().children++);
    }
    open.push_back({n});
  }
  return paths;
}

namespace {

// What a walk over an enclosing item gathered for one item inside it.
struct InnerText {
  bool opened = false;  // its start tag was met
  bool met = false;     // a w:t, tab or break counts for it
  size_t depth = 0;     // of its element in the walk
  std::string text;
};

// The text of `item` (see story_item_text) and, in the same walk, of the items
// `inner` (not complex fields, inside `item`, in order of their start). An inner item
// counts what its own walk would: what no tracked deletion or move from at or below its
// element and no nested story below its element hides. Such a hiding element at depth
// d hides from every item at depth below d (d + 1 for a deletion), so each frame keeps
// the least depth an item must stand at to count what lies inside it.
Result<std::optional<std::string>, DocumentError> walk_item_texts(std::string_view xml, const StoryItemRecord& item,
                                                                 const std::vector<const StoryItemRecord*>& inner,
                                                                 std::vector<InnerText>& inner_texts) {
  TAVRO_ASSIGN_OR_RETURN(const StoryFragment fragment,
                         story_fragment_in_scope(xml, item.outer_start, item.outer_end, item.scope));
  const size_t field_start = fragment.to_fragment(item.start);
  const size_t field_end = fragment.to_fragment(item.end);
  const size_t outer_end = fragment.to_fragment(item.outer_end);

  FragmentReader events(fragment, "story text scan failed: ");
  const xml::NsReader& reader = events.reader();
  struct TextFrame {
    bool nested = false;   // a nested story below the item's own element
    bool removed = false;  // a tracked deletion or move from: not in the accepted text
    bool counted = false;  // a w:t whose text counts
    bool inner_counted = false;  // a w:t whose text counts for the inner items deep enough
    size_t inner_depth = 0;      // the least depth of an inner item that counts what is inside
  };
  inner_texts.assign(inner.size(), InnerText{});
  std::vector<size_t> open;  // the inner items open, outermost first
  size_t pending = 0;
  // Calls `add` for each open inner item at `depth` or deeper.
  const auto for_inner_from = [&](size_t depth, const auto& add) {
    for (size_t n = open.size(); n-- > 0 && inner_texts[open[n]].depth >= depth;) add(inner_texts[open[n]]);
  };
  std::vector<StoryFrame> frames;
  std::vector<TextFrame> marks;
  std::vector<bool> fields;  // complex-field flags: separated or not
  size_t nesting = 0;
  size_t removal = 0;
  bool met_text = false;
  std::string text;
  const auto result_shown = [&] {
    return !fields.empty() && std::all_of(fields.begin(), fields.end(), [](bool separated) { return separated; });
  };
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev, events.next());
    if (ev.is_eof()) break;
    if (ev.is_tag()) {
      TAVRO_ASSIGN_OR_RETURN(StoryFrame frame, classify_item_walk_element(frames, reader, ev, fragment, item));
      TextFrame mark;
      mark.nested = !frames.empty() && (frame.is_transparent_w("tc") || frame.is_transparent_w("txbxContent"));
      mark.removed = frame.is_transparent_w("del") || frame.is_transparent_w("moveFrom");
      const size_t depth = frames.size();
      const size_t inner_from = marks.empty() ? 0 : marks.back().inner_depth;
      mark.inner_depth = std::max({inner_from, mark.nested ? depth : 0, mark.removed ? depth + 1 : 0});
      const size_t part_begin = fragment.to_part(ev.begin);
      while (pending < inner.size() && inner[pending]->start < part_begin) ++pending;
      for (; pending < inner.size() && inner[pending]->start == part_begin; ++pending) {
        inner_texts[pending].opened = true;
        inner_texts[pending].depth = depth;
        open.push_back(pending);
      }
      if (!open.empty()) {
        if (frame.is_transparent_w("t")) {
          for_inner_from(inner_from, [](InnerText& t) { t.met = true; });
          mark.inner_counted = true;
        } else if (frame.is_transparent_w("tab") || frame.is_transparent_w("br")) {
          const char c = frame.local == "tab" ? '\t' : '\n';
          for_inner_from(inner_from, [c](InnerText& t) {
            t.met = true;
            t.text += c;
          });
        }
      }
      if (nesting == 0 && removal == 0 && !mark.nested) {
        const bool shown = !item.complex_field || result_shown();
        if (frame.is_transparent_w("t")) {
          met_text = true;
          mark.counted = shown;
        } else if (frame.is_transparent_w("tab") || frame.is_transparent_w("br")) {
          // Only a run holds these (the classification makes them opaque elsewhere).
          met_text = true;
          if (shown) text += frame.local == "tab" ? '\t' : '\n';
        }
      }
      if (item.complex_field && nesting == 0 && frame.is_transparent_w("fldChar") && ev.begin >= field_start &&
          ev.end <= field_end) {
        TAVRO_ASSIGN_OR_RETURN(MarkerType type, read_marker_type(reader, ev));
        if (type == MarkerType::Begin) {
          fields.push_back(false);
        } else if (type == MarkerType::Separate && !fields.empty()) {
          fields.back() = true;
        } else if (type == MarkerType::End && !fields.empty()) {
          fields.pop_back();
        }
      }
      if (ev.is_start()) {
        if (mark.nested) ++nesting;
        if (mark.removed) ++removal;
        frames.push_back(std::move(frame));
        marks.push_back(mark);
      }
    } else if (ev.is_end()) {
      if (frames.empty()) break;
      if (marks.back().nested) --nesting;
      if (marks.back().removed) --removal;
      frames.pop_back();
      marks.pop_back();
    } else if (is_text_event(ev) && !marks.empty()) {
      const bool own = marks.back().counted && nesting == 0;
      bool for_inner = false;
      if (marks.back().inner_counted) for_inner_from(marks.back().inner_depth, [&](InnerText&) { for_inner = true; });
      if (own || for_inner) {
        TAVRO_ASSIGN_OR_RETURN(std::string chunk,
                               event_text(ev, "story text decode failed: ", "story text unescape failed: ",
                                          "story CDATA decode failed: "));
        if (for_inner) for_inner_from(marks.back().inner_depth, [&](InnerText& t) { t.text += chunk; });
        if (own) text += chunk;
      }
    }
    while (!open.empty() && inner_texts[open.back()].depth >= frames.size()) open.pop_back();
    if (item.complex_field ? ev.end >= field_end : ev.end == outer_end) break;
  }
  if (met_text || item.complex_field) return std::optional<std::string>(std::move(text));
  return std::optional<std::string>();
}

}  // namespace

Result<std::optional<std::string>, DocumentError> story_item_text(std::string_view xml, const StoryItemRecord& item) {
  std::vector<InnerText> none;
  return walk_item_texts(xml, item, {}, none);
}

Result<std::vector<std::optional<std::string>>, DocumentError> story_item_texts(
    std::string_view xml, const std::vector<StoryItemRecord>& items) {
  std::vector<std::optional<std::string>> texts(items.size());
  std::vector<bool> done(items.size(), false);
  std::vector<const StoryItemRecord*> inner;
  std::vector<size_t> inner_index;
  std::vector<InnerText> inner_texts;
  for (size_t n = 0; n < items.size(); ++n) {
    const StoryItemRecord& top = items[n];
    if (!top.top_level || top.complex_field) continue;
    inner.clear();
    inner_index.clear();
    // Blocks directly in the story never overlap, so this reads each item once.
    for (size_t m = n + 1; m < items.size() && items[m].start < top.end; ++m) {
      const StoryItemRecord& item = items[m];
      if (item.top_level || item.complex_field || item.end > top.end) continue;
      inner.push_back(&item);
      inner_index.push_back(m);
    }
    TAVRO_ASSIGN_OR_RETURN(texts[n], walk_item_texts(xml, top, inner, inner_texts));
    done[n] = true;
    for (size_t k = 0; k < inner.size(); ++k) {
      if (!inner_texts[k].opened) continue;
      if (inner_texts[k].met) texts[inner_index[k]] = std::move(inner_texts[k].text);
      done[inner_index[k]] = true;
    }
  }
  for (size_t n = 0; n < items.size(); ++n) {
    if (done[n]) continue;
    TAVRO_ASSIGN_OR_RETURN(texts[n], story_item_text(xml, items[n]));
  }
  return texts;
}

}  // namespace tavro::document
