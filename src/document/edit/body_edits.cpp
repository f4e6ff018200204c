// Tested by tests/cpp/document/edit/body_edits_test.cpp.
//
// A run's retained fragments are placed by the number of written children before them
// (its properties, then its content items). Whatever an edit does to those children, it
// moves the positions with them, so that the writer still puts each fragment where the
// source had it relative to what is left; bit 63 (a flag, not a count) is kept as is.
#include "document/edit/body_edits.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <string>
#include <tuple>
#include <vector>

#include "core/str_cat.h"
#include "document/edit/alignment_codes.h"
#include "document/edit/block_navigation.h"
#include "oxml/body/paragraph_helpers.h"
#include "oxml/body/paragraph_writer.h"
#include "oxml/common/namespaces.h"
#include "oxml/common/property_values.h"
#include "xml/attributes.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::document {
namespace {

uint64_t position_count(uint64_t position) { return position & oxml::kRunPositionMask; }
uint64_t with_count(uint64_t position, uint64_t count) {
  return (position & oxml::kHorizontalRuleBit) | (count & oxml::kRunPositionMask);
}

// Whether a retained fragment of a paragraph is a bookmark's own element. The reader
// keeps a paragraph's bookmarks as fragments and derives their markers from them.
bool is_bookmark_fragment(std::string_view xml) {
  if (!xml.starts_with('<')) return false;
  const size_t end = xml.find_first_of(" \t\r\n/>");
  std::string_view name = xml.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
  if (const size_t colon = name.find(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return name == "bookmarkStart" || name == "bookmarkEnd";
}

// The scope in which the kept marks are read back: that of the paragraph's re-read, with
// what its bookmarks recorded.
oxml::WordPrefixScope marks_scope(const oxml::CT_P& paragraph) {
  oxml::WordPrefixScope scope{"w", oxml::make_binding_record("r", oxml::kRelationshipsNamespace),
                              oxml::make_binding_record("mc", oxml::kMarkupCompatibilityNamespace)};
  for (const oxml::BookmarkMarker& m : paragraph.bookmark_markers)
    for (const std::string& entry : m.word_prefixes)
      if (std::find(scope.begin(), scope.end(), entry) == scope.end()) scope.push_back(entry);
  return scope;
}

bool is_pair_mark(std::string_view qname, std::string_view local, const oxml::WordPrefixScope& scope) {
  return (local == "bookmarkStart" || local == "bookmarkEnd" || local == "commentRangeStart" ||
          local == "commentRangeEnd") &&
         oxml::is_word_qname(qname, local, scope);
}

// The elements of a written paragraph that must outlive its content, as their bytes in
// document order: bookmark starts and ends and comment range starts and ends at any depth
// (inside hyperlinks, content controls, smart tags, tracked changes, fields), and whole
// the runs that hold a comment reference. What a nested paragraph (a text box's) or a
// fallback holds stays there: it goes, or is kept, with both halves of its pairs. Only
// names Word's in `scope` count: an element whose prefix is declared inside what goes
// would have no binding at the paragraph's level.
// Nothing when the bytes do not read. Linear in the bytes.
std::optional<std::string> kept_marks_xml(std::string_view written, const oxml::WordPrefixScope& scope) {
  xml::Reader reader(written);
  struct Open {
    bool run;
    bool holds_reference;
    size_t begin;
    size_t kept_size;  // of `kept` when the element opened
  };
  std::vector<Open> open;
  std::string kept;
  bool in_paragraph = false;
  // Passes over the rest of the element just opened; its end offset, or 0 on an error.
  const auto skip_element = [&reader]() -> size_t {
    const size_t depth = reader.depth();
    for (;;) {
      auto ev = reader.next();
      if (!ev || ev->is_eof()) return 0;
      if (ev->is_end() && reader.depth() < depth) return ev->end;
    }
  };
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) return std::nullopt;
    const std::string_view local = xml::local_name(ev->name);
    if (!in_paragraph) {
      if (ev->is_empty() && local == "p") return kept;
      in_paragraph = ev->is_start() && local == "p";
      continue;
    }
    if (ev->is_end()) {
      if (open.empty()) return kept;  // the paragraph's own end tag
      const Open closed = open.back();
      open.pop_back();
      if (closed.run && closed.holds_reference) {
        kept.resize(closed.kept_size);
        kept.append(written.substr(closed.begin, ev->end - closed.begin));
      }
      continue;
    }
    if (!ev->is_tag()) continue;
    if (local == "commentReference" && !open.empty() && open.back().run &&
        oxml::is_word_qname(ev->name, local, scope))
      open.back().holds_reference = true;
    const size_t begin = ev->begin;
    size_t end = ev->end;
    if (is_pair_mark(ev->name, local, scope)) {
      // A mark written with content is kept with it.
      if (ev->is_start() && (end = skip_element()) == 0) return std::nullopt;
      kept.append(written.substr(begin, end - begin));
    } else if (ev->is_start()) {
      if (local == "p" || local == "Fallback") {
        if (skip_element() == 0) return std::nullopt;
      } else {
        open.push_back({local == "r" && oxml::is_word_qname(ev->name, local, scope), false, begin, kept.size()});
      }
    }
  }
}

// The paragraph as written, without its properties and tag attributes (which stay as they
// are), or empty when it does not write.
std::string written_content(oxml::CT_P& paragraph) {
  auto properties = std::move(paragraph.properties);
  auto attributes = std::move(paragraph.extra_attributes);
  paragraph.properties.reset();
  paragraph.extra_attributes = {};
  std::string out;
  xml::Writer writer(out);
  if (!oxml::write_paragraph(writer, paragraph, std::nullopt)) out.clear();
  paragraph.properties = std::move(properties);
  paragraph.extra_attributes = std::move(attributes);
  return out;
}

// The paragraph holding the text's run and then the kept marks, read from their bytes so
// that every marker the reader derives (bookmark run indexes, comment range places,
// runs) stands as reading the saved paragraph would give it.
std::optional<oxml::CT_P> read_text_and_marks(std::string_view text, std::string_view kept,
                                              const oxml::WordPrefixScope& scope) {
  // An empty run holds the text's place; the text itself never goes through the bytes.
  const std::string bytes = str_cat({"<w:p>", text.empty() ? "" : "<w:r></w:r>", kept, "</w:p>"});
  xml::Reader reader(bytes);
  auto start = reader.next();
  if (!start || !start->is_start()) return std::nullopt;
  auto read = oxml::read_paragraph(reader, scope);
  if (!read) return std::nullopt;
  oxml::CT_P fresh = std::move(read).value();
  if (!text.empty()) {
    if (fresh.runs.empty()) return std::nullopt;
    fresh.runs[0] = oxml::new_text_run(std::string(text));
  }
  return fresh;
}

// The paragraph-level marks only, from the model: for a paragraph whose bytes do not
// read back.
void replace_keeping_direct_marks(oxml::CT_P& paragraph, std::string_view text);

}  // namespace

