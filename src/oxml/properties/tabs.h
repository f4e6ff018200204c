// CT_Tabs and CT_TabStop, the tab list of `w:tabs`, and its reader.
// Tested by tests/cpp/oxml/properties/tabs_test.cpp.
//
// Direct `w:tab` children are modelled; every other child is kept whole as a completed
// fragment positioned before the tab stop it preceded, and a `w:tab` with content keeps
// its source beside its model (`raw_xml`). Nesting inside `w:tabs` is bounded by
// kMaxTabXmlDepth open elements. One pass: linear in the size of the element.
#ifndef TAVRO_OXML_PROPERTIES_TABS_H_
#define TAVRO_OXML_PROPERTIES_TABS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/measurement.h"
#include "oxml/common/property_values.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

// More open elements than this inside `w:tabs` fail the read ("tab XML depth exceeds 64").
inline constexpr size_t kMaxTabXmlDepth = 64;

enum class ST_TabJc : uint8_t { Left, Center, Right, Decimal, Bar, Clear, Num };
enum class ST_TabLeader : uint8_t { None, Dot, Hyphen, Underscore, Heavy, MiddleDot };

std::string_view st_tab_jc_token(ST_TabJc v);
std::string_view st_tab_leader_token(ST_TabLeader v);

struct CT_TabStop {
  static constexpr std::string_view kXmlName = "w:tab";

  ST_TabJc val = ST_TabJc::Left;
  Twips pos;
  std::optional<ST_TabLeader> leader;
  std::optional<size_t> source_occurrence;  // tab stops read before it in the same list
  std::optional<std::string> val_token;     // last w:val as written when it is not the token
                                            // of `val`: outside the list (val unchanged) or
                                            // "start"/"end"; whoever sets val clears it
  std::optional<std::string> leader_token;  // last w:leader outside the list, as written
  std::vector<ExtraAttribute> extra_attributes;  // attributes without a field
  std::optional<std::string> raw_xml;       // the element as read when written with a start
                                            // tag and content; the writer puts it back
                                            // while the stop is unchanged
  bool val_absent = false;                  // read without w:val / w:pos: each is left out
  bool pos_absent = false;                  // while it still holds what its absence gives
                                            // (Left, 0), rather than added
  WrittenMeasures written_pos;              // w:pos as written when it had a unit (key 0)

  friend bool operator==(const CT_TabStop&, const CT_TabStop&) = default;
};

// Where a retained child of `w:tabs` goes back: before the tab stop with this index in
// the list (the list's length: after the last).
struct TabsChildPosition {
  size_t before_tab = 0;
  friend bool operator==(const TabsChildPosition&, const TabsChildPosition&) = default;
};

struct CT_Tabs {
  static constexpr std::string_view kXmlName = "w:tabs";

  std::vector<CT_TabStop> tabs;
  std::vector<std::string> extra_xml;  // retained children, completed fragments
  std::vector<TabsChildPosition> extra_xml_positions;  // one per fragment
  std::vector<ExtraAttribute> attributes;  // attributes of the w:tabs tag itself

  friend bool operator==(const CT_Tabs&, const CT_Tabs&) = default;
};

// Reads the attributes of one w:tab (source_occurrence left absent). Fails with XmlAttr,
// Xml, Utf8, ParseInt (w:pos not signed 32-bit).
[[nodiscard]] Result<CT_TabStop, xml::OxmlError> read_tab_stop(std::string_view tag,
                                                             const WordPrefixScope& prefixes,
                                                             const std::vector<NamespaceBinding>& bindings);

// Reads the children of a `w:tabs` whose start tag the reader has just delivered, up to
// its end tag or the end of input. Fails with InvalidValue "tab XML depth exceeds 64"
// when a start tag is met with 64 elements open, and with the errors of read_tab_stop,
// of the reader and of fragment completion.
[[nodiscard]] Result<CT_Tabs, xml::OxmlError> read_tab_list(xml::Reader& reader,
                                                          const WordPrefixScope& prefixes,
                                                          const std::vector<NamespaceBinding>& bindings);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_PROPERTIES_TABS_H_
