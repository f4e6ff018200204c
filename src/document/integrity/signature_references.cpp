// Tested by tests/cpp/document/integrity/signature_references_test.cpp.
//
// The scan is a single pass over the events with a depth counter and at most one open
// Reference; a Reference that starts while another is open replaces it (signatures do
// not nest references). The check at open runs the inventory once and scans the
// signature parts in inventory order.
#include "document/integrity/signature_references.h"

#include <algorithm>
#include <optional>

#include "core/ascii.h"
#include "document/integrity/embedded_inventory.h"
#include "document/integrity/package_signature.h"
#include "document/integrity/part_uri_safety.h"
#include "xml/ns_reader.h"

namespace tavro::document {
namespace {

EmbeddedError scan_error(std::string message) {
  return EmbeddedError{EmbeddedOperation::kInspectPackageSignature, std::move(message)};
}

// The text after the last ":" of a qualified name.
std::string_view last_local_part(std::string_view qname) {
  const size_t colon = qname.rfind(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

enum class SignatureElement { kOther, kReference, kRelationshipReference };

SignatureElement classify(const xml::NsReader& reader, std::string_view qname) {
  const xml::Namespace ns = reader.resolve_element(qname).ns;
  const std::string_view local = last_local_part(qname);
  if (local == "Reference" && ns.is(kXmlDsigNamespace)) return SignatureElement::kReference;
  if (local == "RelationshipReference" && ns.is(kOpcDigitalSignatureNamespace))
    return SignatureElement::kRelationshipReference;
  return SignatureElement::kOther;
}

// An attribute of a signature element; a malformed or repeated attribute fails the
// scan with the reader's text.
Result<std::optional<std::string>, EmbeddedError> signature_attribute(const xml::Event& tag,
                                                                     std::string_view name) {
  auto value = find_embedded_xml_attribute(tag, name);
  if (!value) return Err(scan_error(std::move(value).error().message));
  return std::move(value).value();
}

// The reference a Reference tag starts: nothing when its URI is absent or does not
// name a part.
Result<std::optional<SignedReference>, EmbeddedError> reference_of(const xml::Event& tag) {
  TAVRO_ASSIGN_OR_RETURN(const std::optional<std::string> uri, signature_attribute(tag, "URI"));
  if (!uri || uri->empty() || uri->front() != '/') return std::optional<SignedReference>();
  const std::string_view name = std::string_view(*uri).substr(0, uri->find('?'));
  std::optional<std::string> decoded = percent_decode_part_uri(name);
  if (!decoded) return Err(scan_error("invalid package reference URI " + *uri));
  return std::optional<SignedReference>(SignedReference{std::move(*decoded), {}});
}

struct OpenReference {
  SignedReference reference;
  uint64_t depth = 0;  // the depth at which its start tag stood
};

// Source ids count once: a relationship part whose set repeats an id is not a set a
// signature can cover.
bool names_exactly_one(const opc::RelationshipSet& set, std::string_view id) {
  return std::count_if(set.relationships.begin(), set.relationships.end(),
                       [&](const opc::Relationship& r) { return r.id == id; }) == 1;
}

}  // namespace

Result<std::vector<SignedReference>, EmbeddedError> scan_signature_references(std::string_view bytes) {
  xml::ReaderSettings settings;
  settings.check_end_names = false;  // depth alone decides, with the messages below
  xml::NsReader reader(bytes, settings);
  std::vector<SignedReference> result;
  std::optional<OpenReference> open;
  uint64_t depth = 0;
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(scan_error(next.error().to_string()));
    const xml::Event& event = next.value();
    switch (event.kind) {
      case xml::EventKind::Start:
      case xml::EventKind::Empty: {
        const SignatureElement element = classify(reader, event.name);
        if (element == SignatureElement::kReference) {
          TAVRO_ASSIGN_OR_RETURN(std::optional<SignedReference> reference, reference_of(event));
          // An empty Reference is complete at once; a started one collects its source ids.
          if (reference && event.is_empty()) result.push_back(std::move(*reference));
          else if (reference) open = OpenReference{std::move(*reference), depth};
        } else if (element == SignatureElement::kRelationshipReference && open) {
          TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> id, signature_attribute(event, "SourceId"));
          if (id) open->reference.source_ids.push_back(std::move(*id));
        }
        if (event.is_start()) {
          if (depth == kMaxSignatureXmlDepth) return Err(scan_error("signature XML nesting is too deep"));
          ++depth;
        }
        break;
      }
      case xml::EventKind::End:
        if (depth == 0) return Err(scan_error("signature XML has an unmatched closing element"));
        --depth;
        if (open && open->depth == depth) {
          result.push_back(std::move(open->reference));
          open.reset();
        }
        break;
      case xml::EventKind::Eof:
        if (depth != 0) return Err(scan_error("signature XML ended before its root closed"));
        return result;
      default:
        break;
    }
  }
}

bool is_signed_reference_covered(const opc::Package& package, const SignedReference& reference) {
  const std::string_view name = reference.part_name;
  if (equals_ignore_ascii_case(name, "/[Content_Types].xml") || equals_ignore_ascii_case(name, "/_rels/.rels"))
    return true;
  static constexpr std::string_view kRelsDir = "/_rels/";
  static constexpr std::string_view kRelsExtension = ".rels";
  const size_t at = ascii_lowercase(name).find(kRelsDir);
  if (at != std::string::npos) {
    const std::string_view rest = name.substr(at + kRelsDir.size());
    if (rest.size() >= kRelsExtension.size() &&
        equals_ignore_ascii_case(rest.substr(rest.size() - kRelsExtension.size()), kRelsExtension)) {
      std::string source(name.substr(0, at + 1));
      source += rest.substr(0, rest.size() - kRelsExtension.size());
      const opc::RelationshipSet* set = opc::part_relationships(package, source);
      if (set == nullptr || set->relationships.empty()) return false;
      return std::all_of(reference.source_ids.begin(), reference.source_ids.end(),
                         [&](const std::string& id) { return names_exactly_one(*set, id); });
    }
  }
  return opc::find_part_entry(package.parts, name).has_value();
}

bool detect_invalidated_package_signature(const opc::Package& package) {
  const auto inventory = inspect_package_signature(package);
  if (!inventory) {
    // A marker without any origin still says the signature was given up; any other
    // fault leaves nothing to trust, the marker included.
    const auto package_level = detail::read_package_signature_relationships(package);
    return package_level && package_level->origin == nullptr && package_level->marker != nullptr;
  }
  if (!inventory.value()) return false;
  const std::vector<opc::Relationship>& relationships = package.package_relationships.relationships;
  if (std::any_of(relationships.begin(), relationships.end(), [](const opc::Relationship& r) {
        return r.rel_type == kInvalidatedSignatureMarkerRelationshipType;
      }))
    return true;
  for (const SignatureEntry& signature : inventory.value()->signatures) {
    const std::optional<std::string_view> bytes = opc::part_data(package, signature.signature_part);
    if (!bytes) continue;
    const auto references = scan_signature_references(*bytes);
    if (!references) continue;
    for (const SignedReference& reference : references.value())
      if (!is_signed_reference_covered(package, reference)) return true;
  }
  return false;
}

}  // namespace tavro::document