void replace_paragraph_text(oxml::CT_P& paragraph, std::string_view text) {
  const oxml::WordPrefixScope scope = marks_scope(paragraph);
  const std::string written = written_content(paragraph);
  const std::optional<std::string> kept = written.empty() ? std::nullopt : kept_marks_xml(written, scope);
  if (kept) {
    if (std::optional<oxml::CT_P> fresh = read_text_and_marks(text, *kept, scope)) {
      fresh->properties = std::move(paragraph.properties);
      fresh->extra_attributes = std::move(paragraph.extra_attributes);
      paragraph = std::move(*fresh);
      return;
    }
  }
  replace_keeping_direct_marks(paragraph, text);
}

std::optional<oxml::CT_P> paragraph_without_bookmark(const oxml::CT_P& paragraph, int32_t id) {
  const oxml::WordPrefixScope scope = marks_scope(paragraph);
  std::string written;
  {
    xml::Writer writer(written);
    if (!oxml::write_paragraph(writer, paragraph, std::nullopt)) return std::nullopt;
  }
  // The starts and ends of the bookmark among the paragraph's own children; one deeper
  // (in a hyperlink, a control, a field) is left to the caller, which refuses.
  std::vector<std::pair<size_t, size_t>> cuts;
  xml::Reader reader(written);
  size_t depth = 0;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return std::nullopt;
    if (ev->is_eof()) break;
    if (ev->is_end()) {
      if (depth > 0) --depth;
      continue;
    }
    if (!ev->is_tag()) continue;
    const std::string_view local = xml::local_name(ev->name);
    if ((local == "bookmarkStart" || local == "bookmarkEnd") && oxml::is_word_qname(ev->name, local, scope)) {
      std::optional<int32_t> found;
      xml::Attributes attributes(*ev);
      auto walked = xml::for_each_attribute(attributes, [&](const xml::Attribute& a) {
        if (xml::local_name(a.name) != "id" || !oxml::is_word_qname(a.name, "id", scope)) return;
        int32_t value = 0;
        const auto [end, ec] = std::from_chars(a.value.data(), a.value.data() + a.value.size(), value);
        if (ec == std::errc() && end == a.value.data() + a.value.size()) found = value;
      });
      if (!walked) return std::nullopt;
      if (found == id) {
        if (depth != 1 || !ev->is_empty()) return std::nullopt;
        cuts.emplace_back(ev->begin, ev->end);
      }
    }
    if (ev->is_start()) ++depth;
  }
  if (cuts.empty()) return std::nullopt;
  std::string kept;
  size_t cursor = 0;
  for (const auto& [begin, end] : cuts) {
    kept.append(written, cursor, begin - cursor);
    cursor = end;
  }
  kept.append(written, cursor);
  xml::Reader again(kept);
  auto start = again.next();
  if (!start || !start->is_start()) return std::nullopt;
  auto read = oxml::read_paragraph(again, scope);
  if (!read) return std::nullopt;
  oxml::CT_P fresh = std::move(read).value();
  fresh.properties = paragraph.properties;
  fresh.extra_attributes = paragraph.extra_attributes;
  return fresh;
}

