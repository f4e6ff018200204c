// Tested by tests/cpp/document/open/load_document_test.cpp.
//
// The open reads the parts in a fixed order and stops at the first failure that the
// model cannot absorb. Parts whose models may be absent (theme, font table, document
// properties, the notes of the footnotes part) do not stop it: the model stays empty
// and the part keeps its bytes, so a save that does not write the part loses nothing.
// Where the open fails on a part reader, the error names the part.
//
// A package in the strict vocabulary reaches its parts through the strict forms of the
// relationship types. Its parts are kept as read and listed in `strict_vocabulary_parts`
// rather than modelled: the readers know the transitional vocabulary only, and a part
// read half-way would be written back with what they skipped lost.
#include "document/open/load_document.h"

#include <cassert>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/boxed_optional.h"
#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/integrity/embedded_inventory.h"
#include "document/integrity/part_uri_safety.h"
#include "document/integrity/signature_references.h"
#include "document/merge/namespace_scope.h"
#include "document/model/model_fingerprints.h"
#include "document/open/detail/early_part_reads.h"
#include "document/scan/root_namespaces.h"
#include "oxml/common/strict_vocabulary.h"
#include "oxml/styles/default_styles.h"
#include "opc/content_types.h"
#include "opc/package_reader.h"
#include "opc/part_name.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

struct MainPartContentType {
  std::string_view content_type;
  MainPartKind kind;
};

constexpr MainPartContentType kMainPartContentTypes[] = {
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", MainPartKind::Document},
    {"application/vnd.ms-word.document.macroEnabled.main+xml", MainPartKind::MacroEnabledDocument},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml", MainPartKind::Template},
    {"application/vnd.ms-word.template.macroEnabledTemplate.main+xml", MainPartKind::MacroEnabledTemplate},
};

// Split at "/", no segment is "." or "..".
bool has_dot_segment(std::string_view target) {
  size_t start = 0;
  for (;;) {
    const size_t slash = target.find('/', start);
    const std::string_view segment = target.substr(start, slash == std::string_view::npos ? target.npos : slash - start);
    if (segment == "." || segment == "..") return true;
    if (slash == std::string_view::npos) return false;
    start = slash + 1;
  }
}

const std::vector<opc::Relationship>& relationships_of(const opc::Package& package, std::string_view source) {
  static const std::vector<opc::Relationship> kNone;
  const opc::RelationshipSet* set = opc::part_relationships(package, source);
  return set == nullptr ? kNone : set->relationships;
}

// The resolved target of the first internal relationship of the type, or nothing.
std::optional<std::string> related_part_name(const std::vector<opc::Relationship>& relationships,
                                             std::string_view source, std::string_view rel_type) {
  for (const opc::Relationship& r : relationships)
    if (is_relationship_type(r.rel_type, rel_type) && is_internal_relationship(r))
      return opc::resolve_relationship_target(source, r.target);
  return std::nullopt;
}

// What the open looks up in the package's parts. A part is found by the key of its name
// as opc::part_data finds it (the first stored name in byte order with that key), from
// an index made once, since the open asks for each part several times. Whether a part
// is in the strict vocabulary is asked when the open plans the early reads and again
// when it models the part, so the root of each is looked at once, keyed by the part's
// bytes, which stay where they are for the open (the package does not change).
class PartLooks {
 public:
  explicit PartLooks(const opc::Package& package) {
    size_t room = 0;
    for (const auto& [name, bytes] : package.parts) room += name.size() + 1;  // a key adds a "/" at most
    keys_.reserve(room);
    size_t slots = 8;
    while (slots < 2 * package.parts.size()) slots *= 2;
    slots_.resize(slots);
    for (const auto& [name, bytes] : package.parts) {
      opc::assign_part_name_key(name, key_);
      const size_t at = keys_.size();
      keys_.append(key_);
      assert(keys_.size() <= room);  // so keys_ kept its buffer, and the views into it stay valid
      const std::string_view key = std::string_view(keys_).substr(at);
      Slot& slot = slots_[slot_of(key)];
      if (slot.bytes == nullptr) slot = {key, &bytes};  // the first of a key stays
    }
  }
  PartLooks(const PartLooks&) = delete;
  PartLooks& operator=(const PartLooks&) = delete;

