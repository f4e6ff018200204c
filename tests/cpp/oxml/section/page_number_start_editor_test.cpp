/*
 * Edits the start attribute inside the raw text of a page number element and compares the returned
 * bytes exactly. The editor replaces or deletes the attribute it is given by name; if there is
 * none to replace, it inserts one under the supplied Word prefix, or else declares a fresh prefix
 * for it. One table covers these edits, a second covers tags that must be refused for both setting
 * and deleting, and the last test runs the search for a free prefix against tens of thousands of
 * taken ones.
 */
#include "oxml/section/page_number_start_editor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/str_cat.h"

namespace tavro::oxml {
namespace page_number_start_editor_test {

// A freshly declared prefix must be bound to this namespace, or the inserted start attribute would
// not be a Word attribute.
constexpr std::string_view kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// One edit and its exact result. An absent start asks for deletion, name is the attribute as
// spelled in the source, prefix is the one to insert under, and reserved lists prefixes that a
// fresh declaration must avoid.
struct EditCase {
  const char* label;
  std::string_view source;
  std::optional<uint32_t> start;
  std::optional<std::string_view> name;
  std::optional<std::string_view> prefix;
  std::vector<std::string> reserved;
  std::string expected;
};

TEST(PageNumberStartEditor, Edits) {
  // The text inserted when no usable prefix is supplied: the declaration and the attribute that
  // uses it, with a leading space. The second form is expected when tavroWord is taken, because
  // the search then goes on to tavroWord1.
  const std::string fresh = std::string(" xmlns:tavroWord=\"") + std::string(kW) + "\" tavroWord:start=\"4\"";
  const std::string fresh1 = std::string(" xmlns:tavroWord1=\"") + std::string(kW) + "\" tavroWord1:start=\"4\"";
  const EditCase cases[] = {
      {"only the digits change", R"(<w:pgNumType w:fmt="lowerRoman" w:start="3" w:chapStyle="1"/>)", 7u,
       "w:start", std::nullopt, {}, R"(<w:pgNumType w:fmt="lowerRoman" w:start="7" w:chapStyle="1"/>)"},
      {"single quotes kept", "<w:pgNumType w:start='3'/>", 12u, "w:start", std::nullopt, {},
       "<w:pgNumType w:start='12'/>"},
      {"absent start deletes attribute and its whitespace",
       R"(<w:pgNumType w:fmt="decimal"   w:start="3"/>)", std::nullopt, "w:start", std::nullopt, {},
       R"(<w:pgNumType w:fmt="decimal"/>)"},
      {"absent start, first attribute deleted", "<w:pgNumType\n w:start=\"3\" w:fmt=\"x\"></w:pgNumType>",
       std::nullopt, "w:start", std::nullopt, {}, "<w:pgNumType w:fmt=\"x\"></w:pgNumType>"},
      {"absent start and no such attribute: unchanged", R"(<w:pgNumType w:fmt="x"/>)", std::nullopt,
       "w:start", std::nullopt, {}, R"(<w:pgNumType w:fmt="x"/>)"},
      {"insert before />", "<w:pgNumType/>", 5u, std::nullopt, "w", {}, R"(<w:pgNumType w:start="5"/>)"},
      {"insert keeps the space of />", "<w:pgNumType />", 5u, std::nullopt, "w", {},
       R"(<w:pgNumType w:start="5" />)"},
      {"insert into a start tag", R"(<w:pgNumType w:fmt="x"><x:ext/></w:pgNumType>)", 5u, "w:start", "w",
       {}, R"(<w:pgNumType w:fmt="x" w:start="5"><x:ext/></w:pgNumType>)"},
      {"name matched byte for byte only", R"(<w:pgNumType W:start="1"/>)", 5u, "w:start", "w", {},
       R"(<w:pgNumType W:start="1" w:start="5"/>)"},
      {"fresh prefix", "<w:pgNumType/>", 4u, std::nullopt, std::nullopt, {},
       "<w:pgNumType" + fresh + "/>"},
      {"reserved prefix moves on", "<w:pgNumType/>", 4u, std::nullopt, std::nullopt, {"tavroWord"},
       "<w:pgNumType" + fresh1 + "/>"},
      {"declared prefix moves on", R"(<w:pgNumType xmlns:tavroWord="urn:x"/>)", 4u, std::nullopt,
       std::nullopt, {}, R"(<w:pgNumType xmlns:tavroWord="urn:x")" + fresh1 + "/>"},
      {"used attribute prefix moves on", R"(<w:pgNumType tavroWord:x="1"/>)", 4u, std::nullopt,
       std::nullopt, {}, R"(<w:pgNumType tavroWord:x="1")" + fresh1 + "/>"},
      {"element prefix moves on", "<tavroWord:pgNumType/>", 4u, std::nullopt, std::nullopt, {},
       "<tavroWord:pgNumType" + fresh1 + "/>"},
      {"longer prefix does not count", R"(<w:pgNumType tavroWordX:x="1"/>)", 4u, std::nullopt,
       std::nullopt, {}, R"(<w:pgNumType tavroWordX:x="1")" + fresh + "/>"},
      {"empty insertion prefix is no prefix", "<w:pgNumType/>", 4u, std::nullopt, "", {},
       "<w:pgNumType" + fresh + "/>"},
      {"'>' inside a quoted value", R"(<w:pgNumType a="x>y"/>)", 2u, std::nullopt, "w", {},
       R"(<w:pgNumType a="x>y" w:start="2"/>)"},
      {"only the first tag is touched", R"(<w:pgNumType><w:start w:start="1"/></w:pgNumType>)", 9u,
       "w:start", "w", {}, R"(<w:pgNumType w:start="9"><w:start w:start="1"/></w:pgNumType>)"},
      {"the largest value", R"(<w:pgNumType w:start="1"/>)", 4294967295u, "w:start", "w", {},
       R"(<w:pgNumType w:start="4294967295"/>)"},
  };
  for (const EditCase& c : cases) {
    // All rows share the same assertions, so the label is what identifies the failing one.
    SCOPED_TRACE(c.label);
    auto edited = insert_word_attribute_into_start_tag(c.source, c.start, c.name, c.prefix, c.reserved);
    // The fatal form leaves the test here on an error, before the next line reads a value that is
    // not there.
    ASSERT_TRUE(edited.ok()) << xml::error_text(edited.error());
    EXPECT_EQ(*edited, c.expected);
  }
}

// A tag the editor cannot parse is reported, so no caller writes the stale bytes as if
// the edit had been made.
TEST(PageNumberStartEditor, UnparsableTagsFail) {
  // Each source breaks the tag in its own way: no opening bracket, no closing bracket, a quote
  // that never ends and so swallows the bracket, a value without quotes, a name without a value,
  // and an equals sign with nothing after it.
  const std::string_view sources[] = {
      "",
      "w:pgNumType/>",
      R"(<w:pgNumType w:start="3")",
      R"(<w:pgNumType a="x/>)",
      "<w:pgNumType w:start=3/>",
      "<w:pgNumType w:start/>",
      "<w:pgNumType w:start = />",
  };
  for (std::string_view source : sources) {
    SCOPED_TRACE(source);
    // Deletion is tried as well as setting. An unreadable tag must not pass for one that simply
    // has no attribute to delete.
    for (std::optional<uint32_t> start : {std::optional<uint32_t>(5), std::optional<uint32_t>()}) {
      auto edited = insert_word_attribute_into_start_tag(source, start, "w:start", "w", {});
      ASSERT_FALSE(edited.ok());
      EXPECT_EQ(edited.error().kind(), xml::OxmlError::Kind::InvalidValue);
      // Only the fixed part of the message is matched, so the text around it may change.
      EXPECT_NE(xml::error_text(edited.error()).find("cannot edit retained start tag"), std::string::npos);
    }
  }
}

}  // namespace page_number_start_editor_test
}  // namespace tavro::oxml

