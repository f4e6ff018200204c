// Tested by tests/cpp/document/edit/body_content_test.cpp.
#include "document/edit/body_content.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/str_cat.h"
#include "document/edit/block_navigation.h"
#include "document/edit/body_edits.h"
#include "oxml/comments/comment_marks.h"
#include "oxml/content_control/content_control.h"
#include "oxml/table/table.h"
#include "xml/attributes.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::document {
namespace {

// A new table with the sizes already within the limits. Widths are computed in 64 bits
// and fit 32 bits by those limits.
oxml::CT_Tbl new_table(uint64_t rows, uint64_t cols) {
  const int64_t column_width = kNewTableWidthTwips / static_cast<int64_t>(std::max<uint64_t>(cols, 1));
  oxml::CT_Tbl table;
  oxml::CT_TblGrid grid;
  grid.columns.assign(cols, oxml::CT_TblGridCol{static_cast<int32_t>(column_width)});
  table.grid = std::move(grid);
  oxml::CT_TblWidth width;
  width.width_type = "dxa";
  width.w = static_cast<int32_t>(column_width * static_cast<int64_t>(cols));
  table.properties.emplace().width = std::move(width);
  oxml::CT_Row row;
  row.cells.resize(cols);
  for (oxml::CT_Tc& cell : row.cells) cell.content.emplace_back(oxml::CT_P{});
  table.rows.assign(rows, row);
  return table;
}

// What a walk in document order meets: a paragraph, or a run standing directly in the
// content of a control.
using MarkHolder = std::variant<oxml::CT_P*, oxml::CT_R*>;

// Calls visit(holder) for every paragraph and loose control run of the item, in
// document order (a paragraph before its inline controls' content), until visit
// returns true. Explicit stack, children pushed last first.
template <class Visit>
bool visit_in_document_order(oxml::BodyItem& item, Visit&& visit) {
  using Work = std::variant<oxml::CT_P*, oxml::CT_R*, oxml::CT_Tbl*, oxml::CT_Row*, oxml::CT_Tc*, oxml::CT_Sdt*>;
  std::vector<Work> stack;
  std::visit(
      [&](auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, Box<oxml::CT_Sdt>>) {
          stack.emplace_back(&*value);
        } else if constexpr (!std::is_same_v<T, oxml::RawXml>) {
          stack.emplace_back(&value);
        }
      },
      item);
  const auto push_control_content = [&](std::vector<oxml::ControlContent>& content) {
    for (auto it = content.rbegin(); it != content.rend(); ++it) {
      std::visit(
          [&](auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, Box<oxml::CT_Sdt>>) {
              stack.emplace_back(&*value);
            } else if constexpr (!std::is_same_v<T, oxml::RawXml>) {
              stack.emplace_back(&value);
            }
          },
          *it);
    }
  };
  while (!stack.empty()) {
    const Work work = stack.back();
    stack.pop_back();
    if (oxml::CT_P* const* p = std::get_if<oxml::CT_P*>(&work)) {
      if (visit(MarkHolder(*p))) return true;
      for (auto c = (*p)->content_controls.rbegin(); c != (*p)->content_controls.rend(); ++c)
        stack.emplace_back(&*c->control);
    } else if (oxml::CT_R* const* r = std::get_if<oxml::CT_R*>(&work)) {
      if (visit(MarkHolder(*r))) return true;
    } else if (oxml::CT_Tbl* const* t = std::get_if<oxml::CT_Tbl*>(&work)) {
      // Row-level controls are taken after the rows: their place among them is not kept.
      for (auto c = (*t)->content_controls.rbegin(); c != (*t)->content_controls.rend(); ++c)
        stack.emplace_back(&*c->control);
      for (auto row = (*t)->rows.rbegin(); row != (*t)->rows.rend(); ++row) stack.emplace_back(&*row);
    } else if (oxml::CT_Row* const* row = std::get_if<oxml::CT_Row*>(&work)) {
      for (auto c = (*row)->content_controls.rbegin(); c != (*row)->content_controls.rend(); ++c)
        stack.emplace_back(&*c->control);
      for (auto cell = (*row)->cells.rbegin(); cell != (*row)->cells.rend(); ++cell) stack.emplace_back(&*cell);
    } else if (oxml::CT_Tc* const* cell = std::get_if<oxml::CT_Tc*>(&work)) {
      for (auto it = (*cell)->content.rbegin(); it != (*cell)->content.rend(); ++it) {
        std::visit(
            [&](auto& value) {
              using T = std::decay_t<decltype(value)>;
              if constexpr (std::is_same_v<T, Box<oxml::CT_Sdt>>) {
                stack.emplace_back(&*value);
              } else {
                stack.emplace_back(&value);
              }
            },
            *it);
      }
    } else if (oxml::CT_Sdt* const* control = std::get_if<oxml::CT_Sdt*>(&work)) {
      push_control_content((*control)->content);
    }
  }
  return false;
}