  const SharedBytes* find(std::string_view name) const {
    opc::assign_part_name_key(name, key_);
    return slots_[slot_of(key_)].bytes;
  }
  std::optional<std::string_view> part_data(std::string_view name) const {
    const SharedBytes* bytes = find(name);
    if (bytes == nullptr) return std::nullopt;
    return bytes->view();
  }

  // What a look at the root of these bytes made elsewhere found.
  void know(std::string_view bytes, bool strict) { known_.push_back({bytes.data(), bytes.size(), strict}); }

  bool is_strict(std::string_view bytes) {
    for (const Known& k : known_)
      if (k.data == bytes.data() && k.size == bytes.size()) return k.strict;
    const bool strict = oxml::is_strict_vocabulary_part(bytes);
    known_.push_back({bytes.data(), bytes.size(), strict});
    return strict;
  }

 private:
  struct Known {
    const char* data;
    size_t size;
    bool strict;
  };
  struct Slot {
    std::string_view key;                // into keys_
    const SharedBytes* bytes = nullptr;  // null: a free slot
  };
  // The slot holding `key`, or the free one where it would go (linear probing; at most
  // half the slots are taken).
  size_t slot_of(std::string_view key) const {
    const size_t mask = slots_.size() - 1;
    size_t i = std::hash<std::string_view>{}(key) & mask;
    while (slots_[i].bytes != nullptr && slots_[i].key != key) i = (i + 1) & mask;
    return i;
  }

  std::vector<Known> known_;  // a dozen parts or so
  // The index: a hash table of its own, in one vector, since the node and the key string
  // per part of a std::unordered_map came to a score of allocations an open.
  std::vector<Slot> slots_;  // a power of two long
  std::string keys_;         // every part's key, one after the other
  // The key of the name looked for: the open asks a score of times, and each key would
  // be a string made and freed.
  mutable std::string key_;
};

// The bytes of a related part to model: nothing when relationship or part is missing,
// or when the part is in the strict vocabulary, which is then listed as kept as read.
std::optional<std::string_view> modelled_part_bytes(WordDocument& document, PartLooks& looks,
                                                    const std::optional<std::string>& name) {
  if (!name) return std::nullopt;
  const std::optional<std::string_view> bytes = looks.part_data(*name);
  if (!bytes) return std::nullopt;
  if (looks.is_strict(*bytes)) {
    document.strict_vocabulary_parts.push_back(*name);
    return std::nullopt;
  }
  return bytes;
}

// A related part that must read when present: what `keep` makes of the model, or
// nothing when it is not to be modelled (above); a reader failure is Oxml naming the part.
template <class Kept, class Reader, class Keep>
Result<std::optional<Kept>, DocumentError> read_required_related_part_as(WordDocument& document, PartLooks& looks,
                                                                          const std::optional<std::string>& name,
                                                                          Reader read, Keep keep) {
  const std::optional<std::string_view> bytes = modelled_part_bytes(document, looks, name);
  if (!bytes) return std::optional<Kept>();
  auto model = read(*bytes);
  if (!model) return Err(DocumentError::oxml_in_part(std::move(model).error(), *name));
  return std::optional<Kept>(keep(std::move(*model)));
}

template <class Model, class Reader>
Result<std::optional<Model>, DocumentError> read_required_related_part(WordDocument& document,
                                                                        PartLooks& looks,
                                                                        const std::optional<std::string>& name,
                                                                        Reader read) {
  return read_required_related_part_as<Model>(document, looks, name, read,
                                              [](Model&& model) -> Model&& { return std::move(model); });
}

// The same, tracked from the part's stored bytes, for a reader that hands out its model
// boxed (the memos' readers, detail::read_styles and the like). The box goes from the
// read straight into the part, which shares it with the memo: neither the model (11 KB
// for the styles) nor what it holds is moved or copied on the way.
template <class Model, class Reader>
Result<std::optional<TrackedPart<Model>>, DocumentError> read_tracked_related_part(WordDocument& document,
                                                                                    PartLooks& looks,
                                                                                    const std::optional<std::string>& name,
                                                                                    Reader read) {
  return read_required_related_part_as<TrackedPart<Model>>(
      document, looks, name, read, [&](BoxedOptional<Model>&& model) {
        return TrackedPart<Model>::as_read(std::move(model), *looks.find(*name));
      });
}

