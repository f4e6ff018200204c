// Tests src/oxml/body/detail/child_scope.h against extend_namespace_scope, which it
// stands for.
#include "oxml/body/detail/child_scope.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/str_cat.h"
#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/start_tag_reading.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace child_scope_test {

xml::Event tag_event(std::string_view content) {
  xml::Event ev;
  ev.kind = xml::EventKind::Start;
  ev.content = content;
  size_t name = 0;
  while (name < content.size() && !xml::is_xml_space(content[name])) ++name;
  ev.name = content.substr(0, name);
  return ev;
}

// Every form gives what extend_namespace_scope gives: the same entries or the same
// error, and a bare name its parent's list, shared. The kept attributes read after it
// with the same reading are the ones read without a reading.
TEST(ChildScope, AgreesWithExtendingTheScope) {
  const std::string w_decl = str_cat({"xmlns:w=\"", kWordMainNamespace, "\""});
  const std::string declaring = str_cat({"w:p ", w_decl});
  const std::string_view tags[] = {
      "w:tcPr", "w:p", "", "w:p=\"x\"", "w:p\t", "w:p w:rsidR=\"00AB\"", "w:p xmlns:x=\"urn:x\"", declaring,
      "w:p a=\"1\" a=\"2\"", "w:p a", "w:p xmlns:q=\"\"",
  };
  const WordPrefixScope parents[] = {{}, {"w"}, {make_binding_record("w", std::string(kWordMainNamespace)), "w"}};
  for (const bool memo_on : {true, false}) {
    std::optional<detail::TagAttributeMemo::Off> off;
    if (!memo_on) off.emplace();
    for (const WordPrefixScope& parent : parents) {
      for (std::string_view tag : tags) {
        SCOPED_TRACE(str_cat({"[", tag, "] memo ", memo_on ? "on" : "off"}));
        const xml::Event ev = tag_event(tag);
        auto expected = extend_namespace_scope(tag, parent);
        detail::StartTagReading reading;
        auto with_reading = detail::child_scope(ev, parent, reading);
        auto plain = detail::child_scope(ev, parent);
        auto from_content = detail::bare_or_extended_scope_of(parent)(tag);
        for (const auto* got : {&with_reading, &plain, &from_content}) {
          ASSERT_EQ(got->ok(), expected.ok());
          if (!expected.ok()) {
            EXPECT_EQ(got->error().to_string(), expected.error().to_string());
            continue;
          }
          EXPECT_EQ(got->value().entries(), expected->entries());
          EXPECT_EQ(got->value().shares_entries_with(parent), expected->shares_entries_with(parent));
        }
        if (!expected.ok()) continue;
        auto kept = collect_start_tag_attribute_list(tag, *with_reading, {}, reading);
        auto kept_plain = collect_start_tag_attribute_list(tag, *expected, {});
        ASSERT_EQ(kept.ok(), kept_plain.ok());
        if (kept.ok()) {
          EXPECT_EQ(*kept, *kept_plain);
        }
      }
    }
  }
}

// A reading noted for one tag is not taken up for a bare name read after it.
TEST(ChildScope, ABareNameClearsTheReading) {
  const WordPrefixScope w{"w"};
  detail::StartTagReading reading;
  const std::string_view first = "w:p w:rsidR=\"00AB\"";
  ASSERT_TRUE(detail::child_scope(tag_event(first), w, reading).ok());
  ASSERT_NE(reading.plain_hit(first), nullptr);
  ASSERT_TRUE(detail::child_scope(tag_event("w:tcPr"), w, reading).ok());
  EXPECT_EQ(reading.plain_hit(first), nullptr);
}

}  // namespace child_scope_test
}  // namespace tavro::oxml