// The comment marks of a removed item, in document order: range markers, and the ids
// of the reference items.
struct CarriedCommentMarks {
  std::vector<oxml::CommentRangeMarker> ranges;
  std::vector<int32_t> references;
  bool empty() const { return ranges.empty() && references.empty(); }
};

void collect_references(const oxml::CT_R& run, std::vector<int32_t>& out) {
  for (const oxml::RunContent& content : run.content)
    if (const auto* reference = std::get_if<oxml::CommentReference>(&content)) out.push_back(reference->id);
}

CarriedCommentMarks collect_comment_marks(oxml::BodyItem& item) {
  CarriedCommentMarks marks;
  visit_in_document_order(item, [&](MarkHolder holder) {
    if (oxml::CT_P* const* p = std::get_if<oxml::CT_P*>(&holder)) {
      for (const oxml::CommentRangeMarker& m : (*p)->comment_ranges) marks.ranges.push_back(m);
      for (const oxml::CT_R& run : (*p)->runs) collect_references(run, marks.references);
    } else {
      collect_references(*std::get<oxml::CT_R*>(holder), marks.references);
    }
    return false;
  });
  return marks;
}

oxml::CT_P* first_paragraph(oxml::BodyItem& item) {
  oxml::CT_P* found = nullptr;
  visit_in_document_order(item, [&](MarkHolder holder) {
    if (oxml::CT_P* const* p = std::get_if<oxml::CT_P*>(&holder)) found = *p;
    return found != nullptr;
  });
  return found;
}

oxml::CT_P* last_paragraph(oxml::BodyItem& item) {
  oxml::CT_P* found = nullptr;
  visit_in_document_order(item, [&](MarkHolder holder) {
    if (oxml::CT_P* const* p = std::get_if<oxml::CT_P*>(&holder)) found = *p;
    return false;
  });
  return found;
}

// Puts the marks of the item that stood at `index` where it stood: at the start of the
// first paragraph after it, or else at the end of the last one before it, ranges first,
// then the references, in their old order. A comment whose range began or ended in the
// item so keeps a whole range over what is left of it, and one that lay wholly inside
// keeps its anchor at that place. With no paragraph left the marks cannot stay.
void carry_comment_marks(std::vector<oxml::BodyItem>& items, size_t index, CarriedCommentMarks marks) {
  for (size_t i = index; i < items.size(); ++i) {
    oxml::CT_P* const after = first_paragraph(items[i]);
    if (after == nullptr) continue;
    for (auto id = marks.references.rbegin(); id != marks.references.rend(); ++id)
      oxml::insert_comment_reference_run(*after, 0, *id);
    for (oxml::CommentRangeMarker& m : marks.ranges) {
      m.run_index = 0;
      m.raw_before = 0;
    }
    after->comment_ranges.insert(after->comment_ranges.begin(), std::make_move_iterator(marks.ranges.begin()),
                                 std::make_move_iterator(marks.ranges.end()));
    return;
  }
  for (size_t i = index; i-- > 0;) {
    oxml::CT_P* const before = last_paragraph(items[i]);
    if (before == nullptr) continue;
    const size_t end = before->runs.size();
    for (const int32_t id : marks.references) oxml::insert_comment_reference_run(*before, before->runs.size(), id);
    // The fragments that stood at the end moved past the new runs: none precedes a mark.
    for (oxml::CommentRangeMarker& m : marks.ranges) {
      m.run_index = end;
      m.raw_before = 0;
    }
    for (oxml::CommentRangeMarker& m : marks.ranges) before->comment_ranges.push_back(std::move(m));
    std::stable_sort(before->comment_ranges.begin(), before->comment_ranges.end(),
                     [](const oxml::CommentRangeMarker& a, const oxml::CommentRangeMarker& b) {
                       return std::tie(a.run_index, a.raw_before) < std::tie(b.run_index, b.raw_before);
                     });
    return;
  }
}

// One bookmark start or end: a body-level marker read from its bytes, or one a
// paragraph holds.
struct BookmarkUse {
  int32_t id = 0;
  bool start = false;
  std::optional<std::string> name;
};