// The model `read` makes of a part whose model may be absent: a reader failure leaves
// it absent.
template <class Model, auto read>
std::optional<Model> model_or_nothing(std::string_view bytes) {
  auto model = read(bytes);
  if (!model) return std::nullopt;
  return std::optional<Model>(std::move(*model));
}

// A related part whose model may be absent, read now or taken from its early read.
template <class Model, auto read>
std::optional<Model> read_optional_related_part(WordDocument& document, PartLooks& looks,
                                                const std::optional<std::string>& name,
                                                detail::EarlyPartRead<Model>& early) {
  const std::optional<std::string_view> bytes = modelled_part_bytes(document, looks, name);
  if (!bytes) return std::nullopt;
  auto model = early.take(*bytes, read);
  if (!model) return std::nullopt;
  return std::optional<Model>(std::move(*model));
}

// A related part whose model may be absent and that neither open nor save needs, read
// when first asked for (document/model/lazy_model.h). Its failure could never fail the
// open, so reading it later changes no outcome.
template <class Model, auto read>
LazyModel<Model> defer_optional_related_part(WordDocument& document, PartLooks& looks,
                                             const std::optional<std::string>& name) {
  const std::optional<std::string_view> bytes = modelled_part_bytes(document, looks, name);
  if (!bytes) return std::nullopt;
  return LazyModel<Model>::deferred(*looks.find(*name), &model_or_nothing<Model, read>);
}

// The bytes of a part to read early: none when the relationship or the part is missing
// or the part is in the strict vocabulary (the open then reads nothing of it).
std::string_view early_read_bytes(PartLooks& looks, const std::optional<std::string>& name) {
  if (!name) return {};
  const std::optional<std::string_view> bytes = looks.part_data(*name);
  if (!bytes || looks.is_strict(*bytes)) return {};
  return *bytes;
}

// The footnotes of the part document.footnotes_part_name names (set by the caller).
Result<void, DocumentError> load_footnotes(WordDocument& document, PartLooks& looks,
                                           detail::EarlyPartRead<oxml::NotesPart>& early,
                                           detail::GuessedPartReads* guessed) {
  if (!document.footnotes_part_name) return Ok{};
  const std::optional<std::string_view> bytes = looks.part_data(*document.footnotes_part_name);
  if (!bytes) return Ok{};
  TAVRO_ASSIGN_OR_RETURN(document.footnotes_namespace_declarations,
                         guessed != nullptr ? guessed->footnotes_root.take(*bytes, detail::root_start_tag_declarations)
                                            : detail::root_start_tag_declarations(*bytes));
  if (looks.is_strict(*bytes)) {
    // Kept as read like an unreadable part: its bytes stay and its notes cannot be edited.
    document.strict_vocabulary_parts.push_back(*document.footnotes_part_name);
    document.footnotes_read_error = "the part is in the strict vocabulary, which is kept as read";
    return Ok{};
  }
  auto notes = early.take(*bytes, [](std::string_view b) { return oxml::read_notes_part(b); });
  if (!notes) {
    document.footnotes_read_error = notes.error().to_string();
    return Ok{};
  }
  document.footnotes = std::move(notes->notes);
  return Ok{};
}

Result<void, DocumentError> load_glossary(WordDocument& document) {
  const std::vector<opc::Relationship>& relationships = relationships_of(document.package, document.main_part_name);
  const opc::Relationship* glossary = nullptr;
  for (const opc::Relationship& r : relationships) {
    if (!is_relationship_type(r.rel_type, kGlossaryRelationshipType) || !is_internal_relationship(r)) continue;
    if (glossary != nullptr)
      return Err(DocumentError::other("the main document must own at most one glossary relationship"));
    glossary = &r;
  }
  if (glossary == nullptr) return Ok{};
  if (!check_unique_relationship_ids(document.main_part_name, relationships))
    return Err(DocumentError::other("the main document relationship ids must be unique"));
  TAVRO_TRY(check_glossary_target(document.main_part_name, glossary->target));
  std::string name = opc::resolve_relationship_target(document.main_part_name, glossary->target);
  const std::optional<std::string_view> bytes = opc::part_data(document.package, name);
  if (!bytes) return Err(DocumentError::other("the glossary relationship target is missing"));
  const auto content_type = opc::find_content_type_entry_ignore_case(document.package.content_types.overrides, name);
  if (!content_type || content_type->content_type != kGlossaryContentType)
    return Err(DocumentError::other("the glossary relationship target has the wrong content type"));
  if (oxml::is_strict_vocabulary_part(*bytes)) {
    document.strict_vocabulary_parts.push_back(name);
    document.glossary_part_name = std::move(name);
    return Ok{};
  }
  // The glossary is never written back, so a part its reader cannot model (an empty
  // root, a malformed one) loses nothing by being kept as read.
  auto model = oxml::read_glossary_document_part(*bytes);
  if (!model) {
    document.unmodelled_parts.push_back({name, model.error().to_string()});
  } else {
    document.glossary = std::move(*model);
  }
  document.glossary_part_name = std::move(name);
  return Ok{};
}

}  // namespace

