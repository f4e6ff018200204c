/*
 * Runs tables over the steps from signature XML to verdict: scanning the XML into part names with
 * their source ids, asking whether a package still covers one such reference, and deciding whether
 * a whole package's signature has been invalidated. The XML fixtures share a wrapper that binds
 * both namespaces. Many of the package cases start from one signed package whose references are
 * all covered, then change it before asking for the verdict. Packages are built in memory, so no
 * archive is read.
 */
#include "document/integrity/signature_references.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/integrity/package_signature.h"

namespace tavro::document {
namespace signature_references_test {

// "part[id,id] part[]" or the error text.
std::string scan_outcome(const std::string& xml) {
  // Success and failure share one string so that a single table can hold both. A scan that finds
  // no reference gives an empty string, while the expected error texts begin with "inspect package
  // signature failed", so the two can't be confused.
  auto r = scan_signature_references(xml);
  if (!r) return error_text(r.error());
  std::string out;
  for (const SignedReference& ref : r.value()) {
    if (!out.empty()) out += ' ';
    out += ref.part_name + "[";
    // Ids are printed in the order the scan returned them, so the expected text also pins that
    // order: rId1 and rId3 give [rId1,rId3], and a reference without ids gives [].
    for (size_t i = 0; i < ref.source_ids.size(); ++i) out += (i ? "," : "") + ref.source_ids[i];
    out += "]";
  }
  return out;
}

// Bound as the default namespace, so elements written without a prefix fall into it. That is why
// an unprefixed RelationshipReference in the table yields no id.
constexpr char kDsig[] = R"(xmlns="http://www.w3.org/2000/09/xmldsig#")";
constexpr char kMdssi[] = R"(xmlns:mdssi="http://schemas.openxmlformats.org/package/2006/digital-signature")";

// The wrapper's length is part of an expected error below. Its opening tag takes 133 bytes, and
// the second URI attribute starts 24 bytes into the body, hence "duplicate attribute URI at byte
// 157". A change to this text or to either namespace constant moves that offset.
std::string in_signature(const std::string& body) {
  return std::string("<Signature ") + kDsig + " " + kMdssi + ">" + body + "</Signature>";
}

TEST(ScanSignatureReferences, Table) {
  // The ids sit two levels below the Reference, inside Transforms and Transform, so the scan must
  // keep the reference open across nested elements. The query after "?" has to be dropped from the
  // part name.
  const std::string rels_ref =
      R"(<Reference URI="/word/_rels/document.xml.rels?ContentType=application/vnd.openxmlformats-package.relationships+xml">)"
      R"(<Transforms><Transform Algorithm="http://schemas.openxmlformats.org/package/2006/RelationshipTransform">)"
      R"(<mdssi:RelationshipReference SourceId="rId1"/><mdssi:RelationshipReference SourceId="rId3"/>)"
      R"(</Transform></Transforms><DigestValue>x</DigestValue></Reference>)";
  const struct { std::string xml; std::string expected; } cases[] = {
      // A signature in the usual shape: an object reference in SignedInfo, part references in a manifest.
      {in_signature(R"(<SignedInfo><Reference URI="#idPackageObject"/></SignedInfo><Object><Manifest>)"
                    R"(<Reference URI="/word/document.xml?ContentType=x"><DigestValue>y</DigestValue></Reference>)" +
                    rels_ref + "</Manifest></Object>"),
       "/word/document.xml[] /word/_rels/document.xml.rels[rId1,rId3]"},
      {"", ""},
      {in_signature(""), ""},
      {in_signature(R"(<Reference URI="/a.xml"/><Reference URI="/b.xml"></Reference>)"), "/a.xml[] /b.xml[]"},
      // Names are resolved: any prefix bound to the dsig namespace, the local part after the last colon.
      {R"(<ds:Signature xmlns:ds="http://www.w3.org/2000/09/xmldsig#"><ds:Reference URI="/a.xml"/></ds:Signature>)",
       "/a.xml[]"},
      {R"(<Signature><Reference URI="/a.xml"/></Signature>)", ""},  // no namespace
      {R"(<Signature xmlns="urn:other"><Reference URI="/a.xml"/></Signature>)", ""},
      {in_signature(R"(<reference URI="/a.xml"/>)"), ""},
      // URIs: decoded up to the first "?", only those naming a part.
      {in_signature(R"(<Reference URI="/word/a%20b.xml"/>)"), "/word/a b.xml[]"},
      {in_signature(R"(<Reference URI="/a.xml?%ZZ"/>)"), "/a.xml[]"},
      {in_signature(R"(<Reference URI="&#x2F;a.xml"/>)"), "/a.xml[]"},
      {in_signature(R"(<Reference URI="#obj"/><Reference URI="a.xml"/><Reference URI=""/><Reference/>)"), ""},
      {in_signature(R"(<Reference URI="/word/%ZZ.xml?x"/>)"),
       "inspect package signature failed: invalid package reference URI /word/%ZZ.xml?x"},
      {in_signature(R"(<Reference URI="/%FF.xml"/>)"),
       "inspect package signature failed: invalid package reference URI /%FF.xml"},
      // Source ids belong to the open reference only.
      {in_signature(R"(<mdssi:RelationshipReference SourceId="rId1"/><Reference URI="/a.rels"/>)"), "/a.rels[]"},
      {in_signature(R"(<Reference URI="/a.rels"><mdssi:RelationshipReference/></Reference>)"), "/a.rels[]"},
      {in_signature(R"(<Reference URI="/a.rels"><RelationshipReference SourceId="rId1"/></Reference>)"),
       "/a.rels[]"},  // dsig namespace, not the package one
      {in_signature(R"(<Reference URI="/a.rels"><mdssi:RelationshipReference SourceId="rId1">)"
                    R"(</mdssi:RelationshipReference></Reference>)"),
       "/a.rels[rId1]"},
      {in_signature(R"(<Reference URI="#obj"><mdssi:RelationshipReference SourceId="rId1"/></Reference>)"), ""},
      // A reference that starts inside an open one replaces it.
      {in_signature(R"(<Reference URI="/a.rels"><Reference URI="/b.rels"><mdssi:RelationshipReference SourceId="rId2"/>)"
                    R"(</Reference></Reference>)"),
       "/b.rels[rId2]"},
      // Structure faults, counted by depth alone.
      {"<a/></a>", "inspect package signature failed: signature XML has an unmatched closing element"},
      {"<a><b></c>", "inspect package signature failed: signature XML ended before its root closed"},
      {in_signature("<Reference URI=\"/a.xml\">"),
       "inspect package signature failed: signature XML ended before its root closed"},
      // Reader and attribute errors keep the reader's text.
      {in_signature(R"(<Reference URI="/a.xml" URI="/b.xml"/>)"),
       "inspect package signature failed: duplicate attribute URI at byte 157"},
      {in_signature(R"(<Reference URI="&bogus;"/>)"), "inspect package signature failed: unknown entity &bogus; at byte 0"},
      {"<a><!-- x", "inspect package signature failed: unclosed comment at byte 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(scan_outcome(c.xml), c.expected) << c.xml;
}

// Calls here leave the mode out, so the relationships carry no target mode.
opc::Relationship rel(std::string id, std::string_view type, std::string target,
                      std::optional<std::string> mode = std::nullopt) {
  return opc::Relationship{std::move(id), std::string(type), std::move(target), std::move(mode)};
}

// A placeholder for relationships whose type has no bearing on the result: a signed reference
// holds only a part name and source ids.
constexpr std::string_view kType = "urn:t";

TEST(IsSignedReferenceCovered, Table) {
  opc::Package p;
  // Only the part's presence matters for coverage, so its content stays empty.
  p.parts["/word/document.xml"] = "";
  p.relationships_by_part["/word/document.xml"].relationships = {rel("rId1", kType, "a.xml"),
                                                                 rel("rId2", kType, "b.xml")};
  // Indexing creates the entry, so header1 has a set with nothing in it, whereas styles.xml has no
  // entry at all. Both come out as not covered.
  p.relationships_by_part["/word/header1.xml"].relationships = {};
  // Two relationships share rId1. Naming that id fails because it is ambiguous, yet the same
  // reference without ids is covered, since the set is not empty. No footer1 part exists either,
  // so the relationship set alone decides.
  p.relationships_by_part["/word/footer1.xml"].relationships = {rel("rId1", kType, "a.xml"),
                                                                rel("rId1", kType, "b.xml")};
  const struct { const char* part; std::vector<std::string> ids; bool covered; } cases[] = {
      {"/[Content_Types].xml", {}, true},
      {"/[content_types].XML", {}, true},
      {"/_RELS/.rels", {}, true},
      {"/word/document.xml", {}, true},
      {"/WORD/./Document.xml", {}, true},  // part-name key
      {"/word/styles.xml", {}, false},
      {"/word/_rels/document.xml.rels", {}, true},
      {"/word/_rels/document.xml.rels", {"rId1", "rId2"}, true},
      {"/word/_RELS/document.xml.RELS", {"rId2"}, true},
      {"/word/_rels/document.xml.rels", {"rId1", "rId9"}, false},
      {"/word/_rels/document.xml.rels", {"RID1"}, false},  // ids compare byte for byte
      {"/word/_rels/header1.xml.rels", {}, false},         // empty set
      {"/word/_rels/styles.xml.rels", {}, false},          // no set
      {"/word/_rels/footer1.xml.rels", {"rId1"}, false},   // the id is not unique
      {"/word/_rels/footer1.xml.rels", {}, true},
      {"/word/_rels/.rels", {}, false},                    // source "/word/" has no set
      {"/word/_rels/document.xml", {}, false},             // not a relationship part: looked up as a part
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_signed_reference_covered(p, SignedReference{c.part, c.ids}), c.covered) << c.part;
}

constexpr std::string_view kOrigin = "/_xmlsignatures/origin.sigs";

// Puts the references in a manifest inside an Object, where the part references of a signature
// usually sit.
std::string signature_xml(const std::string& manifest) {
  return in_signature("<Object><Manifest>" + manifest + "</Manifest></Object>");
}

// A signed document whose signature covers the main part and its relationships.
opc::Package signed_package(const std::string& sig1) {
  opc::Package p;
  p.content_types.defaults["xml"] = "application/xml";
  // The origin gets its content type from its extension, but sig1.xml needs an override, because
  // the default for "xml" would make it plain application/xml.
  p.content_types.defaults["sigs"] = std::string(kSignatureOriginContentType);
  p.content_types.overrides["/_xmlsignatures/sig1.xml"] = std::string(kSignatureContentType);
  p.parts["/word/document.xml"] = "<w:document/>";
  p.parts["/word/styles.xml"] = "<w:styles/>";
  p.parts[std::string(kOrigin)] = "";
  p.parts["/_xmlsignatures/sig1.xml"] = sig1;
  // Targets resolve against their source: these from the package root, "sig1.xml" from the
  // origin's folder, giving /_xmlsignatures/sig1.xml. Both this list and the origin's own set use
  // rId1, which is no clash because ids need to be unique only within one set.
  p.package_relationships.relationships = {
      rel("rId1", "urn:officeDocument", "word/document.xml"),
      rel("rId2", kSignatureOriginRelationshipType, "_xmlsignatures/origin.sigs")};
  p.relationships_by_part["/word/document.xml"].relationships = {rel("rId1", "urn:styles", "styles.xml")};
  p.relationships_by_part[std::string(kOrigin)].relationships = {
      rel("rId1", kSignatureRelationshipType, "sig1.xml")};
  return p;
}

// Each entry is satisfied by the package above: the main part exists, its rId1 is present once,
// the content types part counts as covered, and the "#" reference names no part and is skipped by
// the scan.
const std::string kCoveringSignature = signature_xml(
    R"(<Reference URI="/word/document.xml?ContentType=x"/>)"
    R"(<Reference URI="/word/_rels/document.xml.rels?ContentType=y">)"
    R"(<mdssi:RelationshipReference SourceId="rId1"/></Reference>)"
    R"(<Reference URI="/[Content_Types].xml"/><Reference URI="#idOfficeObject"/>)");

// Expects a package that already has the origin and its first signature. The new id must differ
// from rId1 in the origin's set, or the list would hold a duplicate.
void add_second_signature(opc::Package& p, const std::string& xml) {
  p.parts["/_xmlsignatures/sig2.xml"] = xml;
  p.content_types.overrides["/_xmlsignatures/sig2.xml"] = std::string(kSignatureContentType);
  p.relationships_by_part[std::string(kOrigin)].relationships.push_back(
      rel("rId2", kSignatureRelationshipType, "sig2.xml"));
}

TEST(DetectInvalidatedPackageSignature, Table) {
  // The builders capture this string by reference, which works because they run in the loop at the
  // end of the same function.
  const std::string marker_type(kInvalidatedSignatureMarkerRelationshipType);
  const struct {
    const char* name;
    // A builder rather than a stored package, so each case changes its own fresh copy.
    std::function<opc::Package()> build;
    bool invalidated;
  } cases[] = {
      {"unsigned", [] { return opc::Package(); }, false},
      {"every reference covered", [] { return signed_package(kCoveringSignature); }, false},
      {"marker present",
       [&] {
         opc::Package p = signed_package(kCoveringSignature);
         // All signed references are still covered here, so the marker alone gives the verdict.
         p.package_relationships.relationships.push_back(rel("rId3", marker_type, "/_xmlsignatures/origin.sigs"));
         return p;
       },
       true},
      {"marker without any origin",
       [&] {
         opc::Package p;
         p.package_relationships.relationships = {rel("rId1", marker_type, "_xmlsignatures/origin.sigs")};
         return p;
       },
       true},
      {"marker with an invalid structure (two origins) counts as absent",
       [&] {
         opc::Package p = signed_package(kCoveringSignature);
         p.package_relationships.relationships.push_back(rel("rId3", marker_type, "_xmlsignatures/origin.sigs"));
         p.package_relationships.relationships.push_back(
             rel("rId4", kSignatureOriginRelationshipType, "_xmlsignatures/origin.sigs"));
         return p;
       },
       false},
      {"marker without origin but with a broken package relationship list",
       [&] {
         opc::Package p;
         // The repeated rId1 breaks the list, so the marker in it is not honoured.
         p.package_relationships.relationships = {rel("rId1", marker_type, "x"), rel("rId1", kType, "y")};
         return p;
       },
       false},
      {"signed part removed",
       [] {
         opc::Package p = signed_package(kCoveringSignature);
         // The relationship set of the part stays behind, so it is the plain part reference that
         // dangles.
         p.parts.erase("/word/document.xml");
         return p;
       },
       true},
      {"signed relationship removed",
       [] {
         opc::Package p = signed_package(kCoveringSignature);
         // The set still has one entry, but the signature names rId1 and only rId7 is left.
         p.relationships_by_part["/word/document.xml"].relationships[0].id = "rId7";
         return p;
       },
       true},
      {"signed relationship part emptied",
       [] {
         opc::Package p = signed_package(kCoveringSignature);
         p.relationships_by_part["/word/document.xml"].relationships.clear();
         return p;
       },
       true},
      {"signature part that is not XML contributes nothing",
       [] { return signed_package("<Signature><Reference"); },
       false},
      {"a later signature part still counts after an unreadable one",
       [] {
         opc::Package p = signed_package("<Signature><Reference");
         // The package has no numbering part, so this reference dangles and must be found although
         // sig1.xml can't be read.
         add_second_signature(p, signature_xml(R"(<Reference URI="/word/numbering.xml"/>)"));
         return p;
       },
       true},
      {"a signature part with a bad URI contributes nothing",
       [] {
         // The bad URI fails the whole scan of this signature part, so the missing part named
         // after it is not reported.
         return signed_package(
             signature_xml(R"(<Reference URI="/word/%ZZ"/><Reference URI="/word/missing.xml"/>)"));
       },
       false},
      {"an invalid structure hides dangling references",
       [] {
         opc::Package p = signed_package(signature_xml(R"(<Reference URI="/word/missing.xml"/>)"));
         // Without the override, sig1.xml falls back to application/xml and is no longer typed as
         // a signature. The missing part would otherwise give true.
         p.content_types.overrides.clear();
         return p;
       },
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(detect_invalidated_package_signature(c.build()), c.invalidated) << c.name;
}

}  // namespace signature_references_test
}  // namespace tavro::document
