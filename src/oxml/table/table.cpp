// Tested by tests/cpp/oxml/table/table_test.cpp.
//
// Tables, rows and cells are read by one loop over an explicit stack of the open
// containers, so nesting never deepens the call stack; the depth check on opening a
// table bounds the stack at three frames per table level. Every other child of a
// container is consumed whole (by the property, grid and paragraph readers, or by
// capture), so the only end tag the loop meets is the innermost open container's.
#include "oxml/table/table.h"

#include "oxml/common/measurement.h"
#include "oxml/content_control/content_control.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/parse_int.h"
#include "core/utf8.h"
#include "oxml/body/detail/child_scope.h"
#include "oxml/body/detail/memo_readers.h"
#include "oxml/body/detail/property_interning.h"
#include "oxml/body/detail/word_tag_name.h"
#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/start_tag_reading.h"
#include "oxml/table/detail/pending_list.h"
#include "oxml/table/detail/table_property_scheme.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/ns_reader.h"

namespace tavro::oxml {
namespace {

using detail::child_bindings;

// A Word-prefixed w:tblGrid is the grid; the same local name under another prefix is
// retained with the bindings its own scope records, so that it stands alone.
bool is_foreign_grid(std::string_view name, const WordPrefixScope& child) {
  return xml::local_name(name) == "tblGrid" && !is_word_qname(name, "tblGrid", child);
}

// A width of one to nine ASCII digits, as nearly every column is written: it reads as
// parse_twips_measure reads it (a number without a unit, within 32 bits), without the
// search for a unit, and has no unit to keep as written.
std::optional<int32_t> digits_only_width(std::string_view text) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int32_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The w:w attribute of a tag that is its name (the first `name_size` bytes), one blank
// and w:w="N" alone (white space may follow), N a width digits_only_width reads: the
// form nearly every column is written in. Such a tag has that one attribute, declares
// nothing and cannot fail the attribute walk. None for any other tag.
struct SoleWidth {
  std::string_view name;  // "w:w", in the tag
  int32_t width = 0;
};
std::optional<SoleWidth> sole_digits_width(std::string_view tag, size_t name_size) {
  constexpr std::string_view kOpen = " w:w=\"";
  while (!tag.empty() && xml::is_xml_space(tag.back())) tag.remove_suffix(1);
  if (tag.size() < name_size + kOpen.size() + 2 || tag.back() != '"') return std::nullopt;
  if (std::memcmp(tag.data() + name_size, kOpen.data(), kOpen.size()) != 0) return std::nullopt;
  const size_t at = name_size + kOpen.size();
  const std::optional<int32_t> width = digits_only_width(tag.substr(at, tag.size() - 1 - at));
  if (!width) return std::nullopt;
  return SoleWidth{tag.substr(name_size + 1, 3), *width};
}

// read_grid_column_width, with `memo` serving `memo_scope`: a grid's columns share its
// scope, and their w:w attributes their prefix. `hit` is the memo's plain reading of the
// tag that its scope's reading noted, if any: the attributes are then taken from it with
// no look-up of the tag.
Result<int32_t, xml::OxmlError> grid_column_width(std::string_view tag, const WordPrefixScope& scope,
                                                  const WordPrefixScope& memo_scope, detail::WordPrefixMemo& memo,
                                                  bool* found = nullptr, WrittenMeasures* written = nullptr,
                                                  uint32_t key = 0,
                                                  const detail::TagAttributeMemo::Hit* hit = nullptr) {
  int32_t width = 0;
  if (found != nullptr) *found = false;
  // The last w:w decides, and its value is parsed as written (no references expanded).
  // An attribute is Word's only with a prefix: an unprefixed w never counts.
  const auto take = [&](const xml::Attribute& a) -> detail::AttributeStep {
    if (detail::first_colon(a.name) == a.name.size()) return Ok{};
    if (!detail::WordTagName(a.name, scope, memo_scope, memo)("w")) return Ok{};
    if (const std::optional<int32_t> plain = digits_only_width(a.value)) {
      // What read_twips_measure does with a value without a unit: nothing is kept of it.
      width = *plain;
      if (written != nullptr) {
        const auto entry =
            std::find_if(written->begin(), written->end(), [&](const WrittenMeasure& m) { return m.key == key; });
        if (entry != written->end()) written->erase(entry);
      }
      if (found != nullptr) *found = true;
      return Ok{};
    }
    TAVRO_TRY(validate_utf8(a.value));
    if (written != nullptr) {
      TAVRO_ASSIGN_OR_RETURN(width, read_twips_measure(a.value, *written, key));
    } else {
      TAVRO_ASSIGN_OR_RETURN(width, parse_twips_measure(a.value));
    }
    if (found != nullptr) *found = true;
    return Ok{};
  };
  if (hit != nullptr) {
    for (size_t i = 0; i < hit->size(); ++i) TAVRO_TRY(take(hit->attribute(tag, i)));
    return width;
  }
  TAVRO_TRY(detail::for_each_attribute(tag, take));
  return width;
}

// Reads into `grid`, a fresh one where the table keeps it. The columns are gathered in a
// list the thread keeps between grids (nothing read here reads another grid), and the
// grid's own list is made once at their count: no regrowing, no room left unused.
// `reading` is the walk's note of the last scope reading, which each column's tag
// leaves for its width.
Result<void, xml::OxmlError> read_grid_into(CT_TblGrid& grid, xml::Reader& reader, const WordPrefixScope& grid_scope,
                                            detail::StartTagReading& reading) {
  thread_local std::vector<CT_TblGridCol> columns;
  detail::WordPrefixMemo memo;  // serves grid_scope
  columns.clear();
  const auto done = [&]() -> Result<void, xml::OxmlError> {
    grid.columns.assign(columns.begin(), columns.end());
    return Ok{};
  };
  const auto add_column = [&](const xml::Event& ev, const WordPrefixScope& column) -> Result<void, xml::OxmlError> {
    bool has_width = false;
    TAVRO_ASSIGN_OR_RETURN(int32_t width, grid_column_width(ev.content, column, grid_scope, memo, &has_width,
                                                            &grid.written_widths, static_cast<uint32_t>(columns.size()),
                                                            reading.plain_hit(ev.content)));
    columns.push_back(CT_TblGridCol{width, !has_width});
    return Ok{};
  };
  // Like the table walk below, this one drops the blank text between tags, which
  // next_past_layout_into passes over with no event.
  xml::Event ev;
  for (;;) {
    if (const xml::Error* e = reader.next_past_layout_into(ev)) [[unlikely]]
      return Err(detail::child_walk_reader_error(*e));
    switch (ev.kind) {
      case xml::EventKind::Eof:
        return done();
      case xml::EventKind::End:
        if (detail::WordTagName(ev.name, grid_scope, grid_scope, memo)("tblGrid")) return done();
        break;
      case xml::EventKind::Start: {
        TAVRO_ASSIGN_OR_RETURN(WordPrefixScope column, extend_namespace_scope(ev.content, grid_scope, reading));
        if (detail::WordTagName(ev.name, column, grid_scope, memo)("gridCol")) {
          TAVRO_TRY(add_column(ev, column));
          // A column has no content of its own; whatever stands inside is dropped.
          TAVRO_TRY(xml::capture_element_as_raw_xml(reader, ev));
          break;
        }
        const bool change = is_word_qname(ev.name, "tblGridChange", column);
        if (change && grid.grid_change_xml)
          return Err(detail::invalid_value("duplicate w:tblGridChange"));
        TAVRO_ASSIGN_OR_RETURN(std::string kept,
                               detail::capture_completed(reader, ev, scope_bindings_without_word_default(column)));
        if (change) {
          grid.grid_change_xml = std::move(kept);
        } else {
          grid.extra_xml.push_back(std::move(kept));
        }
        break;
      }
      case xml::EventKind::Empty: {
        // A column in its usual form has the grid's scope, and its width is what
        // grid_column_width reads of its one attribute, with no walk of its tag: a
        // digits-only width, which keeps no written form, where its w is Word's.
        if (const std::optional<SoleWidth> w = sole_digits_width(ev.content, ev.name.size());
            w && detail::WordTagName(ev.name, grid_scope, grid_scope, memo)("gridCol")) {
          const bool word = detail::WordTagName(w->name, grid_scope, grid_scope, memo)("w");
          columns.push_back(CT_TblGridCol{word ? w->width : 0, !word});
          break;
        }
        TAVRO_ASSIGN_OR_RETURN(WordPrefixScope column, extend_namespace_scope(ev.content, grid_scope, reading));
        if (detail::WordTagName(ev.name, column, grid_scope, memo)("gridCol")) {
          TAVRO_TRY(add_column(ev, column));
          break;
        }
        // An empty w:tblGridChange holds no change: it is kept like any other child.
        TAVRO_ASSIGN_OR_RETURN(std::string kept,
                               detail::serialize_completed(ev, scope_bindings_without_word_default(column)));
        grid.extra_xml.push_back(std::move(kept));
        break;
      }
      default:
        break;
    }
  }
}

using OpenContainer = std::variant<CT_Tbl, CT_Row, CT_Tc>;

// The container of a frame, where it is read: the element the walk was asked for, a row
// on the walk's pending list, a cell in its row's list, or a nested table among its
// cell's blocks. None of these places moves while the container is open.
using OpenItem = std::variant<CT_Tbl*, CT_Row*, CT_Tc*>;

// One open table, row or cell. A container's scope is its own start tag's; `depth` is
// the table depth it stands at (a row and a cell share their table's). The bindings are
// the parent's unless the tag declares namespaces: then the frame holds its own, in a
// block that stays where it is while the stack of frames grows.
struct Frame {
  // Spelled out: the walk builds frames in place with emplace_back, and not every
  // compiler we build with makes an aggregate from a parenthesised list.
  Frame(WordPrefixScope&& frame_scope, const std::vector<NamespaceBinding>& frame_bindings,
        std::unique_ptr<const std::vector<NamespaceBinding>> frame_own_bindings, size_t frame_depth,
        size_t frame_items_begin, OpenItem frame_item, detail::WordPrefixMemo frame_memo)
      : scope(std::move(frame_scope)),
        bindings(frame_bindings),
        own_bindings(std::move(frame_own_bindings)),
        depth(frame_depth),
        items_begin(frame_items_begin),
        item(frame_item),
        prefix_memo(frame_memo) {}

