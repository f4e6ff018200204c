// Tests of src/xml/detail/scan.h: the sixteen-byte scans against their byte-by-byte
// forms, alone and inside the reader, over inputs built to cross block edges and over
// every XML part of the corpus.
#include "xml/detail/scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/str_cat.h"
#include "support/corpus.h"
#include "support/corpus_archives.h"
#include "xml/reader.h"

namespace tavro::xml {
namespace scan_test {

using detail::kNpos;

// Random strings over an alphabet heavy in the bytes the scans stop at, of every
// length up to three blocks and a bit, so that delimiters fall on each side of every
// block edge.
std::vector<std::string> random_strings(std::string_view alphabet, size_t count) {
  std::mt19937 rng(20261216);
  std::vector<std::string> out;
  for (size_t k = 0; k < count; ++k) {
    std::string s(k % 101, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    out.push_back(std::move(s));
  }
  return out;
}

// The wide forms of find_tag_end: SSE2, and AVX2 where the machine has it.
std::vector<detail::TagEnd (*)(const char*, size_t, size_t)> wide_tag_ends() {
  std::vector<detail::TagEnd (*)(const char*, size_t, size_t)> forms = {&detail::find_tag_end};
#if defined(TAVRO_AVX2_TARGET)
  if (have_avx2()) forms.push_back(&detail::find_tag_end_avx2);
#endif
  return forms;
}

TEST(ScanTest, TagEndMatchesTheByteByByteScan) {
  for (const auto wide_form : wide_tag_ends()) {
    for (const std::string& s : random_strings("ab>>\"\"''/= \n", 4000)) {
      for (size_t from = 0; from <= s.size(); ++from) {
        const detail::TagEnd wide = wide_form(s.data(), from, s.size());
        const detail::TagEnd plain = detail::find_tag_end_plain(s.data(), from, s.size());
        ASSERT_EQ(wide.gt, plain.gt) << '[' << s << "] from " << from;
        ASSERT_EQ(wide.in_value, plain.in_value) << '[' << s << "] from " << from;
      }
    }
  }
}

// The byte-by-byte form itself, on the cases that matter: quotes hide '>' and the other
// quote, and the end of input inside a value is told apart from the end outside one.
TEST(ScanTest, TagEndCases) {
  struct Case {
    std::string_view input;
    size_t gt;
    bool in_value;
  };
  const std::vector<Case> cases = {
      {"a>", 1, false},          {"a b='>'>", 7, false},  {"a b=\"'>\"/>", 9, false},
      {"a b='x\">'>", 9, false}, {"a", kNpos, false},     {"a b='>", kNpos, true},
      {"a b=\"x'", kNpos, true}, {"", kNpos, false},      {"a\"b\">", 4, false},
  };
  auto forms = wide_tag_ends();
  forms.push_back([](const char* d, size_t from, size_t to) { return detail::find_tag_end_plain(d, from, to); });
  for (const Case& c : cases) {
    for (const auto form : forms) {
      // Padded so that the wide scans meet the case both within a block and across one.
      for (size_t pad = 0; pad < 20; ++pad) {
        const std::string s = std::string(pad, 'x') + std::string(c.input) + std::string(20, 'y');
        const size_t to = pad + c.input.size();
        const detail::TagEnd found = form(s.data(), pad, to);
        EXPECT_EQ(found.gt, c.gt == kNpos ? kNpos : pad + c.gt) << c.input << " pad " << pad;
        EXPECT_EQ(found.in_value, c.in_value) << c.input << " pad " << pad;
      }
    }
  }
}

TEST(ScanTest, NameEndsAndBlankRunMatchTheTableScans) {
  using detail::kSpace;
  for (const std::string& s : random_strings("abc:  \t\n\r==>\"", 4000)) {
    for (size_t from = 0; from <= s.size(); ++from) {
      const char* d = s.data();
      for (size_t to = from; to <= s.size(); to += 7)
        ASSERT_EQ(detail::find_name_end(d, from, to, s.size()), detail::scan_until(d, from, to, kSpace))
            << '[' << s << "] from " << from << " to " << to;
      ASSERT_EQ(detail::skip_space_run(d, from, s.size()), detail::skip_spaces(d, from, s.size()))
          << '[' << s << "] from " << from;
      ASSERT_EQ(detail::find_attribute_name_end(d, from, s.size()), detail::scan_until(d, from, s.size(), kSpace | detail::kEquals))
          << '[' << s << "] from " << from;
    }
  }
}

// How dump_all reads: every event as next_into gives it, the same with the plain scans,
// or with next_past_layout_into; and what it writes: every event, or all but the layout
// that next_past_layout_into passes over.
enum class Read { Wide, Plain, PastLayout };
enum class Dump { All, WithoutLayout };

// Text of XML white space only that runs to markup or to the end of the input.
bool is_layout(std::string_view input, const Event& ev) {
  if (ev.kind != EventKind::Text) return false;
  for (size_t i = ev.begin; i < ev.end; ++i)
    if (!is_xml_space(input[i])) return false;
  return ev.end == input.size() || input[ev.end] == '<';
}

// Every event with its name and offsets, then the error, if any, with its offset.
std::string dump_all(std::string_view input, ReaderSettings settings, Read read, Dump dump = Dump::All) {
  Reader r(input, settings);
  if (read == Read::Plain) r.use_plain_scans_for_testing();
  std::string out;
  for (size_t guard = 0; guard <= input.size() + 2; ++guard) {
    Event ev;
    if (const Error* e = read == Read::PastLayout ? r.next_past_layout_into(ev) : r.next_into(ev)) {
      out += str_cat({"error(", e->to_string(), ")"});
      return out;
    }
    if (dump == Dump::WithoutLayout && is_layout(input, ev)) continue;
    out += str_cat({event_kind_name(ev.kind), "(", ev.content, "|", ev.name, "|", std::to_string(ev.begin), "-",
                    std::to_string(ev.end), ") "});
    if (ev.is_eof()) return out;
  }
  return out + "no end";
}

// Whether reading `input` as `a` gives what reading it as `b` gives (leaving out the
// layout when `b_dump` says so): the same events, field by field, and the same error at
// the same place. The two readings go in step, so that the comparison builds no text;
// dump_all shows a difference once one is found.
bool reads_alike(std::string_view input, ReaderSettings settings, Read a, Read b, Dump b_dump = Dump::All) {
  Reader ra(input, settings);
  Reader rb(input, settings);
  if (a == Read::Plain) ra.use_plain_scans_for_testing();
  if (b == Read::Plain) rb.use_plain_scans_for_testing();
  const auto next = [&](Reader& r, Read read, Event& ev) {
    return read == Read::PastLayout ? r.next_past_layout_into(ev) : r.next_into(ev);
  };
  size_t steps = 0;  // of either reading: a reading that never ends fails
  while (steps <= 2 * (input.size() + 2)) {
    Event ea;
    Event eb;
    const Error* fa = next(ra, a, ea);
    const Error* fb = next(rb, b, eb);
    steps += 2;
    while (fb == nullptr && b_dump == Dump::WithoutLayout && is_layout(input, eb) && ++steps <= 2 * (input.size() + 2))
      fb = next(rb, b, eb);
    if ((fa == nullptr) != (fb == nullptr)) return false;
    if (fa != nullptr) return *fa == *fb;
    if (ea.kind != eb.kind || ea.content != eb.content || ea.name != eb.name || ea.begin != eb.begin ||
        ea.end != eb.end)
      return false;
    if (ea.is_eof()) return true;
  }
  return false;
}

ReaderSettings settings_from_bits(unsigned bits) {
  ReaderSettings s;
  s.trim_text_start = bits & 1;
  s.trim_text_end = bits & 2;
  s.check_end_names = !(bits & 4);
  s.expand_empty_elements = bits & 8;
  s.strict = bits & 16;
  return s;
}

// Markup of every kind whose scans the wide forms take over or pass by, behind
// leading bytes of every length up to a block and a half, and cut at every length.
TEST(ScanTest, ReaderEventsMatchThePlainScansOnTrickyInputs) {
  const std::vector<std::string_view> bodies = {
      "<w:p w14:paraId=\"054E7BFE\" w14:textId=\"77777777\" w:rsidR=\"00AB3091\" w:rsidRDefault=\"00AB3091\"/>"
      "\n    <w:tbl>\r\n\t<w:tr w:a='1'></w:tr  ></w:tbl>",
      "<a b=\"x>y\" c='p\"q>r'/><a b='/>'>t&amp;u</a>",
      "<a\r\n\tb=\"1\"\t/>  <b />\n<c\n/><d\"e\">",
      "<r><![CDATA[<a b='>'>]]><!-- <a b=\"> --><?pi a='>'?>  &#10;  </r>",
      "<!DOCTYPE r [<!ENTITY e \"a>b\">]>\n  <r>  text  </r>  ",
      "<a>   &bad   <b c='1'>",
      "<a b='unclosed>  ",
      "\xEF\xBB\xBF  <a/>",
      // End tags as written (the wide form takes them) and nearly so (it must not).
      "<w:tc>\n  <w:p>x</w:p>\n</w:tc><ab></ac><ab></ab ><ab></ab\n><a\"b>c\"></a\"b>c\">",
      "<abcdefghijklmno></abcdefghijklmno><abcdefghijklmnop></abcdefghijklmnop><q></q></r>",
      "<a>\t &amp; <b/> &lt;\n<c/>\r\n</a>  x  <d/>   ",
  };
  for (const std::string_view body : bodies) {
    for (size_t lead = 0; lead <= 24; lead += 1) {
      const std::string input = std::string(lead, lead % 3 == 0 ? ' ' : '\n') + std::string(body);
      for (size_t cut = 0; cut <= input.size(); ++cut) {
        const std::string_view prefix(input.data(), cut);
        for (unsigned bits = 0; bits < 32; ++bits) {
          const ReaderSettings s = settings_from_bits(bits);
          ASSERT_TRUE(reads_alike(prefix, s, Read::Wide, Read::Plain))
              << "[" << prefix << "] settings " << bits << "\n"
              << dump_all(prefix, s, Read::Wide) << "\n"
              << dump_all(prefix, s, Read::Plain);
          ASSERT_TRUE(reads_alike(prefix, s, Read::PastLayout, Read::Wide, Dump::WithoutLayout))
              << "[" << prefix << "] settings " << bits << "\n"
              << dump_all(prefix, s, Read::PastLayout) << "\n"
              << dump_all(prefix, s, Read::Wide, Dump::WithoutLayout);
        }
      }
    }
  }
}

// next() gives what next_into() writes, and the same error again after one.
TEST(ScanTest, NextAndNextIntoAgree) {
  const std::string_view input = "<a b='1'><c/>x&amp;<d e=\"2>\"/></a></b>";
  for (unsigned bits = 0; bits < 32; ++bits) {
    Reader a(input, settings_from_bits(bits));
    Reader b(input, settings_from_bits(bits));
    for (int i = 0; i < 20; ++i) {
      auto ev = a.next();
      Event into;
      const Error* e = b.next_into(into);
      ASSERT_EQ(ev.ok(), e == nullptr) << bits << " at " << i;
      if (e != nullptr) {
        EXPECT_EQ(ev.error(), *e);
        continue;
      }
      EXPECT_EQ(ev->kind, into.kind);
      EXPECT_EQ(ev->content, into.content);
      EXPECT_EQ(ev->name, into.name);
      EXPECT_EQ(ev->begin, into.begin);
      EXPECT_EQ(ev->end, into.end);
    }
  }
}

TEST(ScanTest, CorpusEventsMatchThePlainScans) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const auto& parts = tavro::testing::corpus_xml_parts();
  ASSERT_FALSE(parts.empty());
  for (const tavro::testing::CorpusPart& p : parts) {
    for (const ReaderSettings& s : {ReaderSettings(), ReaderSettings::trimming()}) {
      if (!reads_alike(p.bytes, s, Read::Wide, Read::Plain)) ADD_FAILURE() << p.where << ": events differ";
      if (!reads_alike(p.bytes, s, Read::PastLayout, Read::Wide, Dump::WithoutLayout))
        ADD_FAILURE() << p.where << ": events past the layout differ";
    }
  }
}

}  // namespace scan_test
}  // namespace tavro::xml