namespace tavro::oxml {
namespace page_number_start_editor_test {

TEST(PageNumberStartEditor, ManyTakenPrefixesStayLinear) {
  // No time is asserted; slowness would show only in the run time. Rescanning the tag for each
  // candidate would cost on the order of 30000 times 30000 steps.
  constexpr int kCount = 30000;
  std::string source = "<w:pgNumType xmlns:tavroWord=\"u\"";
  std::vector<std::string> reserved;
  // Starts at 1 because the bare tavroWord is already declared in the tag. The loop takes numbers
  // 1 to 29999 through attribute names, and the reserved list then takes 30000.
  for (int i = 1; i < kCount; ++i) {
    source += str_cat({" tavroWord", std::to_string(i), ":x=\"1\""});
  }
  reserved.push_back(str_cat({"tavroWord", std::to_string(kCount)}));
  source += "/>";
  auto edited = insert_word_attribute_into_start_tag(source, 1u, std::nullopt, std::nullopt, reserved);
  ASSERT_TRUE(edited.ok());
  // The first free number is 30001. Searching up to the closing bracket also proves that the
  // attribute was added last.
  EXPECT_NE(edited->find(str_cat({" tavroWord", std::to_string(kCount + 1), ":start=\"1\"/>"})), std::string::npos);
}

}  // namespace page_number_start_editor_test
}  // namespace tavro::oxml
