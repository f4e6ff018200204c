// Tests of src/document/merge/retained_merge.cpp and src/document/merge/merge_error.cpp.
#include "document/merge/retained_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavro::document {
namespace retained_merge_test {

// Checks that namespace declarations found on elements of a stored part are put back into a
// freshly written one. Owners are first collected from the stored text, then merged into the fresh
// text, and the whole resulting document is compared, so a misplaced or reordered declaration
// shows up. A shared helper runs both merge entry points on the same input and requires them to
// agree. The cases cover owners matched to an element, owners that cannot be placed, and the
// errors for conflicting or broken input.
const std::string kRoot =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)";

// The root declares only `w`, so any other prefix in a body is unbound unless the body declares
// it.
std::string doc(std::string_view body) {
  return kRoot + "<w:body>" + std::string(body) + "</w:body></w:document>";
}

// A failed collection is reported and gives an empty list, with which the merge is a plain copy; a
// later mismatch in the same test may then be only a consequence.
std::vector<RetainedNamespaceOwner> owners_of(const std::string& stored) {
  auto owners = collect_retained_namespace_owners(stored);
  EXPECT_TRUE(owners.ok()) << (owners.ok() ? "" : error_text(owners.error()));
  return owners.ok() ? *owners : std::vector<RetainedNamespaceOwner>{};
}

// The merge over a view, checked against the merge over a part given up: both give
// the same text or the same error.
Result<std::string, MergeError> save(const std::string& stored, const std::string& fresh) {
  const std::vector<RetainedNamespaceOwner> owners = owners_of(stored);
  auto merged = merge_retained_part_xml(fresh, owners);
  auto moved = merge_retained_owned_part_xml(fresh, owners);
  // Not fatal, so the comparison below still runs when both agree; the branches keep a value from
  // being read from a failed result, or an error from a good one.
  EXPECT_EQ(merged.ok(), moved.ok());
  if (merged.ok() && moved.ok()) {
    EXPECT_EQ(*merged, *moved);
  } else if (!merged.ok() && !moved.ok()) {
    EXPECT_EQ(error_text(merged.error()), error_text(moved.error()));
  }
  // Either result would do once they agree, so the callers check the text or the error of just
  // one.
  return merged;
}

// Paragraphs that use only `w`, which the root binds, so they need no declaration of their own.
constexpr std::string_view kA = "<w:p><w:r><w:t>a</w:t></w:r></w:p>";
constexpr std::string_view kNew = "<w:p><w:r><w:t>new</w:t></w:r></w:p>";

TEST(RetainedMergeTest, DeclarationFollowsParagraphToItsNewPosition) {
  // The paragraph declaring `x` is second in the stored part and third in the fresh one. Matching
  // by position would put the declaration on `kA`.
  const std::string stored =
      doc(std::string(kA) + R"(<w:p xmlns:x="urn:x"><w:r><w:t>b</w:t></w:r><x:thing x:v="1"/></w:p>)");
  // The writer declares namespaces on the root only and a paragraph was inserted.
  const std::string fresh =
      doc(std::string(kNew) + std::string(kA) + R"(<w:p><w:r><w:t>b</w:t></w:r><x:thing x:v="1"/></w:p>)");
  auto merged = save(stored, fresh);
  ASSERT_TRUE(merged.ok()) << error_text(merged.error());
  EXPECT_EQ(*merged, doc(std::string(kNew) + std::string(kA) +
                         R"(<w:p xmlns:x="urn:x"><w:r><w:t>b</w:t></w:r><x:thing x:v="1"/></w:p>)"));
}

TEST(RetainedMergeTest, AddedDeclarationsAreEscapedAndKeepEmptyTags) {
  // The URI has to leave the merge escaped as it came in, `urn:x&amp;1`, and the new declarations
  // go after the existing `w:rsidR`. The run uses `y` nowhere, and its tag stays bare in the
  // result.
  const std::string stored =
      doc(R"(<w:p w:rsidR="1" xmlns:x="urn:x&amp;1" xmlns:y="urn:y"><w:r xmlns:y="urn:y"/><x:a y:b="1"/></w:p>)");
  // A run that declares y itself keeps it; the paragraph gets both, in owner order.
  const std::string fresh = doc(R"(<w:p w:rsidR="1"><w:r/><x:a y:b="1"/></w:p>)");
  auto merged = save(stored, fresh);
  ASSERT_TRUE(merged.ok()) << error_text(merged.error());
  EXPECT_EQ(*merged, doc(R"(<w:p w:rsidR="1" xmlns:x="urn:x&amp;1" xmlns:y="urn:y"><w:r/><x:a y:b="1"/></w:p>)"));
}

