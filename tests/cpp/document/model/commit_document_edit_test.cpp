/*
 * Checks what committing an edited copy leaves in the live document: the copy's package and layout
 * results, the live document's own output engine, and a signature flag worked out from both sides.
 * The flag cases run from a table, each on a fresh live document, so no case sees another's state.
 */
#include "document/model/commit_document_edit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/integrity/package_signature.h"
#include "document/word_package_fixture.h"

namespace tavro::document {
namespace commit_document_edit_test {

using testing::minimal_word_package;
using testing::relationship;

WordDocument with_package(opc::Package package, bool invalidated) {
  WordDocument document;
  document.package = std::move(package);
  document.package_signature_invalidated = invalidated;
  return document;
}

// Signed here means only that the package relationships name a signature origin; no origin part or
// signature is added.
opc::Package signed_package() {
  opc::Package p = minimal_word_package();
  p.package_relationships.relationships.push_back(
      relationship("rId2", kSignatureOriginRelationshipType, "_xmlsignatures/origin.sigs"));
  return p;
}

TEST(CommitDocumentEdit, SignatureFlag) {
  opc::Package edited = signed_package();
  // The signature relationship stays, so this differs from signed_package() only in the main
  // part's bytes.
  opc::put_part(edited, "/word/document.xml", "changed");
  const struct {
    const char* name;
    opc::Package live;
    bool live_invalidated;
    opc::Package copy;
    bool expected;
  } cases[] = {
      {"signed, content unchanged", signed_package(), false, signed_package(), false},
      {"signed, content changed", signed_package(), false, edited, true},
      {"already invalidated", signed_package(), true, signed_package(), true},
      {"copy unsigned: its flag stays", signed_package(), true, minimal_word_package(), false},
      {"live unsigned, copy signed", minimal_word_package(), false, edited, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WordDocument live = with_package(c.live, c.live_invalidated);
    // The copy's flag is false in each case, so an expected true must come from the commit: kept
    // from the live document, or raised because the signed content differs.
    commit_document_edit(live, with_package(c.copy, false));
    EXPECT_EQ(live.package, c.copy);
    EXPECT_EQ(live.package_signature_invalidated, c.expected);
  }
}

// The copy brings its (empty or emptied) result slots; the document keeps the engine of
// its output layouts, so the next output layout after the edit can reuse its work.
TEST(CommitDocumentEdit, KeepsTheOutputEngineAndTakesTheCopysResults) {
  WordDocument live = with_package(minimal_word_package(), false);
  auto engine = std::make_shared<int>(7);
  live.output_engine.put(engine);
  live.layout_cache.set(std::make_shared<int>(1));
  WordDocument copy = live;
  // A second engine in the copy makes a commit that took the copy's slot show up below.
  copy.output_engine.put(std::make_shared<int>(8));
  commit_document_edit(live, std::move(copy));
  EXPECT_TRUE(live.layout_cache.empty());
  // Pointers are compared, so an equal value in another object would fail.
  EXPECT_EQ(live.output_engine.take(), engine);
}

}  // namespace commit_document_edit_test
}  // namespace tavro::document
