/*
 * Checks how a save treats a package that carries a digital signature: when signed content
 * changes, the saved package gains a marker relationship that points at the signature origin. The
 * tests take a signed fixture, edit a model and ask for the answer in two ways, by detection
 * beforehand and by noting changes while the parts are written, then compare both with the markers
 * in the saved package. The marker writer is also called directly on packages. Unsigned packages,
 * and signature structures that the inventory refuses, must save without gaining a marker.
 */
#include "document/save/signature_on_save.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/integrity/package_signature.h"
#include "document/save/save_fixture.h"
#include "opc/package_reader.h"
#include "opc/package_writer.h"
#include "opc/relationship_set.h"

namespace tavro::document {
namespace signature_on_save_test {

using testing::body_item_from_xml;
using testing::full_word_package;
using testing::open_fixture;
using testing::relationship;
using testing::saved_package;

// Part names are absolute, while relationship targets are relative to their source: the package
// root gives "_xmlsignatures/origin.sigs", and the origin's own folder gives "sig1.xml".
constexpr std::string_view kOrigin = "/_xmlsignatures/origin.sigs";
constexpr std::string_view kSignature = "/_xmlsignatures/sig1.xml";

// The full fixture, signed once: an origin reached from the package, one signature.
opc::Package signed_word_package() {
  // The origin gets its content type from a default for the "sigs" extension and the signature
  // from an override. The origin relationship is pushed last with id rId9, and tests below rely on
  // both: one replaces the last entry, another expects the next id to be rId10.
  opc::Package p = full_word_package();
  p.content_types.defaults["sigs"] = std::string(kSignatureOriginContentType);
  p.content_types.overrides[std::string(kSignature)] = std::string(kSignatureContentType);
  p.parts[std::string(kOrigin)] = "";
  p.parts[std::string(kSignature)] = "<Signature/>";
  p.package_relationships.relationships.push_back(
      relationship("rId9", kSignatureOriginRelationshipType, "_xmlsignatures/origin.sigs"));
  p.relationships_by_part[std::string(kOrigin)].relationships = {
      relationship("rId1", kSignatureRelationshipType, "sig1.xml")};
  return p;
}

// The targets of the package's marker relationships.
std::vector<std::string> markers(const opc::Package& package) {
  // Duplicates are kept, so comparing with a list of one target also proves that there is just one
  // marker.
  std::vector<std::string> out;
  for (const opc::Relationship& r : package.package_relationships.relationships)
    if (r.rel_type == kInvalidatedSignatureMarkerRelationshipType) out.push_back(r.target);
  return out;
}

using Targets = std::vector<std::string>;

TEST(SignatureOnSave, MarkerOnlyWhenSignedContentChanges) {
  // The expected markers double as the expected answer of the detection: an empty list means that
  // no signed content changed.
  const struct {
    const char* name;
    std::function<void(WordDocument&)> edit;
    Targets markers;
  } cases[] = {
      {"plain save", [](WordDocument&) {}, {}},
      {"body edited",
       [](WordDocument& d) { d.body.edit().body.items.push_back(body_item_from_xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>")); },
       {"_xmlsignatures/origin.sigs"}},
      {"styles edited", [](WordDocument& d) { d.styles.edit().styles.at(0).name = "Other"; }, {"_xmlsignatures/origin.sigs"}},
      {"core properties edited", [](WordDocument& d) { d.core_properties->title = "changed"; },
       {"_xmlsignatures/origin.sigs"}},
      {"unwritten model edited", [](WordDocument& d) { d.font_table->fonts.clear(); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WordDocument document = open_fixture(signed_word_package());
    // The flag must start out false, or a marker found later could stem from the opened package
    // instead of this save.
    ASSERT_FALSE(document.package_signature_invalidated);
    c.edit(document);
    auto changed = detect_signed_part_changes_on_save(document);
    ASSERT_TRUE(changed.ok()) << error_text(changed.error());
    EXPECT_EQ(*changed, !c.markers.empty());
    // The save's own test, made while it writes, gives the same answer.
    WordDocument written = document;
    // The parts are written into a copy, so that the full save below still starts from the edited
    // document and not from one already written.
    auto noted = write_modelled_parts_noting_signed_changes(written);
    ASSERT_TRUE(noted.ok()) << error_text(noted.error());
    EXPECT_EQ(*noted, *changed);
    const opc::Package saved = saved_package(document);
    // A body edit gives one marker aimed at the origin. Clearing the font table gives none,
    // because the save does not write that model and the signed bytes stay the same.
    EXPECT_EQ(markers(saved), c.markers);
    // The signature parts are carried through as they were.
    EXPECT_EQ(*opc::part_data(saved, kSignature), "<Signature/>");
    // A second save of the saved package adds no second marker.
    EXPECT_EQ(markers(saved_package(open_fixture(saved))), c.markers);
  }
}

// The body edit does change a part, but without a signature there is nothing to invalidate, so
// both ways of asking answer false and no marker is written.
TEST(SignatureOnSave, UnsignedPackageNeverChanges) {
  WordDocument document = open_fixture(full_word_package());
  document.body.edit().body.items.push_back(body_item_from_xml("<w:p/>"));
  auto changed = detect_signed_part_changes_on_save(document);
  ASSERT_TRUE(changed.ok());
  EXPECT_FALSE(*changed);
  WordDocument written = document;
  auto noted = write_modelled_parts_noting_signed_changes(written);
  ASSERT_TRUE(noted.ok());
  EXPECT_FALSE(*noted);
  EXPECT_EQ(markers(saved_package(document)), Targets{});
}

// Calls the marker writer on packages directly, without a document. A marker needs both the flag
// and a signature origin; either one alone adds nothing.
TEST(SignatureOnSave, WriteMarker) {
  const opc::Package signed_package = signed_word_package();
  const struct {
    const char* name;
    opc::Package package;
    bool invalidated;
    Targets markers;
  } cases[] = {
      {"flag not set", signed_package, false, {}},
      {"flag set", signed_package, true, {"_xmlsignatures/origin.sigs"}},
      {"unsigned package", full_word_package(), true, {}},
  };
  // Each case is taken by value because the writer changes the package it is given.
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    write_invalidated_signature_marker(c.package, c.invalidated);
    EXPECT_EQ(markers(c.package), c.markers);
    // Written twice, still one marker.
    write_invalidated_signature_marker(c.package, c.invalidated);
    EXPECT_EQ(markers(c.package), c.markers);
  }
  // The marker takes the next id of the package relationships as read.
  std::string zip;
  // Going through archive bytes gives relationships that were really read from a package. The
  // highest id there is rId9, so the appended marker becomes rId10.
  ASSERT_TRUE(opc::write_package_to_zip_bytes(signed_package, zip).ok());
  opc::Package p = *opc::read_package_from_bytes(zip);
  write_invalidated_signature_marker(p, true);
  EXPECT_EQ(p.package_relationships.relationships.back().id, "rId10");
  EXPECT_FALSE(p.package_relationships.relationships.back().target_mode.has_value());
}

// A signature structure that the inventory refuses is, as at open, no signature
// information: the document saves, edited or not, with its package relationships and
// signature parts as they were and no marker added.
TEST(SignatureOnSave, RefusedSignatureStructureStillSaves) {
  opc::Package marker_without_origin = signed_word_package();
  // Replaces the origin relationship, which signed_word_package pushed last, so the marker names
  // an origin that no origin relationship leads to.
  marker_without_origin.package_relationships.relationships.back() =
      relationship("rId9", kInvalidatedSignatureMarkerRelationshipType, "_xmlsignatures/origin.sigs");
  opc::Package two_origins = signed_word_package();
  // Both relationships lead to the same part, so it is the second relationship and not a second
  // origin part that makes the structure invalid.
  two_origins.package_relationships.relationships.push_back(
      relationship("rId10", kSignatureOriginRelationshipType, "_xmlsignatures/origin.sigs"));
  opc::Package missing_signature_part = signed_word_package();
  // The origin's relationship and the content type override still name the part that is removed
  // here.
  missing_signature_part.parts.erase(std::string(kSignature));
  const struct {
    const char* name;
    opc::Package package;
    // True for the package that already carries a marker: opening takes the marker as it stands,
    // although the inventory refuses the structure.
    bool invalidated_at_open;
  } cases[] = {
      {"a marker without origin", marker_without_origin, true},
      {"two origins", two_origins, false},
      {"a missing signature part", missing_signature_part, false},
  };
  for (const auto& c : cases) {
    // Confirms that the structure really is refused, without which the case would test nothing.
    // The name goes into the message because the trace is set up further in.
    ASSERT_FALSE(inspect_package_signature(c.package).ok()) << c.name;
    for (const bool edited : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (edited ? ", edited" : ", unedited"));
      WordDocument document = open_fixture(c.package);
      EXPECT_EQ(document.package_signature_invalidated, c.invalidated_at_open);
      if (edited)
        document.body.edit().body.items.push_back(body_item_from_xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>"));
      auto changed = detect_signed_part_changes_on_save(document);
      ASSERT_TRUE(changed.ok()) << error_text(changed.error());
      // False for the edited run too, and without an error: the refusal is not passed on to the
      // caller.
      EXPECT_FALSE(*changed);
      auto bytes = serialize_document_to_bytes(document);
      ASSERT_TRUE(bytes.ok()) << error_text(bytes.error());
      opc::Package saved = *opc::read_package_from_bytes(*bytes);
      // The marker that the first case brought along must still be there, and neither run may add
      // another.
      EXPECT_TRUE(opc::relationship_lists_equal(saved.package_relationships.relationships,
                                                c.package.package_relationships.relationships));
      // Compares optional values, so for the missing signature part both sides are empty and the
      // save must not have created one.
      EXPECT_EQ(opc::part_data(saved, kSignature), opc::part_data(c.package, kSignature));
      // Shows that the edit really reached the saved body, so the absence of a new marker is not
      // due to a save that wrote nothing.
      EXPECT_EQ(testing::body_texts(*open_fixture(saved).body), edited ? "body|x" : "body");
    }
  }
}

}  // namespace signature_on_save_test
}  // namespace tavro::document