TEST(RetainedMergeTest, UnchangedWhenNothingToDo) {
  // Serves as both stored and fresh text, so the owner meets an element that already has its
  // declaration. Adding it again would repeat an attribute name, which is not well-formed XML.
  const std::string fresh = doc(std::string(kA) + R"(<w:p xmlns:x="urn:x"><x:a/></w:p>)");
  // No owners at all: a plain copy, even of input the reader would refuse.
  auto copy = merge_retained_part_xml("<not xml", {});
  ASSERT_TRUE(copy.ok());
  EXPECT_EQ(*copy, "<not xml");
  auto moved = merge_retained_owned_part_xml("<not xml", {});
  ASSERT_TRUE(moved.ok());
  EXPECT_EQ(*moved, "<not xml");
  // The chosen element already declares the namespace with the same URI.
  auto merged = save(fresh, fresh);
  ASSERT_TRUE(merged.ok()) << error_text(merged.error());
  EXPECT_EQ(*merged, fresh);
}

// An owner that no element can be chosen for: the tags that use its prefixes unbound
// get its declaration where they stand; bound uses are left alone.
TEST(RetainedMergeTest, UnplacedOwnersDeclareWhereTheirContentIsWritten) {
  // `twin` and `bare` differ only in the declaration on the paragraph, so two of either in a row
  // give nothing to tell the paragraphs apart.
  const std::string twin = R"(<w:p xmlns:x="urn:x"><w:r><w:t>t</w:t></w:r><x:a/></w:p>)";
  const std::string bare = R"(<w:p><w:r><w:t>t</w:t></w:r><x:a/></w:p>)";
  // Where the paragraph cannot be chosen, the declaration goes on the outermost tag that uses the
  // prefix unbound. In the escaped case `x:a` gets it and `x:b` inherits it; in the last case one
  // run uses both `x` and `y` and gets both, after its own attributes.
  const struct {
    const char* name;
    std::string stored;
    std::string fresh;
    std::string merged;
  } cases[] = {
      {"identical twins written with their declarations", doc(twin + twin), doc(twin + twin), doc(twin + twin)},
      {"a twin without declaration in the stored part", doc(twin + bare), doc(twin + twin), doc(twin + twin)},
      {"content edited away", doc(twin), doc("<w:p><w:r><w:t>t</w:t></w:r></w:p>"),
       doc("<w:p><w:r><w:t>t</w:t></w:r></w:p>")},
      {"a run added: the retained element and its subtree get it, escaped",
       doc(R"(<w:p xmlns:x="urn:x&amp;1"><w:r><w:t>t</w:t></w:r><x:a><x:b/></x:a></w:p>)"),
       doc(R"(<w:p><w:r><w:t>t</w:t></w:r><w:r><w:t>u</w:t></w:r><x:a><x:b/></x:a></w:p>)"),
       doc(R"(<w:p><w:r><w:t>t</w:t></w:r><w:r><w:t>u</w:t></w:r><x:a xmlns:x="urn:x&amp;1"><x:b/></x:a></w:p>)")},
      {"identical twins written without: each use declared",
       doc(twin + twin), doc(bare + bare),
       doc(R"(<w:p><w:r><w:t>t</w:t></w:r><x:a xmlns:x="urn:x"/></w:p>)"
           R"(<w:p><w:r><w:t>t</w:t></w:r><x:a xmlns:x="urn:x"/></w:p>)")},
      {"a kept attribute of a run whose text was edited",
       doc(R"(<w:p xmlns:x="urn:x" xmlns:y="urn:y"><w:r x:m="1" y:n="2"><w:t>t</w:t></w:r></w:p>)"),
       doc(R"(<w:p><w:r x:m="1" y:n="2"><w:t>edited</w:t></w:r></w:p>)"),
       doc(R"(<w:p><w:r x:m="1" y:n="2" xmlns:x="urn:x" xmlns:y="urn:y"><w:t>edited</w:t></w:r></w:p>)")},
  };
  for (const auto& c : cases) {
    auto merged = save(c.stored, c.fresh);
    ASSERT_TRUE(merged.ok()) << c.name << ": " << error_text(merged.error());
    EXPECT_EQ(*merged, c.merged) << c.name;
  }
}

