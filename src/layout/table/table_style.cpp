// Tested by tests/cpp/layout/table/table_style_test.cpp.
//
// Every walk goes the same way: chain styles from the furthest base to the start
// style, each one's whole-table properties before its conditional formats, so that a
// derived style overrides its base, a corner a row, a row a column, a column a band.
#include "layout/table/table_style.h"

#include <algorithm>
#include <string>

#include "oxml/body/paragraph_helpers.h"

namespace tavro::layout {
namespace {

// Takes the first match in list order, so of several table styles marked default the first one
// counts. The result points into styles.styles and holds only while that list stays unchanged;
// null means no style qualifies.
const oxml::CT_Style* default_table_style(const oxml::CT_Styles& styles) {
  for (const oxml::CT_Style& style : styles.styles) {
    if (style.style_type == oxml::ST_StyleType::Table && !style.style_type_token && style.is_default) return &style;
  }
  return nullptr;
}

// A tblLook val: an optional "+", then one to four hexadecimal digits' worth of value
// (at most FFFF); anything else is unreadable.
std::optional<unsigned> look_bits(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // A lone "+" ends here too, since the sign has already been removed.
  if (text.empty()) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * 16 + digit;
    // Checked after each digit, so value is at most 0xFFFF before the next multiplication and
    // cannot overflow. Leading zeros cost nothing: "0004A0" reads as 0x04A0, while "10000" is
    // rejected at its fifth digit.
    if (value > 0xFFFF) return std::nullopt;
  }
  return value;
}

// A value present in the source replaces the target's.
template <class T>
void take(std::optional<T>& target, const std::optional<T>& source) {
  if (source) target = source;
}

// Position i of a cnfStyle text is on.
bool cnf_on(std::string_view cnf, std::size_t i) { return cnf.size() > i && cnf[i] == '1'; }

// The target is created only when there is something to lay over it, so a target still empty after
// a walk means that no style had paragraph properties for the cell.
void overlay_paragraph(std::optional<oxml::CT_PPr>& target, const oxml::CT_PPr& source) {
  if (!target) target.emplace();
  oxml::copy_modeled_paragraph_properties(*target, source);
}

}  // namespace

// The start style comes first and its bases follow, so callers that let a derived style override
// its base walk the result backwards. The pointers refer to elements of styles.styles and dangle
// once that vector is changed or destroyed.
std::vector<const oxml::CT_Style*> resolve_table_style_chain(const oxml::CT_Styles& styles,
                                                             std::string_view start_id) {
  std::vector<const oxml::CT_Style*> chain;
  for (std::size_t index : oxml::style_chain(styles, start_id)) chain.push_back(&styles.styles[index]);
  return chain;
}

// The table's own id wins even if no style carries it; the default style is looked up only when
// the table names none. The view points into the table or into the styles, so both must outlive
// it.
std::optional<std::string_view> table_style_start_id(const oxml::CT_Tbl& table, const oxml::CT_Styles& styles) {
  if (table.properties && table.properties->style_id) return std::string_view(*table.properties->style_id);
  if (const oxml::CT_Style* style = default_table_style(styles)) return std::string_view(style->style_id);
  return std::nullopt;
}

// Merges edge by edge: a source with only a top edge replaces the target's top and leaves the
// other five as they were. An edge is replaced as a unit, its attributes are not mixed.
void merge_table_borders(std::optional<oxml::CT_TblBorders>& target, const oxml::CT_TblBorders& source) {
  if (!target) target.emplace();
  take(target->top, source.top);
  take(target->bottom, source.bottom);
  take(target->left, source.left);
  take(target->right, source.right);
  take(target->inside_h, source.inside_h);
  take(target->inside_v, source.inside_v);
}

