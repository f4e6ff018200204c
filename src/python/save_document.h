// Saving a document to a file: the archive that serialize_document_to_bytes makes,
// written through write_file_atomically, so that the target holds either its old
// contents or the whole new archive. Needs no interpreter; the binding calls it with
// the interpreter lock released.
// Tested by tests/cpp/python/save_document_test.cpp.
//
// The archive is made in full before the target's directory is touched, so a document
// that cannot be serialized leaves no trace on disk. Memory: the archive once, beside
// what the serialization itself holds.
//
//   TAVRO_TRY(save_document_to_file(document, "/tmp/out.docx"));
#ifndef TAVRO_PYTHON_SAVE_DOCUMENT_H_
#define TAVRO_PYTHON_SAVE_DOCUMENT_H_

#include <string_view>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"

namespace tavro::python {

// Errors: those of serialize_document_to_bytes (nothing is written then); Opc with the
// Io errors of write_file_atomically (a NUL in the path, a file that cannot be created,
// written, flushed or renamed; the old file stays as it was).
[[nodiscard]] Result<void, document::DocumentError> save_document_to_file(const document::WordDocument& document,
                                                                          std::string_view path);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_SAVE_DOCUMENT_H_