TEST(RetainedMergeTest, Failures) {
  const std::string twin = R"(<w:p xmlns:x="urn:x"><w:r><w:t>t</w:t></w:r><x:a/></w:p>)";
  struct Case {
    std::string name;
    std::string stored;
    std::string fresh;
    std::string message;
  };
  // In the first case the fresh `x:a` could mean `urn:1` or `urn:2`, and nothing decides between
  // them. In the second the paragraph is still recognised, but it already binds `x` to
  // `urn:other`, and one tag cannot bind a prefix twice. In the third the fresh text ends inside
  // an open paragraph.
  const std::vector<Case> cases = {
      {"two unplaced owners bind an unbound prefix differently",
       doc(R"(<w:p xmlns:x="urn:1"><w:r><w:t>t</w:t></w:r><x:a/></w:p>)"
           R"(<w:tbl xmlns:x="urn:2"><w:tr><w:tc><w:p><x:a/></w:p></w:tc></w:tr></w:tbl>)"),
       doc("<w:p><x:a/></w:p>"), "cannot identify retained `p` nested namespace owner after mutation"},
      {"conflicting namespace", doc(twin),
       // The retained element declares x itself, so it still matches.
       doc(R"(<w:p xmlns:x="urn:other"><w:r><w:t>t</w:t></w:r><x:a xmlns:x="urn:x"/></w:p>)"),
       "cannot replay conflicting `x` namespace after mutation"},
      {"unterminated owner", doc(twin), kRoot + "<w:body><w:p><w:r><w:t>t</w:t></w:r><x:a/>",
       "unterminated modeled namespace owner"},
  };
  for (const Case& c : cases) {
    auto merged = save(c.stored, c.fresh);
    ASSERT_FALSE(merged.ok()) << c.name;
    // These failures come from the merge rules and not from an XML error, so the kind is `Other`
    // and the text is compared in full.
    EXPECT_EQ(merged.error().kind(), MergeError::Kind::Other) << c.name;
    EXPECT_EQ(error_text(merged.error()), c.message) << c.name;
  }
}

TEST(RetainedMergeTest, TwoOwnersForOneElementFailToAlign) {
  const std::string stored = doc(R"(<w:p xmlns:x="urn:x"><x:a/></w:p>)");
  std::vector<RetainedNamespaceOwner> owners = owners_of(stored);
  ASSERT_EQ(owners.size(), 1u);
  // A copied record makes two owners claim the one paragraph. Collecting from the stored text
  // yields a single owner, so the list is built by hand and the merge is called directly.
  owners.push_back(owners[0]);
  auto merged = merge_retained_part_xml(doc("<w:p><x:a/></w:p>"), owners);
  ASSERT_FALSE(merged.ok());
  EXPECT_EQ(merged.error().message(),
            "cannot align retained nested namespace declarations after mutation");
}

// Only the A paragraph declares `x` itself; in the other the declaration sits on `x:a`.
TEST(RetainedMergeTest, TwinIdentifiedByContent) {
  // Same shape, different text: the text decides which new paragraph gets it.
  const std::string stored = doc(R"(<w:p xmlns:x="urn:x"><w:r><w:t>A</w:t></w:r><x:a/></w:p>)"
                                 R"(<w:p><w:r><w:t>B</w:t></w:r><x:a xmlns:x="urn:x"/></w:p>)");
  // The order is swapped, so the first paragraph has the right shape but the wrong text. The
  // declaration must pass over it to the second, and B must come out unchanged.
  const std::string fresh = doc(R"(<w:p><w:r><w:t>B</w:t></w:r><x:a xmlns:x="urn:x"/></w:p>)"
                                R"(<w:p><w:r><w:t>A</w:t></w:r><x:a/></w:p>)");
  auto merged = save(stored, fresh);
  ASSERT_TRUE(merged.ok()) << error_text(merged.error());
  EXPECT_EQ(*merged, doc(R"(<w:p><w:r><w:t>B</w:t></w:r><x:a xmlns:x="urn:x"/></w:p>)"
                         R"(<w:p xmlns:x="urn:x"><w:r><w:t>A</w:t></w:r><x:a/></w:p>)"));
}

}  // namespace retained_merge_test
}  // namespace tavro::document
