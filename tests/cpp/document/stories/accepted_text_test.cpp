#include "document/stories/accepted_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/box.h"
#include "core/str_cat.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/field/field.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/reader.h"

namespace tavro::document {
namespace accepted_text_test {

constexpr std::string_view kAuthor = "w:author=\"a\"";

// The accepted text of `<w:p>inner</w:p>` read as the body reader reads it.
std::string text_of(std::string_view inner) {
  const std::string bytes = str_cat({"<w:p xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">",
                                     inner, "</w:p>"});
  xml::Reader reader(bytes);
  auto start = reader.next();
  if (!start) return "read failed";
  auto scope = oxml::extend_namespace_scope(start->content, {});
  if (!scope) return "scope failed";
  auto paragraph = oxml::read_paragraph(reader, *scope);
  if (!paragraph) return "paragraph failed: " + paragraph.error().to_string();
  return accepted_paragraph_text(*paragraph);
}

std::string change(std::string_view name, int id, std::string_view content) {
  return str_cat({"<w:", name, " w:id=\"", std::to_string(id), "\" ", kAuthor, ">", content, "</w:", name, ">"});
}

std::string run(std::string_view text) { return str_cat({"<w:r><w:t xml:space=\"preserve\">", text, "</w:t></w:r>"}); }

TEST(AcceptedParagraphText, KeepsInsertionsAndDropsDeletions) {
  const struct {
    std::string inner;
    std::string expected;
  } cases[] = {
      {str_cat({run("a"), "<w:r><w:tab/><w:t>b</w:t><w:br w:type=\"page\"/><w:delText>x</w:delText></w:r>"}),
       "a\tb\n"},
      {str_cat({run("a"), change("ins", 1, run("+")), change("del", 2, "<w:r><w:delText>-</w:delText></w:r>"),
                change("moveFrom", 3, run("m")), run("b"), change("moveTo", 4, run("m"))}),
       "a+bm"},
      // Changes nest: an insertion inside a deletion is gone with it, a deletion inside
      // an insertion takes its own part only.
      {change("del", 1, change("ins", 2, run("x"))), ""},
      {change("ins", 1, str_cat({run("a"), change("del", 2, "<w:r><w:delText>x</w:delText></w:r>"), run("b")})),
       "ab"},
      // Inside a hyperlink, and inside an inline content control, at their places.
      {str_cat({run("a"), "<w:hyperlink w:anchor=\"h\">", run("b"), change("ins", 1, run("c")), "</w:hyperlink>",
                run("d")}),
       "abcd"},
      {str_cat({run("a"), "<w:sdt><w:sdtContent>", run("b"), change("ins", 1, run("c")),
                change("del", 2, "<w:r><w:delText>x</w:delText></w:r>"), "</w:sdtContent></w:sdt>", run("d")}),
       "abcd"},
      // A simple field shows its result, as a complex one does.
      {"<w:fldSimple w:instr=\"DATE\"><w:r><w:t>today</w:t></w:r></w:fldSimple>", "today"},
      {str_cat({"<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>",
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>", run("3"),
                "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"}),
       "3"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_of(c.inner), c.expected) << c.inner;

  // A field made in memory shows nothing, whatever its result says.
  oxml::Field made;
  made.cached_result = "made";
  oxml::RunContentList made_content;
  made_content.emplace_back(Box<oxml::Field>(std::move(made)));
  EXPECT_EQ(accepted_run_text(made_content), "");
}

}  // namespace accepted_text_test
}  // namespace tavro::document
