// CT_TblLook, the conditional-formatting switches of a table (`w:tblLook`), read from the
// attributes of its tag. Tested by tests/cpp/oxml/table/table_look_test.cpp.
//
// The look is read leniently: a malformed attribute ends the reading of attributes
// without an error (what was read stays), a repeated one overwrites the earlier value,
// and a flag whose value is no on/off token is absent. So that a save loses nothing,
// such a value and every attribute the model does not name are kept in
// `extra_attributes`. Linear in the tag.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_TblLook look,
//                          read_table_look("w:tblLook w:val=\"04A0\" w:firstRow=\"1\"", {"w"}, {}));
//   *look.first_row == true && *look.val == "04A0"
#ifndef TAVRO_OXML_TABLE_TABLE_LOOK_H_
#define TAVRO_OXML_TABLE_TABLE_LOOK_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/retained_child.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

struct CT_TblLook {
  static constexpr std::string_view kXmlName = "w:tblLook";

  std::optional<std::string> val;   // w:val as written (a hexadecimal bit mask)
  std::optional<bool> first_row;    // w:firstRow
  std::optional<bool> last_row;     // w:lastRow
  std::optional<bool> first_column; // w:firstColumn
  std::optional<bool> last_column;  // w:lastColumn
  std::optional<bool> no_h_band;    // w:noHBand
  std::optional<bool> no_v_band;    // w:noVBand
  std::vector<ExtraAttribute> extra_attributes;  // unnamed attributes, and flags whose value
                                                 // is no on/off token, as written

  friend bool operator==(const CT_TblLook&, const CT_TblLook&) = default;
};

// True for exactly "1", "on", "true"; false for "0", "off", "false"; nothing otherwise
// (case-sensitive, no trimming): the common parse_on_off_token.
std::optional<bool> parse_table_look_on_off(std::string_view token);

// Reads the attributes of a w:tblLook tag. Fails with Xml/Utf8 for a value that does not
// decode, whatever the attribute; never with XmlAttr.
[[nodiscard]] Result<CT_TblLook, xml::OxmlError> read_table_look(std::string_view tag, const WordPrefixScope& scope,
                                                                 const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_TABLE_TABLE_LOOK_H_
