// Tested by tests/cpp/document/save/write_dirty_parts_test.cpp.
//
// Whether a part changed is decided on models, not on bytes: the stored bytes are read
// with the part's own reader and compared field by field with the document's model.
// Writers are free to spell an unchanged model differently from the file (attribute
// order, declarations, whitespace), so comparing fresh output with the stored bytes
// would call every part changed; comparing models calls a part changed exactly when
// the reader would see a difference.
#include "document/save/write_dirty_parts.h"

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

#include "core/parallel_jobs.h"
#include "core/shared_bytes.h"
#include "core/str_cat.h"
#include "document/ids/relationship_types.h"
#include "document/merge/detail/recent_results.h"
#include "document/merge/namespace_scope.h"
#include "document/merge/retained_merge.h"
#include "document/parts/ensured_parts.h"
#include "document/save/detail/ensure_bundle_part.h"
#include "document/save/detail/stored_part.h"
#include "document/scan/root_namespaces.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/comments/comments_extended_part_writer.h"
#include "oxml/common/namespaces.h"
#include "oxml/docprops/app_properties_writer.h"
#include "oxml/docprops/core_properties_writer.h"
#include "oxml/docprops/custom_properties_writer.h"
#include "oxml/numbering/numbering_writer.h"
#include "oxml/settings/settings_writer.h"
#include "oxml/styles/default_styles.h"
#include "oxml/styles/styles_writer.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

using detail::changed_part_bytes;

struct CanonicalPrefix {
  std::string_view prefix;
  std::string_view uri;
};

constexpr CanonicalPrefix kCanonicalPrefixes[] = {
    {"w", kWordMainNamespace},
    {"r", oxml::kRelationshipsNamespace},
    {"mc", oxml::kMarkupCompatibilityNamespace},
    {"wp", oxml::kWordprocessingDrawingNamespace},
    {"a", oxml::kDrawingMainNamespace},
    {"pic", oxml::kDrawingPictureNamespace},
    {"c", oxml::kDrawingChartNamespace},
    {"w14", oxml::kWord2010Namespace},
    {"w15", oxml::kWord2012Namespace},
};

constexpr std::string_view kDefaultFinding = "default";

bool rebinds_canonical_prefix(const NamespaceDeclaration& declaration) {
  const std::optional<std::string_view> uri = canonical_namespace_uri(declared_prefix(declaration.name));
  return uri && *uri != declaration.value;
}

bool is_default_declaration(const NamespaceDeclaration& declaration) { return declaration.name == "xmlns"; }

// The prefixes that the writers put on elements and attributes of every kind they
// write (w) or of modelled references all over the body (r). Bound elsewhere to another
// URI on a nested element, they would name what the writers write in the wrong
// namespace wherever that element reaches. Any other canonical prefix is named by the
// writers only for a few things built by editing (a content control's type, a new
// drawing); its nested rebinding is judged on the written part instead.
bool writers_name_throughout(std::string_view prefix) { return prefix == "w" || prefix == "r"; }

// Calls `on_name(qname, uri)` for every element and attribute name of `xml` whose
// prefix the writers use and that is bound to another URI where it stands; stops when
// `on_name` returns false. An unreadable part is passed over: the writers' own output
// reads, and a stored part that does not is never compared.
template <class OnName>
void for_each_rebound_canonical_name(std::string_view xml, OnName on_name) {
  xml::NsReader reader(xml);
  const auto rebound = [](const xml::ResolvedName& n) {
    if (!n.ns.is_bound()) return false;
    const std::optional<std::string_view> uri = canonical_namespace_uri(n.prefix);
    return uri && *uri != n.ns.uri;
  };
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) return;
    if (!ev->is_tag()) continue;
    const xml::ResolvedName element = reader.resolve_element(ev->name);
    if (rebound(element) && !on_name(ev->name, element.ns.uri)) return;
    xml::Attributes attributes(*ev);
    for (;;) {
      auto a = attributes.next();
      if (!a || !*a) break;
      if (xml::is_namespace_declaration((*a)->name)) continue;
      const xml::ResolvedName n = reader.resolve_attribute((*a)->name);
      if (rebound(n) && !on_name((*a)->name, n.ns.uri)) return;
    }
  }
}

// Whether the part may bind a canonical prefix other than w and r to another URI
// inside w:body: the only way a name of the writers' can end up bound elsewhere (the
// root's own rebindings are refused before writing). A declaration whose value is not
// the canonical URI as it stands (escaped, or another URI) counts. One search for
// "xmlns:" over the body, each hit held against every such prefix; most parts declare
// them only on the root or with their own URI inside retained drawings, and are not
// read at all.
constexpr std::string_view kDeclaration = "xmlns:";

