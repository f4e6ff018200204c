// Tested by tests/cpp/document/save/main_document_and_stories_test.cpp.
//
// The main part's relationships are settled in one fixed order, so that two saves of
// the same edits give the same ids: the new styles and settings relationships first,
// then those the body references in order of first reference, then the final
// section's header and footer references, then relationships nothing references
// (ordered by kind, type and target), then the other modelled parts. Ids the package
// had when read never change, and neither does an id that only retained XML
// references, since nothing could rewrite that XML consistently.
//
// Which real ids come from retained XML is found by serializing the body twice: once
// as it is and once with every modelled reference replaced by a placeholder that
// occurs nowhere in the first serialization; a real id that survives the second pass
// is referenced by retained XML.
//
// The final section's references are numbered in type order (default, first, even),
// but the model keeps them in their own order, so that a part nobody edited writes
// back as it was read. Like a body reference, one whose relationship the part lacks
// keeps its id.
//
// When every relationship the save could renumber is one the save itself added to a
// modelled part (the unedited case), nothing references those, and the analysis of
// the serialized body is skipped: the ids it would find cannot change the result.
#include "document/save/main_document_and_stories.h"

#include <algorithm>
#include <future>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "core/ascii.h"
#include "core/str_cat.h"
#include "document/merge/namespace_owners.h"
#include "document/merge/retained_merge.h"
#include "document/save/media_parts.h"
#include "document/save/story_ids.h"
#include "document/save/story_relationship_rewrite.h"
#include "document/save/story_relationships.h"
#include "document/scan/story_identifiers.h"
#include "opc/package.h"
#include "oxml/body/document_part_writer.h"

namespace tavro::document {
namespace {

using IdList = std::vector<std::string>;

bool lists_id(const IdList& list, std::string_view id) { return std::find(list.begin(), list.end(), id) != list.end(); }

void append_distinct(IdList& list, const std::string& id) {
  if (!lists_id(list, id)) list.push_back(id);
}

NameSet owner_set_copy(const OwnerIdMap& map, const std::string& key) {
  const auto it = map.find(key);
  return it == map.end() ? NameSet() : it->second;
}

// References of one kind sorted by type: default, first, even; stable.
std::vector<oxml::HdrFtrRef> sorted_references(std::vector<oxml::HdrFtrRef> refs) {
  std::stable_sort(refs.begin(), refs.end(), [](const oxml::HdrFtrRef& a, const oxml::HdrFtrRef& b) {
    return static_cast<uint8_t>(a.hdr_ftr_type) < static_cast<uint8_t>(b.hdr_ftr_type);
  });
  return refs;
}

// The final section's reference ids, headers then footers, each kind by type.
IdList final_section_reference_ids(const oxml::DocumentBody& body) {
  IdList ids;
  if (!body.body.section_properties) return ids;
  for (const oxml::HdrFtrRef& r : sorted_references(body.body.section_properties->header_refs)) ids.push_back(r.rel_id);
  for (const oxml::HdrFtrRef& r : sorted_references(body.body.section_properties->footer_refs)) ids.push_back(r.rel_id);
  return ids;
}

IdList modelled_body_relationship_ids(const oxml::DocumentBody& body) {
  IdList ids;
  collect_body_relationship_ids(body.body.items, ids);
  for (const std::string& id : final_section_reference_ids(body))
    if (!id.empty()) append_distinct(ids, id);
  return ids;
}

bool body_references_any(const oxml::DocumentBody& body, const RelationshipIdMap& map) {
  if (references_any_relationship_id(body.body.items, map)) return true;
  if (!body.body.section_properties) return false;
  const auto renamed = [&map](const oxml::HdrFtrRef& r) { return map.count(r.rel_id) != 0; };
  const oxml::CT_SectPr& section = *body.body.section_properties;
  return std::any_of(section.header_refs.begin(), section.header_refs.end(), renamed) ||
         std::any_of(section.footer_refs.begin(), section.footer_refs.end(), renamed);
}

void rewrite_body_references(oxml::DocumentBody& body, const RelationshipIdMap& map) {
  rewrite_body_drawing_relationship_ids(body.body.items, map);
  rewrite_body_link_relationship_ids(body.body.items, map);
  if (body.body.section_properties) rewrite_section_reference_ids(*body.body.section_properties, map);
}

Result<std::string, DocumentError> serialize_body(const oxml::DocumentBody& body) {
  auto xml = oxml::write_document_part(body);
  if (!xml) return Err(DocumentError(std::move(xml).error()));
  return std::move(*xml);
}

// The relationship ids a serialization references once the declarations of the stored
// part's namespace owners are put back.
Result<IdList, DocumentError> merged_references(std::string_view xml, const std::vector<RetainedNamespaceOwner>& owners) {
  TAVRO_ASSIGN_OR_RETURN(const std::string merged, merge_retained_part_xml(xml, owners));
  return collect_story_relationship_ids(merged, {});
}

// What the serialized body tells about the relationship ids of the model.
struct ReferenceAnalysis {
  IdList retained;         // real ids that only retained XML references
  IdList reference_order;  // the modelled ids in the order the body references them
};

Result<ReferenceAnalysis, DocumentError> analyse_body_references(const WordDocument& document, const IdList& modelled) {
  TAVRO_ASSIGN_OR_RETURN(const std::vector<RetainedNamespaceOwner> owners,
                         collect_retained_namespace_owners(document.package, document.main_part_name,
                                                           read_whole_at_open(document)));
  TAVRO_ASSIGN_OR_RETURN(const std::string written, serialize_body(*document.body));
  TAVRO_ASSIGN_OR_RETURN(const IdList current, merged_references(written, owners));

  // Placeholders that occur nowhere in the serialized body.
  const uint64_t n = modelled.size();
  RelationshipIdMap placeholders;
  IdList used;
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t c = i;
    std::string text;
    for (;;) {
      text = str_cat({"tavro-modeled-relationship-", std::to_string(c)});
      if (!lists_id(current, text) && !lists_id(used, text)) break;
      if (c > std::numeric_limits<uint64_t>::max() - n)
        return Err(DocumentError::other("modeled relationship mask range is exhausted"));
      c += n;
    }
    used.push_back(text);
    placeholders.emplace(modelled[i], std::move(text));
  }
  oxml::DocumentBody masked = *document.body;
  rewrite_body_references(masked, placeholders);
  TAVRO_ASSIGN_OR_RETURN(const std::string masked_xml, serialize_body(masked));
  TAVRO_ASSIGN_OR_RETURN(const IdList unmasked, merged_references(masked_xml, owners));

