// Opening a document: from a package read by the package layer to a WordDocument. The
// main part is found through the package's single officeDocument relationship, the
// parts the model represents are read through the first internal relationship of each
// type, the signature flag is computed and the identifier inventory built; the package
// moves into the document unchanged, every part keeping its bytes.
// Tested by tests/cpp/document/open/load_document_test.cpp.
//
// Which failures end the open, in the order the parts are read:
//   the main part: NoDocumentPart (no officeDocument relationship, or no such part),
//     Other "Word package has multiple officeDocument relationships",
//     "Word package officeDocument relationship must be internal",
//     "Word package officeDocument relationship has an unsafe target",
//     "Word main part requires an exact content-type override" (neither an Override
//     nor a Default of its extension types it), "unsupported Word main-part content
//     type: {}" (a part that is no word-processing main part, such as the
//     themeManager part of a theme package); the root scan's error; Oxml
//     naming the part when its reader fails;
//   styles, numbering, settings, comments, commentsExtended: Oxml naming the part when a
//     present part's reader fails
//     (a missing relationship or part gives the default style set, or no model);
//   theme, font table, core, application and custom properties: never; an unreadable
//     part leaves its model absent and keeps its bytes (the theme and the font table
//     are read when first asked for, document/model/lazy_model.h);
//   footnotes: Other "XML part has no root namespace owner", "invalid XML root: {}" and
//     the root declarations' error; unreadable notes leave the list empty and mark the
//     part (WordDocument::footnotes_read_error);
//   glossary: Other "the main document must own at most one glossary relationship",
//     "the main document relationship ids must be unique", "the glossary target is not
//     a safe part URI", "the glossary target escapes the package root", "the glossary
//     relationship target is missing", "the glossary relationship target has the
//     wrong content type"; a glossary its reader cannot model is kept as read
//     (WordDocument::unmodelled_parts);
//   the identifier inventory's errors.
// Cost: each modelled part is read once by its reader (story parts once more by the
// inventory); the readers' own limits (nesting, sizes) bound every step.
//
//   TAVRO_ASSIGN_OR_RETURN(WordDocument doc, open_document_from_path("a.docx"));
#ifndef TAVRO_DOCUMENT_OPEN_LOAD_DOCUMENT_H_
#define TAVRO_DOCUMENT_OPEN_LOAD_DOCUMENT_H_

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "document/document_error.h"
#include "document/model/word_document.h"
#include "opc/package.h"

namespace tavro::document {

enum class MainPartKind { Document, MacroEnabledDocument, Template, MacroEnabledTemplate };

// The kind of main part a content type names, or nothing for any other type.
std::optional<MainPartKind> main_part_kind_of_content_type(std::string_view content_type);

struct MainDocumentPart {
  std::string name;  // absolute: the relationship's target, "/" put in front when missing
  MainPartKind kind;
};

// Finds and checks the main part (errors as listed above for the main part, before its
// bytes are read).
[[nodiscard]] Result<MainDocumentPart, DocumentError> resolve_main_document_part(const opc::Package& package);

// Checks a glossary relationship's target against the main part's directory.
// Errors: Other "the glossary target is not a safe part URI", "the glossary target
// escapes the package root".
[[nodiscard]] Result<void, DocumentError> check_glossary_target(std::string_view main_part_name,
                                                               std::string_view target);

// Builds the document from a package; on failure the package is dropped.
[[nodiscard]] Result<WordDocument, DocumentError> load_document_from_package(opc::Package package);

// Reads the archive at `path` and loads it. A file that cannot be opened is Opc
// wrapping the package layer's Io error; then the package reader's errors as Opc.
[[nodiscard]] Result<WordDocument, DocumentError> open_document_from_path(std::string_view path);

// The same from archive bytes in memory (which need live only for the call). The parts
// that usually carry the models are read while the archive is inflated. `max_threads`
// caps the threads of the open (0: the CPUs the process may use); the document and the
// errors never depend on it.
[[nodiscard]] Result<WordDocument, DocumentError> open_document_from_bytes(std::string_view bytes,
                                                                          unsigned max_threads = 0);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_OPEN_LOAD_DOCUMENT_H_