  CT_Tbl& table() const { return *std::get<CT_Tbl*>(item); }
  CT_Row& row() const { return *std::get<CT_Row*>(item); }
  CT_Tc& cell() const { return *std::get<CT_Tc*>(item); }

  WordPrefixScope scope;
  const std::vector<NamespaceBinding>& bindings;
  std::unique_ptr<const std::vector<NamespaceBinding>> own_bindings;
  size_t depth = 0;
  size_t items_begin = 0;  // where its items start on the walk's list of their type
  size_t cell_room = 0;    // a table's: the cells to make room for in its next row
  OpenItem item;
  detail::WordPrefixMemo prefix_memo;  // serves `scope`
};

std::string_view end_local(const Frame& f) {
  switch (f.item.index()) {
    case 0: return "tbl";
    case 1: return "tr";
    default: return "tc";
  }
}

xml::OxmlError nesting_error() { return detail::invalid_value("recognized model nesting exceeds table limit"); }

// What the walks of a thread keep between reads, for the room of their lists.
//
// The rows of the open tables and the blocks of the open cells after their first are
// gathered on one list per item type: an open container's items are the tail of its
// list from its frame's items_begin, moved into the container's own list, made once at
// their count, when it closes. Containers close innermost first, and a walk started
// while another is open (a table in a text box in a cell) ends before the outer one
// goes on, so the tails never interleave. A row is made on its list when its tag is met
// and read there (the lists never move an item), so it is moved once.
//
// A row's cells are made in the row's own list: a cell opens only while no other cell
// of its row is, so the list grows with none of its cells in use. It is given room for
// as many cells as the row before it held (the first row, a cell per grid column), which
// nearly every row fills exactly; a row that holds another count is held at its size
// when it closes. A closed container's list is thus held at the size read, with no
// doubling growth to give back.
//
// Each walk under way has its stack of frames, one per level of walks.
struct WalkState {
  detail::PendingList<CT_Row> rows;
  detail::PendingList<CellItem> blocks;
  std::deque<std::vector<Frame>> stacks;  // never shrinks; a deque keeps each where it is
  size_t walks = 0;                       // the walks under way
};

WalkState& thread_walk_state() {
  thread_local WalkState state;
  return state;
}

// A table, its row and a cell are three frames: room for a nested table besides saves
// growing a stack while the first cells are read.
std::vector<Frame>& enter_walk(WalkState& state) {
  if (state.walks == state.stacks.size()) state.stacks.emplace_back().reserve(6);
  return state.stacks[state.walks++];
}

// The most items a pending list keeps room for once no walk is under way: a table of
// thousands of rows read once should not hold that room for the life of the thread.
constexpr size_t kMaxKeptPendingItems = 1024;

// The most cells a row is given room for before its first: a grid of a million columns
// should not have each row take room for a million cells it gives back when it closes.
constexpr size_t kMaxCellRoom = 64;

class TableWalk {
 public:
  explicit TableWalk(xml::Reader& reader)
      : reader_(reader),
        pending_(thread_walk_state()),
        rows_base_(pending_.rows.size()),
        blocks_base_(pending_.blocks.size()),
        stack_(enter_walk(pending_)) {}
  // After an error the open containers' items are dropped with them.
  ~TableWalk() {
    stack_.clear();
    --pending_.walks;
    pending_.rows.truncate(rows_base_);
    pending_.blocks.truncate(blocks_base_);
    if (pending_.walks != 0) return;
    pending_.rows.release_room(kMaxKeptPendingItems);
    pending_.blocks.release_room(kMaxKeptPendingItems);
  }
  TableWalk(const TableWalk&) = delete;
  TableWalk& operator=(const TableWalk&) = delete;