// A body-level w:bookmarkStart or w:bookmarkEnd with a numeric w:id (white space around
// it allowed), as the body keeps it among its items.
std::optional<BookmarkUse> raw_bookmark_marker(const oxml::RawXml& raw) {
  if (raw.xml.find("w:bookmark") == std::string::npos) return std::nullopt;
  xml::Reader reader(raw.xml);
  std::optional<BookmarkUse> found;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return std::nullopt;
    if (ev->is_eof()) return found;
    if (ev->kind == xml::EventKind::Text && ev->content.find_first_not_of(" \t\r\n") == std::string_view::npos)
      continue;
    if (found || !ev->is_empty() || (ev->name != "w:bookmarkStart" && ev->name != "w:bookmarkEnd")) return std::nullopt;
    BookmarkUse use;
    use.start = ev->name == "w:bookmarkStart";
    bool has_id = false;
    xml::Attributes attributes(*ev);
    auto walked = xml::for_each_attribute(attributes, [&](const xml::Attribute& a) {
      if (a.name == "w:id") {
        const auto [end, ec] = std::from_chars(a.value.data(), a.value.data() + a.value.size(), use.id);
        has_id = ec == std::errc() && end == a.value.data() + a.value.size();
      } else if (a.name == "w:name") {
        use.name = std::string(a.value);
      }
    });
    if (!walked || !has_id) return std::nullopt;
    found = std::move(use);
  }
}

// The bookmark starts and ends of an item in document order: the item itself when it is
// a body-level marker, else those of its paragraphs (cells and controls included).
std::vector<BookmarkUse> collect_bookmarks(oxml::BodyItem& item) {
  std::vector<BookmarkUse> uses;
  if (const auto* raw = std::get_if<oxml::RawXml>(&item)) {
    if (std::optional<BookmarkUse> use = raw_bookmark_marker(*raw)) uses.push_back(std::move(*use));
    return uses;
  }
  visit_in_document_order(item, [&](MarkHolder holder) {
    if (oxml::CT_P* const* p = std::get_if<oxml::CT_P*>(&holder)) {
      for (const oxml::BookmarkMarker& m : (*p)->bookmark_markers)
        if (m.id) uses.push_back({*m.id, m.start, m.name});
    }
    return false;
  });
  return uses;
}

// The paragraphs of an item (in document order, counted as the walk meets them) that
// hold a marker of the bookmark.
std::vector<size_t> paragraphs_holding_bookmark(oxml::BodyItem& item, int32_t id) {
  std::vector<size_t> found;
  size_t ordinal = 0;
  visit_in_document_order(item, [&](MarkHolder holder) {
    if (oxml::CT_P* const* p = std::get_if<oxml::CT_P*>(&holder)) {
      for (const oxml::BookmarkMarker& m : (*p)->bookmark_markers) {
        if (m.id == id) {
          found.push_back(ordinal);
          break;
        }
      }
      ++ordinal;
    }
    return false;
  });
  return found;
}

oxml::CT_P* paragraph_at(oxml::BodyItem& item, size_t wanted) {
  oxml::CT_P* found = nullptr;
  size_t ordinal = 0;
  visit_in_document_order(item, [&](MarkHolder holder) {
    if (oxml::CT_P* const* p = std::get_if<oxml::CT_P*>(&holder)) {
      if (ordinal++ == wanted) found = *p;
    }
    return found != nullptr;
  });
  return found;
}

std::string bookmark_marker_xml(const BookmarkUse& use) {
  std::string out = str_cat({use.start ? "<w:bookmarkStart w:id=\"" : "<w:bookmarkEnd w:id=\"", std::to_string(use.id), "\""});
  if (use.start && use.name) {
    out += " w:name=\"";
    xml::append_escaped_attribute(out, *use.name);
    out += '"';
  }
  out += "/>";
  return out;
}

}  // namespace

std::optional<std::string> table_size_refusal(uint64_t rows, uint64_t cols) {
  if (rows > kMaxTableRows) {
    return str_cat({"a table has at most ", std::to_string(kMaxTableRows), " rows, not ", std::to_string(rows)});
  }
  if (cols > kMaxTableColumns) {
    return str_cat({"a table has at most ", std::to_string(kMaxTableColumns), " columns, not ", std::to_string(cols)});
  }
  return std::nullopt;
}

Result<size_t, DocumentError> append_body_paragraph(WordDocument& document, std::string_view text) {
  return append_body_paragraph(document, text, count_block_paragraphs(document.body->body.items));
}

