// The save pipeline's entry points: a document written back into its package, and into
// the bytes of a complete package.
// Tested by tests/cpp/document/save/serialize_document_test.cpp.
//
// serialize_document_to_package changes the document it is given (package, part names,
// registries, some models and flags) and leaves it half-written on failure, so callers
// run it on a copy and install or drop the copy. The steps, in order: the styles,
// numbering, footnotes, comments, commentsExtended and document-property parts are
// ensured (names, content-type overrides, relationships with placeholder ids where
// new); identifiers made by edits are renumbered; the signature check looks at what
// the rest would change; then write_modelled_parts. Parts nobody changed keep the bytes
// read.
//
//   TAVRO_ASSIGN_OR_RETURN(std::string zip, serialize_document_to_bytes(doc));
#ifndef TAVRO_DOCUMENT_SAVE_SERIALIZE_DOCUMENT_H_
#define TAVRO_DOCUMENT_SAVE_SERIALIZE_DOCUMENT_H_

#include <string>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"
#include "opc/package_writer.h"

namespace tavro::document {

// Errors: Other "styles relationship allocation failed: {}", "numbering relationship
// allocation failed: {}", "footnotes relationship allocation failed: {}", "comments
// relationship allocation failed: {}", "comments-extended relationship allocation
// failed: {}" (each with the inner error's text); the registry refresh and part-name
// allocation of the numbering part, the property ensures, the identifier
// normalisation, the signature check and write_modelled_parts, passed on.
// With `ahead`, a body written anew starts compressing there (see SerializedBody).
[[nodiscard]] Result<void, DocumentError> serialize_document_to_package(WordDocument& document,
                                                                      opc::PackageAhead* ahead = nullptr);

// The part-writing tail of the save: the notes and comments parts, the main document's
// relationships and the stories, the notes and comments read back
// (reload_notes_and_comments_models), and the changed modelled parts
// (write_dirty_parts). The signature check runs it on a clone. Errors: those steps'.
[[nodiscard]] Result<void, DocumentError> write_modelled_parts(WordDocument& document,
                                                             opc::PackageAhead* ahead = nullptr);

// The bytes of a complete package (a ZIP archive) for the document: a copy is
// serialized, marked when its signed content changed, and written. The document
// itself does not change, also on failure. The copy shares the large models (see
// document/model/tracked_part.h), and the pipeline takes mutable access to one only
// where it changes it, so saving an unedited document clones none of them. Errors: serialize_document_to_package's,
// the marker's (InvalidEmbeddedMutation), Opc when the archive cannot be written.
[[nodiscard]] Result<std::string, DocumentError> serialize_document_to_bytes(const WordDocument& document);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_SERIALIZE_DOCUMENT_H_