  // Reads up to the end of the element of `value` (whose start tag was just read) or the
  // end of input, and gives its value, read where it stands as its frame's container.
  Result<OpenContainer, xml::OxmlError> run(const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings,
                                        size_t depth, OpenContainer value) {
    TAVRO_TRY(run_into(scope, bindings, depth, std::visit([](auto& c) -> OpenItem { return &c; }, value)));
    return value;
  }

  // The same, reading into `root`, the container the caller keeps where it stays.
  Result<void, xml::OxmlError> run_into(const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings,
                                        size_t depth, OpenItem root) {
    push(WordPrefixScope(scope), bindings, nullptr, depth, root, {});
    xml::Event ev;
    for (;;) {
      if (const xml::Error* e = reader_.next_past_layout_into(ev)) [[unlikely]]
        return Err(detail::child_walk_reader_error(*e));
      switch (ev.kind) {
        case xml::EventKind::Eof:
          // What was read is the result: every open container is closed where it stands.
          while (stack_.size() > 1) close_top();
          return finish();
        case xml::EventKind::End:
          if (!detail::same_name_bytes(detail::local_part(ev.name), end_local(stack_.back()))) break;
          if (stack_.size() == 1) return finish();
          close_top();
          break;
        case xml::EventKind::Start:
        case xml::EventKind::Empty: {
          Frame& top = stack_.back();
          // A child opening a row, a cell or a nested table pushes its frame: `top` is
          // not used after that.
          if (detail::is_bare_name(ev)) {
            // Its scope is the frame's (detail::child_scope), used where it is.
            tag_reading_.clear();
            TAVRO_TRY(child_tag(top, ev, top.scope));
            break;
          }
          TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, top.scope, tag_reading_));
          TAVRO_TRY(child_tag(top, ev, child));
          break;
        }
        default:
          break;  // text, comments and the like between children are not kept
      }
    }
  }

