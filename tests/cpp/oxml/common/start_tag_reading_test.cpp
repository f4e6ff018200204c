// Tests of src/oxml/common/start_tag_reading.h: a tag read once for its scope and its
// kept attributes through a StartTagReading gives what the two separate readings give,
// errors included, and a note that no longer holds is never taken up.
#include "oxml/common/start_tag_reading.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/str_cat.h"
#include "oxml/body/document_part.h"
#include "oxml/common/detail/quick_tag_scan.h"
#include "oxml/common/main_parts_read_alike.h"
#include "oxml/common/start_tag_attributes.h"
#include "oxml/common/tricky_start_tags.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"
#include "support/tag_reading_dump.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace start_tag_reading_test {

using tavro::testing::dump_tag_reading;
using tavro::testing::shown_bytes;

// The scope and the kept attributes read through `reading`, in dump_tag_reading's form.
std::string dump_read_once(std::string_view tag, const WordPrefixScope& parent,
                           const std::vector<NamespaceBinding>& inherited, detail::StartTagReading& reading) {
  auto scope = extend_namespace_scope(tag, parent, reading);
  if (!scope) return "scope error: " + scope.error().to_string();
  std::string out = "scope:";
  for (const std::string& e : *scope) out += " [" + shown_bytes(e) + "]";
  out += scope->shares_entries_with(parent) ? " (shared)" : "";
  auto list = collect_start_tag_attribute_list(tag, *scope, inherited, reading);
  if (!list) return out + "; list error: " + list.error().to_string();
  out += "; list:";
  for (ExtraAttributeView a : *list)
    out += str_cat({" ", shown_bytes(a.name), "=", shown_bytes(a.value), a.is_word ? "(w)" : ""});
  return out;
}

// dump_tag_reading up to the declarations, which the reading once does not read.
std::string dump_read_twice(std::string_view tag, const WordPrefixScope& parent,
                            const std::vector<NamespaceBinding>& inherited) {
  const std::string full = dump_tag_reading(tag, parent, inherited);
  const size_t declares = full.find("; declares");
  return declares == std::string::npos ? full : full.substr(0, declares);
}

// The exact readings: no memo, no quick scan.
std::string exact(std::string_view tag, const WordPrefixScope& parent, const std::vector<NamespaceBinding>& inherited) {
  detail::TagAttributeMemo::Off no_memo;
  detail::QuickTagScanOff no_scan;
  return dump_read_twice(tag, parent, inherited);
}

TEST(StartTagReading, TrickyTagsReadAsTheTwoReadings) {
  const std::vector<std::vector<std::string>> parents = {
      {"w"}, {make_binding_record("w", kWordMainNamespace), "w"}, {make_binding_record("x", "urn:x"), "w"}, {}};
  const std::vector<std::vector<NamespaceBinding>> inheriteds = {{}, {{"w14", "urn:w14"}, {"x", "urn:x-root"}}};
  detail::StartTagReading reading;
  for (const tavro::testing::StartTagCase& c : tavro::testing::tricky_start_tags()) {
    SCOPED_TRACE(c.name);
    for (const std::vector<std::string>& entries : parents) {
      const WordPrefixScope parent(entries);
      for (const std::vector<NamespaceBinding>& inherited : inheriteds) {
        SCOPED_TRACE(str_cat({std::to_string(entries.size()), " entries, ", std::to_string(inherited.size()),
                              " inherited"}));
        const std::string expected = exact(c.tag, parent, inherited);
        detail::TagAttributeMemo::for_thread().forget();
        EXPECT_EQ(dump_read_once(c.tag, parent, inherited, reading), expected);
        // Again with the tag in the memo already (found there, not scanned).
        EXPECT_EQ(dump_read_once(c.tag, parent, inherited, reading), expected);
        {
          detail::StartTagReading::Off no_note;
          EXPECT_EQ(dump_read_once(c.tag, parent, inherited, reading), expected);
        }
        {
          detail::TagAttributeMemo::Off no_memo;
          EXPECT_EQ(dump_read_once(c.tag, parent, inherited, reading), expected);
        }
      }
    }
  }
}

// A note is taken up only for the view it was made for, while the memo holds what it
// stored then.
TEST(StartTagReading, ANoteThatNoLongerHoldsIsNotTakenUp) {
  const std::string first = "w:p w:rsidR=\"00A1\" w14:paraId=\"1A2B3C4D\"";
  const std::string second = "w:p w:rsidR=\"00B2\" x:a=\"&amp;\"";
  const WordPrefixScope parent{"w"};
  const std::string first_list = " w:rsidR=00A1(w) w14:paraId=1A2B3C4D";
  const auto list_of = [&](std::string_view tag, const detail::StartTagReading& reading) {
    auto list = collect_start_tag_attribute_list(tag, parent, {}, reading);
    EXPECT_TRUE(list.ok());
    std::string out;
    for (ExtraAttributeView a : *list) out += str_cat({" ", a.name, "=", a.value, a.is_word ? "(w)" : ""});
    return out;
  };
  detail::StartTagReading reading;
  ASSERT_TRUE(extend_namespace_scope(first, parent, reading).ok());
  EXPECT_NE(reading.plain_hit(first), nullptr);
  EXPECT_EQ(list_of(first, reading), first_list);

  // Another tag stored since (read without the note): the note is stale.
  ASSERT_TRUE(extend_namespace_scope(second, parent).ok());
  EXPECT_EQ(reading.plain_hit(first), nullptr);
  EXPECT_EQ(list_of(first, reading), first_list);

  // Equal bytes elsewhere are not the view noted.
  ASSERT_TRUE(extend_namespace_scope(first, parent, reading).ok());
  const std::string copy = first;
  EXPECT_EQ(reading.plain_hit(copy), nullptr);
  EXPECT_EQ(list_of(copy, reading), first_list);

  // A forgotten memo, and a tag that declares (read by the exact walk), leave no note.
  detail::TagAttributeMemo::for_thread().forget();
  EXPECT_EQ(reading.plain_hit(first), nullptr);
  const std::string declaring = str_cat({"w:p xmlns:x=\"urn:x\" x:a=\"1\""});
  ASSERT_TRUE(extend_namespace_scope(declaring, parent, reading).ok());
  EXPECT_EQ(reading.plain_hit(declaring), nullptr);

  // A note made while the memo is off stores nothing, so it is never taken up.
  {
    detail::TagAttributeMemo::Off no_memo;
    ASSERT_TRUE(extend_namespace_scope(first, parent, reading).ok());
  }
  EXPECT_EQ(reading.plain_hit(first), nullptr);
  EXPECT_EQ(list_of(first, reading), first_list);
}

