#include "oxml/common/word_prefix_scope.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/str_cat.h"
#include "oxml/body/document_part.h"
#include "oxml/common/detail/tag_attribute_memo.h"

namespace tavro::oxml {
namespace word_prefix_scope_test {

const std::string kW(kWordMainNamespace);

std::string rec(std::string_view prefix, std::string_view uri) { return make_binding_record(prefix, uri); }

WordPrefixScope extend(std::string_view tag, const WordPrefixScope& parent) {
  auto scope = extend_namespace_scope(tag, parent);
  EXPECT_TRUE(scope.ok()) << xml::error_text(scope.error());
  return scope.ok() ? *scope : WordPrefixScope{};
}

TEST(IsWordQname, TestsPrefixAgainstTheScope) {
  const WordPrefixScope w{"w"};
  const WordPrefixScope with_default{rec("", kW), ""};
  const WordPrefixScope record_only{rec("w", "urn:other")};
  EXPECT_TRUE(is_word_qname("w:p", "p", w));
  EXPECT_FALSE(is_word_qname("w:p", "pPr", w));
  EXPECT_FALSE(is_word_qname("x:p", "p", w));
  EXPECT_FALSE(is_word_qname("p", "p", w));
  EXPECT_TRUE(is_word_qname("p", "p", with_default));
  EXPECT_FALSE(is_word_qname("w:p", "p", record_only));
  EXPECT_FALSE(is_word_qname("", "", with_default));
  EXPECT_FALSE(is_word_qname("w:a:p", "p", w));
  // A record's text never matches as a prefix.
  EXPECT_FALSE(is_word_qname(std::string(rec("w", kW)) + ":p", "p", {rec("w", kW)}));
}

TEST(ExtendNamespaceScope, AppliesDeclarationsInOrder) {
  // w rebound to another namespace: only its record remains.
  EXPECT_EQ(extend(R"(w:pPr xmlns:w="urn:not-word")", {"w"}), (WordPrefixScope{rec("w", "urn:not-word")}));
  // w declared again with the Word namespace: record, then entry.
  EXPECT_EQ(extend(R"(w:pPr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")", {"w"}),
            (WordPrefixScope{rec("w", kW), "w"}));
  // A default Word namespace adds the empty entry; xmlns="" takes it away again.
  const WordPrefixScope with_default = extend(R"(document xmlns="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns:r="urn:r")", {});
  EXPECT_EQ(with_default, (WordPrefixScope{rec("", kW), "", rec("r", "urn:r")}));
  EXPECT_TRUE(is_word_qname("body", "body", with_default));
  const WordPrefixScope cleared = extend(R"(x xmlns="")", with_default);
  EXPECT_EQ(cleared, (WordPrefixScope{rec("r", "urn:r"), rec("", "")}));
  EXPECT_FALSE(is_word_qname("body", "body", cleared));
  // A character reference in the URI is compared after unescaping.
  EXPECT_EQ(extend(R"(p xmlns:v="http&#x3A;//schemas.openxmlformats.org/wordprocessingml/2006/main")", {}),
            (WordPrefixScope{rec("v", kW), "v"}));
  // Surviving parent entries keep their order; ordinary attributes are ignored.
  EXPECT_EQ(extend(R"(p a="1" xmlns:m="urn:m" xmlns:w="urn:x")", {rec("w", kW), "w", rec("r", "urn:r")}),
            (WordPrefixScope{rec("r", "urn:r"), rec("m", "urn:m"), rec("w", "urn:x")}));
  EXPECT_EQ(extend("p", {"w"}), (WordPrefixScope{"w"}));
}

TEST(ExtendNamespaceScope, Errors) {
  const struct {
    std::string_view tag;
    xml::OxmlError::Kind kind;
  } cases[] = {
      {R"(p xmlns:w="a" xmlns:w="b")", xml::OxmlError::Kind::XmlAttr},
      {R"(p xmlns:w=a)", xml::OxmlError::Kind::XmlAttr},
      {"p xmlns:\xFF=\"a\"", xml::OxmlError::Kind::Utf8},
      {R"(p xmlns:w="&nbsp;")", xml::OxmlError::Kind::Xml},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    auto scope = extend_namespace_scope(c.tag, {"w"});
    ASSERT_FALSE(scope.ok());
    EXPECT_EQ(scope.error().kind(), c.kind);
    auto changes = collect_word_namespace_declarations(c.tag, {"w"});
    ASSERT_FALSE(changes.ok());
    EXPECT_EQ(changes.error().kind(), c.kind);
    auto all = collect_tag_namespace_declarations(c.tag);
    ASSERT_FALSE(all.ok());
    EXPECT_EQ(all.error().kind(), c.kind);
    auto prefixes = collect_word_namespace_prefixes(c.tag, {"w"});
    ASSERT_FALSE(prefixes.ok());
    EXPECT_EQ(prefixes.error().kind(), c.kind);
  }
}

TEST(CollectWordNamespaceDeclarations, ReportsOnlyChanges) {
  const struct {
    const char* label;
    std::string_view tag;
    WordPrefixScope parent;
    std::vector<NamespaceBinding> expected;
  } cases[] = {
      {"rebinding w", R"(w:pPr xmlns:w="urn:x")", {"w"}, {{"w", "urn:x"}}},
      {"redundant w under a starting scope", R"(w:pPr xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")", {"w"}, {}},
      {"redundant record", R"(p xmlns:r="urn:r")", {rec("r", "urn:r")}, {}},
      {"new prefix", R"(p xmlns:m="urn:m")", {"w"}, {{"m", "urn:m"}}},
      {"record decides before entry", R"(p xmlns:w="urn:x")", {rec("w", "urn:x"), "w"}, {}},
      {"default namespace", R"(p xmlns="")", {rec("", kW), ""}, {{"", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto changes = collect_word_namespace_declarations(c.tag, c.parent);
    ASSERT_TRUE(changes.ok());
    EXPECT_EQ(*changes, c.expected);
  }
  auto all = collect_tag_namespace_declarations(R"(p xmlns:r="urn:r" a="1" xmlns="urn:d")");
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(*all, (std::vector<NamespaceBinding>{{"r", "urn:r"}, {"", "urn:d"}}));
}

TEST(CollectRecordedBindings, ListsRecordsOnly) {
  const WordPrefixScope scope{"w", rec("r", "urn:r"), "", rec("", kW), std::string("\0broken", 7)};
  EXPECT_EQ(collect_recorded_bindings(scope), (std::vector<NamespaceBinding>{{"r", "urn:r"}, {"", kW}}));
  EXPECT_TRUE(collect_recorded_bindings({"w"}).empty());
}

TEST(SplitBindingRecord, GivesBothHalvesOfARecordOnly) {
  const auto parts = [](std::string_view entry) -> std::optional<std::pair<std::string, std::string>> {
    const std::optional<BindingRecordParts> r = split_binding_record(entry);
    if (!r) return std::nullopt;
    return std::pair<std::string, std::string>(r->prefix, r->uri);
  };
  using Parts = std::pair<std::string, std::string>;
  EXPECT_EQ(parts(rec("r", "urn:r")), Parts("r", "urn:r"));
  EXPECT_EQ(parts(rec("", kW)), Parts("", kW));
  EXPECT_EQ(parts(rec("a", "")), Parts("a", ""));
  EXPECT_EQ(parts("w"), std::nullopt);
  EXPECT_EQ(parts(""), std::nullopt);
  EXPECT_EQ(parts(std::string_view("\0broken", 7)), std::nullopt);
}

TEST(CollectWordNamespacePrefixes, WritesNoRecords) {
  auto prefixes = collect_word_namespace_prefixes(
      R"(p xmlns:w="urn:x" xmlns:v="http://schemas.openxmlformats.org/wordprocessingml/2006/main" xmlns="http://schemas.openxmlformats.org/wordprocessingml/2006/main")",
      {"w", "x"});
  ASSERT_TRUE(prefixes.ok());
  EXPECT_EQ(*prefixes, (WordPrefixScope{"x", "v", ""}));
}

// A child that declares nothing keeps its parent's list, shared, whether the memo or
// the walk tells so; its faults are reported as the walk finds them.
TEST(CollectWordNamespacePrefixes, PlainChildSharesItsParentsList) {
  const WordPrefixScope parent{"w", "x"};
  const std::vector<std::string> plain = {"w:b", "w:sz w:val=\"24\"", "w:rFonts w:ascii=\"A&amp;B\" w:hint=\"eastAsia\""};
  for (const bool memo_off : {false, true}) {
    std::optional<detail::TagAttributeMemo::Off> off;
    if (memo_off) off.emplace();
    for (const std::string& tag : plain) {
      SCOPED_TRACE(tag);
      for (int reading = 0; reading < 2; ++reading) {
        auto prefixes = collect_word_namespace_prefixes(tag, parent);
        ASSERT_TRUE(prefixes.ok());
        EXPECT_TRUE(prefixes->shares_entries_with(parent));
      }
    }
    EXPECT_FALSE(collect_word_namespace_prefixes("w:b w:val=\"1\" w:val=\"2\"", parent).ok());
    EXPECT_FALSE(collect_word_namespace_prefixes("w:b w:val=1", parent).ok());
  }
}

// Copies share their entries until one changes; a change never shows in another copy,
// whichever side makes it and whatever the change is.
TEST(WordPrefixScope, CopiesChangeApart) {
  const WordPrefixScope parent{"w", make_binding_record("w", std::string(kWordMainNamespace))};
  const std::vector<std::pair<const char*, std::function<void(WordPrefixScope&)>>> changes = {
      {"push_back", [](WordPrefixScope& s) { s.push_back("x"); }},
      {"emplace_back", [](WordPrefixScope& s) { s.emplace_back("x"); }},
      {"pop_back", [](WordPrefixScope& s) { s.pop_back(); }},
      {"clear", [](WordPrefixScope& s) { s.clear(); }},
      {"insert", [](WordPrefixScope& s) { s.insert(s.begin(), "x"); }},
      {"erase", [](WordPrefixScope& s) { s.erase(s.begin()); }},
      {"erase_if", [](WordPrefixScope& s) { s.erase_if([](const std::string& e) { return e == "w"; }); }},
  };
  for (const auto& [what, change] : changes) {
    WordPrefixScope copy = parent;
    WordPrefixScope other = copy;
    EXPECT_TRUE(copy.shares_entries_with(parent)) << what;
    change(copy);
    EXPECT_FALSE(copy.shares_entries_with(other)) << what;
    EXPECT_EQ(other, parent) << what;
    EXPECT_NE(copy, parent) << what;
    change(other);
    EXPECT_EQ(other, copy) << what;
  }
  EXPECT_EQ(WordPrefixScope(), std::vector<std::string>());
  // A tag that declares nothing leaves the parent's list shared; one that declares
  // something, even what is already in force, does not.
  auto plain = extend_namespace_scope("w:tr w:rsidR=\"1\"", parent);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->shares_entries_with(parent));
  auto declaring = extend_namespace_scope(str_cat({"w:tr xmlns:w=\"", kWordMainNamespace, "\""}), parent);
  ASSERT_TRUE(declaring);
  EXPECT_FALSE(declaring->shares_entries_with(parent));
  EXPECT_EQ(parent.entries(), (std::vector<std::string>{"w", make_binding_record("w", kWordMainNamespace)}));
}

}  // namespace word_prefix_scope_test
}  // namespace tavro::oxml

namespace tavro::oxml {
namespace word_prefix_scope_test {

// A tag with tens of thousands of declarations is applied in one pass, not one pass
// per declaration.
TEST(ExtendNamespaceScope, ManyDeclarationsStayLinear) {
  constexpr int kCount = 30000;
  std::string tag = "e";
  WordPrefixScope parent;
  for (int i = 0; i < kCount; ++i) {
    const std::string p = str_cat({"p", std::to_string(i)});
    tag += str_cat({" xmlns:", p, "=\"", kW, "\""});
    parent.push_back(rec(p, "urn:old"));
  }
  auto scope = extend_namespace_scope(tag, parent);
  ASSERT_TRUE(scope.ok());
  ASSERT_EQ(scope->size(), 2u * kCount);
  EXPECT_EQ((*scope)[0], rec("p0", kW));
  EXPECT_EQ((*scope)[1], "p0");
  auto changes = collect_word_namespace_declarations(tag, parent);
  ASSERT_TRUE(changes.ok());
  EXPECT_EQ(changes->size(), static_cast<size_t>(kCount));
  auto prefixes = collect_word_namespace_prefixes(tag, {});
  ASSERT_TRUE(prefixes.ok());
  EXPECT_EQ(prefixes->size(), static_cast<size_t>(kCount));
}

// A root is walked once per thread while its bytes come back: the scope is the walk's,
// and the tag memo is left as the walk leaves it (holding a root within its limits,
// forgetting what it held for one past them).
TEST(ExtendNamespaceScope, RepeatedRootsReadAsWalked) {
  struct Case {
    const char* label;
    int declarations;  // before the Word one
    bool memo_holds_root;
  };
  for (const Case& c : {Case{"past the memo's limits", 20, false}, Case{"within them", 3, true}}) {
    SCOPED_TRACE(c.label);
    std::string root = "w:document";
    for (int i = 0; i < c.declarations; ++i)
      root += str_cat({" xmlns:p", std::to_string(i), "=\"urn:", std::to_string(i), "\""});
    root += str_cat({" xmlns:w=\"", kW, "\""});
    const size_t size = static_cast<size_t>(c.declarations) + 2;
    const std::string small = "w:p w:a=\"1\"";
    const auto memo_holds = [](std::string_view tag) {
      return detail::TagAttributeMemo::for_thread().find(tag) != nullptr;
    };
    std::optional<WordPrefixScope> first;
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(extend_namespace_scope(small, {}).ok());
      ASSERT_TRUE(memo_holds(small));
      const WordPrefixScope scope = extend(root, {});
      EXPECT_TRUE(memo_holds(small));  // a tag of another name is held beside the root
      ASSERT_EQ(memo_holds(root), c.memo_holds_root);
      if (c.memo_holds_root) {
        const detail::TagAttributeMemo::Hit* hit = detail::TagAttributeMemo::for_thread().find(root);
        ASSERT_EQ(hit->size(), size - 1);
        EXPECT_TRUE(hit->declares());
        EXPECT_EQ(hit->attribute(root, 0).name, "xmlns:p0");
        EXPECT_EQ(hit->attribute(root, size - 2).value, kW);
      }
      ASSERT_EQ(scope.size(), size);
      EXPECT_EQ(scope[size - 2], rec("w", kW));
      EXPECT_EQ(scope[size - 1], "w");
      if (first) {
        EXPECT_TRUE(scope == *first);
      }
      first = scope;
    }
    // Under a scope that is not empty the tag reads against it.
    const WordPrefixScope under = extend(root, WordPrefixScope{rec("p0", "urn:old"), rec("q", "urn:q")});
    ASSERT_EQ(under.size(), size + 1);
    EXPECT_EQ(under[0], rec("q", "urn:q"));
    // A copy changed leaves the scope kept for the root as it was.
    WordPrefixScope changed = extend(root, {});
    changed.push_back("x");
    EXPECT_EQ(extend(root, {}).size(), size);
    // Under one parent the scope comes back the same; a changed copy of that parent is
    // a parent of its own, read against.
    const WordPrefixScope parent{rec("q", "urn:q")};
    const WordPrefixScope once = extend(root, parent);
    ASSERT_EQ(once.size(), size + 1);
    EXPECT_TRUE(extend(root, parent) == once);
    WordPrefixScope grown = parent;
    grown.push_back(rec("z", "urn:z"));
    const WordPrefixScope twice = extend(root, grown);
    ASSERT_EQ(twice.size(), size + 2);
    EXPECT_EQ(twice[1], rec("z", "urn:z"));
    EXPECT_EQ(parent.size(), 1u);
  }
}

}  // namespace word_prefix_scope_test
}  // namespace tavro::oxml

namespace tavro::oxml {
namespace word_prefix_scope_test {

// Past a few Word prefix entries a scope answers the name test from a set: every change,
// and a copy that changes apart, keeps the answer that a look along the entries gives,
// on either side of the bound.
TEST(WordPrefixScope, ManyWordEntriesAnswerAsTheEntries) {
  const size_t bound = WordPrefixScope::kWordEntriesWalked;
  const auto prefix = [](size_t i) { return str_cat({"p", std::to_string(i)}); };
  // Word entries p0 .. p{count - 1}, each after its record, and a record of another URI.
  const auto scope_of = [&](size_t count) {
    WordPrefixScope s;
    for (size_t i = 0; i < count; ++i) {
      s.push_back(rec(prefix(i), kW));
      s.emplace_back(prefix(i));
    }
    s.push_back(rec("q", "urn:other"));
    return s;
  };
  const std::vector<std::pair<const char*, std::function<void(WordPrefixScope&)>>> changes = {
      {"none", [](WordPrefixScope&) {}},
      {"push_back", [](WordPrefixScope& s) { s.push_back("x"); }},
      {"emplace_back", [](WordPrefixScope& s) { s.emplace_back(""); }},
      {"pop_back", [](WordPrefixScope& s) { s.pop_back(); }},
      {"clear", [](WordPrefixScope& s) { s.clear(); }},
      {"insert", [](WordPrefixScope& s) { s.insert(s.begin() + 1, "y"); }},
      {"erase", [](WordPrefixScope& s) { s.erase(s.begin() + 1); }},
      {"erase_if", [](WordPrefixScope& s) { s.erase_if([](const std::string& e) { return e.size() == 2; }); }},
      {"extend", [](WordPrefixScope& s) {
         auto child = extend_namespace_scope(str_cat({"e xmlns:p1=\"urn:x\" xmlns:z=\"", kW, "\""}), s);
         ASSERT_TRUE(child.ok());
         s = *child;
       }},
  };
  for (const size_t count : {size_t{2}, bound, bound + 1, bound + 2, 3 * bound}) {
    for (const auto& [what, change] : changes) {
      SCOPED_TRACE(str_cat({what, " of ", std::to_string(count)}));
      const WordPrefixScope parent = scope_of(count);
      WordPrefixScope copy = parent;
      change(copy);
      const WordPrefixScope& changed = copy;
      for (const WordPrefixScope* s : {&parent, &changed}) {
        std::vector<std::string> tried = {"", "x", "y", "z", "q", "p", prefix(3 * bound)};
        for (size_t i = 0; i < count; ++i) tried.push_back(prefix(i));
        for (const std::string& p : tried) {
          const bool listed = std::any_of(s->begin(), s->end(), [&](const std::string& e) { return e == p; });
          EXPECT_EQ(s->has_word_entry(p), listed) << p;
        }
      }
    }
  }
}

// A part whose root binds thousands of prefixes to Word's namespace reads its
// paragraphs as fast when they are named with the prefixes declared last as with those
// declared first: each name test looks its prefix up in a set, not along the prefixes
// in order (which made the last ones cost a walk of all, and a part of N such
// paragraphs read in N * N). The two parts differ in nothing else: the same prefixes,
// of one length, two of them taking turns so that no test is answered from the last.
TEST(WordPrefixScope, LastDeclaredWordPrefixesCostAsTheFirst) {
  static constexpr size_t kPrefixes = 2000;
  const auto prefix = [](size_t i) {
    std::string digits = std::to_string(i);
    return str_cat({"w", std::string(32 - digits.size(), '0'), digits});
  };
  const auto part = [&](size_t first_used) {
    std::string bytes = str_cat({"<w:document xmlns:w=\"", kW, "\""});
    for (size_t i = 0; i < kPrefixes; ++i) bytes += str_cat({" xmlns:", prefix(i), "=\"", kW, "\""});
    bytes += "><w:body>";
    for (size_t i = 0; i < kPrefixes; ++i) {
      const std::string p = prefix(first_used + i % 2);
      bytes += str_cat({"<", p, ":p><", p, ":r><", p, ":t>x</", p, ":t></", p, ":r></", p, ":p>"});
    }
    return bytes + "</w:body></w:document>";
  };
  const std::string first = part(0);
  const std::string last = part(kPrefixes - 2);
  ASSERT_EQ(first.size(), last.size());
  // Processor time of one read, in seconds.
  const auto cost = [](const std::string& bytes) {
    timespec start{}, end{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    auto doc = read_document_part(bytes);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    EXPECT_TRUE(doc.ok()) << xml::error_text(doc.error());
    if (doc.ok()) {
      EXPECT_EQ(doc->body.items.size(), kPrefixes);
      const CT_P* paragraph = std::get_if<CT_P>(&doc->body.items.back());
      EXPECT_TRUE(paragraph != nullptr && paragraph->runs.size() == 1);
    }
    return static_cast<double>(end.tv_sec - start.tv_sec) + 1e-9 * static_cast<double>(end.tv_nsec - start.tv_nsec);
  };
  // The least of three reads each, taking turns.
  double first_cost = 0, last_cost = 0;
  for (int round = 0; round < 3; ++round) {
    const double f = cost(first), l = cost(last);
    first_cost = round == 0 ? f : std::min(first_cost, f);
    last_cost = round == 0 ? l : std::min(last_cost, l);
  }
  EXPECT_LT(last_cost, 3 * first_cost) << first_cost << " s against " << last_cost << " s";
}

}  // namespace word_prefix_scope_test
}  // namespace tavro::oxml