namespace {

void replace_keeping_direct_marks(oxml::CT_P& paragraph, std::string_view text) {
  // The marks in document order: at one run index, a comment range marker with raw
  // before b stands before the fragment of index b there; ties keep list order.
  struct Mark {
    size_t run_index;
    size_t slot;
    bool fragment;
    size_t item;  // into extra_xml or comment_ranges
  };
  const size_t runs = paragraph.runs.size();
  std::vector<size_t> fragments_at(runs + 1, 0);
  std::vector<Mark> marks;
  for (size_t i = 0; i < paragraph.extra_xml.size(); ++i) {
    const size_t k = std::min(paragraph.extra_xml[i].run_index, runs);
    const size_t slot = fragments_at[k]++;
    if (is_bookmark_fragment(paragraph.extra_xml[i].xml)) marks.push_back({k, slot, true, i});
  }
  for (size_t i = 0; i < paragraph.comment_ranges.size(); ++i) {
    const oxml::CommentRangeMarker& m = paragraph.comment_ranges[i];
    const size_t k = std::min(m.run_index, runs);
    marks.push_back({k, std::min(m.raw_before, fragments_at[k]), false, i});
  }
  std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) {
    return std::tie(a.run_index, a.slot, a.fragment) < std::tie(b.run_index, b.slot, b.fragment);
  });

  oxml::CT_P fresh;
  fresh.properties = std::move(paragraph.properties);
  fresh.extra_attributes = std::move(paragraph.extra_attributes);
  if (!text.empty()) fresh.runs.push_back(oxml::new_text_run(std::string(text)));
  const size_t end = fresh.runs.size();
  for (const Mark& mark : marks) {
    if (mark.fragment) {
      fresh.extra_xml.push_back({end, std::move(paragraph.extra_xml[mark.item].xml)});
    } else {
      oxml::CommentRangeMarker marker = std::move(paragraph.comment_ranges[mark.item]);
      marker.run_index = end;
      marker.raw_before = fresh.extra_xml.size();
      fresh.comment_ranges.push_back(std::move(marker));
    }
  }
  paragraph = std::move(fresh);
  // The bookmark markers are the reader's: reading the paragraph back makes them anew
  // for the fragments kept. Should that fail the fragments still write the bookmarks.
  if (!paragraph.extra_xml.empty()) (void)oxml::reparse_paragraph_xml(paragraph);
}

}  // namespace

