// Installing an edited working copy in place of a document, with the signature flag
// carried: edits that touch several parts (comments, comparison, the table-of-contents
// rebuild) work on a copy and install it only on success.
// Tested by tests/cpp/document/model/commit_document_edit_test.cpp.
//
//   WordDocument copy = doc;
//   ... edit copy, return on failure ...
//   commit_document_edit(doc, std::move(copy));
#ifndef TAVRO_DOCUMENT_MODEL_COMMIT_DOCUMENT_EDIT_H_
#define TAVRO_DOCUMENT_MODEL_COMMIT_DOCUMENT_EDIT_H_

#include "document/model/word_document.h"
#include "opc/package.h"

namespace tavro::document {

// Replaces `document` by `copy`. When the copy's package is signed (has an origin
// relationship), its package_signature_invalidated becomes true if the document's was,
// or if the document's package is signed too and the two packages' content differs.
// The copy's layout caches come along (a copy's are empty: a cached layout belongs to
// the content it was computed from); the document keeps its output engine.
void commit_document_edit(WordDocument& document, WordDocument copy);

// Whether the package is signed: it has a relationship of the signature origin type.
// An edit made in place that changes a signed package's content sets
// package_signature_invalidated itself.
bool has_origin_relationship(const opc::Package& package);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MODEL_COMMIT_DOCUMENT_EDIT_H_
