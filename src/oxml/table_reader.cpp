// Tested by tests/cpp/oxml/table_reader_test.cpp.
//
// Every child of a table, row or cell is consumed whole (by its reader, by capture, or
// dropped after capture for a grid column's content), so the only end tag each loop
// meets is its own element's. Nesting goes table -> row -> cell -> table; the depth
// check on entering a table bounds that chain of calls, which is the only way these
// readers call one another.
#include "oxml/table_reader.h"

#include <limits>
#include <string>
#include <utility>

#include "core/parse_int.h"
#include "core/utf8.h"
#include "oxml/detail/oxml_errors.h"
#include "oxml/detail/property_xml.h"
#include "oxml/property_reading.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/ns_reader.h"

namespace tavro::oxml {
namespace {

// The declarations in force inside a child: `bindings` with the child tag's own, found
// against the container's scope (the child's scope already holds them).
Result<std::vector<NamespaceBinding>, xml::OxmlError> child_bindings(std::string_view tag, const WordPrefixScope& scope,
                                                                    const std::vector<NamespaceBinding>& bindings) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> own, collect_word_namespace_declarations(tag, scope));
  return apply_namespace_declarations(bindings, own);
}

// A Word-prefixed w:tblGrid is the grid; the same local name under another prefix is
// retained with the bindings its own scope records, so that it stands alone.
bool is_foreign_grid(std::string_view name, const WordPrefixScope& child) {
  return xml::local_name(name) == "tblGrid" && !is_word_qname(name, "tblGrid", child);
}

Result<CT_TblGrid, xml::OxmlError> read_grid(xml::Reader& reader, const WordPrefixScope& grid_scope) {
  CT_TblGrid grid;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    switch (ev.kind) {
      case xml::EventKind::Eof:
        return grid;
      case xml::EventKind::End:
        if (is_word_qname(ev.name, "tblGrid", grid_scope)) return grid;
        break;
      case xml::EventKind::Start: {
        TAVRO_ASSIGN_OR_RETURN(WordPrefixScope column, extend_namespace_scope(ev.content, grid_scope));
        if (is_word_qname(ev.name, "gridCol", column)) {
          TAVRO_ASSIGN_OR_RETURN(int32_t width, read_grid_column_width(ev.content, column));
          grid.columns.push_back(CT_TblGridCol{width});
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
        TAVRO_ASSIGN_OR_RETURN(WordPrefixScope column, extend_namespace_scope(ev.content, grid_scope));
        if (is_word_qname(ev.name, "gridCol", column)) {
          TAVRO_ASSIGN_OR_RETURN(int32_t width, read_grid_column_width(ev.content, column));
          grid.columns.push_back(CT_TblGridCol{width});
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

// The loop every container shares: events up to its end tag (local name `end_local`,
// any prefix) or the end of input, each child tag handed to `Container` with its scope.
template <typename Container>
Result<void, xml::OxmlError> read_children(xml::Reader& reader, const WordPrefixScope& scope,
                                           std::string_view end_local, Container& container) {
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    switch (ev.kind) {
      case xml::EventKind::Eof:
        return Ok{};
      case xml::EventKind::End:
        if (xml::local_name(ev.name) == end_local) return Ok{};
        break;
      case xml::EventKind::Start: {
        TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, scope));
        TAVRO_TRY(container.start_child(ev, child));
        break;
      }
      case xml::EventKind::Empty: {
        TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, scope));
        TAVRO_TRY(container.empty_child(ev, child));
        break;
      }
      default:
        break;  // text, comments and the like between children are not kept
    }
  }
}

class TableReader {
 public:
  TableReader(xml::Reader& reader, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings,
              size_t depth)
      : reader_(reader), scope_(scope), bindings_(bindings), depth_(depth) {}

