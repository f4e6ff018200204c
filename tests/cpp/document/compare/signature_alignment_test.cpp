// Tests of src/document/compare/signature_alignment.cpp.
#include "document/compare/signature_alignment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tavro::document {
namespace {

using AlignmentTexts = std::vector<std::string>;

// The whole table of 64-bit counts, the forward walk and the gap emission, written
// the direct way: the reference the memory-lean alignment must equal.
std::vector<AlignmentEntry> reference_alignment(const AlignmentTexts& o, const AlignmentTexts& e) {
  const size_t n = o.size();
  const size_t m = e.size();
  std::vector<std::vector<uint64_t>> t(n + 1, std::vector<uint64_t>(m + 1, 0));
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      t[i][j] = o[i] == e[j] ? t[i + 1][j + 1] + 1 : std::max(t[i + 1][j], t[i][j + 1]);
    }
  }
  std::vector<std::pair<size_t, size_t>> matches;
  size_t i = 0;
  size_t j = 0;
  while (i < n && j < m) {
    if (o[i] == e[j]) {
      matches.emplace_back(i++, j++);
    } else if (t[i + 1][j] < t[i][j + 1]) {
      ++j;
    } else {
      ++i;
    }
  }
  matches.emplace_back(n, m);
  std::vector<AlignmentEntry> script;
  size_t a = 0;
  size_t b = 0;
  for (size_t x = 0; x < matches.size(); ++x) {
    const auto [mi, mj] = matches[x];
    const size_t g = std::min(mi - a, mj - b);
    for (size_t k = 0; k < g; ++k) script.push_back({a + k, b + k, AlignmentKind::Change});
    for (size_t k = a + g; k < mi; ++k) script.push_back({k, std::nullopt, AlignmentKind::Deletion});
    for (size_t k = b + g; k < mj; ++k) script.push_back({std::nullopt, k, AlignmentKind::Insertion});
    if (x + 1 < matches.size()) {
      script.push_back({mi, mj, AlignmentKind::Match});
      a = mi + 1;
      b = mj + 1;
    }
  }
  return script;
}

// One entry as text: "=0,0" match, "~1,1" change, "-2" deletion, "+3" insertion.
std::string alignment_dump(const std::vector<AlignmentEntry>& script) {
  std::string out;
  for (const AlignmentEntry& entry : script) {
    if (!out.empty()) out += ' ';
    switch (entry.kind) {
      case AlignmentKind::Match: out += "=" + std::to_string(*entry.base) + "," + std::to_string(*entry.edited); break;
      case AlignmentKind::Change: out += "~" + std::to_string(*entry.base) + "," + std::to_string(*entry.edited); break;
      case AlignmentKind::Deletion: out += "-" + std::to_string(*entry.base); break;
      case AlignmentKind::Insertion: out += "+" + std::to_string(*entry.edited); break;
    }
  }
  return out;
}

AlignmentTexts alignment_letters(std::string_view letters) {
  AlignmentTexts out;
  for (const char c : letters) out.emplace_back(1, c);
  return out;
}

TEST(SignatureAlignment, EdgeCases) {
  struct Case {
    std::string_view base;
    std::string_view edited;
    std::string_view script;
  };
  const Case cases[] = {
      {"", "", ""},
      {"", "ab", "+0 +1"},
      {"abc", "", "-0 -1 -2"},
      {"abc", "axc", "=0,0 ~1,1 =2,2"},
      // The tie skips the base side first.
      {"ab", "ba", "-0 =1,0 +1"},
      {"abcd", "axd", "=0,0 ~1,1 -2 =3,2"},
      // Repeated equal texts match in order, the first pair the walk meets.
      {"aaa", "aa", "=0,0 =1,1 -2"},
      {"aba", "aab", "=0,0 -1 =2,1 +2"},
      // Surplus after the pairs of a gap.
      {"axyzb", "apb", "=0,0 ~1,1 -2 -3 =4,2"},
      {"ab", "apqrb", "=0,0 +1 +2 +3 =1,4"},
      // Former fault of a suffix shortcut: the common suffix "a" is not the walk's match.
      {"ba", "aca", "-0 =1,0 +1 +2"},
  };
  for (const Case& c : cases) {
    const auto base = alignment_letters(c.base);
    const auto edited = alignment_letters(c.edited);
    auto script = align_signature_sequences(base, edited);
    ASSERT_TRUE(script.ok()) << c.base << " / " << c.edited;
    EXPECT_EQ(alignment_dump(*script), c.script) << c.base << " / " << c.edited;
    EXPECT_EQ(alignment_dump(reference_alignment(base, edited)), c.script) << c.base << " / " << c.edited;
  }
}

TEST(SignatureAlignment, EqualsTheWholeTableOnRandomSequences) {
  std::mt19937 rng(20261216);
  for (int round = 0; round < 3000; ++round) {
    // Small alphabets give many repeats and ties; lengths cross band sizes.
    const int alphabet = 1 + static_cast<int>(rng() % 4);
    const size_t n = rng() % 40;
    const size_t m = rng() % 40;
    AlignmentTexts base(n);
    AlignmentTexts edited(m);
    for (auto& t : base) t = std::string(1, static_cast<char>('a' + rng() % alphabet));
    for (auto& t : edited) t = std::string(1, static_cast<char>('a' + rng() % alphabet));
    // Shared prefixes and suffixes now and then, as edited documents have them.
    if (round % 3 == 0) {
      const size_t common = rng() % 6;
      for (size_t k = 0; k < common; ++k) {
        const std::string t(1, static_cast<char>('a' + rng() % alphabet));
        base.insert(base.begin(), t);
        edited.insert(edited.begin(), t);
        const std::string u(1, static_cast<char>('a' + rng() % alphabet));
        base.push_back(u);
        edited.push_back(u);
      }
    }
    auto script = align_signature_sequences(base, edited);
    ASSERT_TRUE(script.ok());
    ASSERT_EQ(*script, reference_alignment(base, edited)) << "round " << round;
  }
}

TEST(SignatureAlignment, EqualsTheWholeTableOnLongerSequences) {
  std::mt19937 rng(44);
  for (const auto& [n, m] : {std::pair<size_t, size_t>{300, 280}, {17, 500}, {500, 3}, {257, 257}}) {
    AlignmentTexts base(n);
    AlignmentTexts edited(m);
    for (auto& t : base) t = "p" + std::to_string(rng() % 7);
    for (auto& t : edited) t = "p" + std::to_string(rng() % 7);
    auto script = align_signature_sequences(base, edited);
    ASSERT_TRUE(script.ok());
    EXPECT_EQ(*script, reference_alignment(base, edited)) << n << " by " << m;
  }
}

TEST(SignatureAlignment, TooLargeIsAnErrorAfterTheCommonPrefix) {
  const AlignmentTexts base(70000, "a");
  const AlignmentTexts edited(70000, "b");
  auto script = align_signature_sequences(base, edited);
  ASSERT_FALSE(script.ok());
  EXPECT_EQ(script.error().kind(), DocumentErrorKind::Other);
  EXPECT_EQ(error_text(script.error()), "signature alignment too large: 70000 by 70000 items");

  // The same sizes with everything but the last item in common need no table.
  AlignmentTexts almost = base;
  almost.back() = "b";
  auto small = align_signature_sequences(base, almost);
  ASSERT_TRUE(small.ok());
  ASSERT_EQ(small->size(), 70000u);
  EXPECT_EQ(small->back(), (AlignmentEntry{69999, 69999, AlignmentKind::Change}));
}

}  // namespace
}  // namespace tavro::document