 private:
  // The items of the top frame, a table, row or cell, read so far.
  size_t rows_read(const Frame& f) const { return pending_.rows.size() - f.items_begin; }
  size_t cells_read(const Frame& f) const { return f.row().cells.size(); }
  size_t blocks_read(const Frame& f) const {
    return f.cell().content.size() + (pending_.blocks.size() - f.items_begin);
  }

  // A cell's first block goes straight to its content, where it is held in place; the
  // blocks after it gather on the pending list. Either place keeps the block where it
  // is until the cell closes.
  template <class... Block>
  CellItem& add_block(Frame& f, Block&&... block) {
    CT_Tc& cell = f.cell();
    if (cell.content.empty()) return cell.content.emplace_back(std::forward<Block>(block)...);
    return pending_.blocks.emplace_back(std::forward<Block>(block)...);
  }

  // An empty-element paragraph, which holds only the attributes of its tag, made where
  // add_block would put it: no paragraph is made aside to be moved there.
  Result<void, xml::OxmlError> add_empty_paragraph(Frame& f, const xml::Event& ev, const WordPrefixScope& child) {
    CT_P& p = std::get<CT_P>(add_block(f, std::in_place_type<CT_P>));
    return keep_tag_attributes(f, ev, child, p.extra_attributes);
  }