std::optional<MainPartKind> main_part_kind_of_content_type(std::string_view content_type) {
  for (const MainPartContentType& m : kMainPartContentTypes)
    if (m.content_type == content_type) return m.kind;
  return std::nullopt;
}

Result<MainDocumentPart, DocumentError> resolve_main_document_part(const opc::Package& package) {
  const opc::Relationship* main = nullptr;
  for (const opc::Relationship& r : package.package_relationships.relationships) {
    if (!is_relationship_type(r.rel_type, kOfficeDocumentRelationshipType)) continue;
    if (main != nullptr) return Err(DocumentError::other("Word package has multiple officeDocument relationships"));
    main = &r;
  }
  if (main == nullptr) return Err(DocumentError::no_document_part());
  if (!is_internal_relationship(*main))
    return Err(DocumentError::other("Word package officeDocument relationship must be internal"));
  if (!is_safe_part_uri(main->target) || has_dot_segment(main->target))
    return Err(DocumentError::other("Word package officeDocument relationship has an unsafe target"));
  std::string name = main->target.starts_with('/') ? main->target : str_cat({"/", main->target});
  if (!opc::find_part_entry(package.parts, name)) return Err(DocumentError::no_document_part());
  // Word itself writes an Override, but a package typing its main part by the Default
  // of the extension is a valid package, and other producers write them.
  const auto content_type = opc::find_part_content_type(package.content_types, name);
  if (!content_type) return Err(DocumentError::other("Word main part requires an exact content-type override"));
  const std::optional<MainPartKind> kind = main_part_kind_of_content_type(content_type->content_type);
  if (!kind)
    return Err(DocumentError::other(
        str_cat({"unsupported Word main-part content type: ", content_type->content_type})));
  return MainDocumentPart{std::move(name), *kind};
}