  Result<void, xml::OxmlError> start_child(const xml::Event& ev, const WordPrefixScope& child) {
    const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, child); };
    if (is("tblPr")) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> inner, child_bindings(ev.content, scope_, bindings_));
      TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> own, collect_all_attributes(ev.content, child, inner));
      TAVRO_ASSIGN_OR_RETURN(CT_TblPr p, read_table_properties(reader_, child, inner));
      p.attributes = std::move(own);
      table.properties = std::move(p);
      return Ok{};
    }
    if (is("tblGrid")) {
      TAVRO_ASSIGN_OR_RETURN(table.grid, read_grid(reader_, child));
      return Ok{};
    }
    if (is("tr")) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> inner, child_bindings(ev.content, scope_, bindings_));
      TAVRO_ASSIGN_OR_RETURN(CT_Row row, read_table_row(reader_, child, inner, depth_));
      table.rows.push_back(std::move(row));
      return Ok{};
    }
    // A content control standing for rows is kept whole here until controls are read.
    TAVRO_ASSIGN_OR_RETURN(std::string kept, is_foreign_grid(ev.name, child)
                                                 ? detail::capture_completed(reader_, ev, foreign_grid_bindings(child))
                                                 : detail::capture_completed(reader_, ev, bindings_));
    table.extra_xml.push_back(TableFragment{table.rows.size(), std::move(kept)});
    return Ok{};
  }

  Result<void, xml::OxmlError> empty_child(const xml::Event& ev, const WordPrefixScope& child) {
    const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, child); };
    if (is("tblGrid")) {
      table.grid = CT_TblGrid{};
      return Ok{};
    }
    if (is("tr")) {
      table.rows.emplace_back();
      return Ok{};
    }
    if (is("tblPr")) return Ok{};  // nothing to hold: the properties stay as they are
    TAVRO_ASSIGN_OR_RETURN(std::string kept, is_foreign_grid(ev.name, child)
                                                 ? detail::serialize_completed(ev, foreign_grid_bindings(child))
                                                 : detail::serialize_completed(ev, bindings_));
    table.extra_xml.push_back(TableFragment{table.rows.size(), std::move(kept)});
    return Ok{};
  }

  CT_Tbl table;

 private:
  std::vector<NamespaceBinding> foreign_grid_bindings(const WordPrefixScope& child) const {
    return apply_namespace_declarations(bindings_, scope_bindings_without_word_default(child));
  }

  xml::Reader& reader_;
  const WordPrefixScope& scope_;  // the container's: its children's declarations are new here
  const std::vector<NamespaceBinding>& bindings_;
  size_t depth_;
};

class RowReader {
 public:
  RowReader(xml::Reader& reader, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings,
            size_t depth)
      : reader_(reader), scope_(scope), bindings_(bindings), depth_(depth) {}

  Result<void, xml::OxmlError> start_child(const xml::Event& ev, const WordPrefixScope& child) {
    const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, child); };
    if (is("tblPrEx") && !row.table_property_exception) {
      TAVRO_ASSIGN_OR_RETURN(row.table_property_exception, detail::capture_completed(reader_, ev, bindings_));
      return Ok{};
    }
    if (is("trPr")) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> inner, child_bindings(ev.content, scope_, bindings_));
      TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> own, collect_all_attributes(ev.content, child, inner));
      TAVRO_ASSIGN_OR_RETURN(CT_TrPr p, read_row_properties(reader_, child, inner));
      p.attributes = std::move(own);
      row.properties = std::move(p);
      return Ok{};
    }
    if (is("tc")) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> inner, child_bindings(ev.content, scope_, bindings_));
      TAVRO_ASSIGN_OR_RETURN(CT_Tc cell, read_table_cell(reader_, child, inner, depth_));
      row.cells.push_back(std::move(cell));
      return Ok{};
    }
    // A second w:tblPrEx, and a content control standing for cells until controls are
    // read, stay at their place among the cells.
    TAVRO_ASSIGN_OR_RETURN(std::string kept, detail::capture_completed(reader_, ev, bindings_));
    row.extra_xml.push_back(TableFragment{row.cells.size(), std::move(kept)});
    return Ok{};
  }

  Result<void, xml::OxmlError> empty_child(const xml::Event& ev, const WordPrefixScope& child) {
    const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, child); };
    if (is("tblPrEx") && !row.table_property_exception) {
      TAVRO_ASSIGN_OR_RETURN(row.table_property_exception, detail::serialize_completed(ev, bindings_));
      return Ok{};
    }
    if (is("tc")) {
      // Every cell read from an empty-element tag holds a paragraph, as a cell must.
      CT_Tc cell;
      cell.content.emplace_back(CT_P{});
      row.cells.push_back(std::move(cell));
      return Ok{};
    }
    if (is("trPr")) return Ok{};
    TAVRO_ASSIGN_OR_RETURN(std::string kept, detail::serialize_completed(ev, bindings_));
    row.extra_xml.push_back(TableFragment{row.cells.size(), std::move(kept)});
    return Ok{};
  }

  CT_Row row;

 private:
  xml::Reader& reader_;
  const WordPrefixScope& scope_;  // the container's: its children's declarations are new here
  const std::vector<NamespaceBinding>& bindings_;
  size_t depth_;
};

class CellReader {
 public:
  CellReader(xml::Reader& reader, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings,
             size_t depth)
      : reader_(reader),
        scope_(scope),
        bindings_(bindings),
        nested_depth_(depth == std::numeric_limits<size_t>::max() ? depth : depth + 1) {}

