// Reads every XML part of every document of the corpus with the reader of
// src/xml/reader.cpp and the namespace layer of src/xml/ns_reader.cpp, and checks
// that the events written back with src/xml/writer.cpp reproduce each part.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/corpus_archives.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::xml {
namespace corpus_roundtrip_test {

using tavro::testing::corpus_xml_parts;
using Part = tavro::testing::CorpusPart;

// What the writer must produce: the part without a leading byte-order mark (the
// reader skips it) and without whitespace between an end tag's name and its '>'.
// DOCTYPE blanks would be a third exception; the corpus has no DOCTYPE.
std::string expected_form(std::string_view in) {
  if (in.substr(0, 3) == "\xEF\xBB\xBF") in.remove_prefix(3);
  std::string out;
  out.reserve(in.size());
  Reader r(in);
  for (;;) {
    auto ev = r.next();
    if (!ev || ev->is_eof()) break;
    if (ev->is_end()) {
      out += "</";
      out += ev->name;
      out += '>';
    } else {
      out += in.substr(ev->begin, ev->end - ev->begin);
    }
  }
  return out;
}

TEST(CorpusRoundTripTest, EveryPartIsReproducedByteForByte) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  const auto& parts = corpus_xml_parts();
  ASSERT_GT(parts.size(), 500u) << "too few XML parts in the corpus at " << TAVRO_CORPUS_DIR;
  RecordProperty("parts", static_cast<int>(parts.size()));
  size_t checked = 0;
  for (const Part& p : parts) {
    Reader r(p.bytes);
    std::string out;
    Writer w(out);
    size_t expected_begin = p.bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    bool ok = true;
    for (;;) {
      auto ev = r.next();
      if (!ev) {
        ADD_FAILURE() << p.where << ": " << ev.error().to_string();
        ok = false;
        break;
      }
      // Events tile the input: each begins where the previous one ended.
      EXPECT_EQ(ev->begin, expected_begin) << p.where;
      expected_begin = ev->end;
      if (ev->is_eof()) break;
      w.write(*ev);
    }
    if (!ok) continue;
    EXPECT_EQ(expected_begin, p.bytes.size()) << p.where;
    if (out != expected_form(p.bytes)) {
      ADD_FAILURE() << p.where << ": written bytes differ";
      continue;
    }
    ++checked;
  }
  EXPECT_EQ(checked, parts.size());
}

// The stricter configurations accept every part too: all parts are complete and
// well-formed, and every namespace declaration is sound.
TEST(CorpusRoundTripTest, StrictTrimmingAndNamespaceReadersAcceptEveryPart) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  for (const Part& p : corpus_xml_parts()) {
    ReaderSettings s;
    s.strict = true;
    s.trim_text_start = s.trim_text_end = true;
    NsReader r(p.bytes, s);
    for (;;) {
      auto ev = r.next();
      if (!ev) {
        ADD_FAILURE() << p.where << ": " << ev.error().to_string();
        break;
      }
      if (ev->is_eof()) break;
      if (ev->is_tag()) {
        const ResolvedName n = r.resolve_element(ev->name);
        EXPECT_NE(n.ns.state, Namespace::State::Unknown) << p.where << ": " << ev->name;
      }
    }
  }
}

}  // namespace corpus_roundtrip_test
}  // namespace tavro::xml