Result<void, DocumentError> check_glossary_target(std::string_view main_part_name, std::string_view target) {
  if (!is_safe_part_uri(target)) return Err(DocumentError::other("the glossary target is not a safe part URI"));
  int64_t depth = 0;
  const auto walk = [&depth](std::string_view path, bool count_only) {
    size_t start = 0;
    while (start <= path.size()) {
      const size_t slash = path.find('/', start);
      const std::string_view segment =
          path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
      if (count_only) {
        if (!segment.empty()) ++depth;
      } else if (segment == "..") {
        if (depth == 0) return false;
        --depth;
      } else if (!segment.empty() && segment != ".") {
        ++depth;
      }
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
    return true;
  };
  if (!target.starts_with('/')) {
    const size_t slash = main_part_name.rfind('/');
    walk(slash == std::string_view::npos ? std::string_view() : main_part_name.substr(0, slash), true);
  }
  if (!walk(target, false)) return Err(DocumentError::other("the glossary target escapes the package root"));
  return Ok{};
}

namespace {

// The open of a package; `guessed` holds reads made before it was assembled (they are
// taken only where they fit, see detail::GuessedPartReads), or is null.
Result<WordDocument, DocumentError> load_package(opc::Package package, detail::GuessedPartReads* guessed,
                                                 unsigned max_threads) {
  WordDocument document;
  TAVRO_ASSIGN_OR_RETURN(MainDocumentPart main, resolve_main_document_part(package));
  document.package = std::move(package);
  document.main_part_name = std::move(main.name);
  const opc::Package& pkg = document.package;
  const std::string& main_name = document.main_part_name;

  PartLooks looks(pkg);
  const std::optional<std::string_view> main_bytes = looks.part_data(main_name);
  if (!main_bytes) return Err(DocumentError::no_document_part());
  TAVRO_ASSIGN_OR_RETURN(MainPartRootNamespaces scopes,
                         guessed != nullptr ? guessed->main_roots.take(*main_bytes, scan_main_part_root_namespaces)
                                            : scan_main_part_root_namespaces(*main_bytes));
  document.root_namespace_declarations = std::move(scopes.root_declarations);
  document.shadowing_namespace_declarations = std::move(scopes.body_declarations);
  document.body_namespace_scope = std::move(scopes.body_scope);
  const std::vector<opc::Relationship>& main_relationships = relationships_of(pkg, main_name);
  const auto main_related = [&](std::string_view type) { return related_part_name(main_relationships, main_name, type); };
  const auto package_related = [&](std::string_view type) {
    return related_part_name(pkg.package_relationships.relationships, kPackageSource, type);
  };

  if (guessed != nullptr) {
    for (const detail::GuessedPartReads::Root& root : guessed->roots)
      if (root.seen) looks.know(root.bytes, root.strict);
  }
  // The names of the parts read early, resolved once for the early reads and the models.
  document.styles_part_name = main_related(kStylesRelationshipType);
  document.numbering_part_name = main_related(kNumberingRelationshipType);
  document.settings_part_name = main_related(kSettingsRelationshipType);
  document.footnotes_part_name = main_related(kFootnotesRelationshipType);
  document.comments_part_name = main_related(kCommentsRelationshipType);
  document.core_properties_part_name = package_related(kCorePropertiesRelationshipType);
  document.app_properties_part_name = package_related(kAppPropertiesRelationshipType);
  document.custom_properties_part_name = package_related(kCustomPropertiesRelationshipType);
  const bool main_is_strict = looks.is_strict(*main_bytes);
  detail::EarlyPartReads early;
  if (!main_is_strict) early.body.bytes = *main_bytes;
  early.styles.bytes = early_read_bytes(looks, document.styles_part_name);
  early.numbering.bytes = early_read_bytes(looks, document.numbering_part_name);
  early.settings.bytes = early_read_bytes(looks, document.settings_part_name);
  early.footnotes.bytes = early_read_bytes(looks, document.footnotes_part_name);
  early.comments.bytes = early_read_bytes(looks, document.comments_part_name);
  early.core_properties.bytes = early_read_bytes(looks, document.core_properties_part_name);
  early.app_properties.bytes = early_read_bytes(looks, document.app_properties_part_name);
  early.custom_properties.bytes = early_read_bytes(looks, document.custom_properties_part_name);
  if (guessed != nullptr) {
    early.body.adopt(guessed->reads.body);
    early.styles.adopt(guessed->reads.styles);
    early.numbering.adopt(guessed->reads.numbering);
    early.settings.adopt(guessed->reads.settings);
    early.footnotes.adopt(guessed->reads.footnotes);
    early.comments.adopt(guessed->reads.comments);
    early.core_properties.adopt(guessed->reads.core_properties);
    early.app_properties.adopt(guessed->reads.app_properties);
    early.custom_properties.adopt(guessed->reads.custom_properties);
  }
  early.inventory.package = &pkg;
  if (!main_is_strict) early.inventory.main_part_read_as_document = *main_bytes;
  if (guessed != nullptr) {
    early.inventory.passes = guessed->passes;
    // Made of this package before the reader handed it over, taken where it stands.
    const char* first = pkg.parts.empty() ? nullptr : pkg.parts.begin()->second.view().data();
    if (guessed->inventory_start && guessed->start_first_part == first && guessed->start_parts == pkg.parts.size())
      early.inventory.start = &*guessed->inventory_start;
  }
  detail::read_parts_early(early, max_threads);

  std::string_view main_part_read_as_document;  // lets the identifier scan skip its pass
  if (main_is_strict) {
    // The part keeps its bytes and cannot be edited (see check_part_editable), but its
    // text is still read, through the transitional names, so that the document shows
    // and lays out what it holds. A part that does not read that way leaves the body
    // empty, as before.
    document.strict_vocabulary_parts.push_back(main_name);
    if (std::optional<std::string> view = oxml::strict_part_as_transitional(*main_bytes)) {
      if (auto body = oxml::read_document_part(*view))
        document.body = TrackedPart<oxml::DocumentBody>::as_read(std::move(*body), SharedBytes(std::move(*view)));
    }
  } else {
    auto body = early.body.take(*main_bytes, [](std::string_view b) { return oxml::read_document_part(b); });
    if (!body) return Err(DocumentError::oxml_in_part(std::move(body).error(), main_name));
    document.body = TrackedPart<oxml::DocumentBody>::as_read(std::move(*body), *looks.find(main_name));
    document.body_as_read.read_whole = *looks.find(main_name);
    main_part_read_as_document = *main_bytes;
  }

  TAVRO_ASSIGN_OR_RETURN(std::optional<TrackedPart<oxml::CT_Styles>> styles,
                         read_tracked_related_part<oxml::CT_Styles>(
                             document, looks, document.styles_part_name,
                             [&](std::string_view b) { return early.styles.take(b, detail::read_styles); }));
  if (styles) {
    document.styles = *styles;
  } else {
    document.styles = oxml::build_default_styles();
  }
  TAVRO_ASSIGN_OR_RETURN(document.numbering,
                         read_tracked_related_part<oxml::CT_Numbering>(
                             document, looks, document.numbering_part_name,
                             [&](std::string_view b) { return early.numbering.take(b, detail::read_numbering); }));
  TAVRO_ASSIGN_OR_RETURN(document.settings,
                         read_tracked_related_part<oxml::CT_Settings>(
                             document, looks, document.settings_part_name,
                             [&](std::string_view b) { return early.settings.take(b, detail::read_settings); }));

  document.theme_part_name = main_related(kThemeRelationshipType);
  document.theme = defer_optional_related_part<drawing::Theme, drawing::read_theme_part>(document, looks, document.theme_part_name);
  document.font_table_part_name = main_related(kFontTableRelationshipType);
  document.font_table = defer_optional_related_part<oxml::CT_FontsList, oxml::read_font_table_part>(
      document, looks, document.font_table_part_name);
  document.core_properties = read_optional_related_part<oxml::CoreProperties, oxml::read_core_properties_part>(
      document, looks, document.core_properties_part_name, early.core_properties);
  document.app_properties = read_optional_related_part<oxml::AppProperties, oxml::read_app_properties_part>(
      document, looks, document.app_properties_part_name, early.app_properties);
  document.custom_properties = read_optional_related_part<oxml::CustomProperties, oxml::read_custom_properties_part>(
      document, looks, document.custom_properties_part_name, early.custom_properties);

  TAVRO_TRY(load_footnotes(document, looks, early.footnotes, guessed));
  TAVRO_ASSIGN_OR_RETURN(document.comments, read_required_related_part<oxml::CommentsPartModel>(
                                                document, looks, document.comments_part_name, [&](std::string_view b) {
                                                  return early.comments.take(b, oxml::read_comments_part);
                                                }));
  document.comments_extended_part_name = main_related(kCommentsExtendedRelationshipType);
  TAVRO_ASSIGN_OR_RETURN(document.comments_extended,
                         read_required_related_part<oxml::CommentsExtendedPartModel>(
                             document, looks, document.comments_extended_part_name, oxml::read_comments_extended_part));
  TAVRO_TRY(load_glossary(document));

  document.package_signature_invalidated = detect_invalidated_package_signature(document.package);
  MainPartScan main_scan;
  TAVRO_ASSIGN_OR_RETURN(document.identifier_inventory,
                         early.inventory.take(document.package, &main_scan, main_part_read_as_document));
  document.body_as_read.no_paragraph_sections = main_scan.read_whole && main_scan.paragraph_section_tags == 0;
  record_model_fingerprints(document);
  return document;
}

}  // namespace

Result<WordDocument, DocumentError> load_document_from_package(opc::Package package) {
  return load_package(std::move(package), nullptr, 0);
}

Result<WordDocument, DocumentError> open_document_from_path(std::string_view path) {
  auto package = opc::read_package_from_path(path);
  if (!package) return Err(DocumentError(std::move(package).error()));
  return load_document_from_package(std::move(*package));
}

Result<WordDocument, DocumentError> open_document_from_bytes(std::string_view bytes, unsigned max_threads) {
  detail::GuessedPartReads guesses;
  auto package = opc::read_package_from_bytes(bytes, {&guesses, max_threads});
  if (!package) return Err(DocumentError(std::move(package).error()));
  return load_package(std::move(*package), &guesses, max_threads);
}

}  // namespace tavro::document
