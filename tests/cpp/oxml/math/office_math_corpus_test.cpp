// Reads every m:oMath and m:oMathPara of every story part of the corpus (equations
// inside a display equation belong to it) with the bindings in scope where it stands,
// as a paragraph hands it on, and checks what the paragraph relies on:
// - an equation that does not read is simply retained (never an error);
// - one that reads is written, and the written form reads again into a model that
//   writes the same bytes and reads back equal: the first write settles the spelling
//   (the canonical prefix, the declarations of an inline equation, containers from
//   their items), after which reading and writing is a fixed point.
// Prints the numbers of equations modelled and retained.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "math_test_support.h"
#include "oxml/math/office_math.h"
#include "oxml/math/retained_math_element.h"
#include "xml/attributes.h"
#include "support/corpus_archives.h"
#include "xml/capture.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::oxml {
namespace office_math_corpus_test {

struct Found {
  std::string xml;
  MathBindings bindings;
};

// The outermost equations of a part, with the bindings in force where each stands.
bool collect_equations(std::string_view part, std::vector<Found>& out) {
  xml::Reader reader(part);
  std::vector<MathBindings> scopes{MathBindings{}};
  for (;;) {
    auto ev = reader.next();
    if (!ev) return false;
    if (ev->is_eof()) return true;
    if (ev->is_end()) {
      if (scopes.size() > 1) scopes.pop_back();
      continue;
    }
    if (!ev->is_tag()) continue;
    MathBindings scope = scopes.back();
    xml::Attributes attrs(*ev);
    for (;;) {
      auto a = attrs.next();
      if (!a) return false;
      if (!*a) break;
      std::string_view prefix;
      if (!xml::is_namespace_declaration((*a)->name, &prefix)) continue;
      auto uri = xml::unescape((*a)->value);
      if (!uri) return false;
      std::erase_if(scope, [&](const NamespaceBinding& b) { return b.prefix == prefix; });
      scope.push_back(NamespaceBinding{std::string(prefix), *uri});
    }
    const auto name = resolve_prefix_namespace(ev->name, scope);
    if (name && name->first == kMathNamespace && (name->second == "oMath" || name->second == "oMathPara")) {
      std::string xml = ev->is_empty() ? xml::serialize_empty_element(ev->content) : std::string();
      if (ev->is_start()) {
        auto captured = xml::capture_element_as_raw_xml(reader, *ev);
        if (!captured) return false;
        xml = std::move(*captured);
      }
      out.push_back(Found{std::move(xml), scopes.back()});
      continue;
    }
    if (ev->is_start()) scopes.push_back(std::move(scope));
  }
}

bool is_story_part(std::string_view name) {
  for (std::string_view s : {"word/document", "word/header", "word/footer", "word/footnotes", "word/endnotes",
                             "word/comments", "word/glossary/document"})
    if (name.starts_with(s) && name.ends_with(".xml")) return true;
  return false;
}

TEST(OfficeMathCorpus, EveryEquationReadsOrIsRetainedAndWritesToAFixedPoint) {
  const auto files = tavro::testing::corpus_documents();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << TAVRO_CORPUS_DIR;
  size_t modelled = 0, retained = 0, parts = 0;
  for (const auto& file : files) {
    auto bytes = tavro::testing::read_file(file);
    if (!bytes) continue;
    auto entries = tavro::testing::read_archive_entries(*bytes);
    if (!entries) continue;
    for (const auto& entry : *entries) {
      if (!is_story_part(entry.name)) continue;
      std::vector<Found> found;
      if (!collect_equations(entry.data, found) || found.empty()) continue;
      ++parts;
      const std::string where = file.filename().string() + "!" + entry.name;
      for (const Found& f : found) {
        const std::optional<OfficeMathContent> first = read_office_math_content(f.xml, f.bindings);
        if (!first) {
          ++retained;
          continue;
        }
        ++modelled;
        const std::string once = math_test::written(*first);
        const std::optional<OfficeMathContent> second = read_office_math_content(once, f.bindings);
        ASSERT_TRUE(second) << where << ": the written equation does not read\n" << once;
        const std::string twice = math_test::written(*second);
        EXPECT_EQ(twice, once) << where;
        const std::optional<OfficeMathContent> third = read_office_math_content(twice, f.bindings);
        ASSERT_TRUE(third) << where;
        EXPECT_TRUE(*third == *second) << where;
      }
    }
  }
  std::cout << "equations in " << parts << " story parts: " << modelled << " modelled, " << retained
            << " retained\n";
}

}  // namespace office_math_corpus_test
}  // namespace tavro::oxml