// Whether the declaration whose name starts right after "xmlns:" in `named` (which runs
// to the end of the part) binds such a prefix other than as the writers do.
bool rebinds_canonical_prefix_at(std::string_view named) {
  for (const CanonicalPrefix& c : kCanonicalPrefixes) {
    if (writers_name_throughout(c.prefix) || !named.starts_with(c.prefix)) continue;
    size_t i = c.prefix.size();
    while (i < named.size() && xml::is_xml_space(named[i])) ++i;
    if (i >= named.size() || named[i] != '=') continue;  // a longer prefix
    ++i;
    while (i < named.size() && xml::is_xml_space(named[i])) ++i;
    if (i >= named.size()) return true;
    const size_t close = named.find(named[i], i + 1);
    if (close == std::string_view::npos || named.substr(i + 1, close - i - 1) != c.uri) return true;
  }
  return false;
}

// rebinds_canonical_prefix_at for every "xmlns:" of `inside` starting in [from, to).
bool any_rebinding_in(std::string_view inside, size_t from, size_t to) {
  const std::string_view searched = inside.substr(0, std::min(inside.size(), to + kDeclaration.size() - 1));
  for (size_t at = searched.find(kDeclaration, from); at != std::string_view::npos;
       at = searched.find(kDeclaration, at + 1)) {
    if (rebinds_canonical_prefix_at(inside.substr(at + kDeclaration.size()))) return true;
  }
  return false;
}

// A long body is searched in slices on the pool (the search stood alone on the edited
// save's path, 0.6 ms on the 11 MB manual); a hit belongs to the slice it starts in
// and reads on past it, so the answer is that of one search.
bool may_rebind_canonical_prefix_in_body(std::string_view xml) {
  constexpr size_t kSlice = size_t{1} << 20;
  const size_t body = xml.find("<w:body");
  if (body == std::string_view::npos) return false;
  const std::string_view inside = xml.substr(body);
  const size_t slices = (inside.size() + kSlice - 1) / kSlice;
  if (slices <= 1) return any_rebinding_in(inside, 0, inside.size());
  std::unique_ptr<bool[]> found(new bool[slices]());  // not vector<bool>: each job sets its own
  run_parallel_jobs(slices, 0, [&](size_t i) {
    found[i] = any_rebinding_in(inside, i * kSlice, std::min(inside.size(), (i + 1) * kSlice));
  });
  return std::any_of(found.get(), found.get() + slices, [](bool f) { return f; });
}

}  // namespace

std::optional<std::string> find_misbound_writer_name(std::string_view stored, std::string_view written) {
  if (!may_rebind_canonical_prefix_in_body(written)) return std::nullopt;
  // A rebound name the stored part also holds, under the same binding, is retained
  // content written back; one it lacks was named by a writer under the wrong binding.
  std::set<std::pair<std::string, std::string>, std::less<>> as_stored;
  for_each_rebound_canonical_name(stored, [&](std::string_view qname, std::string_view uri) {
    as_stored.emplace(std::string(qname), std::string(uri));
    return true;
  });
  std::optional<std::string> found;
  for_each_rebound_canonical_name(written, [&](std::string_view qname, std::string_view uri) {
    if (as_stored.contains(std::pair<std::string, std::string>(qname, uri))) return true;
    found = std::string(xml::name_prefix(qname));
    return false;
  });
  return found;
}