  // The kept attributes of the tag of a table, row, cell or paragraph, into `out`, a
  // fresh list: a tag that is its name alone keeps none, as
  // collect_start_tag_attribute_list gives it, and nothing is read for it.
  Result<void, xml::OxmlError> keep_tag_attributes(const Frame& top, const xml::Event& ev,
                                                   const WordPrefixScope& child, StartTagAttributes& out) {
    if (detail::is_bare_name(ev)) return Ok{};
    TAVRO_ASSIGN_OR_RETURN(out, collect_start_tag_attribute_list(ev.content, child, top.bindings, tag_reading_));
    return Ok{};
  }

  // Where the items of a container of type `index` (an OpenItem index) start.
  size_t items_begin(size_t index) const {
    switch (index) {
      case 0: return pending_.rows.size();
      case 1: return 0;  // a row's cells are its own from the first
      default: return pending_.blocks.size();
    }
  }

  // Opens a frame, made in place on the stack, for `item`. `memo` is taken by value: it
  // may be the parent frame's, which the stack's growth moves.
  void push(WordPrefixScope&& scope, const std::vector<NamespaceBinding>& bindings,
            std::unique_ptr<const std::vector<NamespaceBinding>> own, size_t depth, OpenItem item,
            detail::WordPrefixMemo memo) {
    stack_.emplace_back(std::move(scope), bindings, std::move(own), depth, items_begin(item.index()), item, memo);
  }

  // The frame's container takes its items, which are the tail of their pending list.
  void take_items(Frame& f) {
    switch (f.item.index()) {
      case 0: pending_.rows.move_tail_to(f.items_begin, f.table().rows); break;
      case 1: f.row().cells.shrink_to_fit(); break;
      default: pending_.blocks.move_tail_to(f.items_begin, f.cell().content); break;
    }
  }

  // The element asked for, the last frame, closed.
  Result<void, xml::OxmlError> finish() {
    take_items(stack_.back());
    return Ok{};
  }

  // The top container closes where it stands: among its parent's items.
  void close_top() {
    Frame& done = stack_.back();
    take_items(done);
    if (const auto* row = std::get_if<CT_Row*>(&done.item); row != nullptr && !(*row)->cells.empty()) {
      // A row stands in a table, whose next row is likely to hold as many cells.
      stack_[stack_.size() - 2].cell_room = std::min((*row)->cells.size(), kMaxCellRoom);
    }
    stack_.pop_back();
  }

