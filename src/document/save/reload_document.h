// A document rebuilt from its package, for the operations that edit the part bytes of
// a serialized copy as text and need the models read again from them.
// Tested by tests/cpp/document/save/reload_document_test.cpp.
//
// The package is written as an archive into memory, read back with every check and
// limit of an ordinary read, and opened as from bytes. What an open cannot know is
// carried over from the old document: the ids and names the package had when first
// read, those made by edits, the placeholders still pending, the flags
// comments_part_created, comments_extended_part_created and
// package_signature_invalidated. Each carried set keeps only the members the new
// package still has, so a document reloaded any number of times knows its ids as
// first read, minus what disappeared since.
//
// Cost: a deflate and an inflate of every part and a parse of every modelled part.
//
//   TAVRO_ASSIGN_OR_RETURN(WordDocument fresh, reload_document_via_package(std::move(copy)));
#ifndef TAVRO_DOCUMENT_SAVE_RELOAD_DOCUMENT_H_
#define TAVRO_DOCUMENT_SAVE_RELOAD_DOCUMENT_H_

#include "core/result.h"
#include "document/document_error.h"
#include "document/ids/identifier_inventory.h"
#include "document/model/word_document.h"

namespace tavro::document {

// Consumes the document, also on failure. Errors: Opc when the archive cannot be
// written or read back; the open's errors, passed on.
[[nodiscard]] Result<WordDocument, DocumentError> reload_document_via_package(WordDocument document);

// The carried-over registries: `fresh` (built by the open) with the members of
// `carried` that `fresh` still has, as the reload keeps them.
void carry_over_identifier_inventory(const IdentifierInventory& carried, IdentifierInventory& fresh);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_RELOAD_DOCUMENT_H_
