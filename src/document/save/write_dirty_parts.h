// The last step of a save: the modelled parts written back into the document's own
// package, each only when it is new or its model changed.
// Tested by tests/cpp/document/save/write_dirty_parts_test.cpp.
//
// The modelled parts are the main document, styles, numbering, settings,
// commentsExtended and the core, application and custom document properties (the
// footnotes and comments parts belong to write_notes_and_comments_parts). A part is
// written when the package lacks it, when its stored bytes no longer read, or when
// they read as a model that differs from the document's; otherwise its stored bytes
// stay. So a document saved without edits keeps every part byte for byte, and a
// signed package is flagged only when signed content really changes. Every other part
// (theme, font table, glossary, headers, footers, media, ...) is never written here.
//
// The main part is rewritten from the body model only when no namespace declaration
// of the stored part forbids it: a prefix the writers use bound to another URI on the
// root (or w and r on a nested element), a declaration on w:body, or a default
// namespace that unprefixed elements rely on. Then an edited body fails the save
// rather than change what retained XML means. Another canonical prefix bound to
// another URI on a nested element is written back with that element and keeps its
// meaning for the retained content under it; the save fails only when a writer named
// something of its own under that binding (a content control's type, a new drawing).
//
// Cost: an untouched modelled part whose stored bytes are as read is not serialized
// at all; any other is serialized once. Its output is checked against the
// fingerprint the open took (document/model/model_fingerprints.h); only a part without
// one, or whose stored bytes changed since, is read once more to compare it with its
// model.
//
//   TAVRO_TRY(write_dirty_parts(clone));
#ifndef TAVRO_DOCUMENT_SAVE_WRITE_DIRTY_PARTS_H_
#define TAVRO_DOCUMENT_SAVE_WRITE_DIRTY_PARTS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"
#include "document/merge/namespace_owners.h"
#include "document/model/word_document.h"
#include "document/save/main_document_and_stories.h"

namespace tavro::document {

// Writes the changed modelled parts; the first failure ends it, and parts written
// before it stay written. Errors:
//   Other "cannot serialize a modified document with a shadowed `{prefix}` namespace"
//     ("default" for the default namespace) when the body changed and the stored main
//     part shadows a namespace, or a writer named something under a rebound prefix;
//   Oxml when a part writer fails;
//   Other "styles relationship allocation failed: {}", "numbering relationship
//     allocation failed: {}", "comments-extended relationship allocation failed: {}";
//   the errors of the namespace-owner collection, the merge, the root scan and the
//   document-property ensures, passed on.
// `serialized`, when given and still the body's output, stands for writing the body;
// its output is then moved into the package, not copied.
[[nodiscard]] Result<void, DocumentError> write_dirty_parts(WordDocument& document,
                                                          SerializedBody* serialized = nullptr);

// The URI the writers bind a canonical prefix to (w, r, mc, wp, a, pic, c, w14, w15);
// nothing for any other prefix and for the empty one.
std::optional<std::string_view> canonical_namespace_uri(std::string_view prefix);

// The prefix of the first name of `written` (a main part written anew) that a writer
// named under a canonical prefix bound to another URI inside w:body: a rebound name
// that `stored` does not hold under the same binding. Nothing when there is none,
// and at once when `written` declares no canonical prefix but w and r inside w:body
// with another URI. Linear in both parts.
std::optional<std::string> find_misbound_writer_name(std::string_view stored, std::string_view written);

// The first namespace declaration that forbids writing the main part anew: its prefix,
// "default" for the default namespace, or nothing. `stored` is the main part as the
// package holds it, `owners` its retained namespace owners.
std::optional<std::string> find_main_part_namespace_shadowing(const WordDocument& document,
                                                              std::optional<std::string_view> stored,
                                                              const std::vector<RetainedNamespaceOwner>& owners);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_WRITE_DIRTY_PARTS_H_
