// Tests of src/xml/attributes.cpp.
#include "xml/attributes.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "xml/reader.h"

namespace tavro::xml {
namespace attributes_test {

// "name=value|name=value|..." or "...|error(<text>)"; offsets are within the content.
std::string dump(std::string_view tag_content, bool check_duplicates = true) {
  Attributes attrs(tag_content, 0, check_duplicates);
  std::string out;
  for (;;) {
    auto a = attrs.next();
    if (!a) return out + "error(" + a.error().to_string() + ")";
    if (!*a) return out;
    out += std::string((*a)->name) + "=" + std::string((*a)->value) + "|";
  }
}

struct Case {
  const char* content;
  const char* want;
};

const std::vector<Case>& table() {
  static const std::vector<Case> cases = {
      {"a", ""},
      {"a ", ""},
      {"w:p w:a=\"1\" b='2'", "w:a=1|b=2|"},
      {"a  b = \"x y\"\n\tc='\"'", "b=x y|c=\"|"},
      {"a b=\"&amp;&#10;\"", "b=&amp;&#10;|"},
      {"a b=\"\"", "b=|"},
      {"a b='x>y'", "b=x>y|"},
      {"a b", "error(attribute b without '=' at byte 2)"},
      {"a b c='1'", "error(attribute b without '=' at byte 2)"},
      {"a b=", "error(attribute b without a value at byte 2)"},
      {"a b=1", "error(unquoted value of attribute b at byte 2)"},
      {"a b='1", "error(unclosed value of attribute b at byte 2)"},
      {"a b='1'c='2'", "b=1|error(missing whitespace before attribute c at byte 7)"},
      {"a b='1' b='2'", "b=1|error(duplicate attribute b at byte 8)"},
      {"a b='1' x:b='2'", "b=1|x:b=2|"},
      {"a b='1' /", "b=1|error(attribute / without '=' at byte 8)"},
      // Where the scans stop: any blank ends a name, names of one length differing in
      // their last byte are distinct, and a long value holds the other quote and '>'.
      {"a\tb\r=\n'1'\r\nc\t=\t\"2\"", "b=1|c=2|"},
      {"a n1='1' n2='2' n12='3' n1='4'", "n1=1|n2=2|n12=3|error(duplicate attribute n1 at byte 24)"},
      {"a b='0123456789abcdef\"0123>'", "b=0123456789abcdef\"0123>|"},
      {"a long:attribute:name='v' long:attribute:namf='w'", "long:attribute:name=v|long:attribute:namf=w|"},
      {"a ='1'", "=1|"},  // no name: left to the well-formedness gate
  };
  return cases;
}

TEST(AttributesTest, Table) {
  for (const Case& c : table()) EXPECT_EQ(dump(c.content), c.want) << c.content;
}

// check_attributes gives the iterator's answer, error and all, on each of its cases and
// on the edges of its one-pass form: the most names it compares itself, a duplicate
// just past them, and the blank or quote forms it leaves to the iterator.
TEST(AttributesTest, CheckAttributesAnswersAsTheIterator) {
  std::vector<std::string> contents;
  for (const Case& c : table()) contents.emplace_back(c.content);
  std::string many = "a";
  for (size_t i = 0; i < Attributes::kInlineDuplicateCheck; ++i) many += " n" + std::to_string(i) + "='v'";
  for (std::string tail : {"", " n0='x'", " n15=\"x\"", " m='1'", " m='1' m='2'", " m='1'm='2'"})
    contents.push_back(many + tail);
  for (const char* content : {"a b=\"1\" c=\"2\" b=\"3\"", "a b= '1'", "a b =\"1\"", "a b=\"1\"/", "a\tb='1'",
                              "a b=\"1\"\n", "a b=\"1' c='2\"", "w:p w:rsidR=\"00A1\" w:rsidRDefault=\"00A1\">", ""})
    contents.emplace_back(content);
  // Tags made at random of the bytes the one-pass form looks at, on both sides of the
  // length below which it works on masks, and many that read: names, values, repeats.
  std::mt19937 random(34);
  const std::string bytes = "ab:= \t\n\"'x/";
  for (int i = 0; i < 20000; ++i) {
    std::string content = "w:p";
    const size_t length = random() % 72;
    if (i % 2 == 0) {
      while (content.size() < length) {
        content += " " + std::string(1, "abc"[random() % 3]) + (random() % 4 == 0 ? ":x" : "") + "=";
        const char q = random() % 3 == 0 ? '\'' : '"';
        content += q + std::string(random() % 6, 'v') + q;
      }
    } else {
      while (content.size() < length) content += bytes[random() % bytes.size()];
    }
    contents.push_back(content);
  }
  for (const std::string& content : contents) {
    const std::string walked = dump(content);
    const auto checked = check_attributes(content);
    const size_t error = walked.find("error(");
    if (error == std::string::npos) {
      EXPECT_TRUE(checked.ok()) << content;
    } else {
      ASSERT_FALSE(checked.ok()) << content;
      EXPECT_EQ("error(" + checked.error().to_string() + ")", walked.substr(error)) << content;
    }
  }
}

TEST(AttributesTest, DuplicateCheckCanBeOff) {
  EXPECT_EQ(dump("a b='1' b='2'", /*check_duplicates=*/false), "b=1|b=2|");
}

TEST(AttributesTest, DuplicatesFoundAmongManyAttributes) {
  std::string tag = "a";
  for (int i = 0; i < 200; ++i) tag += " n" + std::to_string(i) + "='v'";
  EXPECT_EQ(dump(tag).find("error"), std::string::npos);
  EXPECT_NE(dump(tag + " n3='x'").find("duplicate attribute n3"), std::string::npos);
  EXPECT_NE(dump(tag + " n150='x'").find("duplicate attribute n150"), std::string::npos);
}

// Past the names checked directly, the duplicate check holds names by prints up to
// kInlineNames and in a hash set beyond: a repeat is found in each stretch, at each
// edge between them, among names whose prints collide, and nowhere else.
TEST(AttributesTest, DuplicatesFoundInEveryStretchOfALongTag) {
  const size_t direct = Attributes::kInlineDuplicateCheck;
  const size_t inline_names = Attributes::kInlineNames;
  // Names of one length ending alike ("a00xy", "a01xy"...): their prints collide.
  const auto name = [](size_t i) { return "a" + std::to_string(100 + i) + "xy"; };
  for (const size_t count : {direct, direct + 1, size_t{40}, inline_names - 1, inline_names, inline_names + 1,
                             size_t{130}}) {
    std::string tag = "t";
    for (size_t i = 0; i < count; ++i) tag += " " + name(i) + "='v'";
    SCOPED_TRACE(count);
    EXPECT_EQ(dump(tag).find("error"), std::string::npos);
    for (const size_t repeated : {size_t{0}, direct - 1, direct, direct + 1, size_t{39}, inline_names - 1,
                                  inline_names, inline_names + 1, size_t{129}}) {
      if (repeated >= count) continue;
      const std::string walked = dump(tag + " " + name(repeated) + "='x' z='1'");
      EXPECT_NE(walked.find("duplicate attribute " + name(repeated)), std::string::npos) << repeated;
      EXPECT_EQ(walked.find("z=1"), std::string::npos) << repeated;
    }
    // A new name of the same length and ending, and one only the length of which is
    // shared, are no repeats.
    EXPECT_EQ(dump(tag + " a999xy='x' b9999='y'").find("error"), std::string::npos);
  }
}

TEST(AttributesTest, FromEventHasInputOffsetsAndQuotes) {
  Reader r("<x/><w:t a='1'  xml:space=\"preserve\"/>");
  ASSERT_TRUE(r.next().ok());
  auto ev = r.next();
  ASSERT_TRUE(ev.ok());
  Attributes attrs(*ev);
  auto a = attrs.next();
  ASSERT_TRUE(a.ok() && a->has_value());
  EXPECT_EQ((*a)->offset, 9u);
  EXPECT_EQ((*a)->quote, '\'');
  auto b = attrs.next();
  ASSERT_TRUE(b.ok() && b->has_value());
  EXPECT_EQ((*b)->name, "xml:space");
  EXPECT_EQ((*b)->value, "preserve");
  EXPECT_EQ((*b)->offset, 16u);
  EXPECT_EQ((*b)->quote, '"');
  auto end = attrs.next();
  ASSERT_TRUE(end.ok());
  EXPECT_FALSE(end->has_value());
}

TEST(AttributesTest, AttributeErrorsAreClassified) {
  Attributes attrs("a b", 0);
  auto a = attrs.next();
  ASSERT_FALSE(a.ok());
  EXPECT_TRUE(is_attribute_error(a.error().kind));
  EXPECT_FALSE(is_attribute_error(ErrorKind::UnclosedTag));
}

}  // namespace attributes_test
}  // namespace tavro::xml
