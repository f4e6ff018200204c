// Tests of src/oxml/common/detail/quick_tag_scan.cpp: a tag's scope and kept attributes
// read with the quick scan equal what the exact attribute walk gives, errors included;
// the scan says yes only for tags the walk reads without fault, with the same attributes.
#include "oxml/common/detail/quick_tag_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/str_cat.h"
#include "oxml/body/document_part.h"
#include "oxml/common/main_parts_read_alike.h"
#include "oxml/common/tricky_start_tags.h"
#include "oxml/common/word_prefix_scope.h"
#include "support/corpus.h"
#include "support/tag_reading_dump.h"
#include "xml/attributes.h"

namespace tavro::oxml {
namespace quick_tag_scan_test {

using tavro::testing::dump_tag_reading;

// Every reading walking the tag itself.
std::string exact(std::string_view tag, const WordPrefixScope& parent, const std::vector<NamespaceBinding>& inherited) {
  detail::TagAttributeMemo::Off no_memo;
  detail::QuickTagScanOff no_scan;
  return dump_tag_reading(tag, parent, inherited);
}

// The quick scan with the memo (as readers run), and the quick scan alone.
void expect_as_exact(std::string_view tag) {
  const std::vector<std::vector<std::string>> parents = {
      {"w"}, {make_binding_record("w", kWordMainNamespace), "w"}, {}};
  const std::vector<NamespaceBinding> inherited = {{"w14", "urn:w14"}, {"x", "urn:x-root"}};
  for (const std::vector<std::string>& entries : parents) {
    const WordPrefixScope parent(entries);
    SCOPED_TRACE("under " + std::to_string(entries.size()) + " entries");
    const std::string expected = exact(tag, parent, inherited);
    detail::TagAttributeMemo::for_thread().forget();
    EXPECT_EQ(dump_tag_reading(tag, parent, inherited), expected);
    const std::string copy(tag);  // read again from the memo, from other bytes
    EXPECT_EQ(dump_tag_reading(copy, parent, inherited), expected);
    detail::TagAttributeMemo::Off no_memo;
    EXPECT_EQ(dump_tag_reading(tag, parent, inherited), expected);
  }
}

// What the attribute iterator reads of `tag`, or nothing when it fails.
std::optional<std::vector<xml::Attribute>> iterated(std::string_view tag) {
  xml::Attributes attrs(tag);
  std::vector<xml::Attribute> out;
  for (;;) {
    auto a = attrs.next();
    if (!a) return std::nullopt;
    if (!a->has_value()) return out;
    out.push_back(**a);
  }
}

// When the scan says yes, the iterator reads the tag without fault and the same
// attributes (names, values, quotes, offsets), and the scan's notes on each (the first
// ':' of the name, whether the value reads as itself) hold.
void expect_scan_sound(std::string_view tag) {
  detail::TagAttributeMemo::Recording recording(tag);
  if (!detail::scan_plain_tag(tag, recording)) return;
  const std::optional<std::vector<xml::Attribute>> want = iterated(tag);
  ASSERT_TRUE(want.has_value());
  ASSERT_EQ(recording.size(), want->size());
  for (size_t i = 0; i < want->size(); ++i) {
    const detail::TagAttributeMemo::Span& s = recording.span(i);
    const xml::Attribute& a = (*want)[i];
    EXPECT_EQ(tag.substr(s.name_at, s.name_size), a.name);
    EXPECT_EQ(tag.substr(s.value_at, s.value_size), a.value);
    EXPECT_EQ(s.quote, a.quote);
    EXPECT_EQ(s.name_at, a.offset);
    const size_t colon = a.name.find(':');
    EXPECT_EQ(s.colon, colon == std::string_view::npos ? detail::TagAttributeMemo::kNoColon : colon);
    const bool as_is = std::all_of(a.value.begin(), a.value.end(), [](char c) {
      const auto b = static_cast<unsigned char>(c);
      return b >= 0x20 && b <= 0x7E && b != '&';
    });
    EXPECT_EQ(s.value_as_is, as_is);
  }
}

bool scans_plain(std::string_view tag) {
  detail::TagAttributeMemo::Recording recording(tag);
  return detail::scan_plain_tag(tag, recording);
}

using tavro::testing::StartTagCase;
using tavro::testing::tricky_start_tags;

TEST(QuickTagScan, TrickyTagsReadAsTheExactWalk) {
  for (const StartTagCase& c : tricky_start_tags()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(scans_plain(c.tag), c.plain);
    expect_scan_sound(c.tag);
    expect_as_exact(c.tag);
  }
}

// Tags made of the bytes that matter to the grammar, in every mix: the scan is sound on
// each, and the readings equal the exact ones.
TEST(QuickTagScan, MixedTagsReadAsTheExactWalk) {
  const std::string_view pieces[] = {" ", "\t", "=", "\"", "'", "w:a", "w:b", "x", "xmlns", ":", "&amp;", "&x;",
                                     "\xff", "\x01", "\x7f", "1", "<", "w:p ", " w:c=\"1\"", " w:a='2'",
                                     "abcdefghijk", " w:longername=\"0123456789ABCDEF\""};
  uint32_t state = 12345;
  const auto next = [&] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7fff;
  };
  size_t plain = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string tag = "w:p";
    const size_t length = next() % 14;
    for (size_t k = 0; k < length; ++k) tag += pieces[next() % std::size(pieces)];
    SCOPED_TRACE(tag);
    plain += scans_plain(tag) ? 1 : 0;
    expect_scan_sound(tag);
    const WordPrefixScope parent{"w"};
    const std::string expected = exact(tag, parent, {});
    detail::TagAttributeMemo::for_thread().forget();
    EXPECT_EQ(dump_tag_reading(tag, parent, {}), expected);
  }
  EXPECT_GT(plain, 100u);  // the mix reaches the quick path, not only the exact one
}

