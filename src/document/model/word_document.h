// WordDocument: the in-memory document. The package as read (every part's bytes
// unchanged), the models of the parts the system understands, the part name each
// model came from, the identifier inventory, two layout caches and the flags that tell
// the save what to write.
// Tested by tests/cpp/document/model/word_document_test.cpp.
//
// Built by opening a package (open/load_document.h) or as a blank document; every
// other producer copies one: the record is copied for saving and edits, which work on
// the copy and install it only on success. The body, styles, numbering and settings
// are TrackedParts, so such a copy shares them until it edits them
// (document/model/tracked_part.h). A member whose name ends in
// _part_name holds the resolved target of the relationship that led to the part, kept
// even when the package lacks that part. Endnotes, headers and footers have no member:
// they stay in the package and are read on demand.
#ifndef TAVRO_DOCUMENT_MODEL_WORD_DOCUMENT_H_
#define TAVRO_DOCUMENT_MODEL_WORD_DOCUMENT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "core/shared_bytes.h"
#include "document/document_error.h"
#include "document/ids/identifier_inventory.h"
#include "document/merge/namespace_scope.h"
#include "document/model/layout_cache.h"
#include "document/model/lazy_model.h"
#include "document/model/model_fingerprints.h"
#include "document/model/tracked_part.h"
#include "drawing/theme.h"
#include "oxml/body/document_part.h"
#include "oxml/comments/comments_extended_part.h"
#include "oxml/comments/comments_part.h"
#include "oxml/docprops/app_properties.h"
#include "oxml/docprops/core_properties.h"
#include "oxml/docprops/custom_properties.h"
#include "oxml/font_table/font_table.h"
#include "oxml/glossary/glossary.h"
#include "oxml/notes/notes_part.h"
#include "oxml/numbering/numbering.h"
#include "oxml/settings/settings.h"
#include "oxml/styles/styles.h"
#include "opc/package.h"