  // `child` is what extend_namespace_scope made of the tag: when it still shares the
  // frame's list, the tag declares nothing (and its attributes were read without
  // fault), so its bindings are the frame's.
  Result<void, xml::OxmlError> open(const Frame& top, const xml::Event& ev, const WordPrefixScope& child,
                                    OpenItem item, size_t depth) {
    if (child.shares_entries_with(top.scope)) {
      // The same entries: the parent's memo serves the new frame too.
      push(WordPrefixScope(child), top.bindings, nullptr, depth, item, top.prefix_memo);
      return Ok{};
    }
    TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> inner, child_bindings(ev.content, top.scope, top.bindings));
    auto own = std::make_unique<const std::vector<NamespaceBinding>>(std::move(inner));
    const std::vector<NamespaceBinding>& bindings = *own;
    push(WordPrefixScope(child), bindings, std::move(own), depth, item, {});
    return Ok{};
  }

  // `child` is the tag's scope: the frame's own for a tag that is its name alone.
  Result<void, xml::OxmlError> child_tag(Frame& top, const xml::Event& ev, const WordPrefixScope& child) {
    return ev.kind == xml::EventKind::Start ? start_child(top, ev, child) : empty_child(top, ev, child);
  }

  Result<void, xml::OxmlError> start_child(Frame& top, const xml::Event& ev, const WordPrefixScope& child) {
    switch (top.item.index()) {
      case 0: return table_start(top, ev, child);
      case 1: return row_start(top, ev, child);
      default: return cell_start(top, ev, child);
    }
  }

  Result<void, xml::OxmlError> empty_child(Frame& top, const xml::Event& ev, const WordPrefixScope& child) {
    switch (top.item.index()) {
      case 0: return table_empty(top, ev, child);
      case 1: return row_empty(top, ev, child);
      default: return cell_empty(top, ev, child);
    }
  }

  // A property container: its tag's own attributes are kept with what its reader reads
  // into `slot`. `child` is the frame's scope extended by the element's own tag: the
  // frame's scope and bindings and the bytes are all the reading depends on, so repeats
  // within the part share one value.
  template <typename T, typename Read>
  Result<void, xml::OxmlError> read_properties(const Frame& top, const xml::Event& ev, const WordPrefixScope& child,
                                               BoxedOptional<T>& slot, Read read) {
    TAVRO_ASSIGN_OR_RETURN(
        slot, detail::read_interned<T>(reader_, ev, top.scope, top.bindings, [&]() -> Result<T, xml::OxmlError> {
          TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> inner, child_bindings(ev.content, top.scope, top.bindings));
          return detail::read_container_with_attributes(ev.content, child, inner,
                                                        [&] { return read(reader_, child, inner); });
        }));
    return Ok{};
  }

  Result<void, xml::OxmlError> table_start(Frame& top, const xml::Event& ev, const WordPrefixScope& child) {
    CT_Tbl& table = top.table();
    const detail::WordTagName is(ev.name, child, top.scope, top.prefix_memo);
    if (is("tblPr")) {
      TAVRO_TRY(read_properties(top, ev, child, table.properties, read_table_properties));
      return Ok{};
    }
    if (is("tblGrid")) {
      CT_TblGrid& grid = table.grid.emplace();
      TAVRO_TRY(read_grid_into(grid, reader_, child, tag_reading_));
      top.cell_room = std::min(grid.columns.size(), kMaxCellRoom);
      return Ok{};
    }
    if (is("tr")) {
      CT_Row& row = pending_.rows.emplace_back();
      TAVRO_TRY(keep_tag_attributes(top, ev, child, row.extra_attributes));
      row.cells.reserve(top.cell_room);
      return open(top, ev, child, &row, top.depth);
    }
    TAVRO_ASSIGN_OR_RETURN(std::string kept, is_foreign_grid(ev.name, child)
                                                 ? detail::capture_completed(reader_, ev, foreign_grid_bindings(top, child))
                                                 : detail::capture_completed(reader_, ev, top.bindings));
    if (is("sdt") && keep_control(kept, top.scope, kRowLevel, rows_read(top), table.extra_xml,
                                  table.content_controls))
      return Ok{};
    table.extra_xml.push_back(TableFragment{rows_read(top), std::move(kept)});
    return Ok{};
  }

  Result<void, xml::OxmlError> table_empty(Frame& top, const xml::Event& ev, const WordPrefixScope& child) {
    CT_Tbl& table = top.table();
    const detail::WordTagName is(ev.name, child, top.scope, top.prefix_memo);
    if (is("tblGrid")) {
      table.grid = CT_TblGrid{};
      return Ok{};
    }
    if (is("tr")) {
      CT_Row& row = pending_.rows.emplace_back();
      TAVRO_TRY(keep_tag_attributes(top, ev, child, row.extra_attributes));
      return Ok{};
    }
    if (is("tblPr")) return Ok{};  // nothing to hold: the properties stay as they are
    TAVRO_ASSIGN_OR_RETURN(std::string kept, is_foreign_grid(ev.name, child)
                                                 ? detail::serialize_completed(ev, foreign_grid_bindings(top, child))
                                                 : detail::serialize_completed(ev, top.bindings));
    table.extra_xml.push_back(TableFragment{rows_read(top), std::move(kept)});
    return Ok{};
  }

  // A control among rows or cells that reads: recorded before item `index`, after the
  // fragments already there. False when it does not read.
  static bool keep_control(std::string_view bytes, const WordPrefixScope& scope, uint8_t level, size_t index,
                           const CompactVector<TableFragment>& extra, CompactVector<TableContentControl>& controls) {
    std::optional<CT_Sdt> sdt = parse_content_control_fragment(bytes, scope, level);
    if (!sdt) return false;
    size_t ordinal = 0;
    for (const TableFragment& f : extra) ordinal += f.position == index ? 1 : 0;
    controls.push_back(TableContentControl{index, ordinal, Box<CT_Sdt>(std::move(*sdt))});
    return true;
  }

  static std::vector<NamespaceBinding> foreign_grid_bindings(const Frame& top, const WordPrefixScope& child) {
    return apply_namespace_declarations(top.bindings, scope_bindings_without_word_default(child));
  }

  Result<void, xml::OxmlError> row_start(Frame& top, const xml::Event& ev, const WordPrefixScope& child) {
    CT_Row& row = top.row();
    const detail::WordTagName is(ev.name, child, top.scope, top.prefix_memo);
    if (is("tblPrEx") && !row.table_property_exception) {
      TAVRO_ASSIGN_OR_RETURN(row.table_property_exception, detail::capture_completed(reader_, ev, top.bindings));
      return Ok{};
    }
    if (is("trPr")) {
      TAVRO_TRY(read_properties(top, ev, child, row.properties, read_row_properties));
      return Ok{};
    }
    if (is("tc")) {
      CT_Tc& cell = row.cells.emplace_back();
      TAVRO_TRY(keep_tag_attributes(top, ev, child, cell.extra_attributes));
      return open(top, ev, child, &cell, top.depth);
    }
    // A second w:tblPrEx, and a content control that does not read, stay at their
    // place among the cells.
    TAVRO_ASSIGN_OR_RETURN(std::string kept, detail::capture_completed(reader_, ev, top.bindings));
    if (is("sdt") && keep_control(kept, top.scope, kCellLevel, cells_read(top), row.extra_xml, row.content_controls))
      return Ok{};
    row.extra_xml.push_back(TableFragment{cells_read(top), std::move(kept)});
    return Ok{};
  }

  Result<void, xml::OxmlError> row_empty(Frame& top, const xml::Event& ev, const WordPrefixScope& child) {
    CT_Row& row = top.row();
    const detail::WordTagName is(ev.name, child, top.scope, top.prefix_memo);
    if (is("tblPrEx") && !row.table_property_exception) {
      TAVRO_ASSIGN_OR_RETURN(row.table_property_exception, detail::serialize_completed(ev, top.bindings));
      return Ok{};
    }
    if (is("tc")) {
      // Every cell read from an empty-element tag holds a paragraph, as a cell must.
      row.cells.emplace_back().content.emplace_back(std::in_place_type<CT_P>);
      return Ok{};
    }
    if (is("trPr")) return Ok{};
    TAVRO_ASSIGN_OR_RETURN(std::string kept, detail::serialize_completed(ev, top.bindings));
    row.extra_xml.push_back(TableFragment{cells_read(top), std::move(kept)});
    return Ok{};
  }

  Result<void, xml::OxmlError> cell_start(Frame& top, const xml::Event& ev, const WordPrefixScope& child) {
    CT_Tc& cell = top.cell();
    const detail::WordTagName is(ev.name, child, top.scope, top.prefix_memo);
    if (is("tcPr")) {
      TAVRO_TRY(read_properties(top, ev, child, cell.properties, read_table_cell_properties));
      return Ok{};
    }
    if (is("p")) {
      const detail::WordPrefixMemo memo = detail::memo_for(child, top.scope, top.prefix_memo);
      // The paragraph is read where it stays: the reading does not touch this frame (a
      // table inside walks a stack of its own and adds its items after this one).
      CT_P& p = std::get<CT_P>(add_block(top, std::in_place_type<CT_P>));
      return detail::read_paragraph_element_into(p, reader_, ev, child, top.bindings, memo, &tag_reading_);
    }
    if (is("tbl")) {
      const size_t nested = top.depth == std::numeric_limits<size_t>::max() ? top.depth : top.depth + 1;
      if (nested > kMaxTableDepth) return Err(nesting_error());
      CT_Tbl& table = std::get<CT_Tbl>(add_block(top, std::in_place_type<CT_Tbl>));
      TAVRO_TRY(keep_tag_attributes(top, ev, child, table.extra_attributes));
      return open(top, ev, child, &table, nested);
    }
    TAVRO_ASSIGN_OR_RETURN(std::string kept, detail::capture_completed(reader_, ev, top.bindings));
    // A content control that reads is modelled; one that does not is kept whole.
    if (is("sdt")) {
      if (std::optional<CT_Sdt> sdt = parse_content_control_fragment(kept, top.scope, kCellBlockLevel)) {
        add_block(top, Box<CT_Sdt>(std::move(*sdt)));
        return Ok{};
      }
    }
    cell.extra_xml.push_back(TableFragment{blocks_read(top), std::move(kept)});
    return Ok{};
  }

  Result<void, xml::OxmlError> cell_empty(Frame& top, const xml::Event& ev, const WordPrefixScope& child) {
    CT_Tc& cell = top.cell();
    const detail::WordTagName is(ev.name, child, top.scope, top.prefix_memo);
    if (is("p")) return add_empty_paragraph(top, ev, child);  // as read_paragraph_element reads it
    if (is("tbl")) {
      add_block(top, std::in_place_type<CT_Tbl>);
      return Ok{};
    }
    if (is("tcPr") && cell.properties) return Ok{};  // what a start tag held stays
    if (is("tcPr")) {
      // Present but empty: written back as such.
      CT_TcPr empty;
      TAVRO_ASSIGN_OR_RETURN(empty.attributes, collect_all_attributes(ev.content, child, top.bindings));
      cell.properties = std::move(empty);
      return Ok{};
    }
    TAVRO_ASSIGN_OR_RETURN(std::string kept, detail::serialize_completed(ev, top.bindings));
    cell.extra_xml.push_back(TableFragment{blocks_read(top), std::move(kept)});
    return Ok{};
  }

  xml::Reader& reader_;
  WalkState& pending_;
  // The lengths of the pending lists when the walk began: its items come after them.
  size_t rows_base_;
  size_t blocks_base_;
  std::vector<Frame>& stack_;  // the open containers, outermost first
  detail::StartTagReading tag_reading_;  // what each child's scope reading left for its kept attributes
};

}  // namespace

