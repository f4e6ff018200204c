// Tested by tests/cpp/document/model/commit_document_edit_test.cpp.
#include "document/model/commit_document_edit.h"

#include <algorithm>
#include <utility>

#include "document/integrity/package_signature.h"

namespace tavro::document {

bool has_origin_relationship(const opc::Package& package) {
  const auto& relationships = package.package_relationships.relationships;
  return std::any_of(relationships.begin(), relationships.end(), [](const opc::Relationship& r) {
    return r.rel_type == kSignatureOriginRelationshipType;
  });
}

void commit_document_edit(WordDocument& document, WordDocument copy) {
  if (has_origin_relationship(copy.package)) {
    if (document.package_signature_invalidated ||
        (has_origin_relationship(document.package) && !opc::package_content_equals(document.package, copy.package)))
      copy.package_signature_invalidated = true;
  }
  // The output engine stays with the document: what the next output layout can reuse
  // of it is the engine's own decision. The copy's result slots come along (empty);
  // assigning it leaves the document's engine slot empty, whatever the copy held, so
  // the engine is taken out first and put back after.
  std::shared_ptr<void> engine = document.output_engine.take();
  document = std::move(copy);
  document.output_engine.put(std::move(engine));
}

}  // namespace tavro::document