Result<size_t, DocumentError> append_body_paragraph(WordDocument& document, std::string_view text,
                                                    size_t block_paragraphs) {
  TAVRO_TRY(check_part_editable(document, document.main_part_name));
  assert(block_paragraphs == count_block_paragraphs(document.body->body.items));
  drop_cached_layouts(document);
  document.body.append_item(new_text_paragraph(text));
  return block_paragraphs;
}

Result<size_t, DocumentError> append_body_table(WordDocument& document, uint64_t rows, uint64_t cols) {
  return append_body_table(document, rows, cols, collect_block_tables(document.body->body.items).size());
}

Result<size_t, DocumentError> append_body_table(WordDocument& document, uint64_t rows, uint64_t cols,
                                                size_t block_tables) {
  if (std::optional<std::string> refused = table_size_refusal(rows, cols)) {
    return Err(DocumentError::other(std::move(*refused)));
  }
  TAVRO_TRY(check_part_editable(document, document.main_part_name));
  assert(block_tables == collect_block_tables(document.body->body.items).size());
  drop_cached_layouts(document);
  document.body.append_item(new_table(rows, cols));
  return block_tables;
}

Result<bool, DocumentError> remove_body_item(WordDocument& document, uint64_t index) {
  TAVRO_TRY(check_part_editable(document, document.main_part_name));
  drop_cached_layouts(document);
  if (index >= document.body->body.items.size()) return false;
  // Looked at before the body is taken for editing, so that a refusal changes nothing
  // (the walks only read what they are given).
  std::vector<BookmarkUse> bookmarks = collect_bookmarks(const_cast<oxml::BodyItem&>(document.body->body.items[index]));
  std::set<int32_t> outside;  // ids of the item's bookmarks that also stand elsewhere
  std::vector<size_t> raw_partners;  // body-level markers that share the removed marker's bookmark
  // Paragraphs that hold the removed marker's other end, as (item, paragraph in the
  // item's walk) and the paragraph read again without it.
  std::vector<std::tuple<size_t, size_t, oxml::CT_P>> paragraph_partners;
  const bool marker_item = std::holds_alternative<oxml::RawXml>(document.body->body.items[index]) && !bookmarks.empty();
  if (!bookmarks.empty()) {
    std::set<int32_t> ids;
    for (const BookmarkUse& use : bookmarks) ids.insert(use.id);
    const std::vector<oxml::BodyItem>& all = document.body->body.items;
    for (size_t i = 0; i < all.size(); ++i) {
      if (i == index) continue;
      oxml::BodyItem& item = const_cast<oxml::BodyItem&>(all[i]);
      for (const BookmarkUse& use : collect_bookmarks(item)) {
        if (!ids.contains(use.id)) continue;
        outside.insert(use.id);
        if (!marker_item) continue;
        if (std::holds_alternative<oxml::RawXml>(all[i])) {
          raw_partners.push_back(i);
          continue;
        }
        for (const size_t k : paragraphs_holding_bookmark(item, use.id)) {
          std::optional<oxml::CT_P> fresh = oxml::CT_P{};
          if (const oxml::CT_P* p = paragraph_at(item, k)) fresh = paragraph_without_bookmark(*p, use.id);
          if (!fresh) {
            // The other end stands deeper in the paragraph (a link, a control, a field):
            // this edit does not rewrite those, and half a bookmark would be left.
            return Err(DocumentError::other("cannot remove one end of a bookmark whose other end is nested in a paragraph"));
          }
          paragraph_partners.emplace_back(i, k, std::move(*fresh));
        }
        break;  // every paragraph of the item holding the id is taken at once
      }
    }
  }
  std::vector<oxml::BodyItem>& items = document.body.edit().body.items;
  CarriedCommentMarks marks = collect_comment_marks(items[index]);
  if (marker_item) {
    // A body-level bookmark start or end goes with the rest of its bookmark.
    for (auto& [i, k, fresh] : paragraph_partners) {
      if (oxml::CT_P* p = paragraph_at(items[i], k)) *p = std::move(fresh);
    }
    raw_partners.push_back(index);
    std::sort(raw_partners.begin(), raw_partners.end());
    for (auto it = raw_partners.rbegin(); it != raw_partners.rend(); ++it)
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(*it));
    return true;
  }
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
  // A bookmark that began or ended in the item keeps that end where the item stood, as a
  // body-level marker; one wholly inside goes with it.
  size_t at = index;
  for (const BookmarkUse& use : bookmarks) {
    if (!outside.contains(use.id)) continue;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at++), oxml::BodyItem(oxml::RawXml{bookmark_marker_xml(use)}));
  }
  if (!marks.empty()) carry_comment_marks(items, at, std::move(marks));
  return true;
}

}  // namespace tavro::document