namespace tavro::document {

// What the open learnt about the body as read, so that a save of a body nobody touched
// can skip walking it. The facts describe the value the open read: they count only
// while the body is untouched, and they take no part in comparisons.
struct BodyAsReadFacts {
  bool no_paragraph_sections = false;  // no paragraph carries section properties; false: unknown
  // The main part's bytes that the body reader read whole without error, shared with
  // the package: a save that finds the part still holding these very bytes knows
  // that the XML reader reads them whole (document/merge/namespace_owners.h).
  std::optional<SharedBytes> read_whole;
  friend bool operator==(const BodyAsReadFacts&, const BodyAsReadFacts&) { return true; }
};

// A part the open kept as read because its reader could not model it.
struct UnmodelledPart {
  std::string name;    // the part name, as resolved from its relationship
  std::string reason;  // the reader's text
  friend bool operator==(const UnmodelledPart&, const UnmodelledPart&) = default;
};

struct WordDocument {
  opc::Package package;                                // as read; parts keep their bytes
  TrackedPart<oxml::DocumentBody> body;                // the main part
  BodyAsReadFacts body_as_read;                        // set by the open
  std::string main_part_name;                          // target of the officeDocument relationship
  SharedNamespaceScope root_namespace_declarations;    // on the main part's root start tag
  SharedNamespaceScope shadowing_namespace_declarations;  // made on its w:body start tag
  SharedNamespaceScope body_namespace_scope;           // in scope at w:body
  TrackedPart<oxml::CT_Styles> styles;                 // read, or the default style set
  std::optional<std::string> styles_part_name;
  std::optional<TrackedPart<oxml::CT_Numbering>> numbering;
  std::optional<std::string> numbering_part_name;
  std::optional<TrackedPart<oxml::CT_Settings>> settings;
  std::optional<std::string> settings_part_name;
  // The theme and the font table are read when first asked for (lazy_model.h).
  LazyModel<drawing::Theme> theme;                     // absent when missing or unreadable
  std::optional<std::string> theme_part_name;
  LazyModel<oxml::CT_FontsList> font_table;            // absent when missing or unreadable
  std::optional<std::string> font_table_part_name;
  std::optional<oxml::CoreProperties> core_properties;  // absent when missing or unreadable
  std::optional<std::string> core_properties_part_name;
  std::optional<oxml::AppProperties> app_properties;    // absent when missing or unreadable
  std::optional<std::string> app_properties_part_name;
  std::optional<oxml::CustomProperties> custom_properties;  // absent when missing or unreadable
  std::optional<std::string> custom_properties_part_name;
  std::vector<oxml::Note> footnotes;                   // empty when missing or unreadable
  SharedNamespaceScope footnotes_namespace_declarations;  // on the footnotes root start tag
  std::optional<std::string> footnotes_part_name;
  // Why the footnotes part could not be read at open (the reader's text); set only
  // when the part exists and its notes failed to read. Such a part keeps its bytes on
  // save, and an edit of the footnotes fails (check_footnotes_editable).
  std::optional<std::string> footnotes_read_error;
  // Parts in the strict vocabulary, in the order the open met them. None of them was
  // modelled (a strict main part leaves the body empty, strict styles the default style
  // set); a save keeps their bytes, and an edit of one fails (check_part_editable).
  std::vector<std::string> strict_vocabulary_parts;
  // Parts in the transitional vocabulary that their reader could not model, in the
  // order the open met them; kept as read like the strict ones.
  std::vector<UnmodelledPart> unmodelled_parts;
  std::optional<oxml::CommentsPartModel> comments;
  std::optional<std::string> comments_part_name;
  std::optional<oxml::CommentsExtendedPartModel> comments_extended;
  std::optional<std::string> comments_extended_part_name;
  std::optional<oxml::GlossaryDocument> glossary;
  std::optional<std::string> glossary_part_name;
  IdentifierInventory identifier_inventory;
  ModelFingerprints fingerprints;                      // the small modelled parts as the open found them
  LayoutCache output_layout_cache;                     // serves PDF output and rendering
  LayoutCache layout_cache;                            // serves layout queries
  OutputEngineSlot output_engine;                      // the engine of output layouts; outlives edits
  bool footnotes_modified = false;                     // write the footnotes part at the next save
  bool comments_modified = false;                      // write the comments part at the next save
  bool comments_part_created = false;                  // an edit allocated /word/comments.xml
  bool comments_extended_part_created = false;         // an edit allocated /word/commentsExtended.xml
  bool package_signature_invalidated = false;          // the stored signature no longer holds

  friend bool operator==(const WordDocument&, const WordDocument&) = default;
};

// Whether `bytes` are the very bytes (by identity) that the body reader read whole at
// the open; an empty view never is.
inline bool read_whole_at_open(const WordDocument& document, std::string_view bytes) {
  const std::optional<SharedBytes>& read = document.body_as_read.read_whole;
  return read && !bytes.empty() && read->view().data() == bytes.data() && read->view().size() == bytes.size();
}

// The bytes the body reader read whole at the open, or an empty view.
inline std::string_view read_whole_at_open(const WordDocument& document) {
  const std::optional<SharedBytes>& read = document.body_as_read.read_whole;
  return read ? read->view() : std::string_view();
}

// Succeeds unless the footnotes part was present but unreadable at open. Error: Other
// "footnotes part {name} could not be read, so its notes cannot be edited: {reason}".
// Every edit of the footnotes calls this before it changes anything.
[[nodiscard]] Result<void, DocumentError> check_footnotes_editable(const WordDocument& document);

// Succeeds unless the part (its name compared ignoring ASCII case) was kept as read
// because it is in the strict vocabulary or its reader could not model it. Errors: Other
// "part {name} is in the strict vocabulary, which is kept as read and cannot be edited",
// "part {name} could not be modelled, so it is kept as read and cannot be edited:
// {reason}". Every edit of a modelled part (the body, styles, numbering, settings,
// comments, glossary) calls this first.
[[nodiscard]] Result<void, DocumentError> check_part_editable(const WordDocument& document,
                                                              std::string_view part_name);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MODEL_WORD_DOCUMENT_H_
