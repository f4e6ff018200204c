// The save side of package signatures: whether a save changes content that a stored
// signature covers, and the private marker relationship that records it.
// Tested by tests/cpp/document/save/signature_on_save_test.cpp.
//
// The system never renews a signature. A signed package saved without changes keeps
// every part, relationship and content type, so its signature still holds; one whose
// signed content changed is written with a package relationship of the type
// kInvalidatedSignatureMarkerRelationshipType aimed at the origin part, so that
// readers know the stored signature no longer holds.
//
//   TAVRO_ASSIGN_OR_RETURN(bool changed, detect_signed_part_changes_on_save(doc));
//   write_invalidated_signature_marker(doc.package, doc.package_signature_invalidated);
//
// A signature structure that the inventory refuses counts, as at open, as none: it is
// never marked, and saving it never fails for it.
#ifndef TAVRO_DOCUMENT_SAVE_SIGNATURE_ON_SAVE_H_
#define TAVRO_DOCUMENT_SAVE_SIGNATURE_ON_SAVE_H_

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"
#include "opc/package_writer.h"
#include "opc/package.h"

namespace tavro::document {

// False for an unsigned package and for one whose signature structure the inventory
// refuses. For a signed one, runs the rest of the save (notes and comments, stories,
// changed parts: write_modelled_parts) on a clone and answers whether the clone's
// package content differs from the document's. Costs a second serialization, for
// signed packages only.
// Errors: those of the save steps.
[[nodiscard]] Result<bool, DocumentError> detect_signed_part_changes_on_save(const WordDocument& document);

// Runs write_modelled_parts on `document` itself and gives what
// detect_signed_part_changes_on_save would have given before it: whether a validly
// signed package's content changed, compared with a snapshot of the package taken
// first (parts shared, not copied). One serialization. Errors: those of the save steps.
[[nodiscard]] Result<bool, DocumentError> write_modelled_parts_noting_signed_changes(WordDocument& document,
                                                                                   opc::PackageAhead* ahead = nullptr);

// Adds the marker relationship (no target mode, the next "rId{n}" of the package
// relationships, the origin part name without its leading "/") when `invalidated` is
// set, the package is validly signed and has no marker yet; otherwise changes nothing.
void write_invalidated_signature_marker(opc::Package& package, bool invalidated);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_SIGNATURE_ON_SAVE_H_