// Tags of one shape read one after another, as a body's paragraphs are, list their kept
// attributes from the first one's list: each still lists as the two readings give it,
// whether its scope is the one that list was made in, another that takes other prefixes
// for Word's, an equal copy of it, or one with declarations inherited, and whether its
// values read as themselves or hold references.
TEST(StartTagReading, TagsOfOneShapeListAsTheTwoReadings) {
  const WordPrefixScope plain{"w"};
  const WordPrefixScope x_is_word{"w", "x"};
  const WordPrefixScope x_is_word_copy(x_is_word.entries());
  const std::vector<NamespaceBinding> none;
  const std::vector<NamespaceBinding> x_inherited = {{"x", "urn:x"}};
  struct Step {
    std::string tag;
    const WordPrefixScope* parent;
    const std::vector<NamespaceBinding>* inherited;
  };
  const std::vector<Step> steps = {
      {R"(w:p w:rsidR="00A1" x:a="1111")", &plain, &none},
      {R"(w:p w:rsidR="00B2" x:a="2222")", &plain, &none},
      {R"(w:p w:rsidR="00C3" x:a="3333")", &x_is_word, &none},
      {R"(w:p w:rsidR="00D4" x:a="4444")", &x_is_word, &none},
      {R"(w:p w:rsidR="00E5" x:a="&lt;")", &x_is_word, &none},
      {R"(w:p w:rsidR="00F6" x:a="5555")", &x_is_word, &none},
      {R"(w:p w:rsidR="0017" x:a="6666")", &x_is_word_copy, &none},
      {R"(w:p w:rsidR="0028" x:a="7777")", &plain, &x_inherited},
      {R"(w:p w:rsidR="0039" x:a="8888")", &plain, &none},
      {R"(w:p w:rsidR="0039" x:a="8888")", &plain, &none},
  };
  detail::TagAttributeMemo::for_thread().forget();
  detail::StartTagReading reading;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.tag);
    const std::string expected = exact(step.tag, *step.parent, *step.inherited);
    EXPECT_EQ(dump_read_once(step.tag, *step.parent, *step.inherited, reading), expected);
    const std::string copy = step.tag;  // found in the memo by its bytes, not by the note
    EXPECT_EQ(dump_read_twice(copy, *step.parent, *step.inherited), expected);
  }
}

// Every tag of a paragraph, run, table, row or cell, or of their property containers, in
// every corpus main part, read once in its place's scope, gives what the two readings
// give; and every main part reads to the same model, or fails the same way, with and
// without the notes.
TEST(StartTagReading, CorpusMainPartsReadAsTheTwoReadings) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  // The elements whose tags the walks read once, and the property containers among them.
  const std::set<std::string_view> read_once = {"p", "r", "tbl", "tr", "tc", "pPr", "rPr", "tblPr", "trPr", "tcPr"};
  size_t tags = 0;
  detail::StartTagReading reading;
  for (const tavro::testing::CorpusPart& part : tavro::testing::corpus_xml_parts()) {
    if (!std::string_view(part.where).ends_with("word/document.xml")) continue;
    SCOPED_TRACE(part.where);
    xml::Reader reader(part.bytes);
    std::vector<WordPrefixScope> scopes{WordPrefixScope{}};
    for (;;) {
      auto ev = reader.next();
      if (!ev || ev->is_eof()) break;
      if (ev->is_end()) {
        if (scopes.size() > 1) scopes.pop_back();
        continue;
      }
      if (!ev->is_tag()) continue;
      const WordPrefixScope& parent = scopes.back();
      if (read_once.count(xml::local_name(ev->name)) != 0) {
        const std::string expected = exact(ev->content, parent, {});
        detail::TagAttributeMemo::for_thread().forget();
        ASSERT_EQ(dump_read_once(ev->content, parent, {}, reading), expected) << ev->content;
        ++tags;
      }
      auto own = extend_namespace_scope(ev->content, parent);
      if (ev->is_start()) scopes.push_back(own ? *own : parent);
    }
  }
  EXPECT_GT(tags, 0u);
  tavro::testing::expect_main_parts_read_alike<detail::StartTagReading::Off>();
}

}  // namespace start_tag_reading_test
}  // namespace tavro::oxml