  ReferenceAnalysis out;
  for (const std::string& id : unmasked)
    if (!lists_id(used, id) && lists_id(current, id)) out.retained.push_back(id);

  // The order of first reference in the body as written; the model's walk order when
  // the serialization does not show every modelled id.
  out.reference_order = modelled;
  if (auto in_order = collect_story_relationship_ids(written, {})) {
    IdList order;
    for (const std::string& id : *in_order)
      if (lists_id(modelled, id)) order.push_back(id);
    if (order.size() == modelled.size()) out.reference_order = std::move(order);
  }
  return out;
}

// The new id of every relationship of the main part that did not exist when the
// package was read, in numbering order.
Result<RelationshipIdMap, DocumentError> number_new_main_relationships(const WordDocument& document,
                                                                       const NameSet& as_read, const NameSet& modelled_parts) {
  const opc::RelationshipSet* set = opc::part_relationships(document.package, document.main_part_name);
  const std::vector<opc::Relationship> relationships = set == nullptr ? std::vector<opc::Relationship>() : set->relationships;
  const auto names_relationship = [&](const std::string& id) {
    return std::any_of(relationships.begin(), relationships.end(), [&](const opc::Relationship& r) { return r.id == id; });
  };

  // Only a relationship added since the read makes the body's references matter, so
  // without one the body is not walked.
  const bool all_as_read = std::all_of(relationships.begin(), relationships.end(),
                                       [&](const opc::Relationship& r) { return as_read.count(r.id) != 0; });
  const IdList modelled = all_as_read ? IdList() : modelled_body_relationship_ids(*document.body);
  const bool only_bundle_relationships =
      all_as_read || std::all_of(relationships.begin(), relationships.end(), [&](const opc::Relationship& r) {
        return as_read.count(r.id) != 0 || (modelled_parts.count(r.id) != 0 && !lists_id(modelled, r.id));
      });
  ReferenceAnalysis analysis;
  if (!only_bundle_relationships) {
    TAVRO_ASSIGN_OR_RETURN(analysis, analyse_body_references(document, modelled));
  }

  std::vector<ModelledPartRelationship> bundle;
  for (auto it = relationships.cbegin(); auto r = next_modelled_part_relationship(it, relationships.cend(), as_read, modelled_parts);)
    bundle.push_back(std::move(*r));
  std::sort(bundle.begin(), bundle.end());

  IdList final_list;
  for (const ModelledPartRelationship& r : bundle)
    if (r.styles_or_settings) append_distinct(final_list, r.id);
  for (const std::string& id : analysis.reference_order)
    if (as_read.count(id) == 0 && names_relationship(id)) append_distinct(final_list, id);
  // A reference to a relationship the part lacks names nothing either way; a new id
  // would only rewrite a part nobody edited.
  for (const std::string& id : final_section_reference_ids(*document.body))
    if (!id.empty() && as_read.count(id) == 0 && names_relationship(id)) append_distinct(final_list, id);
  std::vector<UnreferencedRelationship> unreferenced;
  for (auto it = relationships.cbegin();
       auto r = next_unreferenced_relationship(it, relationships.cend(), as_read, final_list, modelled_parts,
                                               analysis.retained, document.main_part_name);)
    unreferenced.push_back(std::move(*r));
  std::sort(unreferenced.begin(), unreferenced.end());
  for (const UnreferencedRelationship& r : unreferenced) append_distinct(final_list, r.id);
  for (const ModelledPartRelationship& r : bundle)
    if (!r.styles_or_settings) append_distinct(final_list, r.id);

  RelationshipIdMap rename;
  if (final_list.empty()) return rename;
  NameSet kept = as_read;
  kept.insert(analysis.retained.begin(), analysis.retained.end());
  for (const opc::Relationship& r : relationships)
    if (!lists_id(final_list, r.id)) kept.insert(r.id);
  TAVRO_ASSIGN_OR_RETURN(uint32_t counter, first_new_relationship_id_counter(as_read));
  for (const std::string& id : final_list) {
    TAVRO_ASSIGN_OR_RETURN(std::string fresh, allocate_relationship_id(kept, counter));
    rename.emplace(id, std::move(fresh));
  }
  return rename;
}

// The relationship list renamed: ids as read first in their order, the others after
// them by id number.
void rename_main_relationships(WordDocument& document, const NameSet& as_read, const RelationshipIdMap& rename) {
  opc::RelationshipSet* set = opc::part_relationships_mut(document.package, document.main_part_name);
  if (set == nullptr) return;
  for (opc::Relationship& r : set->relationships)
    if (const auto it = rename.find(r.id); it != rename.end()) r.id = it->second;
  const auto first_new = std::stable_partition(set->relationships.begin(), set->relationships.end(),
                                               [&](const opc::Relationship& r) { return as_read.count(r.id) != 0; });
  std::vector<opc::Relationship> added(std::make_move_iterator(first_new), std::make_move_iterator(set->relationships.end()));
  set->relationships.erase(first_new, set->relationships.end());
  sort_relationships_by_id_number(added);
  set->relationships.insert(set->relationships.end(), std::make_move_iterator(added.begin()),
                            std::make_move_iterator(added.end()));
}

void map_owner_set(OwnerIdMap& map, const std::string& key, const RelationshipIdMap& rename) {
  const auto entry = map.find(key);
  if (entry == map.end()) return;
  NameSet mapped;
  for (const std::string& id : entry->second) {
    const auto it = rename.find(id);
    mapped.insert(it == rename.end() ? id : it->second);
  }
  entry->second = std::move(mapped);
}

void update_main_registries(IdentifierInventory& inventory, const std::string& key, const RelationshipIdMap& rename) {
  inventory.collected_names.forget();
  if (const auto taken = inventory.relationship_ids.find(key); taken != inventory.relationship_ids.end()) {
    for (const auto& [old_id, new_id] : rename) taken->second.erase(old_id);
    for (const auto& [old_id, new_id] : rename) taken->second.insert(new_id);
  }
  map_owner_set(inventory.authored_relationship_ids, key, rename);
  map_owner_set(inventory.modelled_relationship_ids, key, rename);
  if (const auto pending = inventory.pending_relationship_ids.find(key);
      pending != inventory.pending_relationship_ids.end()) {
    for (const auto& [old_id, new_id] : rename) pending->second.erase(old_id);
    if (pending->second.empty()) inventory.pending_relationship_ids.erase(pending);
  }
}

// Steps 1 to 10: the main part's relationship ids made final in the package, the
// registries and the body.
Result<void, DocumentError> settle_main_relationship_ids(WordDocument& document) {
  IdentifierInventory& inventory = document.identifier_inventory;
  const std::string key = ascii_lowercase(document.main_part_name);
  const NameSet as_read = owner_set_copy(inventory.relationship_ids_as_read, key);
  const NameSet modelled_parts = owner_set_copy(inventory.modelled_relationship_ids, key);
  TAVRO_ASSIGN_OR_RETURN(const RelationshipIdMap rename, number_new_main_relationships(document, as_read, modelled_parts));
  rename_main_relationships(document, as_read, rename);
  if (rename.empty()) return {};
  update_main_registries(inventory, key, rename);
  // The body as it stands must read for references in the scope it will be written in.
  TAVRO_ASSIGN_OR_RETURN(const std::string xml, serialize_body(*document.body));
  TAVRO_TRY(collect_story_relationship_ids(xml, document.body_namespace_scope));
  // Only a body that names a renamed id is edited, so an unedited one stays untouched.
  if (body_references_any(*document.body, rename)) rewrite_body_references(document.body.edit(), rename);
  return {};
}

// The drawing ids that `xml` holds, added to `in_use`; a part that does not read adds
// none. Only an element named docPr holds one, and names stand in the bytes as they
// are (no reference can spell one), so bytes without that name are not read.
void add_story_drawing_ids(std::string_view xml, IdSetU32& in_use) {
  if (xml.find("docPr") == std::string_view::npos) return;
  if (auto ids = collect_story_drawing_ids(xml)) in_use.insert(ids->begin(), ids->end());
}

// Whether the last `appended` blocks of `body` (none: false) hold neither a drawing
// built by editing nor a wp:docPr once written: they are written alone, under the
// root's and the body's declarations, as they stand in the whole part. Linear in them.
bool appended_blocks_hold_no_drawing(const oxml::DocumentBody& body, size_t appended) {
  if (appended == 0 || appended > body.body.items.size()) return false;
  oxml::DocumentBody tail;
  tail.extra_namespaces = body.extra_namespaces;
  tail.root_attributes = body.root_attributes;
  tail.body.attributes = body.body.attributes;
  tail.body.items.assign(body.body.items.end() - static_cast<std::ptrdiff_t>(appended), body.body.items.end());
  std::vector<uint32_t> authored;
  collect_body_drawing_ids(tail.body.items, {}, authored);
  if (!authored.empty()) return false;
  auto xml = oxml::write_document_part(tail);
  if (!xml) return false;
  // Only an element named docPr holds an id, and names stand in the bytes as they are:
  // without that name the tail is not read (the root's declarations alone are most of
  // what a reading would walk).
  if (xml->find("docPr") == std::string::npos) return true;
  auto ids = collect_story_drawing_ids(*xml);
  return ids && ids->empty();
}

// The body as written is, as a rule, the main part the save stores: a part without
// owners to merge takes it as it is. Its compression starts now on a helper, beside the
// rest of the save, instead of on this thread once the archive is written. A long body
// is left to the archive writer, which spreads it over the threads anyway and for
// which a copy would cost memory.
void compress_ahead(const SerializedBody& serialized) {
  constexpr size_t kCompressedAheadMaximum = size_t{1} << 20;
  if (serialized.ahead == nullptr || serialized.xml.size() > kCompressedAheadMaximum) return;
  try {
    serialized.ahead->deflate_also(SharedBytes(std::string(serialized.xml)));
  } catch (const std::bad_alloc&) {
  }
}

// Step 11: fresh wp:docPr ids for the drawings editing built in the body, one above
// every id in use elsewhere; returns the drawing ids in use for this save. The ids are
// set in the model, whose writer puts them into the part; the ids in use are read
// from a serialization in which those drawings are left out, so that a drawing read
// from the package that shares a provisional id keeps it and is counted.
Result<IdSetU32, DocumentError> settle_main_drawing_ids(WordDocument& document, const std::vector<std::string>& stories,
                                                        SerializedBody* serialized) {
  const IdentifierInventory& inventory = document.identifier_inventory;
  // A body as read holds no drawing built by editing (the reader keeps every drawing's
  // captured XML), and every id it holds is one the open's scan of the bytes it was
  // read from put among the ids as read, whether the save keeps those bytes or writes
  // the same model again.
  std::vector<uint32_t> authored;
  IdSetU32 in_use = inventory.drawing_ids_as_read;
  if (document.body.touched() && appended_blocks_hold_no_drawing(*document.body, document.body.appended_since_read())) {
    // The body as read with blocks appended that hold no drawing: what the walk and the
    // scan below would add to the ids as read comes from the body as read, which adds
    // nothing (see above), so only the write that the main part takes is made here.
    TAVRO_ASSIGN_OR_RETURN(std::string xml, serialize_body(*document.body));
    if (serialized != nullptr) {
      serialized->from = document.body;
      serialized->xml = std::move(xml);
      compress_ahead(*serialized);
    }
  } else if (document.body.touched()) {
    collect_body_drawing_ids(document.body->body.items, {}, authored);
    oxml::DocumentBody others = authored.empty() ? oxml::DocumentBody() : *document.body;
    for_each_edited_body_drawing(others.body.items, [](oxml::RunContent& item) {
      const oxml::CT_Drawing& d = *std::get<oxml::Drawing>(item).value;
      const bool holds_read_form = (d.inline_ && d.inline_->raw_xml) || (d.anchor && d.anchor->raw_xml);
      if (!holds_read_form) item = oxml::RunText{};
    });
    TAVRO_ASSIGN_OR_RETURN(std::string xml, serialize_body(authored.empty() ? *document.body : others));
    add_story_drawing_ids(xml, in_use);
    // With no drawing to number this step leaves the body as written here.
    if (authored.empty() && serialized != nullptr) {
      serialized->from = document.body;
      serialized->xml = std::move(xml);
      compress_ahead(*serialized);
    }
  }
  for (const std::string& story : stories) {
    if (inventory.authored_stories.count(story) != 0) continue;
    const std::optional<std::string_view> bytes = opc::part_data(document.package, story);
    if (!bytes) continue;
    add_story_drawing_ids(*bytes, in_use);
  }

  std::optional<DocumentError> failed;
  const auto assign = [&](auto& form) {
    if (failed || form.raw_xml) return;
    auto id = allocate_pending_id(in_use, 1, "drawing");
    if (!id) {
      failed = std::move(id).error();
      return;
    }
    form.doc_pr_id = *id;
  };
  // No drawing built by editing: nothing to assign, and the body stays as it is.
  if (authored.empty()) return in_use;
  for_each_edited_body_drawing(document.body.edit().body.items, [&](oxml::RunContent& item) {
    oxml::CT_Drawing& d = *std::get<oxml::Drawing>(item).value;
    if (d.inline_) assign(*d.inline_);
    if (d.anchor) assign(*d.anchor);
  });
  if (failed) return Err(std::move(*failed));
  return in_use;
}

}  // namespace