  Result<void, xml::OxmlError> start_child(const xml::Event& ev, const WordPrefixScope& child) {
    const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, child); };
    if (is("tcPr")) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> inner, child_bindings(ev.content, scope_, bindings_));
      TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> own, collect_all_attributes(ev.content, child, inner));
      TAVRO_ASSIGN_OR_RETURN(CT_TcPr p, read_table_cell_properties(reader_, child, inner));
      p.attributes = std::move(own);
      cell.properties = std::move(p);
      return Ok{};
    }
    if (is("p")) {
      TAVRO_ASSIGN_OR_RETURN(CT_P p, read_paragraph(reader_, child));
      cell.content.emplace_back(std::move(p));
      return Ok{};
    }
    if (is("tbl")) {
      TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> inner, child_bindings(ev.content, scope_, bindings_));
      TAVRO_ASSIGN_OR_RETURN(CT_Tbl t, read_table(reader_, child, inner, nested_depth_));
      cell.content.emplace_back(std::move(t));
      return Ok{};
    }
    // Block-level content controls are kept whole here until controls are read.
    TAVRO_ASSIGN_OR_RETURN(std::string kept, detail::capture_completed(reader_, ev, bindings_));
    cell.extra_xml.push_back(TableFragment{cell.content.size(), std::move(kept)});
    return Ok{};
  }

  Result<void, xml::OxmlError> empty_child(const xml::Event& ev, const WordPrefixScope& child) {
    const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, child); };
    if (is("p")) {
      cell.content.emplace_back(CT_P{});
      return Ok{};
    }
    if (is("tbl")) {
      cell.content.emplace_back(CT_Tbl{});
      return Ok{};
    }
    if (is("tcPr")) return Ok{};
    TAVRO_ASSIGN_OR_RETURN(std::string kept, detail::serialize_completed(ev, bindings_));
    cell.extra_xml.push_back(TableFragment{cell.content.size(), std::move(kept)});
    return Ok{};
  }

  CT_Tc cell;

 private:
  xml::Reader& reader_;
  const WordPrefixScope& scope_;  // the container's: its children's declarations are new here
  const std::vector<NamespaceBinding>& bindings_;
  size_t nested_depth_;
};

}  // namespace

Result<CT_Tbl, xml::OxmlError> read_table(xml::Reader& reader, const WordPrefixScope& scope,
                                         const std::vector<NamespaceBinding>& bindings, size_t depth) {
  if (depth > kMaxTableDepth) return Err(detail::invalid_value("recognized model nesting exceeds table limit"));
  TableReader t(reader, scope, bindings, depth);
  TAVRO_TRY(read_children(reader, scope, "tbl", t));
  return std::move(t.table);
}

Result<CT_Row, xml::OxmlError> read_table_row(xml::Reader& reader, const WordPrefixScope& scope,
                                             const std::vector<NamespaceBinding>& bindings, size_t depth) {
  RowReader r(reader, scope, bindings, depth);
  TAVRO_TRY(read_children(reader, scope, "tr", r));
  return std::move(r.row);
}

Result<CT_Tc, xml::OxmlError> read_table_cell(xml::Reader& reader, const WordPrefixScope& scope,
                                             const std::vector<NamespaceBinding>& bindings, size_t depth) {
  CellReader c(reader, scope, bindings, depth);
  TAVRO_TRY(read_children(reader, scope, "tc", c));
  return std::move(c.cell);
}

Result<int32_t, xml::OxmlError> read_grid_column_width(std::string_view tag, const WordPrefixScope& scope) {
  int32_t width = 0;
  xml::Attributes attrs(tag);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<xml::Attribute> a, attrs.next());
    if (!a) return width;
    const size_t colon = a->name.find(':');
    if (colon == std::string_view::npos || a->name.substr(colon + 1) != "w") continue;
    if (!detail::is_word_prefix(a->name.substr(0, colon), scope)) continue;
    TAVRO_TRY(validate_utf8(a->value));
    TAVRO_ASSIGN_OR_RETURN(width, parse_int<int32_t>(a->value));
  }
}

std::vector<NamespaceBinding> scope_bindings_without_word_default(const WordPrefixScope& scope) {
  std::vector<NamespaceBinding> out;
  for (NamespaceBinding& b : collect_recorded_bindings(scope))
    if (b.prefix != "w" || b.namespace_uri != kWordMainNamespace) out.push_back(std::move(b));
  return out;
}

}  // namespace tavro::oxml
