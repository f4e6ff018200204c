// Tests of src/document/compare/revision_selection.cpp.
#include "document/compare/revision_selection.h"

#include <gtest/gtest.h>

#include <string>

#include "revision_test_xml.h"

namespace tavro::document {
namespace {

using revision_test::body_xml;
using revision_test::resolve_text;

RevisionAttributes selection_test_revision(int32_t id, std::string author, std::optional<std::string> date) {
  return RevisionAttributes{id, std::move(author), std::move(date), RevisionElementKind::Insertion};
}

RevisionTimestamp selection_test_instant(std::string_view text) {
  auto at = parse_revision_timestamp(text);
  EXPECT_TRUE(at.ok()) << text;
  return at ? *at : RevisionTimestamp{};
}

TEST(RevisionSelection, MatchesByAuthorIdAndDate) {
  const RevisionSelection nine = RevisionSelection::by_date_range(selection_test_instant("2024-01-01T09:00:00Z"),
                                                                  selection_test_instant("2024-01-01T09:00:00Z"));
  struct Case {
    std::string_view what;
    RevisionSelection selection;
    RevisionAttributes revision;
    bool matches;
  };
  const Case cases[] = {
      {"all", RevisionSelection::all(), selection_test_revision(1, "a", std::nullopt), true},
      {"author exact", RevisionSelection::by_author("Alice"), selection_test_revision(1, "Alice", std::nullopt), true},
      {"author case differs", RevisionSelection::by_author("ALICE"), selection_test_revision(1, "Alice", std::nullopt),
       false},
      {"id", RevisionSelection::by_id(-3), selection_test_revision(-3, "a", std::nullopt), true},
      {"another id", RevisionSelection::by_id(4), selection_test_revision(3, "a", std::nullopt), false},
      {"same instant at another offset", nine, selection_test_revision(1, "a", "2024-01-01T10:00:00+01:00"), true},
      {"a fraction past the end", nine, selection_test_revision(1, "a", "2024-01-01T09:00:00.001Z"), false},
      {"zero fraction is the instant", nine, selection_test_revision(1, "a", "2024-01-01T09:00:00.000Z"), true},
      {"no date", nine, selection_test_revision(1, "a", std::nullopt), false},
      {"date that does not parse", nine, selection_test_revision(1, "a", "yesterday"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(revision_matches_selection(c.selection, c.revision), c.matches) << c.what;
}

// The dates a range selection reads: the revision timestamp's reading.
TEST(RevisionSelection, ReadsDatesAsInstants) {
  struct Case {
    std::string_view text;
    std::optional<int64_t> seconds;
    std::string_view fraction;
  };
  const Case cases[] = {
      {"1970-01-01T00:00:00Z", 0, ""},
      {"2024-02-29T12:00:00Z", 1709208000, ""},
      {"2000-02-29T00:00:00Z", 951782400, ""},
      {"2024-01-01t00:00:00z", 1704067200, ""},
      {"2024-01-01T00:00:00+01:00", 1704067200 - 3600, ""},
      {"2024-01-01T00:00:00-00:00", 1704067200, ""},
      {"2024-01-01T00:00:00.500Z", 1704067200, "5"},
      {"0000-01-01T00:00:00Z", -62167219200, ""},
      {"2023-02-29T12:00:00Z", std::nullopt, ""},
      {"1900-02-29T00:00:00Z", std::nullopt, ""},
      {"2024-01-01T00:00:00", std::nullopt, ""},
      {"2024-01-01T24:00:00Z", std::nullopt, ""},
      {"2024-01-01T23:59:60Z", std::nullopt, ""},
      {"2024-01-01T00:00:00+24:00", std::nullopt, ""},
      {"2024-01-01T00:00:00.Z", std::nullopt, ""},
      {"2024-01-01 00:00:00Z", std::nullopt, ""},
      {"2024-1-01T00:00:00Z", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    auto at = parse_revision_timestamp(c.text);
    ASSERT_EQ(at.ok(), c.seconds.has_value()) << c.text;
    if (!at) continue;
    EXPECT_EQ(at->seconds, *c.seconds) << c.text;
    EXPECT_EQ(at->fraction, c.fraction) << c.text;
  }
}

TEST(RevisionSelection, ResolvesOnlyWhatItSelects) {
  const std::string xml = body_xml(
      "<w:p><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>a</w:t></w:r></w:ins>"
      "<w:ins w:id=\"2\" w:author=\"B\"><w:r><w:t>b</w:t></w:r></w:ins></w:p>");
  EXPECT_EQ(resolve_text(xml, true, RevisionSelection::by_id(99)).resolved, 0u);
  EXPECT_EQ(resolve_text(xml, true, RevisionSelection::by_id(99)).text, xml);
  EXPECT_EQ(resolve_text(xml, true, RevisionSelection::by_author("a")).resolved, 0u);
  const auto only_b = resolve_text(xml, true, RevisionSelection::by_author("B"));
  EXPECT_EQ(only_b.resolved, 1u);
  EXPECT_EQ(only_b.text, body_xml("<w:p><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>a</w:t></w:r></w:ins></w:p>"));
}

}  // namespace
}  // namespace tavro::document