void drop_cached_layouts(WordDocument& document) {
  document.output_layout_cache.clear();
  document.layout_cache.clear();
}

oxml::CT_P new_text_paragraph(std::string_view text) {
  oxml::CT_P paragraph;
  if (!text.empty()) paragraph.runs.push_back(oxml::new_text_run(std::string(text)));
  return paragraph;
}

oxml::CT_P* paragraph_mut_invalidating_layout(WordDocument& document, size_t index) {
  drop_cached_layouts(document);
  return nth_block_paragraph_mut(document.body.edit().body.items, index);
}

oxml::CT_Tbl* table_mut_invalidating_layout(WordDocument& document, size_t index) {
  drop_cached_layouts(document);
  return nth_block_table_mut(document.body.edit().body.items, index);
}

void set_paragraph_alignment(oxml::CT_P& paragraph, uint8_t code) {
  if (const std::optional<oxml::ST_Jc> jc = code_value(kParagraphAlignmentCodes, code)) {
    if (!paragraph.properties) paragraph.properties.emplace();
    paragraph.properties->jc = *jc;
    // A kept spelling ("justify", an unknown token) belongs to the value it replaced.
    paragraph.properties->jc_token.reset();
    return;
  }
  if (!paragraph.properties) return;
  paragraph.properties->jc.reset();
  paragraph.properties->jc_token.reset();
}

oxml::CT_R& append_text_run(oxml::CT_P& paragraph, std::string_view text) {
  paragraph.runs.push_back(oxml::new_text_run(std::string(text)));
  return paragraph.runs.back();
}

void set_run_text(oxml::CT_R& run, std::string_view text) {
  const uint64_t p = run.properties ? 1 : 0;
  for (uint64_t& position : run.extra_xml_positions)
    if (position_count(position) > p) position = with_count(position, p + 1);
  oxml::CT_R fresh = oxml::new_text_run(std::string(text));
  run.content = std::move(fresh.content);
  // Kept attributes are those of the items just replaced; left in place they would be
  // written onto the new text item (a break's w:clear on a w:t).
  run.content_attributes.clear();
}

oxml::CT_P& set_cell_text(oxml::CellContent& cell, std::string_view text) {
  for (oxml::CellItem& item : cell) {
    auto* paragraph = std::get_if<oxml::CT_P>(&item);
    if (paragraph == nullptr) continue;
    replace_paragraph_text(*paragraph, text);
    return *paragraph;
  }
  cell.insert(cell.begin(), new_text_paragraph(text));
  return std::get<oxml::CT_P>(cell.front());
}

oxml::CT_P& push_cell_paragraph(oxml::CellContent& cell, std::string_view text) {
  cell.push_back(new_text_paragraph(text));
  return std::get<oxml::CT_P>(cell.back());
}

oxml::CT_RPr& run_properties_for_edit(oxml::CT_R& run) {
  if (!run.properties) {
    // The properties become the run's first written child, ahead of every fragment.
    for (uint64_t& position : run.extra_xml_positions) position = with_count(position, position_count(position) + 1);
    run.properties.emplace();
  }
  return *run.properties;
}

}  // namespace tavro::document