namespace {

// Whether the stored part relies on the root's default namespace in a way the writer,
// which declares none, would lose: the part does not read to its end, its root does
// not declare `uri` as default, or an unprefixed element lies in the root's default
// scope. A nested default declaration ends that scope for its element and below.
// One pass with a stack of in-scope flags, as deep as the reader allows.
bool default_namespace_is_relied_on(std::string_view stored, std::string_view uri) {
  xml::Reader reader(stored);
  std::vector<bool> in_root_scope;
  bool seen_root = false;
  for (;;) {
    auto event = reader.next();
    if (!event) return true;
    if (event->is_eof()) return !seen_root;
    if (event->is_end()) {
      if (!in_root_scope.empty()) in_root_scope.pop_back();
      continue;
    }
    if (!event->is_tag()) continue;
    auto declarations = namespace_declarations_of_start_tag(event->content);
    if (!declarations) return true;
    bool declares_default = false;
    for (const NamespaceDeclaration& d : *declarations) {
      if (!is_default_declaration(d)) continue;
      declares_default = true;
      if (!seen_root && d.value != uri) return true;
    }
    bool in_scope = false;
    if (!seen_root) {
      if (!declares_default) return true;
      seen_root = true;
      in_scope = true;
    } else {
      in_scope = !declares_default && !in_root_scope.empty() && in_root_scope.back();
    }
    if (in_scope && event->name.find(':') == std::string_view::npos) return true;
    if (event->is_start()) in_root_scope.push_back(in_scope);
  }
}

DocumentError shadowed_namespace(std::string_view finding) {
  return DocumentError::other(str_cat({"cannot serialize a modified document with a shadowed `", finding, "` namespace"}));
}

std::string finding_of_prefix(std::string prefix) {
  return prefix.empty() ? std::string(kDefaultFinding) : std::move(prefix);
}

// What the owner scan and the merge made of a body written over a stored part that
// has namespace owners: the owners' names and declarations (all that the shadowing
// check reads of them) and the merged part. Both are functions of the stored bytes and
// the written ones, so the same body written over the same part again (a document
// opened, edited alike and saved again) takes them. Parts without owners are left to
// the owner scan's own memo: their merge is the written part as it is.
struct MergedMainPart {
  std::vector<RetainedNamespaceOwner> owners;
  std::string merged;
};
using MergedMainPartMemo = detail::RecentResults<std::string, MergedMainPart>;

MergedMainPartMemo& merged_main_part_memo() {
  static auto* const memo = new MergedMainPartMemo();  // never destroyed: a save on a helper at exit finds it whole
  return *memo;
}

std::vector<RetainedNamespaceOwner> owner_names_and_declarations(const std::vector<RetainedNamespaceOwner>& owners) {
  std::vector<RetainedNamespaceOwner> out(owners.size());
  for (size_t i = 0; i < owners.size(); ++i) {
    out[i].name = owners[i].name;
    out[i].declarations = owners[i].declarations;
  }
  return out;
}

size_t held_bytes(const std::vector<RetainedNamespaceOwner>& owners) {
  size_t n = owners.size() * sizeof(RetainedNamespaceOwner);
  for (const RetainedNamespaceOwner& o : owners) {
    n += o.name.size();
    for (const NamespaceDeclaration& d : o.declarations) n += sizeof d + d.name.size() + d.value.size();
  }
  return n;
}

// The main part: kept when its stored bytes read as the body, else written from the
// body unless the stored part shadows a namespace.
Result<void, DocumentError> write_main_part(WordDocument& document, SerializedBody* serialized) {
  // A strict-vocabulary main part is read only as a view (or not at all), so writing
  // the body would replace its content: it keeps its bytes, and a body edited since fails.
  if (auto editable = check_part_editable(document, document.main_part_name); !editable)
    return !document.body.touched() || document.body == oxml::DocumentBody{} ? Result<void, DocumentError>(Ok{})
                                                                            : editable;
  if (keeps_stored_bytes(document.body, opc::part_data(document.package, document.main_part_name))) return Ok{};
  // The bytes are held shared: put_part below replaces the entry a view would point into.
  const std::optional<SharedBytes> stored = opc::shared_part_data(document.package, document.main_part_name);
  const std::optional<std::string_view> stored_view =
      stored ? std::optional<std::string_view>(*stored) : std::nullopt;
  std::optional<Result<std::string, xml::OxmlError>> written;
  if (serialized != nullptr && document.body.shares_value_with(serialized->from)) {
    written = std::move(serialized->xml);
    serialized->from = TrackedPart<oxml::DocumentBody>();  // its output is taken
  }
  bool changed = true;
  bool stored_reads = false;
  const std::optional<PartFingerprint> fingerprint = edit_fingerprint(document.body);
  if (document.body.appended_since_read() != 0 && holds_bytes_as_read(document.body, stored_view)) {
    // The body as read with blocks appended, over the very bytes it was read from. What
    // the fingerprint of the first edit would decide is known without it: each appended
    // block writes at least one more child of w:body after those of the body as read,
    // so the output cannot be that of the body as read, and the body was read from
    // these bytes.
    stored_reads = true;
  } else if (fingerprint_applies(fingerprint, stored_view)) {
    // The fingerprint was taken from a model that read from these very bytes.
    stored_reads = true;
    if (!written) written = oxml::write_document_part(*document.body);
    changed = !*written || !fingerprint_holds(fingerprint, stored_view, **written);
  } else if (stored) {
    auto read = oxml::read_document_part(*stored);
    stored_reads = read.ok();
    changed = !stored_reads || *read != document.body;
  }
  if (!changed) return Ok{};

  // The body is written before the owner scan here (it is written either way, and a
  // scan that fails is never memoised, so no error changes).
  MergedMainPartMemo& memo = merged_main_part_memo();
  const bool memoised = stored_reads && stored->view().size() <= MergedMainPartMemo::kMaxPartBytes;
  std::shared_ptr<const MergedMainPartMemo::Entry> kept;
  if (memoised) {
    if (!written) written = oxml::write_document_part(*document.body);
    if (*written) kept = memo.find(*stored, **written);
  }

  // A stored part that does not read has no owners to carry over: the body replaces it.
  std::vector<RetainedNamespaceOwner> owners;
  if (kept) {
    owners = kept->value.owners;
  } else if (stored_reads) {
    const bool scanned = serialized != nullptr && serialized->owners.valid() && serialized->owners_source &&
                         serialized->owners_source->view().data() == stored->view().data() &&
                         serialized->owners_source->view().size() == stored->view().size();
    if (scanned) {
      using OwnerScan = Result<std::vector<RetainedNamespaceOwner>, MergeError>;
      TAVRO_ASSIGN_OR_RETURN(owners, OwnerScan(serialized->owners.get()));
    } else {
      TAVRO_ASSIGN_OR_RETURN(owners, collect_retained_namespace_owners(std::optional<std::string_view>(*stored),
                                                                       read_whole_at_open(document, *stored)));
    }
  }
  if (std::optional<std::string> finding = find_main_part_namespace_shadowing(document, stored_view, owners))
    return Err(shadowed_namespace(*finding));

  std::string merged;
  if (kept) {
    merged = kept->value.merged;
  } else {
    if (!written) written = oxml::write_document_part(*document.body);
    if (!*written) return Err(DocumentError(std::move(*written).error()));
    std::optional<std::string> key;
    if (memoised && !owners.empty()) key = **written;
    TAVRO_ASSIGN_OR_RETURN(merged, merge_retained_owned_part_xml(std::move(**written), owners));
    if (key) {
      MergedMainPart value{owner_names_and_declarations(owners), merged};
      const size_t bytes = key->size() + merged.size() + held_bytes(value.owners);
      memo.remember(*stored, *key, value, bytes);
    }
  }
  if (std::optional<std::string> finding = find_misbound_writer_name(stored_view.value_or(""), merged))
    return Err(shadowed_namespace(*finding));
  TAVRO_ASSIGN_OR_RETURN(MainPartRootNamespaces scopes, scan_main_part_root_namespaces(merged));
  opc::put_part(document.package, document.main_part_name, std::move(merged));
  document.root_namespace_declarations = std::move(scopes.root_declarations);
  document.shadowing_namespace_declarations = std::move(scopes.body_declarations);
  document.body_namespace_scope = std::move(scopes.body_scope);
  return Ok{};
}

// A part related to the main part (styles, numbering): ensured again, then written
// when it changed.
template <class Model, class Reader, class Writer>
Result<void, DocumentError> write_main_related_part(WordDocument& document, std::optional<std::string>& part_name,
                                                    const TrackedPart<Model>& model, std::string_view preferred,
                                                    std::string_view rel_type, std::string_view content_type,
                                                    std::string_view what, Reader read, Writer write, bool pristine) {
  TAVRO_TRY(detail::ensure_bundle_part(document, part_name, preferred, rel_type, content_type, what));
  // A strict-vocabulary part kept as read: its model is what the open put in its place
  // (`pristine`), or an edit that cannot be written over the part.
  if (auto editable = check_part_editable(document, *part_name); !editable)
    return pristine ? Result<void, DocumentError>(Ok{}) : editable;
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> bytes,
                         changed_part_bytes(document.package, *part_name, model, read, write));
  if (bytes) opc::put_part(document.package, *part_name, std::move(*bytes));
  return Ok{};
}

