// CT_TblWidth, the width of a table, a cell or an indent (`w:tblW`, `w:tcW`, `w:tblInd`),
// and the measurement parser that the table property readers share.
// Tested by tests/cpp/oxml/table/table_width_test.cpp.
//
// Widths are read from the attributes of an empty-element or start tag (name and
// attributes as written); nothing here advances a reader. Attribute values are decoded
// (entity and character references expanded). Attributes the model does not name are
// kept in `extra_attributes` so that a save writes them back. Linear in the tag.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_TblWidth w, read_table_width("w:tblW w:w=\"5000\" w:type=\"pct\"", {"w"}, {}));
//   w.w == 5000 && w.width_type == "pct"
#ifndef TAVRO_OXML_TABLE_TABLE_WIDTH_H_
#define TAVRO_OXML_TABLE_TABLE_WIDTH_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/property_values.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// A w:w written with a unit or a percent sign ("2.5cm", "50%"), with what it was read
// as. The writer writes the text back while the width still holds both values, and
// the plain number once either changed.
struct WrittenTableWidth {
  std::string text;        // w:w as written, decoded
  int32_t w = 0;           // what it was read as
  std::string width_type;  // the w:type beside it
  friend bool operator==(const WrittenTableWidth&, const WrittenTableWidth&) = default;
};

struct CT_TblWidth {
  int32_t w = 0;                    // w:w read as a measurement; 0 when absent
  std::string width_type = "dxa";   // w:type as written ("dxa", "pct", "auto", "nil", any text)
  std::vector<ExtraAttribute> extra_attributes;  // attributes the model does not name
  std::optional<WrittenTableWidth> written;      // set when w:w has a unit or a percent sign
  // Which of w:w and w:type the tag lacked: the writer leaves each out while it still
  // holds the value its absence gives (0, "dxa"), rather than add what was not there.
  bool w_absent = false;
  bool type_absent = false;

  friend bool operator==(const CT_TblWidth&, const CT_TblWidth&) = default;
};

// A table measurement: an optional sign and digits, in signed 32-bit range, optionally
// followed by a "." and zeros only ("1440.00" is 1440); or a number with a unit or a
// percent sign, read by parse_measurement_or_percent (oxml/common/measurement.h: twips,
// or fiftieths of a percent for "50%"), with its errors. Fails with InvalidValue
// "unsupported table measurement: {text}" when the first "." of a plain number stands
// first or last or is followed by anything but zeros, and "invalid table measurement:
// {text}" when the part before it is no signed 32-bit decimal number ("", overflow).
[[nodiscard]] Result<int32_t, xml::OxmlError> parse_table_measurement(std::string_view text);

// Reads w:w and w:type (Word-prefixed; the last occurrence wins), keeping a w:w with a
// unit or a percent sign as written (`written`). Every attribute value
// must decode. Fails with XmlAttr (malformed or repeated attribute), Xml/Utf8 (a value
// that does not decode), and the measurement errors of w:w.
[[nodiscard]] Result<CT_TblWidth, xml::OxmlError> read_table_width(std::string_view tag, const WordPrefixScope& scope,
                                                                   const std::vector<NamespaceBinding>& bindings);

// The first Word-prefixed w of an edge of a cell-margin set, as a measurement; nothing
// when the tag has none. The type is not read here (the caller keeps it). Fails with
// XmlAttr, Xml/Utf8 for the w value, and the measurement errors.
[[nodiscard]] Result<std::optional<Twips>, xml::OxmlError> read_margin_edge_width(std::string_view tag,
                                                                                  const WordPrefixScope& scope);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_TABLE_WIDTH_H_
