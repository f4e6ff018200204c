// Tests of src/document/toc/paragraph_run_locators.cpp.
#include "document/toc/paragraph_run_locators.h"

#include <gtest/gtest.h>

#include <string>

#include "document/stories/accepted_text.h"
#include "document/toc/toc_field_scope.h"
#include "oxml/body/document_part.h"

#include "toc_test_xml.h"

namespace tavro::document {
namespace paragraph_run_locators_test {

using toc_test::chr;
using toc_test::instr;
using toc_test::run;

// "text@kind/container/ordinal/occurrence" per run, '-' for no container.
std::string locator_dump(std::string_view content) {
  // The content is wrapped in one paragraph and one body and read by the real body reader, so the
  // locators are computed from the same model that callers work on.
  auto parsed = oxml::read_document_part(toc_test::body(toc_test::para(content)));
  EXPECT_TRUE(parsed) << parsed.error().to_string();
  if (!parsed) return "";
  // The wrapped paragraph is the first body item. std::get throws if that item were of another
  // type.
  const auto& paragraph = std::get<oxml::CT_P>(parsed->body.items.front());
  std::string out;
  // Runs are printed in the order in which they are collected, so the expected strings check that
  // order as well as the numbers.
  for (const TocRunLocator& r : collect_paragraph_run_locators(paragraph)) {
    const StoryRunLocator& l = r.locator;
    if (!out.empty()) out += ' ';
    out += accepted_run_text(r.run->content) + "@" + std::to_string(l.container_kind) + "/" +
           (l.container ? std::to_string(*l.container) : std::string("-")) + "/" + std::to_string(l.run_ordinal) +
           "/" + std::to_string(l.occurrence);
  }
  return out;
}

TEST(ParagraphRunLocators, OrdinalsCountTheRunsOfTheXml) {
  // The field takes five runs in the XML: begin, instruction, separate, result and end. The dump
  // shows a single run for it, the one with the text Ann.
  const std::string author = chr("begin") + instr(" AUTHOR ") + chr("separate") + run("Ann") + chr("end");
  const std::string inserted = "<w:ins w:id=\"5\" w:author=\"a\"><w:r><w:t>i1</w:t></w:r><w:r><w:t>i2</w:t></w:r></w:ins>";
  const std::string control = "<w:sdt><w:sdtContent><w:r><w:t>c</w:t></w:r></w:sdtContent></w:sdt>";
  const std::string deleted = "<w:del w:id=\"6\" w:author=\"a\"><w:r><w:delText>gone</w:delText></w:r></w:del>";
  const std::string link = "<w:hyperlink w:anchor=\"x\">" + run("h") + "</w:hyperlink>";
  struct Case {
    const char* what;
    std::string content;
    std::string dump;
  };
  // In the dumps kind 2 marks a direct run and kind 1 a wrapped one. Ann gets ordinal 1 and b gets
  // 1 + 5 = 6, since all five runs of the field count in the XML. Wrapped runs do not move the
  // ordinal: i1 and i2 share ordinal 1 with the b behind them and differ only in their occurrence,
  // 0 and 1. Without an end marker nothing is folded, so each of the field's runs keeps its own
  // place.
  const Case cases[] = {
      {"direct runs count one each", run("a") + run("b"), "a@2/-/0/0 b@2/-/1/0"},
      {"a paired complex field moves the ordinal by its five runs", run("a") + author + run("b"),
       "a@2/-/0/0 Ann@2/-/1/0 b@2/-/6/0"},
      {"hyperlink runs are direct", run("a") + link + run("b"), "a@2/-/0/0 h@2/-/1/0 b@2/-/2/0"},
      {"wrapped runs take the next direct run's ordinal; deleted text takes no part",
       run("a") + inserted + run("b") + control + deleted + run("z"),
       "a@2/-/0/0 i1@1/0/1/0 i2@1/0/1/1 b@2/-/1/0 c@1/0/2/0 z@2/-/2/0"},
      {"unpaired field characters keep one run each", chr("begin") + instr("TOC") + chr("separate") + run("r"),
       "@2/-/0/0 @2/-/1/0 @2/-/2/0 r@2/-/3/0"},
  };
  for (const Case& c : cases) EXPECT_EQ(locator_dump(c.content), c.dump) << c.what;
}

// The order checked here is run 4, the place behind it, the wrapper at 5, then run 5. The place
// behind run 4 carries ordinal 5, so the kind must break the tie among the three locators that
// share that ordinal.
TEST(ParagraphRunLocators, OrderRunsAsTheScopeLocators) {
  const StoryRunLocator behind_4{kBehindDirectRun, std::nullopt, 5, 0};  // just behind direct run 4
  const StoryRunLocator run_5{kDirectRun, std::nullopt, 5, 0};
  const StoryRunLocator run_4{kDirectRun, std::nullopt, 4, 0};
  const StoryRunLocator wrapped_at_5{kWrapperRun, 0, 5, 0};
  EXPECT_TRUE(toc_locator_before(run_4, behind_4));
  // These two are the reverse questions: nothing anchored at ordinal 5 may sort before the place
  // just behind run 4, or a run after a marker would be taken for one before it.
  EXPECT_FALSE(toc_locator_before(run_5, behind_4));
  EXPECT_FALSE(toc_locator_before(wrapped_at_5, behind_4));
  EXPECT_TRUE(toc_locator_before(wrapped_at_5, run_5));  // a wrapper stands before the run it is anchored at
}

}  // namespace paragraph_run_locators_test
}  // namespace tavro::document