// Each byte that matters to the grammar at every place of tags of every length around the
// scan's eight- and sixteen-byte steps and around the memo's limit, each tag in a buffer of its own
// size (so that a read past it shows under the sanitizers): the scan is sound, and the
// reading equals the exact one.
TEST(QuickTagScan, EveryByteAtEveryPlaceReadsAsTheExactWalk) {
  const char specials[] = {' ', '\t', '=', '"', '\'', ':', '&', '\x7f', '\xff', '\x01', '\0', 'a'};
  std::vector<std::string> bases;
  for (size_t length : {15u, 16u, 17u, 23u, 24u, 25u, 1023u, 1024u, 1025u}) {
    // A plain tag of exactly `length` bytes: the element name, then one attribute whose
    // value fills the rest; and one of short attributes padded with blanks.
    std::string one = "w:p w:a=\"";
    one += std::string(length - one.size() - 1, 'v');
    one += '"';
    bases.push_back(one);
    std::string many = "w:p";
    for (int i = 0; many.size() + 9 <= length; ++i) many += str_cat({" x", std::to_string(i % 10), ":b=\"1\""});
    many += std::string(length - many.size(), ' ');
    bases.push_back(many);
    // One attribute whose name fills the rest, so that a ':' put anywhere in it lands
    // inside, at the end of or past the scan's sixteen-byte block.
    bases.push_back("w:p " + std::string(length - 8, 'n') + "=\"1\"");
  }
  const WordPrefixScope parent{"w"};
  for (const std::string& base : bases) {
    for (size_t at = 0; at < base.size(); ++at) {
      if (at == 40 && base.size() > 80) at = base.size() - 40;  // a long tag: its two ends
      for (const char c : specials) {
        std::string changed = base;
        changed[at] = c;
        const std::unique_ptr<char[]> own(new char[changed.size()]);
        std::copy(changed.begin(), changed.end(), own.get());
        const std::string_view tag(own.get(), changed.size());
        SCOPED_TRACE(str_cat({std::to_string(tag.size()), " bytes, byte ", std::to_string(static_cast<unsigned char>(c)),
                              " at ", std::to_string(at)}));
        expect_scan_sound(tag);
        const std::string expected = exact(tag, parent, {});
        detail::TagAttributeMemo::for_thread().forget();
        EXPECT_EQ(dump_tag_reading(tag, parent, {}), expected);
        if (HasFailure()) return;
      }
    }
  }
}

// Every main part of the corpus reads to the same model, or fails the same way, with
// and without the quick scan.
TEST(QuickTagScan, CorpusMainPartsReadAsWithout) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  tavro::testing::expect_main_parts_read_alike<detail::QuickTagScanOff>();
}

}  // namespace quick_tag_scan_test
}  // namespace tavro::oxml
