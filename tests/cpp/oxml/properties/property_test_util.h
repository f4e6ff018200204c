// Helpers shared by the property reader tests: reading a container from a literal and
// a compact dump of retained children.
#ifndef TAVRO_TESTS_OXML_PROPERTIES_PROPERTY_TEST_UTIL_H_
#define TAVRO_TESTS_OXML_PROPERTIES_PROPERTY_TEST_UTIL_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "xml/capture.h"
#include "xml/reader.h"

#include "oxml/common/detail/quick_tag_scan.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/common/retained_child.h"
#include "oxml/properties/run_properties.h"
#include "oxml/section/section_properties.h"

namespace tavro::oxml::testing {

inline constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// "<w:rPr>" + children + "</w:rPr>" read with the Word prefix list {"w"}.
Result<CT_RPr, xml::OxmlError> rpr_of(std::string_view children);
Result<CT_PPr, xml::OxmlError> ppr_of(std::string_view children);
// "<w:sectPr>" + children + "</w:sectPr>" inside a w:body that binds w and r, read as the
// body reader does: scope and bindings built down from the top.
Result<CT_SectPr, xml::OxmlError> sect_of(std::string_view children);
// The same over a whole given text: the first start tag with local name sectPr is read.
Result<CT_SectPr, xml::OxmlError> sect_from(std::string_view xml);

// "slot:occurrence[L|S]=fragment" per retained child, joined by " | " (L: live copy,
// S: superseded copy).
std::string dump_retained(const std::vector<std::string>& fragments,
                          const std::vector<RetainedChildPosition>& positions);
std::string dump_positions(const CT_SectPr& s);

// Reads each of `children` inside the container `name` ("w:rPr"), written bare, with
// blanks after its name, declaring ww (for the Word namespace) and x, and with an
// attribute and the declaration of w, and the container empty, with `parse` (a reader of
// a fragment, as parse_run_properties_fragment) twice: with the thread's tag memo and
// quick scan on, and with both off, where every attribute is read by the exact walk.
// Both give the same record, or the same first fault. For readers whose shortcuts use
// the memo's plain readings.
template <class Parse>
void expect_read_alike_without_the_memo(std::string_view name, const std::vector<std::string>& children,
                                        Parse&& parse) {
  const std::string n(name);
  const std::string w = "xmlns:w=\"" + std::string(kW) + "\"";
  const std::vector<std::string> opens = {"<" + n + ">", "<" + n + " >", "<" + n + "\n\t>",
                                          "<" + n + " xmlns:ww=\"" + std::string(kW) + "\" xmlns:x=\"urn:x\">",
                                          "<" + n + " w:rsidR=\"1\" " + w + ">"};
  std::vector<std::string> parts = {"<" + n + " />", "<" + n + " x:a=\"1\"/>"};
  for (const std::string& c : children)
    for (const std::string& open : opens) parts.push_back(open + c + "</" + n + ">");
  for (const std::string& xml : parts) {
    SCOPED_TRACE(xml);
    const auto quick = parse(xml);
    detail::TagAttributeMemo::Off no_memo;
    detail::QuickTagScanOff no_scan;
    const auto exact = parse(xml);
    ASSERT_EQ(quick.ok(), exact.ok());
    if (quick) {
      EXPECT_TRUE(*quick == *exact);
    } else {
      EXPECT_EQ(quick.error().to_string(), exact.error().to_string());
    }
  }
}

// Reads the first child of `parent_xml`'s root both ways: captured from a trimming reader
// and parsed from the copy, and straight from a second such reader with `direct`. The
// records must be equal and both readers must stand at the same event afterwards.
template <class Record, class Direct, class Parse>
void expect_direct_read_equals_captured(const std::string& parent_xml, Direct&& direct, Parse&& parse) {
  xml::Reader captured(parent_xml, xml::ReaderSettings::trimming());
  xml::Reader straight(parent_xml, xml::ReaderSettings::trimming());
  auto tag_of = [](xml::Reader& r) -> std::optional<xml::Event> {
    if (!r.next()) return std::nullopt;
    for (;;) {
      auto ev = r.next();
      if (!ev) return std::nullopt;
      if (ev->is_tag() || ev->is_eof()) return *ev;
    }
  };
  std::optional<xml::Event> a = tag_of(captured);
  std::optional<xml::Event> b = tag_of(straight);
  ASSERT_TRUE(a && b && a->is_tag()) << parent_xml;
  Result<Record, xml::OxmlError> from_copy = Err(xml::OxmlError::invalid_value("not read"));
  if (a->is_start()) {
    auto raw = xml::capture_element_as_raw_xml(captured, *a);
    ASSERT_TRUE(raw) << parent_xml;
    from_copy = parse(*raw);
  } else {
    from_copy = parse(xml::serialize_empty_element(a->content));
  }
  Result<Record, xml::OxmlError> from_reader = direct(straight, *b);
  ASSERT_EQ(from_copy.ok(), from_reader.ok()) << parent_xml;
  if (!from_copy.ok()) {
    EXPECT_EQ(from_copy.error().kind(), from_reader.error().kind()) << parent_xml;
    return;
  }
  EXPECT_EQ(*from_copy, *from_reader) << parent_xml;
  auto next_a = captured.next();
  auto next_b = straight.next();
  ASSERT_TRUE(next_a && next_b) << parent_xml;
  EXPECT_EQ(next_a->kind, next_b->kind) << parent_xml;
  EXPECT_EQ(next_a->begin, next_b->begin) << parent_xml;
}

}  // namespace tavro::oxml::testing

#endif  // TAVRO_TESTS_OXML_PROPERTIES_PROPERTY_TEST_UTIL_H_