void overlay_table_properties(oxml::CT_TblPr& target, const oxml::CT_TblPr& source) {
  take(target.style_id, source.style_id);
  take(target.width, source.width);
  take(target.jc, source.jc);
  take(target.layout, source.layout);
  take(target.indent, source.indent);
  take(target.shading, source.shading);
  // Margins, like borders and look below, are merged member by member, unlike width or shading,
  // which are replaced as a unit. A source that sets only the left margin therefore keeps the
  // target's other three.
  if (source.cell_margin) {
    if (!target.cell_margin) target.cell_margin.emplace();
    const oxml::CT_TblCellMar& from = *source.cell_margin;
    oxml::CT_TblCellMar& to = *target.cell_margin;
    take(to.top, from.top);
    take(to.bottom, from.bottom);
    take(to.left, from.left);
    take(to.right, from.right);
  }
  if (source.borders) merge_table_borders(target.borders, *source.borders);
  if (source.look) {
    if (!target.look) target.look.emplace();
    const oxml::CT_TblLook& from = *source.look;
    oxml::CT_TblLook& to = *target.look;
    take(to.val, from.val);
    take(to.first_row, from.first_row);
    take(to.last_row, from.last_row);
    take(to.first_column, from.first_column);
    take(to.last_column, from.last_column);
    take(to.no_h_band, from.no_h_band);
    take(to.no_v_band, from.no_v_band);
  }
}

oxml::CT_TblPr effective_table_properties(const oxml::CT_Tbl& table, const oxml::CT_Styles& styles) {
  oxml::CT_TblPr effective;
  std::optional<std::string_view> start = table_style_start_id(table, styles);
  if (start) {
    // The id is recorded even when it comes from the default style, so that table_borders and
    // cell_style_chain can find the chain again from the effective properties alone.
    effective.style_id = std::string(*start);
    const std::vector<const oxml::CT_Style*> chain = resolve_table_style_chain(styles, *start);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if ((*it)->table_properties) overlay_table_properties(effective, *(*it)->table_properties);
    }
  }
  // The table's direct properties go last because each overlay overwrites what earlier ones set;
  // laid down before the styles, they would lose to them.
  if (table.properties) overlay_table_properties(effective, *table.properties);
  return effective;
}

std::optional<oxml::CT_TblBorders> table_borders(const oxml::CT_TblPr& effective, const oxml::CT_Styles& styles) {
  if (effective.borders) return effective.borders;
  if (!effective.style_id) return std::nullopt;
  // Reached when the given properties name a style but carry no borders. This walk runs from the
  // start style towards its bases and returns the first set found as it is, without merging edges
  // from further bases.
  for (const oxml::CT_Style* style : resolve_table_style_chain(styles, *effective.style_id)) {
    if (style->table_properties && style->table_properties->borders) return style->table_properties->borders;
  }
  return std::nullopt;
}

TableLookFlags table_look_flags(const std::optional<oxml::CT_TblLook>& look) {
  TableLookFlags flags;
  if (!look) return flags;
  const std::optional<unsigned> bits = look->val ? look_bits(*look->val) : std::nullopt;
  // An explicit flag wins over its bit in val, even when it is false. With neither, or with an
  // unreadable val, the flag is false, which for the two no-band flags leaves banding on. For
  // example, "04A0" is 0x0400 + 0x0080 + 0x0020: first column and first row on, vertical bands
  // off.
  auto flag = [&](const std::optional<bool>& explicit_flag, unsigned bit) {
    if (explicit_flag) return *explicit_flag;
    return bits ? (*bits & bit) != 0 : false;
  };
  flags.first_row = flag(look->first_row, 0x0020);
  flags.last_row = flag(look->last_row, 0x0040);
  flags.first_column = flag(look->first_column, 0x0080);
  flags.last_column = flag(look->last_column, 0x0100);
  flags.no_h_band = flag(look->no_h_band, 0x0200);
  flags.no_v_band = flag(look->no_v_band, 0x0400);
  return flags;
}