void start_stored_owner_scan(const WordDocument& document, SerializedBody& serialized) {
  constexpr size_t kThreadedScanMinimum = size_t{1} << 20;
  if (!document.body.touched()) return;
  std::optional<SharedBytes> stored = opc::shared_part_data(document.package, document.main_part_name);
  if (!stored || stored->view().size() < kThreadedScanMinimum) return;
  try {
    const bool read_whole = read_whole_at_open(document, stored->view());
    serialized.owners = std::async(std::launch::async, [bytes = *stored, read_whole] {
                          return collect_retained_namespace_owners(std::optional<std::string_view>(bytes.view()),
                                                                   read_whole);
                        }).share();
    serialized.owners_source = std::move(stored);
  } catch (const std::system_error&) {
    serialized.owners = {};
  }
}

Result<void, DocumentError> finalize_main_document_and_stories(WordDocument& document, SerializedBody* serialized) {
  TAVRO_TRY(settle_main_relationship_ids(document));
  const std::vector<std::string> stories = collect_story_part_names(document);
  TAVRO_ASSIGN_OR_RETURN(IdSetU32 drawing_ids, settle_main_drawing_ids(document, stories, serialized));
  TAVRO_TRY(renumber_authored_story_ids(document, stories, drawing_ids));
  document.identifier_inventory.drawing_ids = std::move(drawing_ids);
  return assign_media_part_names(document);
}

}  // namespace tavro::document
