// Tested by tests/cpp/document/save/serialize_document_test.cpp.
//
// Every step hands its results to the next through the document (part names, the
// identifier inventory, the package, the flags); the pipeline keeps no state of its
// own. Placeholder relationship ids made by the ensures are replaced by the story step
// before any relationship part is written, and the ensures that write_dirty_parts runs
// again find the relationships the first ones added.
#include "document/save/serialize_document.h"

#include <memory>
#include <span>
#include <string_view>
#include <utility>

#include "core/str_cat.h"
#include "document/ids/part_names.h"
#include "document/ids/relationship_types.h"
#include "document/parts/ensured_parts.h"
#include "document/save/detail/ensure_bundle_part.h"
#include "document/save/detail/stored_part.h"
#include "document/save/main_document_and_stories.h"
#include "document/save/normalise_identifiers.h"
#include "document/save/notes_and_comments_parts.h"
#include "document/save/reload_notes_and_comments.h"
#include "document/save/signature_on_save.h"
#include "document/save/write_dirty_parts.h"
#include "oxml/comments/comments_part.h"
#include "oxml/comments/comments_part_writer.h"
#include "opc/package_writer.h"

namespace tavro::document {
namespace {

// The numbering ids of the model are recorded once the registries are refreshed, before
// the part is named and related.
Result<void, DocumentError> ensure_numbering_part(WordDocument& document) {
  if (!document.numbering) return Ok{};
  IdentifierInventory& inventory = document.identifier_inventory;
  TAVRO_TRY(collect_taken_package_names(inventory, document.package));
  for (const oxml::CT_Num& num : document.numbering->get().nums) inventory.numbering_instance_ids.insert(num.num_id);
  for (const oxml::CT_AbstractNum& abstract : document.numbering->get().abstract_nums)
    inventory.abstract_numbering_ids.insert(abstract.abstract_num_id);
  return detail::ensure_bundle_part(document, document.numbering_part_name, "/word/numbering.xml",
                                    kNumberingRelationshipType, kNumberingContentType, "numbering");
}

Result<void, DocumentError> ensure_footnotes_part(WordDocument& document) {
  if (!document.footnotes_modified || document.footnotes.empty()) return Ok{};
  return detail::ensure_bundle_part(document, document.footnotes_part_name, "/word/footnotes.xml",
                                    kFootnotesRelationshipType, kFootnotesContentType, "footnotes");
}

Result<void, DocumentError> relate_comment_parts(WordDocument& document) {
  if (document.comments_part_name && document.comments) {
    auto related = add_main_part_relationship(document, *document.comments_part_name, kCommentsRelationshipType,
                                              kCommentsContentType);
    if (!related) return Err(detail::relationship_allocation_failed("comments", related.error()));
  }
  if (document.comments_extended_part_name && document.comments_extended) {
    auto related = add_main_part_relationship(document, *document.comments_extended_part_name,
                                              kCommentsExtendedRelationshipType, kCommentsExtendedContentType);
    if (!related) return Err(detail::relationship_allocation_failed("comments-extended", related.error()));
  }
  return Ok{};
}

Result<void, DocumentError> ensure_property_parts(WordDocument& document) {
  if (document.core_properties) TAVRO_TRY(ensure_core_properties_part(document));
  if (document.app_properties) TAVRO_TRY(ensure_app_properties_part(document));
  if (document.custom_properties) TAVRO_TRY(ensure_custom_properties_part(document));
  return Ok{};
}

}  // namespace

Result<void, DocumentError> write_modelled_parts(WordDocument& document, opc::PackageAhead* ahead) {
  const NotesAndCommentsSnapshot before = snapshot_notes_and_comments(document);
  TAVRO_TRY(write_notes_and_comments_parts(document));
  // The body as the story step wrote it, if it did, so that it is written once.
  SerializedBody serialized;
  serialized.ahead = ahead;
  start_stored_owner_scan(document, serialized);
  TAVRO_TRY(finalize_main_document_and_stories(document, &serialized));
  TAVRO_TRY(reload_notes_and_comments_models(document, before));
  return write_dirty_parts(document, &serialized);
}

Result<void, DocumentError> serialize_document_to_package(WordDocument& document, opc::PackageAhead* ahead) {
  // The ensures scan the package, and the scan records every part it meets for the
  // first time, the images that editing added among them; the media step names only
  // images not recorded, so it must see the record as the edits left it.
  NameSet recorded = document.identifier_inventory.recorded_part_names;
  TAVRO_TRY(detail::ensure_bundle_part(document, document.styles_part_name, "/word/styles.xml",
                                       kStylesRelationshipType, kStylesContentType, "styles"));
  TAVRO_TRY(ensure_numbering_part(document));
  TAVRO_TRY(ensure_footnotes_part(document));
  TAVRO_TRY(relate_comment_parts(document));
  TAVRO_TRY(ensure_property_parts(document));
  TAVRO_TRY(normalise_document_identifiers(document));
  document.identifier_inventory.recorded_part_names = std::move(recorded);
  TAVRO_ASSIGN_OR_RETURN(const bool signed_content_changes, write_modelled_parts_noting_signed_changes(document, ahead));
  if (signed_content_changes) document.package_signature_invalidated = true;
  return Ok{};
}

Result<std::string, DocumentError> serialize_document_to_bytes(const WordDocument& document) {
  // The parts the save keeps as they are compress on the pool's helpers while the
  // models are written; a body touched since the open is written anew, so its old bytes
  // are left out (a guess only: the archive is the same either way).
  const std::string_view rewritten[] = {document.main_part_name};
  const std::unique_ptr<opc::PackageAhead> ahead = opc::deflate_parts_ahead(
      document.package, document.body.touched() ? std::span<const std::string_view>(rewritten)
                                                : std::span<const std::string_view>());
  WordDocument copy = document;
  // A comments model that no longer reads back from its part is written from the
  // model; one that does keeps its bytes.
  if (copy.comments && copy.comments_part_name &&
      !detail::stored_part_holds(copy.package, *copy.comments_part_name, copy.fingerprints.comments,
                                 *copy.comments, oxml::read_comments_part, oxml::write_comments_part))
    copy.comments_modified = true;
  TAVRO_TRY(serialize_document_to_package(copy, ahead.get()));
  write_invalidated_signature_marker(copy.package, copy.package_signature_invalidated);
  std::string out;
  if (auto written = opc::write_package_to_zip_bytes(copy.package, out, 0, ahead.get()); !written)
    return Err(DocumentError(std::move(written).error()));
  return out;
}

}  // namespace tavro::document