// A document-property part: ensured, then written when it changed. Its writer
// cannot fail.
template <class Model, class Reader, class Writer, class Ensure>
Result<void, DocumentError> write_property_part(WordDocument& document, const std::optional<Model>& model,
                                                const std::optional<ContentDigest>& fingerprint, Ensure ensure,
                                                Reader read, Writer write) {
  if (!model) return Ok{};
  TAVRO_ASSIGN_OR_RETURN(std::string name, ensure(document));
  // A strict-vocabulary part is never modelled, so a model here is an edit.
  TAVRO_TRY(check_part_editable(document, name));
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> bytes,
                         changed_part_bytes(document.package, name, fingerprint, *model, read, write));
  if (bytes) opc::put_part(document.package, name, std::move(*bytes));
  return Ok{};
}

}  // namespace

std::optional<std::string_view> canonical_namespace_uri(std::string_view prefix) {
  for (const CanonicalPrefix& c : kCanonicalPrefixes)
    if (c.prefix == prefix) return c.uri;
  return std::nullopt;
}

std::optional<std::string> find_main_part_namespace_shadowing(const WordDocument& document,
                                                              std::optional<std::string_view> stored,
                                                              const std::vector<RetainedNamespaceOwner>& owners) {
  if (!document.shadowing_namespace_declarations.empty())
    return finding_of_prefix(declared_prefix(document.shadowing_namespace_declarations.front().name));
  for (const NamespaceDeclaration& d : document.root_namespace_declarations) {
    if (is_default_declaration(d)) {
      if (!stored || default_namespace_is_relied_on(*stored, d.value)) return std::string(kDefaultFinding);
      continue;
    }
    if (rebinds_canonical_prefix(d)) return declared_prefix(d.name);
  }
  for (const RetainedNamespaceOwner& owner : owners)
    for (const NamespaceDeclaration& d : owner.declarations) {
      // A hyperlink's own binding of r does not block the rewrite: its relationship id
      // is part of the model and is written under the writer's r.
      const std::string prefix = declared_prefix(d.name);
      if (owner.name == "hyperlink" && prefix == "r") continue;
      if (writers_name_throughout(prefix) && rebinds_canonical_prefix(d)) return prefix;
    }
  return std::nullopt;
}

