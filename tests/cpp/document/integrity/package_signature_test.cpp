/*
 * Builds small packages in memory and checks what inspect_package_signature reports for them, then
 * tests its relationship helpers and runs it over the corpus. Table cases mostly take a fresh
 * result of unsigned_package() or signed_package(), alter it, and compare the text from outcome().
 * As that text names a single fault, cases holding several faults also pin down which one is
 * reported first. Reordering the checks in the inspected code can therefore break cases here even
 * if the same packages are still refused.
 */
#include "document/integrity/package_signature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/integrity/signature_references.h"
#include "opc/package_reader.h"
#include "support/corpus_archives.h"

namespace tavro::document {
namespace package_signature_test {

constexpr std::string_view kOfficeDocumentType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr std::string_view kHeaderType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header";
constexpr std::string_view kOrigin = "/_xmlsignatures/origin.sigs";
constexpr std::string_view kSig1 = "/_xmlsignatures/sig1.xml";

// The type is a parameter here because it decides what role a relationship plays in the signature
// structure.
opc::Relationship rel(std::string id, std::string_view type, std::string target,
                      std::optional<std::string> mode = std::nullopt) {
  return opc::Relationship{std::move(id), std::string(type), std::move(target), std::move(mode)};
}

// Creates an empty set if the source has none, so cases can use it both to extend a set and to
// start one. An empty set and an absent one are different inputs to the inspection, so call this
// only where a set is wanted.
std::vector<opc::Relationship>& rels_of(opc::Package& p, std::string_view source) {
  return p.relationships_by_part[std::string(source)].relationships;
}

// A document with a header and no signature structure.
opc::Package unsigned_package() {
  opc::Package p;
  p.content_types.defaults["xml"] = "application/xml";
  // Extension defaults cover the parts here; signed_package() adds what its two extra parts need.
  p.content_types.defaults["rels"] = "application/vnd.openxmlformats-package.relationships+xml";
  p.parts["/word/document.xml"] = "<w:document/>";
  p.parts["/word/header1.xml"] = "<w:hdr/>";
  p.package_relationships.relationships = {rel("rId1", kOfficeDocumentType, "word/document.xml")};
  // The target resolves against /word/, giving /word/header1.xml. The id rId1 is also used by the
  // package relationships, which is allowed because ids need to be unique only within one set.
  rels_of(p, "/word/document.xml") = {rel("rId1", kHeaderType, "header1.xml")};
  return p;
}

// The same document signed once: origin reached from the package, one signature part.
opc::Package signed_package() {
  opc::Package p = unsigned_package();
  // The origin gets its content type from this extension default alone; a case below removes it to
  // leave the origin without a type.
  p.content_types.defaults["sigs"] = std::string(kSignatureOriginContentType);
  // An override is needed because the xml default would make this part application/xml.
  p.content_types.overrides[std::string(kSig1)] = std::string(kSignatureContentType);
  // An empty origin part is accepted: what counts is that it exists, its content type and its
  // relationships.
  p.parts[std::string(kOrigin)] = "";
  p.parts[std::string(kSig1)] = "<Signature/>";
  // This lands at index 1, after the office document relationship. Cases that alter the origin
  // relationship rely on that index.
  p.package_relationships.relationships.push_back(
      rel("rId2", kSignatureOriginRelationshipType, "_xmlsignatures/origin.sigs"));
  // The only entry of the set, so cases reach the signature relationship at index 0. Its target
  // resolves against /_xmlsignatures/.
  rels_of(p, kOrigin) = {rel("rId1", kSignatureRelationshipType, "sig1.xml")};
  return p;
}

// Keeps the order of both lists, so a wrong order fails a comparison. Every item brings its own
// leading space, which lets a case append a further signature to kValid.
std::string dump(const SignatureInventory& inventory) {
  std::string out = "origins:";
  for (const SignatureOrigin& o : inventory.origins) out += " " + o.relationship_id + "=" + o.part_name;
  out += " signatures:";
  for (const SignatureEntry& e : inventory.signatures) out += " " + e.origin_part + ">" + e.signature_part;
  return out;
}

// Folds the three possible results into one string: the error text, "unsigned" when the call
// succeeds without an inventory, or the dumped inventory.
std::string outcome(const opc::Package& p) {
  auto r = inspect_package_signature(p);
  if (!r) return error_text(r.error());
  return r.value() ? dump(*r.value()) : "unsigned";
}

// The inventory of an unaltered signed_package(), also expected wherever an alteration must make
// no difference.
const std::string kValid = "origins: rId2=/_xmlsignatures/origin.sigs signatures: "
                           "/_xmlsignatures/origin.sigs>/_xmlsignatures/sig1.xml";

// For faults in the signature structure itself, such as wrong counts, places or content types.
std::string inventory_fault(std::string_view message) {
  return "inventory embedded content failed: " + std::string(message);
}
// For faults met while following relationships: repeated ids, external or refused targets, and
// absent parts.
std::string resolve_fault(std::string_view message) {
  return "resolve embedded content failed: " + std::string(message);
}

// The package is built by a function, so every case works on its own copy and no alteration leaks
// into the next.
struct Case {
  const char* name;
  std::function<opc::Package()> build;
  std::string expected;
};

TEST(InspectPackageSignature, Table) {
  // Declared before the table because some builders capture it by reference; they run in the loop
  // at the end of this test, while it is still alive.
  const std::string marker_type(kInvalidatedSignatureMarkerRelationshipType);
  const Case cases[] = {
      // Structure as expected.
      {"no signature", unsigned_package, "unsigned"},
      {"empty package", [] { return opc::Package(); }, "unsigned"},
      {"one origin", signed_package, kValid},
      {"two signatures in relationship order",
       [] {
         // The new part sorts before sig1.xml by name but its relationship comes second. The
         // expected text lists it second, so relationship order decides.
         opc::Package p = signed_package();
         p.parts["/_xmlsignatures/sig0.xml"] = "<Signature/>";
         p.content_types.overrides["/_xmlsignatures/sig0.xml"] = std::string(kSignatureContentType);
         // Uses an absolute target where rId1 has a relative one; both forms are accepted.
         rels_of(p, kOrigin).push_back(rel("rId2", kSignatureRelationshipType, "/_xmlsignatures/sig0.xml"));
         return p;
       },
       kValid + " /_xmlsignatures/origin.sigs>/_xmlsignatures/sig0.xml"},
      {"marker targeting the origin without leading slash",
       [&] {
         // A marker that resolves to the origin leaves the inventory as it was. The inspection
         // does not mention it in its result.
         opc::Package p = signed_package();
         p.package_relationships.relationships.push_back(rel("rId3", marker_type, "_xmlsignatures/origin.sigs"));
         return p;
       },
       kValid},
      {"origin relationship set stored in another letter case",
       [] {
         opc::Package p = signed_package();
         // Map keys cannot be changed in place, so the node is taken out, renamed and put back
         // with its relationships intact. The set must still be found, and the inventory keeps the
         // spelling from the relationship target.
         auto node = p.relationships_by_part.extract(std::string(kOrigin));
         node.key() = "/_XMLSIGNATURES/origin.sigs";
         p.relationships_by_part.insert(std::move(node));
         return p;
       },
       kValid},
      {"external header target equal to a signature part is ignored",
       [] {
         // The same target without a mode is a fault in a later case; here the mode alone keeps it
         // from being compared with the signature parts.
         opc::Package p = signed_package();
         rels_of(p, "/word/document.xml").push_back(
             rel("rId2", kHeaderType, "../_xmlsignatures/sig1.xml", "External"));
         return p;
       },
       kValid},
      {"lower-case internal counts as external",
       [] {
         // Modes compare exactly, so "internal" is not "Internal" and the target is skipped like
         // an external one.
         opc::Package p = signed_package();
         rels_of(p, "/word/document.xml").push_back(
             rel("rId2", kHeaderType, "../_xmlsignatures/sig1.xml", "internal"));
         return p;
       },
       kValid},
      {"duplicate ids in a part without signature relationships are not this check's concern",
       [] {
         // The repeated id passes because the set holds nothing of a signature type. A later case
         // repeats it with a signature relationship and fails.
         opc::Package p = signed_package();
         rels_of(p, "/word/document.xml").push_back(rel("rId1", kHeaderType, "header1.xml"));
         return p;
       },
       kValid},

      // Package relationships.
      {"duplicate package relationship id",
       [] {
         // rId1 already belongs to the office document relationship. In the package set a repeat
         // fails even when neither relationship concerns signatures.
         opc::Package p = signed_package();
         p.package_relationships.relationships.push_back(rel("rId1", kHeaderType, "x.xml"));
         return p;
       },
       resolve_fault("/: duplicate relationship id rId1")},
      {"signature relationship among the package relationships, before the origin count",
       [] {
         // Holds two faults, a second origin and a signature relationship at package level. The
         // second one is reported, so it is looked for before origins are counted.
         opc::Package p = signed_package();
         p.package_relationships.relationships.push_back(
             rel("rId3", kSignatureOriginRelationshipType, "_xmlsignatures/origin2.sigs"));
         p.package_relationships.relationships.push_back(
             rel("rId4", kSignatureRelationshipType, "_xmlsignatures/sig1.xml"));
         return p;
       },
       inventory_fault("/: digital-signature relationship is outside an origin part")},
      {"two origins",
       [] {
         // Both relationships lead to the same part, yet they count as two: relationships are
         // counted, not distinct targets.
         opc::Package p = signed_package();
         p.package_relationships.relationships.push_back(
             rel("rId3", kSignatureOriginRelationshipType, "_xmlsignatures/origin.sigs"));
         return p;
       },
       inventory_fault("/: found 2 digital-signature origins, expected at most one")},
      {"two markers",
       [&] {
         // Each marker would be accepted alone; only their number is at fault.
         opc::Package p = signed_package();
         p.package_relationships.relationships.push_back(rel("rId3", marker_type, "_xmlsignatures/origin.sigs"));
         p.package_relationships.relationships.push_back(rel("rId4", marker_type, "_xmlsignatures/origin.sigs"));
         return p;
       },
       inventory_fault("/: found 2 package-signature invalidation markers, expected at most one")},
      {"marker without origin",
       [&] {
         // A marker by itself is an error and does not let the package pass as unsigned.
         opc::Package p = unsigned_package();
         p.package_relationships.relationships.push_back(rel("rId3", marker_type, "_xmlsignatures/origin.sigs"));
         return p;
       },
       inventory_fault("/: package-signature invalidation marker has no origin")},
      {"marker targeting another part",
       [&] {
         // The target resolves to an existing part, but a marker has to lead to the origin.
         opc::Package p = signed_package();
         p.package_relationships.relationships.push_back(rel("rId3", marker_type, "word/document.xml"));
         return p;
       },
       inventory_fault("/: package-signature invalidation marker does not target /_xmlsignatures/origin.sigs")},
      {"marker with an unsafe target",
       [&] {
         // From the package root, ".." climbs out at once. Resolving fails before the target can
         // be compared with the origin, hence the resolve error.
         opc::Package p = signed_package();
         p.package_relationships.relationships.push_back(rel("rId3", marker_type, "../origin.sigs"));
         return p;
       },
       resolve_fault("/: relationship rId3 has an unsafe internal target ../origin.sigs")},
      {"external origin",
       [] {
         opc::Package p = signed_package();
         // Index 1 is the origin relationship rId2 added by signed_package().
         p.package_relationships.relationships[1].target_mode = "External";
         return p;
       },
       resolve_fault("/: relationship rId2 is external")},
      {"origin climbing out of the package",
       [] {
         opc::Package p = signed_package();
         // Replaces the target of the origin relationship, again at index 1.
         p.package_relationships.relationships[1].target = "../origin.sigs";
         return p;
       },
       resolve_fault("/: relationship rId2 has an unsafe internal target ../origin.sigs")},

      // Misplaced relationships, first faulty part in byte-wise order.
      {"only an origin relationship from a part",
       [] {
         // With no origin at package level, a signature type in a part is still a fault, and the
         // package does not count as unsigned.
         opc::Package p = unsigned_package();
         rels_of(p, "/word/document.xml").push_back(
             rel("rId2", kSignatureOriginRelationshipType, "../_xmlsignatures/origin.sigs"));
         return p;
       },
       inventory_fault("/word/document.xml: misplaced digital-signature relationship")},
      {"unsigned package, several faulty parts: upper case sorts first",
       [] {
         // Three parts are faulty. "B" is 0x42 and sorts before "a" at 0x61 and "w" at 0x77, so
         // /B.xml is named whatever the order of insertion.
         opc::Package p = unsigned_package();
         rels_of(p, "/word/document.xml").push_back(rel("rId2", kSignatureRelationshipType, "x.xml"));
         // This source and the next have no entry in parts; their relationship sets are examined
         // all the same.
         rels_of(p, "/a.xml") = {rel("rId1", kSignatureRelationshipType, "x.xml")};
         rels_of(p, "/B.xml") = {rel("rId1", kSignatureOriginRelationshipType, "x.xml")};
         return p;
       },
       inventory_fault("/B.xml: misplaced digital-signature relationship")},
      {"origin relationship from a part of a signed package",
       [] {
         // Once the package has an origin, a stray origin relationship gets its own wording,
         // unlike the unsigned cases above.
         opc::Package p = signed_package();
         rels_of(p, "/word/document.xml").push_back(
             rel("rId2", kSignatureOriginRelationshipType, "../_xmlsignatures/origin.sigs"));
         return p;
       },
       inventory_fault("/word/document.xml: misplaced digital-signature origin relationship")},
      {"origin relationship inside the origin's own set",
       [] {
         // Even the origin may not hold an origin relationship. The message calls it misplaced,
         // not unrelated, so this is tested before the search for unrelated entries.
         opc::Package p = signed_package();
         rels_of(p, kOrigin).push_back(rel("rId2", kSignatureOriginRelationshipType, "origin.sigs"));
         return p;
       },
       inventory_fault("/_xmlsignatures/origin.sigs: misplaced digital-signature origin relationship")},
      {"signature relationship from another part of a signed package",
       [] {
         // The target is a genuine signature part, but only the origin may hold a relationship of
         // this type.
         opc::Package p = signed_package();
         rels_of(p, "/word/document.xml").push_back(
             rel("rId2", kSignatureRelationshipType, "../_xmlsignatures/sig1.xml"));
         return p;
       },
       inventory_fault("/word/document.xml: misplaced digital-signature relationship")},
      {"duplicate ids in a part holding a signature relationship",
       [] {
         // The new entry both repeats rId1 and is misplaced. The repeat is reported, so ids are
         // checked first once a set holds a signature relationship.
         opc::Package p = signed_package();
         rels_of(p, "/word/document.xml").push_back(rel("rId1", kSignatureRelationshipType, "x.xml"));
         return p;
       },
       resolve_fault("/word/document.xml: duplicate relationship id rId1")},

      // The origin part.
      {"origin part missing",
       [] {
         // Only the part goes; the relationship to it and its content type stay, so the part
         // lookup is what fails.
         opc::Package p = signed_package();
         p.parts.erase(std::string(kOrigin));
         return p;
       },
       resolve_fault("/_xmlsignatures/origin.sigs: required part is missing")},
      {"origin part with another content type",
       [] {
         // An override for the part wins over the default for its extension.
         opc::Package p = signed_package();
         p.content_types.overrides[std::string(kOrigin)] = "application/xml";
         return p;
       },
       inventory_fault("/_xmlsignatures/origin.sigs: package signature origin has content type application/xml, "
                       "expected application/vnd.openxmlformats-package.digital-signature-origin")},
      {"origin part without content type",
       [] {
         // The origin has no override, so without the sigs default nothing gives it a type. The
         // message then differs from the one for a wrong type.
         opc::Package p = signed_package();
         p.content_types.defaults.erase("sigs");
         return p;
       },
       inventory_fault("/_xmlsignatures/origin.sigs: package signature origin has no content type, "
                       "expected application/vnd.openxmlformats-package.digital-signature-origin")},
      {"origin without relationship set",
       [] {
         // Removes the whole set, where the next case keeps it but empties it; the two have
         // different messages.
         opc::Package p = signed_package();
         p.relationships_by_part.erase(std::string(kOrigin));
         return p;
       },
       inventory_fault("/_xmlsignatures/origin.sigs: digital-signature origin has no relationship set")},
      {"origin with an empty relationship set",
       [] {
         // The set is present with nothing in it, so the complaint is about the absent signature
         // relationship.
         opc::Package p = signed_package();
         rels_of(p, kOrigin).clear();
         return p;
       },
       inventory_fault("/_xmlsignatures/origin.sigs: digital-signature origin has no signature relationship")},
      {"origin with an unrelated relationship",
       [] {
         // The valid signature relationship remains, but other types are not allowed beside it. Of
         // the two added, rId7 is named because it comes first in the list.
         opc::Package p = signed_package();
         rels_of(p, kOrigin).push_back(rel("rId7", kHeaderType, "x.xml"));
         rels_of(p, kOrigin).push_back(rel("rId8", kHeaderType, "y.xml"));
         return p;
       },
       inventory_fault("/_xmlsignatures/origin.sigs: digital-signature origin has unrelated relationship rId7")},
      {"origin with duplicate ids",
       [] {
         // sig2.xml does not exist either, but the repeated id is found before any target is
         // looked up.
         opc::Package p = signed_package();
         rels_of(p, kOrigin).push_back(rel("rId1", kSignatureRelationshipType, "sig2.xml"));
         return p;
       },
       resolve_fault("/_xmlsignatures/origin.sigs: duplicate relationship id rId1")},

      // Signature parts.
      {"signature part missing",
       [] {
         // The relationship from the origin stays and now leads to a part that is gone.
         opc::Package p = signed_package();
         p.parts.erase(std::string(kSig1));
         return p;
       },
       resolve_fault("/_xmlsignatures/sig1.xml: required part is missing")},
      {"signature part with another content type",
       [] {
         // Without its override the signature part falls back to the xml default, application/xml.
         opc::Package p = signed_package();
         p.content_types.overrides.clear();
         return p;
       },
       inventory_fault("/_xmlsignatures/sig1.xml: package XML signature has content type application/xml, "
                       "expected application/vnd.openxmlformats-package.digital-signature-xmlsignature+xml")},
      {"two signature relationships with the same target",
       [] {
         // One target is relative and the other absolute, but both resolve to sig1.xml. Comparing
         // the raw strings would not find the repeat. This message has no source part in front.
         opc::Package p = signed_package();
         rels_of(p, kOrigin).push_back(rel("rId2", kSignatureRelationshipType, "/_xmlsignatures/sig1.xml"));
         return p;
       },
       inventory_fault("duplicate digital-signature target /_xmlsignatures/sig1.xml")},
      {"signature relationship climbing out",
       [] {
         // The first ".." goes from /_xmlsignatures/ to the root and the second climbs above it.
         opc::Package p = signed_package();
         rels_of(p, kOrigin)[0].target = "../../sig1.xml";
         return p;
       },
       resolve_fault("/_xmlsignatures/origin.sigs: relationship rId1 has an unsafe internal target ../../sig1.xml")},
      {"external signature relationship",
       [] {
         // A signature has to lie inside the package, so an external one is an error, whereas
         // external relationships of other types are skipped.
         opc::Package p = signed_package();
         rels_of(p, kOrigin)[0].target_mode = "External";
         return p;
       },
       resolve_fault("/_xmlsignatures/origin.sigs: relationship rId1 is external")},

      // Relationships outside the structure that point into it.
      {"header targeting a signature part",
       [] {
         // Signature parts may be reached only from the origin; any internal relationship of
         // another type that leads to one is a fault.
         opc::Package p = signed_package();
         rels_of(p, "/word/document.xml").push_back(rel("rId2", kHeaderType, "../_xmlsignatures/sig1.xml"));
         return p;
       },
       inventory_fault(
           "/word/document.xml: unrelated relationship rId2 targets package signature part /_xmlsignatures/sig1.xml")},
      {"explicitly internal header targeting a signature part",
       [] {
         // Writing out "Internal" gives the same result as leaving the mode out.
         opc::Package p = signed_package();
         rels_of(p, "/word/document.xml").push_back(
             rel("rId2", kHeaderType, "../_xmlsignatures/sig1.xml", "Internal"));
         return p;
       },
       inventory_fault(
           "/word/document.xml: unrelated relationship rId2 targets package signature part /_xmlsignatures/sig1.xml")},
      {"part relationship targeting the origin",
       [] {
         // The origin is guarded in the same way as the signature parts. header1.xml had no
         // relationships before, so rels_of starts its set.
         opc::Package p = signed_package();
         rels_of(p, "/word/header1.xml") = {rel("rId1", kHeaderType, "/_xmlsignatures/origin.sigs")};
         return p;
       },
       inventory_fault("/word/header1.xml: unrelated relationship rId1 targets package signature part "
                       "/_xmlsignatures/origin.sigs")},
      {"package relationship targeting the origin",
       [] {
         // The type is what matters: the package may reach the origin through an origin
         // relationship or a marker, not through a header type.
         opc::Package p = signed_package();
         p.package_relationships.relationships.push_back(rel("rId9", kHeaderType, "_xmlsignatures/origin.sigs"));
         return p;
       },
       inventory_fault("/: unrelated relationship rId9 targets package signature part /_xmlsignatures/origin.sigs")},
      {"package relationship targeting a signature part",
       [] {
         // Package relationships are held to the same rule for signature parts as those of other
         // parts.
         opc::Package p = signed_package();
         p.package_relationships.relationships.push_back(rel("rId9", kHeaderType, "_xmlsignatures/sig1.xml"));
         return p;
       },
       inventory_fault("/: unrelated relationship rId9 targets package signature part /_xmlsignatures/sig1.xml")},
      {"package faults are reported before part faults",
       [] {
         // The part fault is added first and the package fault second, so the expected text shows
         // that the report does not follow the order of insertion.
         opc::Package p = signed_package();
         rels_of(p, "/word/document.xml").push_back(rel("rId2", kHeaderType, "../_xmlsignatures/sig1.xml"));
         p.package_relationships.relationships.push_back(rel("rId9", kHeaderType, "_xmlsignatures/sig1.xml"));
         return p;
       },
       inventory_fault("/: unrelated relationship rId9 targets package signature part /_xmlsignatures/sig1.xml")},
      {"an unsafe internal target anywhere ends the check",
       [] {
         // The target has nothing to do with signatures, but internal targets must be resolved
         // before they can be compared, and one with a fragment cannot be.
         opc::Package p = signed_package();
         rels_of(p, "/word/document.xml").push_back(rel("rId2", kHeaderType, "a.xml#frag"));
         return p;
       },
       resolve_fault("/word/document.xml: relationship rId2 has an unsafe internal target a.xml#frag")},
      {"several faulty parts: the first in byte-wise order is named",
       [] {
         // Added in the opposite order to the one expected: "H" is 0x48 and "h" is 0x68, so
         // Header2.xml sorts before header1.xml despite its higher number.
         opc::Package p = signed_package();
         rels_of(p, "/word/header1.xml") = {rel("rId1", kHeaderType, "/_xmlsignatures/sig1.xml")};
         rels_of(p, "/word/Header2.xml") = {rel("rId1", kHeaderType, "/_xmlsignatures/sig1.xml")};
         return p;
       },
       inventory_fault(
           "/word/Header2.xml: unrelated relationship rId1 targets package signature part /_xmlsignatures/sig1.xml")},
  };
  // The package is built here, inside the loop, and the case name is printed on a mismatch since
  // all rows share this line.
  for (const Case& c : cases) EXPECT_EQ(outcome(c.build()), c.expected) << c.name;
}

TEST(SignatureRelationshipHelpers, FilterByTypeInOrder) {
  // The origin type at the end must not be collected below: it is a different type from the
  // signature type, though both belong to the structure.
  const std::vector<opc::Relationship> list = {rel("rId1", kSignatureRelationshipType, "a.xml"),
                                               rel("rId2", kHeaderType, "b.xml"),
                                               rel("rId3", kSignatureRelationshipType, "c.xml"),
                                               rel("rId4", kSignatureOriginRelationshipType, "d.xml")};
  const opc::Relationship* first = first_non_signature_relationship(list);
  // An assertion that ends the test, because the next line reads through the pointer.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, "rId2");
  // A null result means that every entry is a signature relationship. Only null is tested, as the
  // list in braces is a temporary.
  EXPECT_EQ(first_non_signature_relationship({list[0], list[2]}), nullptr);

  const std::vector<const opc::Relationship*> signatures = collect_signature_relationships(list);
  // Stops here on a wrong size, so the indexing below stays within bounds.
  ASSERT_EQ(signatures.size(), 2u);
  EXPECT_EQ(signatures[0]->id, "rId1");
  EXPECT_EQ(signatures[1]->id, "rId3");

  // Types compare byte for byte.
  const std::string upper = "HTTP" + std::string(kSignatureRelationshipType).substr(4);
  // Only the first four characters of the type change case, and that is enough for the entry to
  // count as another type.
  EXPECT_NE(first_non_signature_relationship({rel("rId1", upper, "a.xml")}), nullptr);

  // Entries are appended in call order, and adding them does not fill in origins, which stays
  // empty in the expected text.
  SignatureInventory inventory;
  push_signature_entry(inventory, "/o.sigs", "/s1.xml");
  push_signature_entry(inventory, "/o.sigs", "/s2.xml");
  EXPECT_EQ(dump(inventory), "origins: signatures: /o.sigs>/s1.xml /o.sigs>/s2.xml");
}

// No document of the corpus is signed: each must read as unsigned and not invalidated,
// whatever its relationships hold.
TEST(InspectPackageSignature, CorpusDocumentsAreUnsigned) {
  TAVRO_SKIP_WITHOUT_CORPUS();
  // The loop below would pass with nothing to check, so a nearly empty corpus has to fail here.
  ASSERT_GT(tavro::testing::corpus_documents().size(), 100u) << "too few documents in " << TAVRO_CORPUS_DIR;
  // The reader's own tests judge the files it refuses.
  const std::vector<tavro::testing::CorpusPackage> packages = tavro::testing::corpus_packages();
  for (const tavro::testing::CorpusPackage& p : packages) {
    // Covers relationship sets from real documents, where a refused target or any other error
    // would show up in place of "unsigned".
    EXPECT_EQ(outcome(p.package), "unsigned") << p.file;
    // Invalidation is asked through a separate function, so both answers are checked for every
    // package.
    EXPECT_FALSE(detect_invalidated_package_signature(p.package)) << p.file;
  }
  // The first count is of documents, this one of packages that were actually read. If the reader
  // refused most files, only this line would notice.
  EXPECT_GT(packages.size(), 100u);
}

}  // namespace package_signature_test
}  // namespace tavro::document