// Returns the regions in rising priority, an order cell_style_format relies on, since it lets
// later regions overwrite earlier ones. The top left cell of a larger table with first row and
// first column on, both bandings off and no cnf text gives wholeTable, firstCol, firstRow, nwCell.
// The views refer to string literals, so they stay valid after the call.
std::vector<std::string_view> cell_regions(const TableLookFlags& look, const CellRegionInput& where) {
  // A position set in either the row's or the cell's text counts. For the edge rows and columns
  // below it can only add a region: a '0' does not cancel one that follows from the cell's place
  // and the look.
  auto cnf = [&](std::size_t i) { return cnf_on(where.row_cnf, i) || cnf_on(where.cell_cnf, i); };
  const bool first_row = (where.row == 0 && look.first_row) || cnf(0);
  const bool last_row = (where.row + 1 == where.row_count && look.last_row) || cnf(1);
  const bool first_col = (where.grid_column == 0 && look.first_column) || cnf(2);
  const bool last_col = (where.grid_column + 1 == where.column_count && look.last_column) || cnf(3);
  std::vector<std::string_view> regions{"wholeTable"};
  // A band named by the cnf text takes precedence over the one computed from the row, and applies
  // even when the look turns horizontal bands off. The vertical bands below work the same way.
  if (cnf(6)) {
    regions.push_back("band1Horz");
  } else if (cnf(7)) {
    regions.push_back("band2Horz");
  } else if (!look.no_h_band) {
    regions.push_back(where.row % 2 == 0 ? "band1Horz" : "band2Horz");
  }
  if (cnf(4)) {
    regions.push_back("band1Vert");
  } else if (cnf(5)) {
    regions.push_back("band2Vert");
  } else if (!look.no_v_band) {
    regions.push_back(where.grid_column % 2 == 0 ? "band1Vert" : "band2Vert");
  }
  if (first_col) regions.push_back("firstCol");
  if (last_col) regions.push_back("lastCol");
  if (first_row) regions.push_back("firstRow");
  if (last_row) regions.push_back("lastRow");
  if (cnf(8)) {
    regions.push_back("nwCell");
  } else if (cnf(9)) {
    regions.push_back("neCell");
  } else if (cnf(10)) {
    regions.push_back("swCell");
  } else if (cnf(11)) {
    // Without a corner from the cnf text, a corner needs both its row and its column region. The
    // first row and first column are tested first, so in a table of one row with both row flags
    // on, the cell gets a top corner, never a bottom one.
    regions.push_back("seCell");
  } else if (first_row) {
    if (first_col) {
      regions.push_back("nwCell");
    } else if (last_col) {
      regions.push_back("neCell");
    }
  } else if (last_row) {
    if (first_col) {
      regions.push_back("swCell");
    } else if (last_col) {
      regions.push_back("seCell");
    }
  }
  return regions;
}

// The fallback serves properties that were given no style id. An empty result, when there is no
// default style either, makes cell_style_format return an empty format.
std::vector<const oxml::CT_Style*> cell_style_chain(const oxml::CT_TblPr& effective, const oxml::CT_Styles& styles) {
  if (effective.style_id) return resolve_table_style_chain(styles, *effective.style_id);
  if (const oxml::CT_Style* style = default_table_style(styles)) return resolve_table_style_chain(styles, style->style_id);
  return {};
}

CellStyleFormat cell_style_format(const std::vector<const oxml::CT_Style*>& chain, const TableLookFlags& look,
                                  const CellRegionInput& where) {
  CellStyleFormat format;
  if (chain.empty()) return format;
  const std::vector<std::string_view> regions = cell_regions(look, where);
  // Each style is applied completely, conditional formats included, before the next more derived
  // one. So if a base shades firstRow and the derived style shades the whole table, the derived
  // shading wins in the first row too.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const oxml::CT_Style& style = **it;
    if (style.paragraph_properties) overlay_paragraph(format.paragraph_properties, *style.paragraph_properties);
    if (style.table_properties) {
      if (style.table_properties->borders) merge_table_borders(format.borders, *style.table_properties->borders);
      if (style.table_properties->shading) format.shading = style.table_properties->shading;
    }
    // Regions form the outer loop so that their priority decides, not the order in which the style
    // lists its overrides. Overrides for the same region apply in list order, the later one
    // winning.
    for (std::string_view region : regions) {
      for (const oxml::CT_TblStylePr& conditional : style.table_style_overrides) {
        if (conditional.override_type != region) continue;
        if (conditional.paragraph_properties) {
          overlay_paragraph(format.paragraph_properties, *conditional.paragraph_properties);
        }
        const oxml::CT_TcPr* cell = conditional.cell_properties ? &*conditional.cell_properties : nullptr;
        const oxml::CT_TblPr* table = conditional.table_properties ? &*conditional.table_properties : nullptr;
        // Within one override, cell borders displace the table borders entirely: if the cell part
        // sets only a top edge, the table part's other edges are not used. Shading is chosen
        // separately below, so borders may come from the cell part and shading from the table
        // part.
        if (cell && cell->borders) {
          merge_table_borders(format.borders, *cell->borders);
        } else if (table && table->borders) {
          merge_table_borders(format.borders, *table->borders);
        }
        if (cell && cell->shading) {
          format.shading = cell->shading;
        } else if (table && table->shading) {
          format.shading = table->shading;
        }
      }
    }
  }
  return format;
}

}  // namespace tavro::layout