Result<void, DocumentError> write_dirty_parts(WordDocument& document, SerializedBody* serialized) {
  TAVRO_TRY(write_main_part(document, serialized));
  TAVRO_TRY(write_main_related_part(document, document.styles_part_name, document.styles, "/word/styles.xml",
                                    kStylesRelationshipType, kStylesContentType,
                                    "styles", oxml::read_styles_part, oxml::write_styles_part,
                                    !document.strict_vocabulary_parts.empty() && document.styles == oxml::build_default_styles()));
  if (document.numbering) {
    TAVRO_TRY(write_main_related_part(document, document.numbering_part_name, *document.numbering,
                                      "/word/numbering.xml", kNumberingRelationshipType, kNumberingContentType,
                                      "numbering", oxml::read_numbering_part,
                                      oxml::write_numbering_part, /*pristine=*/false));
  }
  if (document.settings && document.settings_part_name) TAVRO_TRY(check_part_editable(document, *document.settings_part_name));
  if (document.settings && document.settings_part_name) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> bytes,
                           changed_part_bytes(document.package, *document.settings_part_name, *document.settings,
                                              oxml::read_settings_part, oxml::write_settings_part));
    if (bytes) opc::put_part(document.package, *document.settings_part_name, std::move(*bytes));
  }
  if (document.comments_extended && document.comments_extended_part_name) {
    const std::string& name = *document.comments_extended_part_name;
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> bytes,
                           changed_part_bytes(document.package, name, document.fingerprints.comments_extended,
                                              *document.comments_extended, oxml::read_comments_extended_part,
                                              oxml::write_comments_extended_part));
    if (bytes) opc::put_part(document.package, name, std::move(*bytes));
    auto related = add_main_part_relationship(document, name, kCommentsExtendedRelationshipType,
                                              kCommentsExtendedContentType);
    if (!related) return Err(detail::relationship_allocation_failed("comments-extended", related.error()));
  }
  TAVRO_TRY(write_property_part(document, document.core_properties, document.fingerprints.core_properties,
                                ensure_core_properties_part,
                                oxml::read_core_properties_part, oxml::write_core_properties_part));
  TAVRO_TRY(write_property_part(document, document.app_properties, document.fingerprints.app_properties,
                                ensure_app_properties_part,
                                oxml::read_app_properties_part, oxml::write_app_properties_part));
  TAVRO_TRY(write_property_part(document, document.custom_properties, document.fingerprints.custom_properties,
                                ensure_custom_properties_part,
                                oxml::read_custom_properties_part, oxml::write_custom_properties_part));
  return Ok{};
}

}  // namespace tavro::document
