// Tests of src/document/scan/markup_name_search.cpp: every kernel the machine runs is
// held against a plain search (std::string_view::find of each name).
#include "document/scan/markup_name_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/str_cat.h"
#include "document/scan/detail/markup_search_kernels.h"
#include "support/corpus.h"
#include "support/corpus_parts.h"

namespace tavro::document {
namespace markup_name_search_test {

using detail::MarkupSearchKernel;

constexpr size_t kNpos = std::string_view::npos;

const char* kernel_name(MarkupSearchKernel kernel) {
  switch (kernel) {
    case MarkupSearchKernel::Scalar:
      return "scalar";
    case MarkupSearchKernel::Sse2:
      return "sse2";
    case MarkupSearchKernel::Avx2:
      return "avx2";
  }
  return "?";
}

std::string describe(const std::optional<MarkupNameHit>& hit) {
  if (!hit) return "none";
  return str_cat({std::to_string(hit->position), "#", std::to_string(hit->index)});
}

// Every kernel against the plain search; the text of the first disagreement, if any.
std::optional<std::string> first_disagreement(std::string_view text, std::span<const std::string_view> needles,
                                              size_t from) {
  const std::string expected = describe(detail::PlainMarkupNameSearch(text, needles).first_from(from));
  for (const MarkupSearchKernel kernel : detail::available_markup_search_kernels()) {
    const std::string got = describe(detail::find_first_markup_name_with(kernel, text, needles, from));
    if (got != expected)
      return str_cat({kernel_name(kernel), " gives ", got, " for ", expected, " from ", std::to_string(from)});
  }
  return std::nullopt;
}

TEST(MarkupNameSearch, FindMarkupName) {
  const struct {
    std::string_view text;
    std::string_view needle;
    size_t from;
    size_t expected;
  } cases[] = {
      {"<w:docPr/>", "docPr", 0, 3},
      {"<w:docPr/>", "docPr", 3, 3},
      {"<w:docPr/>", "docPr", 4, kNpos},
      {"dPr docP docPr", "docPr", 0, 9},  // anchor bytes met before a match
      {"PPPdocPr", "docPr", 0, 3},
      {"docP", "docPr", 0, kNpos},  // cut off at the end
      {"<a xmlns='u'/>", "xmlns", 0, 3},
      {"xmlxmlns", "xmlns", 0, 3},
      {"pPr", "pPr", 0, 0},
      {"pPr", "pPr", 1, kNpos},
      {"abc", "pPr", 7, kNpos},  // starting past the end
      {"", "sectPr", 0, kNpos},
      {"x", "x", 0, 0},  // one byte: its byte twice
      {"abc", "", 3, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(find_markup_name(c.text, c.needle, c.from), c.expected) << c.text << " / " << c.needle << " @" << c.from;
}

TEST(MarkupNameSearch, FirstHitAndLowestIndex) {
  const std::string_view names[] = {"bookmarkStart", "docPr", "sectPr", "pPr", "xmlns", "sect"};
  const struct {
    std::string_view text;
    size_t from;
    std::optional<MarkupNameHit> expected;
  } cases[] = {
      {"<w:sectPr/><w:docPr/>", 0, MarkupNameHit{3, 2}},
      {"<w:sectPr/><w:docPr/>", 4, MarkupNameHit{14, 1}},  // a match begun before `from` is not one
      {"<w:docPr/><w:bookmarkStart/>", 0, MarkupNameHit{3, 1}},
      {"<w:bookmarkStart/><w:docPr/>", 0, MarkupNameHit{3, 0}},
      {"xmlnssectPr", 0, MarkupNameHit{0, 4}},
      {"<w:sect>", 0, MarkupNameHit{3, 5}},
      {"<w:sectPr>", 0, MarkupNameHit{3, 2}},  // the same start: the lower index
      {"<w:p/>", 0, std::nullopt},
      {"<w:pPr/>", 9, std::nullopt},
  };
  for (const MarkupSearchKernel kernel : detail::available_markup_search_kernels()) {
    for (const auto& c : cases) {
      EXPECT_EQ(describe(detail::find_first_markup_name_with(kernel, c.text, names, c.from)), describe(c.expected))
          << kernel_name(kernel) << ": " << c.text << " @" << c.from;
    }
  }
  // An empty name occurs at `from`, but a name before it in the list that starts there
  // too comes first.
  const std::string_view with_empty[] = {"docPr", "", "pPr"};
  EXPECT_EQ(describe(find_first_markup_name("a docPr", with_empty, 2)), "2#0");
  EXPECT_EQ(describe(find_first_markup_name("a docPr", with_empty, 1)), "1#1");
  EXPECT_EQ(describe(find_first_markup_name("a docPr", with_empty, 7)), "7#1");
  EXPECT_EQ(describe(find_first_markup_name("a docPr", with_empty, 8)), "none");
  EXPECT_EQ(describe(find_first_markup_name("a docPr", std::span<const std::string_view>(), 0)), "none");
}

// Names placed where the kernels' steps and loads meet: at the very start and end, and
// across 16-, 32- and 64-byte edges, in filler made of their own bytes so that partial
// matches and anchor pairs abound.
TEST(MarkupNameSearch, KernelsAgreeWithPlainSearch) {
  const std::vector<std::vector<std::string_view>> name_sets = {
      {"bookmarkStart", "docPr", "sectPr", "xmlns"},
      {"bookmarkStart", "docPr", "pPr", "xmlns"},
      {"docPr"},
      {"kk", "k"},
      {"aaaa", "aab", "ab"},
      {"x", "xx", "xxx", "y", "yx", "xy", "yy", "yyy"},
      {"Pr", "sectPr", "sectP", "ectPr"},
      {"a-long-name-longer-than-the-thirty-two-bytes-its-pair-is-chosen-from"},
  };
  const std::vector<std::string> fillers = {
      "a",          "P",         "Pr",        "docP",     "sectP",      "bookmark",   "xmln",
      "k",          "aab",       "yx",        "dPr ",     "bookmarkS",  "ctPr",       "<w:p w:x='1'/>",
      "a-long-name"};
  uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) & 0x7fff;
  };
  for (const std::vector<std::string_view>& names : name_sets) {
    for (const size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 47, 63, 64, 65, 95, 130, 300}) {
      for (size_t round = 0; round < 24; ++round) {
        std::string text;
        while (text.size() < length) text += fillers[next() % fillers.size()];
        text.resize(length);
        // A name at an edge, at the start or at the end, in most rounds.
        const std::string_view name = names[next() % names.size()];
        if (round % 4 != 3 && name.size() <= length) {
          const size_t edges[] = {0, 15, 16, 31, 32, 33, 63, 64, length - name.size()};
          size_t at = edges[next() % std::size(edges)];
          if (round % 4 == 1 && at >= 1) at -= 1;
          if (at + name.size() <= length) text.replace(at, name.size(), name);
        }
        for (const size_t from : {size_t{0}, size_t{1}, size_t{16}, length / 2, length, length + 1}) {
          const std::optional<std::string> disagreement = first_disagreement(text, names, from);
          ASSERT_FALSE(disagreement.has_value()) << *disagreement << " in '" << text << "'";
        }
      }
    }
  }
}

// Over the corpus parts, every hit in turn, for the quick scan's names and for names
// that occur everywhere.
TEST(MarkupNameSearch, KernelsAgreeOverCorpus) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const std::vector<std::vector<std::string_view>> name_sets = {
      {"bookmarkStart", "docPr", "sectPr", "xmlns"},
      {"bookmarkStart", "docPr", "pPr", "xmlns"},
      {"w:p ", "rPr", "w:t>"},
  };
  for (const ::tavro::testing::CorpusPart& part : oxml::testing::corpus_parts()) {
    const std::string_view text = part.bytes;
    for (const std::vector<std::string_view>& names : name_sets) {
      detail::PlainMarkupNameSearch plain(text, names);
      for (size_t from = 0; from <= text.size();) {
        const std::optional<MarkupNameHit> expected = plain.first_from(from);
        for (const MarkupSearchKernel kernel : detail::available_markup_search_kernels()) {
          ASSERT_EQ(describe(detail::find_first_markup_name_with(kernel, text, names, from)), describe(expected))
              << part.where << ": " << kernel_name(kernel) << " from " << from;
        }
        if (!expected) break;
        from = expected->position + 1;
      }
    }
  }
}

}  // namespace markup_name_search_test
}  // namespace tavro::document