Result<CT_Tbl, xml::OxmlError> read_table(xml::Reader& reader, const WordPrefixScope& scope,
                                         const std::vector<NamespaceBinding>& bindings, size_t depth) {
  // The table is read inside the result that returns it.
  Result<CT_Tbl, xml::OxmlError> table = CT_Tbl{};
  TAVRO_TRY(read_table_into(*table, reader, scope, bindings, depth));
  return table;
}

Result<void, xml::OxmlError> read_table_into(CT_Tbl& table, xml::Reader& reader, const WordPrefixScope& scope,
                                             const std::vector<NamespaceBinding>& bindings, size_t depth) {
  if (depth > kMaxTableDepth) return Err(nesting_error());
  return TableWalk(reader).run_into(scope, bindings, depth, &table);
}

Result<CT_Row, xml::OxmlError> read_table_row(xml::Reader& reader, const WordPrefixScope& scope,
                                             const std::vector<NamespaceBinding>& bindings, size_t depth) {
  TAVRO_ASSIGN_OR_RETURN(OpenContainer value, TableWalk(reader).run(scope, bindings, depth, CT_Row{}));
  return std::move(std::get<CT_Row>(value));
}

Result<CT_Tc, xml::OxmlError> read_table_cell(xml::Reader& reader, const WordPrefixScope& scope,
                                             const std::vector<NamespaceBinding>& bindings, size_t depth) {
  TAVRO_ASSIGN_OR_RETURN(OpenContainer value, TableWalk(reader).run(scope, bindings, depth, CT_Tc{}));
  return std::move(std::get<CT_Tc>(value));
}

Result<int32_t, xml::OxmlError> read_grid_column_width(std::string_view tag, const WordPrefixScope& scope) {
  detail::WordPrefixMemo memo;
  return grid_column_width(tag, scope, scope, memo);
}

std::vector<NamespaceBinding> scope_bindings_without_word_default(const WordPrefixScope& scope) {
  std::vector<NamespaceBinding> out;
  for (NamespaceBinding& b : collect_recorded_bindings(scope))
    if (b.prefix != "w" || b.namespace_uri != kWordMainNamespace) out.push_back(std::move(b));
  return out;
}

}  // namespace tavro::oxml
