// Tests of read_property_as_captured_into (src/oxml/properties/detail/property_fragment.h):
// a container read straight from a part's reader must come out as capturing it and
// reading the copy does, with the same record, the same first fault and the reader left
// at the same place.
#include "oxml/properties/detail/property_fragment.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"
#include "xml/capture.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace property_as_captured_test {

constexpr std::string_view kOpen = "<w:r xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";

// What one reading gave: the record or the fault, and what the reader met next.
template <class Record>
struct Outcome {
  std::optional<Record> record;
  std::string fault;
  size_t offset = 0;
  std::string next;  // the next event's name or kind, or the reader's fault
};

template <class Record>
bool operator==(const Outcome<Record>& a, const Outcome<Record>& b) {
  return a.record == b.record && a.fault == b.fault && a.offset == b.offset && a.next == b.next;
}

// Reads `part` up to its second start tag (the container, inside the w:r root) and
// reads the container with `read`.
template <class Record, class Read>
Outcome<Record> read_part(std::string_view part, Read read) {
  xml::Reader reader(part);
  auto root = reader.next();
  EXPECT_TRUE(root && root->is_start());
  auto tag = reader.next();
  EXPECT_TRUE(tag && tag->is_start()) << part;
  Outcome<Record> out;
  Result<Record, xml::OxmlError> r = read(reader, *tag);
  if (r) {
    out.record = std::move(*r);
  } else {
    out.fault = r.error().to_string();
  }
  out.offset = reader.offset();
  auto next = reader.next();
  out.next = !next ? xml::error_text(next.error()) : next->is_eof() ? "eof" : std::string(next->name);
  return out;
}

template <class Record, class ReadChildren>
void expect_same_reading(std::string_view children, ReadChildren read_children) {
  const std::string part = std::string(kOpen) + std::string(children);
  const WordPrefixScope scope{"w"};
  const auto in_place = read_part<Record>(part, [&](xml::Reader& reader, const xml::Event& tag) {
    EXPECT_TRUE(detail::reads_as_captured_copy(reader.settings()));
    return detail::read_record_in_place<Record>([&](Record& record) {
      return detail::read_property_as_captured_into<Record>(record, reader, tag, scope, {}, read_children);
    });
  });
  const auto captured =
      read_part<Record>(part, [&](xml::Reader& reader, const xml::Event& tag) -> Result<Record, xml::OxmlError> {
        TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader, tag));
        return detail::parse_property_fragment<Record>(bytes, scope, {}, read_children);
      });
  EXPECT_TRUE(in_place == captured) << children << "\n in place: " << in_place.fault << " @" << in_place.offset
                                    << " then " << in_place.next << "\n captured: " << captured.fault << " @"
                                    << captured.offset << " then " << captured.next;
}

TEST(PropertyAsCaptured, RunPropertiesReadAsTheirCopy) {
  for (std::string_view children : {
           "<w:rPr><w:b/><w:sz w:val=\"24\"/></w:rPr><w:t>x</w:t></w:r>",
           // The container's own declarations and another prefix for the Word namespace.
           "<w:rPr xmlns:v=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" w:x=\"1\">"
           "<v:i/><w:color w:val=\"FF0000\"/></w:rPr></w:r>",
           // Kept children with blanks, references, markup of every kind, and end tags
           // that the capture writes in a form of its own.
           "<w:rPr> <x:k xmlns:x=\"urn:x\">  a &amp; b &#x41; <x:n a=\"&lt;\"/> </x:k>\n"
           "<!-- c --><?pi x?><![CDATA[ q ]]><w:rFonts w:ascii=\"A\"></w:rFonts ><w:b/></w:rPr ></w:r>",
           "<w:rPr><w:rPrChange w:id=\"1\" w:author=\"a\"><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr></w:r>",
           // A reading fault, then a fault of the reader later in the element: the
           // capture meets the reader's first.
           "<w:rPr><w:sz w:val=\"x\"/><w:b></w:i></w:rPr></w:r>",
           "<w:rPr><w:sz w:val=\"x\"/><w:b w:val=\"1\"/></w:rPr><w:t>after</w:t></w:r>",
           "<w:rPr><w:sz w:val=\"x\"/></w:rPr></w:r>",
           "<w:rPr><w:b/><w:i></w:rPr></w:r>",
           "<w:rPr><w:b/>< w:i/></w:rPr></w:r>",
           // The end of input inside the element, after a reading fault or not.
           "<w:rPr><w:b/>",
           "<w:rPr><w:sz w:val=\"x\"/><w:b/>",
           "<w:rPr><w:rPr><w:b/></w:rPr><w:i/></w:rPr></w:r>",
       })
    expect_same_reading<CT_RPr>(children, read_run_properties_into);
}

TEST(PropertyAsCaptured, ParagraphPropertiesReadAsTheirCopy) {
  for (std::string_view children : {
           "<w:pPr><w:jc w:val=\"center\"/><w:rPr><w:b/></w:rPr></w:pPr></w:r>",
           "<w:pPr><w:spacing w:before=\"12.5\"/><w:rPr><w:b></w:i></w:rPr></w:pPr></w:r>",
           "<w:pPr><w:rPr><w:sz w:val=\"x\"/></w:rPr><w:jc w:val=\"left\"/></w:pPr></w:r>",
           "<w:pPr><w:rPr><w:sz w:val=\"x\"/><w:b/></w:rPr><w:jc w:val=\"left\"/></w:pPr><w:z/></w:r>",
           "<w:pPr><w:rPr><w:sz w:val=\"x\"/><w:b></w:rPr></w:pPr></w:r>",
           "<w:pPr xmlns:q=\"urn:q\" q:a=\"1\"><q:x>t</q:x><w:numPr><w:ilvl w:val=\"1\"/></w:numPr></w:pPr></w:r>",
           // Tab stops keep their children's source as it stands, which the capture
           // rewrites here; and the end of input inside one.
           "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"><x:y xmlns:x=\"urn:x\">a</x:y ></w:tab>"
           "<x:z xmlns:x=\"urn:x\"></x:z ></w:tabs></w:pPr></w:r>",
           "<w:pPr><w:tabs><x:z xmlns:x=\"urn:x\"><x:q></x:q >",
       })
    expect_same_reading<CT_PPr>(children, read_paragraph_properties_into);
}

TEST(PropertyAsCaptured, OnlyTheCopysSettingsReadInPlace) {
  xml::ReaderSettings settings;
  EXPECT_TRUE(detail::reads_as_captured_copy(settings));
  settings.skip_bom = false;
  EXPECT_TRUE(detail::reads_as_captured_copy(settings));
  EXPECT_FALSE(detail::reads_as_captured_copy(xml::ReaderSettings::trimming()));
  settings = {};
  settings.check_end_names = false;
  EXPECT_FALSE(detail::reads_as_captured_copy(settings));
  settings = {};
  settings.expand_empty_elements = true;
  EXPECT_FALSE(detail::reads_as_captured_copy(settings));
  detail::ReadAsCapturedOff off;  // the checks' switch
  EXPECT_FALSE(detail::reads_as_captured_copy(xml::ReaderSettings{}));
}

}  // namespace property_as_captured_test
}  // namespace tavro::oxml
