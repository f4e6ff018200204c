#include "layout/cache/retained_header_footers.h"

#include <gtest/gtest.h>

#include <string>

#include "oxml/header_footer/header_footer_part.h"

namespace retained_header_footers_test {

using namespace tavro;
using namespace tavro::layout;

constexpr const char* kMain = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

TEST(RetainedHeaderFooters, WatermarkFragmentsByTheirNamespace) {
  const oxml::RootAttributeList none;
  const oxml::RootAttributeList v_is_main{{"xmlns:v", kMain}};
  const oxml::RootAttributeList main_elsewhere{{"xmlns:x", kMain}};
  const std::string main = kMain;
  struct Case {
    const char* name;
    std::string fragment;
    const oxml::RootAttributeList* declarations;
    bool watermark;
  };
  const Case cases[] = {
      {"w prefix, bound by the part", "<w:pict><v:shape/></w:pict>", &none, true},
      {"leading white space", " \r\n\t<w:pict/>", &none, true},
      {"w prefix, the main namespace bound elsewhere too", "<w:pict/>", &main_elsewhere, false},
      {"v prefix, undeclared", "<v:pict/>", &none, false},
      {"v prefix, the part binds it to the main namespace", "<v:pict/>", &v_is_main, true},
      {"v prefix, bound by the element", "<v:pict xmlns:v=\"" + main + "\"/>", &none, true},
      {"w prefix, bound by the element to another namespace", "<w:pict xmlns:w=\"urn:other\"/>", &none, false},
      {"the first declaration decides", "<w:pict xmlns:w=\"" + main + "\" xmlns:w=\"urn:other\">", &none, true},
      {"no prefix, no declaration", "<pict/>", &none, false},
      {"no prefix, declared", "<pict xmlns='" + main + "'/>", &none, true},
      {"another element", "<w:drawing/>", &none, false},
      {"a malformed attribute ends the scan", "<w:pict style=oops xmlns:w=\"urn:other\"/>", &none, true},
      {"a name that never ends", "<w:pict", &none, false},
      {"not an element", "text", &none, false},
      {"empty", "", &none, false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_vml_watermark_fragment(c.fragment, *c.declarations), c.watermark) << c.name;
}

oxml::CT_HdrFtr retained_part(const std::string& body) {
  auto part = oxml::read_header_footer_part(
      std::string("<w:hdr xmlns:w=\"") + kMain +
      "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + body + "</w:hdr>");
  EXPECT_TRUE(part);
  return part ? *part : oxml::CT_HdrFtr{};
}

TEST(RetainedHeaderFooters, PartsThatMayBeKept) {
  const std::string watermark =
      "<w:r><w:pict><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" style=\"width:100pt;height:50pt\">"
      "<v:textpath string=\"DRAFT\"/></v:shape></w:pict></w:r>";
  struct Case {
    const char* name;
    std::string body;
    bool retainable;
  };
  const Case cases[] = {
      {"plain text", "<w:p><w:r><w:t>head</w:t></w:r></w:p>", true},
      {"a watermark beside the text", "<w:p>" + watermark + "<w:r><w:t>head</w:t></w:r></w:p>", true},
      {"two watermarks", "<w:p>" + watermark + "</w:p><w:p>" + watermark + "</w:p>", true},
      {"a page number", "<w:p><w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>", false},
      {"a footnote reference", "<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>", false},
      {"a picture that is no watermark", "<w:p><w:r><w:pict><v:rect xmlns:v=\"urn:schemas-microsoft-com:vml\"/>"
                                         "</w:pict></w:r></w:p>",
       false},
      {"a table", "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>", false},
      {"a bookmark", "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:bookmarkEnd w:id=\"1\"/></w:p>", false},
  };
  for (const Case& c : cases) {
    const oxml::CT_HdrFtr part = retained_part(c.body);
    EXPECT_EQ(header_footer_part_is_retainable(part), c.retainable) << c.name << ": " << part.watermarks.size();
  }
}

}  // namespace retained_header_footers_test
