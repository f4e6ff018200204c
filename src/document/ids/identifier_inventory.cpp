// Tested by tests/cpp/document/ids/identifier_inventory_test.cpp.
//
// The inventory in four passes: the name registries from the part map and the content
// types; the relationship ids, owner by owner; which story part may define which kind
// of id (only the main part's own relationships are followed); and a streaming scan of
// each story part for the id-carrying elements, matched by resolved namespace and
// local name so that prefixes do not matter. That scan runs at every open over the
// whole main part, so a tag is first judged by its local name and only the few that
// carry ids are resolved and have their attributes read; and a main part that the
// body reader accepted is often shown by one search for names to hold none of those
// tags (document/scan/main_part_quick_scan.h), so the pass is skipped, or else has
// its tags cut without the XML reader (pass_over_main_part_unchecked). The
// relationship ids that story content names need every attribute of every tag read;
// only the removal of a part an edit added asks for them, so they wait for it. Both maps of the package are sorted
// byte-wise, so which part a failure names never depends on a hash order.
#include "document/ids/identifier_inventory.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>

#include "core/ascii.h"
#include "core/parse_int.h"
#include "core/recent_memo.h"
#include "core/str_cat.h"
#include "document/ids/detail/root_bindings.h"
#include "document/ids/relationship_types.h"
#include "document/integrity/embedded_inventory.h"
#include "document/scan/main_part_quick_scan.h"
#include "document/scan/markup_name_search.h"
#include "document/scan/root_namespaces.h"
#include "document/scan/story_identifiers.h"
#include "opc/part_name.h"
#include "oxml/common/namespaces.h"
#include "oxml/numbering/numbering.h"
#include "xml/attributes.h"
#include "xml/read_markup_walk.h"
#include "xml/ns_reader.h"
#include "xml/unescape.h"

namespace tavro::document {
namespace {

enum class StoryIdKind : uint8_t { Bookmark, Comment, Drawing, AbstractNumbering, NumberingInstance };
constexpr size_t kStoryIdKindCount = 5;
using StoryIdKinds = std::array<bool, kStoryIdKindCount>;
static_assert(std::is_same_v<StoryIdKinds, StoryKindsByName::Kinds>);

std::string_view story_id_kind_word(StoryIdKind kind) {
  switch (kind) {
    case StoryIdKind::Bookmark: return "bookmark";
    case StoryIdKind::Comment: return "comment";
    case StoryIdKind::Drawing: return "drawing";
    case StoryIdKind::AbstractNumbering: return "abstract numbering";
    case StoryIdKind::NumberingInstance: return "numbering instance";
  }
  return {};
}

// The element that carries an id of the kind, and its id attribute.
struct StoryIdElement {
  StoryIdKind kind;
  std::string_view element_namespace;
  std::string_view element;
  std::string_view attribute_namespace;  // empty: the attribute has no namespace
  std::string_view attribute;
};

constexpr StoryIdElement kStoryIdElements[] = {
    {StoryIdKind::Bookmark, oxml::kWordMainNamespace, "bookmarkStart", oxml::kWordMainNamespace, "id"},
    {StoryIdKind::Comment, oxml::kWordMainNamespace, "comment", oxml::kWordMainNamespace, "id"},
    {StoryIdKind::Drawing, oxml::kWordprocessingDrawingNamespace, "docPr", "", "id"},
    {StoryIdKind::AbstractNumbering, oxml::kWordMainNamespace, "abstractNum", oxml::kWordMainNamespace,
     "abstractNumId"},
    {StoryIdKind::NumberingInstance, oxml::kWordMainNamespace, "num", oxml::kWordMainNamespace, "numId"},
};

constexpr StoryIdKinds kinds_of(std::initializer_list<StoryIdKind> kinds) {
  StoryIdKinds out{};
  for (StoryIdKind k : kinds) out[static_cast<size_t>(k)] = true;
  return out;
}

// Whether every kind of `kinds` is one of `within`.
constexpr bool kinds_within(const StoryIdKinds& kinds, const StoryIdKinds& within) {
  for (size_t k = 0; k < kStoryIdKindCount; ++k)
    if (kinds[k] && !within[k]) return false;
  return true;
}

// What a main part may define, unless it is also the target of one of its own story
// relationships.
const StoryIdKinds kMainPartKinds = kinds_of({StoryIdKind::Bookmark, StoryIdKind::Drawing});
// What every story part but the numbering part may define.
const StoryIdKinds kStoryKindsButNumbering =
    kinds_of({StoryIdKind::Bookmark, StoryIdKind::Comment, StoryIdKind::Drawing});

// The strict form of a transitional relationship type, or nothing.
constexpr std::string_view strict_relationship_type(std::string_view transitional) {
  for (const StrictRelationshipType& t : kStrictRelationshipTypes)
    if (t.transitional == transitional) return t.strict;
  return {};
}

// The story relationships of the main part, both forms of each type (a relationship is
// matched by two comparisons per type, as is_relationship_type matches it), and the
// kinds their targets may define.
struct StoryRelationship {
  std::string_view type;
  StoryIdKinds kinds;
  std::string_view strict = strict_relationship_type(type);
};

constexpr StoryRelationship kStoryRelationships[] = {
    {kHeaderRelationshipType, kinds_of({StoryIdKind::Bookmark, StoryIdKind::Drawing})},
    {kFooterRelationshipType, kinds_of({StoryIdKind::Bookmark, StoryIdKind::Drawing})},
    {kFootnotesRelationshipType, kinds_of({StoryIdKind::Bookmark, StoryIdKind::Drawing})},
    {kEndnotesRelationshipType, kinds_of({StoryIdKind::Bookmark, StoryIdKind::Drawing})},
    {kGlossaryRelationshipType, kinds_of({StoryIdKind::Bookmark, StoryIdKind::Drawing})},
    {kCommentsRelationshipType, kinds_of({StoryIdKind::Bookmark, StoryIdKind::Comment, StoryIdKind::Drawing})},
    {kNumberingRelationshipType, kinds_of({StoryIdKind::AbstractNumbering, StoryIdKind::NumberingInstance})},
};

constexpr bool every_story_type_has_a_strict_form() {
  for (const StoryRelationship& s : kStoryRelationships)
    if (s.strict.empty()) return false;
  return true;
}
static_assert(every_story_type_has_a_strict_form(), "an empty strict form would match an empty type");

// A relationship's resolved target, lower-cased where it was resolved rather than
// copied lower-cased.
std::string lowercased_target(std::string_view source, std::string_view target) {
  std::string name = opc::resolve_relationship_target(source, target);
  std::transform(name.begin(), name.end(), name.begin(), ascii_lower);
  return name;
}

// Lower-cased story part name -> the kinds it may define; empty without a main part,
// whose lower-cased name goes to `main_key` when there is one.
StoryKindsByName collect_story_kinds(const opc::Package& package, std::string* main_key = nullptr) {
  StoryKindsByName kinds;
  const opc::Relationship* main = nullptr;
  for (const opc::Relationship& r : package.package_relationships.relationships) {
    if (is_relationship_type(r.rel_type, kOfficeDocumentRelationshipType)) {
      main = &r;
      break;
    }
  }
  if (main == nullptr) return kinds;
  const std::string main_name = main->target.starts_with('/') ? main->target : str_cat({"/", main->target});
  std::string name = ascii_lowercase(main_name);
  const opc::RelationshipSet* set = opc::part_relationships(package, main_name);
  // Room for every relationship of the main part, a score as a rule, at the length of
  // the usual names.
  const size_t room = 1 + (set == nullptr ? 0 : set->relationships.size());
  kinds.reserve(room, room * 24);
  kinds.add(name, kMainPartKinds);
  if (main_key != nullptr) *main_key = std::move(name);
  if (set != nullptr) {
    for (const opc::Relationship& r : set->relationships) {
      if (!is_internal_relationship(r)) continue;
      for (const StoryRelationship& s : kStoryRelationships)
        if (r.rel_type == s.type || r.rel_type == s.strict) kinds.add(lowercased_target(main_name, r.target), s.kinds);
    }
  }
  kinds.finish();
  return kinds;
}

// Parses the value as an id of type T and adds it to `staged`; an id already in
// `existing` (recorded from earlier parts) or in `staged` fails.
// With `repeats_allowed` (content of a fallback) the id is only added.
template <class T, class Set>
Result<void, DocumentError> record_story_id(const Set& existing, Set& staged, StoryIdKind kind,
                                            std::string_view value, bool repeats_allowed) {
  const auto id = parse_int<T>(value);
  if (!id) return Err(DocumentError::other(str_cat({"invalid ", story_id_kind_word(kind), " id ", value})));
  if (repeats_allowed) {
    staged.insert(*id);
    return Ok{};
  }
  if (existing.count(*id) != 0 || !staged.insert(*id).second)
    return Err(DocumentError::other(str_cat({"duplicate ", story_id_kind_word(kind), " id ", std::to_string(*id),
                                             " in imported or preserved XML"})));
  return Ok{};
}

DocumentError xml_failure(const xml::Error& e) { return DocumentError::other(e.to_string()); }

// The unescaped value of the kind's id attribute on the tag, or nothing. `Names` resolves
// as xml::NsReader does (the reader itself, or detail::RootBindings).
template <class Names>
Result<std::optional<std::string>, DocumentError> story_id_attribute(const Names& reader,
                                                                    const xml::Event& tag,
                                                                    const StoryIdElement& element) {
  xml::Attributes attributes(tag);
  for (;;) {
    auto next = attributes.next();
    if (!next) return Err(xml_failure(next.error()));
    if (!*next) return std::optional<std::string>();
    const xml::ResolvedName name = reader.resolve_attribute((*next)->name);
    const bool namespace_matches = element.attribute_namespace.empty() ? !name.ns.is_bound()
                                                                        : name.ns.is(element.attribute_namespace);
    if (!namespace_matches || name.local != element.attribute) continue;
    auto value = xml::unescape((*next)->value);
    if (!value) return Err(xml_failure(value.error()));
    return std::optional<std::string>(std::move(*value));
  }
}

// What one story part holds, gathered apart from the inventory: a part that does not
// read to its end contributes nothing (of one that does, see enter_story_tag).
struct StoryPartIds {
  IdSet32 bookmark_ids;
  IdSet32 comment_ids;
  IdSetU32 drawing_ids;  // only a part's own drawing ids must differ
  IdSetU32 abstract_numbering_ids;
  IdSetU32 numbering_instance_ids;
};

// The bytes after the first colon of a tag's name, or the whole name. Names are a few
// bytes long: a plain loop finds the colon sooner than a call would.
std::string_view local_name_of(std::string_view qname) {
  for (size_t i = 0; i < qname.size(); ++i)
    if (qname[i] == ':') return std::string_view(qname.data() + i + 1, qname.size() - i - 1);
  return qname;
}

constexpr std::string_view kFallbackName = "Fallback";
constexpr std::string_view kSectionName = "sectPr";
constexpr std::string_view kParagraphPropertiesName = "pPr";

// What the pass makes of a tag by its local name alone: most tags it only counts open,
// so that their namespace is never resolved.
enum class ComparedName : uint8_t { None, Fallback, Section, ParagraphProperties, IdElement };

struct ComparedEntry {
  std::string_view name;
  ComparedName what = ComparedName::None;
  const StoryIdElement* element = nullptr;  // the id-carrying element, for IdElement
};

// The names the pass compares local names with, by length: a tag's name is looked up
// in the row of its length and told from the one or two names there by its first byte
// (which nearly every other name of that length fails) before it is compared whole.
constexpr size_t kComparedNameMaxLength = 31;
constexpr size_t kComparedPerLength = 2;
using ComparedByLength = std::array<std::array<ComparedEntry, kComparedPerLength>, kComparedNameMaxLength + 1>;

constexpr void add_compared(ComparedByLength& table, ComparedEntry entry) {
  // Not a constant expression (so the table fails to compile) when a name is empty, too
  // long or one too many for its row.
  if (entry.name.empty() || entry.name.size() > kComparedNameMaxLength) throw "a compared name does not fit";
  for (ComparedEntry& slot : table[entry.name.size()]) {
    if (slot.what == ComparedName::None) {
      slot = entry;
      return;
    }
  }
  throw "too many compared names of one length";
}

constexpr ComparedByLength compared_by_length() {
  ComparedByLength table{};
  add_compared(table, {kFallbackName, ComparedName::Fallback});
  add_compared(table, {kSectionName, ComparedName::Section});
  add_compared(table, {kParagraphPropertiesName, ComparedName::ParagraphProperties});
  for (const StoryIdElement& element : kStoryIdElements)
    add_compared(table, {element.element, ComparedName::IdElement, &element});
  return table;
}
constexpr ComparedByLength kComparedByLength = compared_by_length();

// The entry of a tag's local name, or null when the pass does no more with the tag than
// count it open (most tags).
[[gnu::always_inline]] inline const ComparedEntry* compared_entry(std::string_view local) {
  if (local.size() > kComparedNameMaxLength) return nullptr;
  for (const ComparedEntry& entry : kComparedByLength[local.size()]) {
    if (entry.what == ComparedName::None) return nullptr;  // rows are filled from their start
    if (entry.name[0] == local[0] && std::memcmp(entry.name.data(), local.data(), local.size()) == 0)
      return &entry;
  }
  return nullptr;
}

// record_story_id, into the registry `into` instead when there is one: `existing` and
// `staged` together, or `into` alone, hold the same ids, so the same id fails.
template <class T, class Set>
Result<void, DocumentError> record_story_id_in(Set* into, const Set& existing, Set& staged, StoryIdKind kind,
                                               std::string_view value, bool repeats_allowed) {
  if (into != nullptr) return record_story_id<T>(Set(), *into, kind, value, repeats_allowed);
  return record_story_id<T>(existing, staged, kind, value, repeats_allowed);
}

// Enters the id of one tag of a kind the part may define, staged in `ids`; with
// `repeats_allowed` an id already known is no failure. With `into` (the inventory, for
// a tag outside fallback content of a part that reads whole, whose ids all enter it
// unless the part fails, which fails the inventory), an id goes straight into its
// registry, which spares the part's own set; but a drawing id, which need differ from
// those of its part only, is staged all the same.
Result<void, DocumentError> enter_story_tag(const IdentifierInventory& inventory, StoryPartIds& ids,
                                            const StoryPartPass::IdTag& tag, bool repeats_allowed,
                                            IdentifierInventory* into) {
  if (tag.failed) return Err(DocumentError::other(tag.value));
  const auto kind = static_cast<StoryIdKind>(tag.kind);
  switch (kind) {
    case StoryIdKind::Bookmark:
      return record_story_id_in<int32_t>(into != nullptr ? &into->bookmark_ids : nullptr, inventory.bookmark_ids,
                                         ids.bookmark_ids, kind, tag.value, repeats_allowed);
    case StoryIdKind::Comment:
      return record_story_id_in<int32_t>(into != nullptr ? &into->comment_ids : nullptr, inventory.comment_ids,
                                         ids.comment_ids, kind, tag.value, repeats_allowed);
    case StoryIdKind::Drawing:
      return record_story_id<uint32_t>(IdSetU32(), ids.drawing_ids, kind, tag.value, repeats_allowed);
    case StoryIdKind::AbstractNumbering:
      // An abstract numbering defined twice is read as Word reads it, the later
      // definition winning (oxml/numbering/numbering.h).
      return record_story_id_in<uint32_t>(into != nullptr ? &into->abstract_numbering_ids : nullptr,
                                          inventory.abstract_numbering_ids, ids.abstract_numbering_ids, kind,
                                          tag.value, /*repeats_allowed=*/true);
    case StoryIdKind::NumberingInstance:
      return record_story_id_in<uint32_t>(into != nullptr ? &into->numbering_instance_ids : nullptr,
                                          inventory.numbering_instance_ids, ids.numbering_instance_ids, kind,
                                          tag.value, repeats_allowed);
  }
  return Ok{};
}

// What one pass over a story part found: the ids of its content, and those inside
// mc:Fallback. A fallback repeats its choice for older consumers (a text box's
// paragraphs, bookmarks and all, stand in both), so its ids are reserved for the
// allocators but never count as duplicates, of the choice or of each other.
struct ScannedStoryPart {
  StoryPartIds ids;
  StoryPartIds fallback_ids;
};

// The pass entered for the kinds the part may define: nothing when it does not read to
// its end; else its ids (entered in the inventory already, but for the drawing and
// fallback ids), or the first failure among the tags of those kinds in document order
// ("invalid {kind} id {value}", "duplicate {kind} id {id} in imported or preserved
// XML", an attribute's XML error). With `seen`, the paragraph section tags before that
// failure are counted there.
Result<std::optional<ScannedStoryPart>, DocumentError> enter_story_part(IdentifierInventory& inventory,
                                                                        const StoryPartPass& pass,
                                                                        const StoryIdKinds& kinds,
                                                                        MainPartScan* seen = nullptr) {
  ScannedStoryPart out;
  std::optional<DocumentError> failure;
  size_t sections = pass.sections;
  for (const StoryPartPass::IdTag& tag : pass.tags) {
    if (!kinds[tag.kind]) continue;
    IdentifierInventory* into = pass.reads_whole && !tag.in_fallback ? &inventory : nullptr;
    if (auto entered =
            enter_story_tag(inventory, tag.in_fallback ? out.fallback_ids : out.ids, tag, tag.in_fallback, into);
        !entered) {
      failure = std::move(entered).error();
      sections = tag.sections_before;
      break;
    }
  }
  if (seen != nullptr) seen->paragraph_section_tags += sections;
  if (!pass.reads_whole) return std::optional<ScannedStoryPart>();
  if (failure) return Err(std::move(*failure));
  return std::optional<ScannedStoryPart>(std::move(out));
}

}  // namespace

namespace {

// What the pass keeps while it goes through a part's events, whichever reader cut
// them: only the tags of the id-carrying elements are looked into, every other tag
// costs a look at its name, and section tags are counted by the levels of the open
// paragraph properties, so that a tag of any other name costs a count. `names`
// resolves each tag's names as the declarations in force there bind them.
class StoryPartWalk {
 public:
  explicit StoryPartWalk(StoryPartPass& pass) : pass_(pass) {}

  [[gnu::always_inline]] void end_tag() {
    if (depth_ > 0) --depth_;
    if (fallback_depth_ == depth_) fallback_depth_ = kOutsideFallback;
    if (!open_paragraph_properties_.empty() && open_paragraph_properties_.back() == depth_)
      open_paragraph_properties_.pop_back();
  }

  // A start tag whose name is none the pass compares with and that declares nothing.
  [[gnu::always_inline]] void plain_start_tag() { ++depth_; }

  // Any tag, whatever its name.
  template <class Names>
  [[gnu::always_inline]] void any_tag(const Names& names, const xml::Event& event) {
    if (const ComparedEntry* entry = compared_entry(local_name_of(event.name))) {
      tag(names, event, *entry);
    } else if (event.is_start()) {
      plain_start_tag();
    }
  }

  // A tag whose local name is that of `entry`.
  template <class Names>
  [[gnu::always_inline]] void tag(const Names& names, const xml::Event& event, const ComparedEntry& entry) {
    if (pass_.counts_sections && entry.what == ComparedName::Section && !open_paragraph_properties_.empty() &&
        open_paragraph_properties_.back() + 1 == depth_)
      ++pass_.sections;
    if (event.is_start()) {
      if (fallback_depth_ == kOutsideFallback && entry.what == ComparedName::Fallback &&
          names.resolve_element(event.name).ns.is(oxml::kMarkupCompatibilityNamespace))
        fallback_depth_ = depth_;
      if (pass_.counts_sections && entry.what == ComparedName::ParagraphProperties)
        open_paragraph_properties_.push_back(depth_);
      ++depth_;
    }
    const StoryIdElement* element = entry.element;
    if (element == nullptr || !names.resolve_element(event.name).ns.is(element->element_namespace)) return;
    StoryPartPass::IdTag tag;
    tag.kind = static_cast<uint8_t>(element->kind);
    tag.in_fallback = fallback_depth_ != kOutsideFallback;
    tag.sections_before = pass_.sections;
    auto value = story_id_attribute(names, event, *element);
    if (!value) {
      tag.failed = true;
      tag.value = error_text(value.error());
    } else if (!*value) {
      return;
    } else {
      tag.value = std::move(**value);
    }
    pass_.tags.push_back(std::move(tag));
  }

 private:
  static constexpr size_t kOutsideFallback = SIZE_MAX;
  StoryPartPass& pass_;
  // The levels (open elements outside each) of the open elements whose local name is
  // pPr, innermost last: a tag's parent is one when the last is one level up. Only when
  // counting sections; at most the reader's nesting limit long.
  std::vector<size_t> open_paragraph_properties_;
  size_t depth_ = 0;                              // open elements
  size_t fallback_depth_ = kOutsideFallback;      // open elements outside the outermost open mc:Fallback
};

}  // namespace

StoryPartPass pass_over_story_part(std::string_view bytes, bool count_sections) {
  StoryPartPass pass;
  pass.bytes = bytes;
  pass.made = true;
  pass.counts_sections = count_sections;
  StoryPartWalk walk(pass);
  xml::NsReader reader(bytes);
  for (;;) {
    auto event = reader.next();
    if (!event) return pass;
    if (event->is_eof()) break;
    if (event->is_end()) walk.end_tag();
    if (event->is_tag()) walk.any_tag(reader, *event);
  }
  pass.reads_whole = true;
  return pass;
}

namespace {

// Which of the namespaces the walk over a main part compares names with `ns` is, if any:
// two bindings with the same answer resolve every name it looks at alike.
int compared_namespace(const xml::Namespace& ns) {
  if (ns.is(oxml::kWordMainNamespace)) return 1;
  if (ns.is(oxml::kWordprocessingDrawingNamespace)) return 2;
  if (ns.is(oxml::kMarkupCompatibilityNamespace)) return 3;
  return 0;
}

// Whether the declarations of the tag at bytes[lt], read as xml::NsReader reads them,
// leave every binding as `root` resolves it for the names the walk compares; false
// also when the reader fails on them. A declaration depends on nothing but its tag.
bool declarations_keep_bindings(std::string_view bytes, size_t lt, const detail::RootBindings& root) {
  xml::NsReader inner(bytes.substr(lt));
  auto tag = inner.next();
  if (!tag || !tag->is_tag()) return false;
  if (tag->raw_attributes().find("xmlns") == std::string_view::npos) return true;
  xml::Attributes attributes(*tag, /*check_duplicates=*/false);
  for (;;) {
    auto next = attributes.next();
    if (!next) return false;
    if (!*next) return true;
    std::string_view prefix;
    if (xml::is_namespace_declaration((*next)->name, &prefix) &&
        compared_namespace(inner.lookup(prefix)) != compared_namespace(root.lookup(prefix)))
      return false;
  }
}

// The local names of the id-carrying elements of `kinds`, held in `names`.
using IdElementNames = std::array<std::string_view, kStoryIdKindCount>;
std::span<const std::string_view> id_element_names(const StoryIdKinds& kinds, IdElementNames& names) {
  size_t count = 0;
  for (const StoryIdElement& element : kStoryIdElements)
    if (kinds[static_cast<size_t>(element.kind)]) names[count++] = element.element;
  return std::span<const std::string_view>(names.data(), count);
}

// Whether the main part, read without error by the body reader, is shown without a
// pass to hold no tag the pass over it would look into.
bool holds_nothing_to_scan(std::string_view bytes, const StoryIdKinds& kinds) {
  IdElementNames names;
  return main_part_quick_scan_applies(bytes, id_element_names(kinds, names));
}

// Whether the local name of an id-carrying element of `kinds` occurs nowhere in `part`.
// A tag holds its name in its bytes, so the pass over such a part keeps no tag of those
// kinds: whether or not the part reads whole, it gives the inventory nothing and fails
// nothing (the main part's scan aside, which also counts sections).
bool names_no_id_element(std::string_view part, const StoryIdKinds& kinds) {
  IdElementNames names;
  return !find_first_markup_name(part, id_element_names(kinds, names));
}

template <class Registries>
void add_story_part_ids(Registries& inventory, const StoryPartIds& ids) {
  inventory.bookmark_ids.insert(ids.bookmark_ids.begin(), ids.bookmark_ids.end());
  inventory.comment_ids.insert(ids.comment_ids.begin(), ids.comment_ids.end());
  inventory.drawing_ids.insert(ids.drawing_ids.begin(), ids.drawing_ids.end());
  inventory.abstract_numbering_ids.insert(ids.abstract_numbering_ids.begin(), ids.abstract_numbering_ids.end());
  inventory.numbering_instance_ids.insert(ids.numbering_instance_ids.begin(), ids.numbering_instance_ids.end());
}

}  // namespace

void scan_referenced_relationship_ids(IdentifierInventory& inventory, const opc::Package& package) {
  if (inventory.referenced_relationship_ids_scanned) return;
  inventory.referenced_relationship_ids_scanned = true;
  const StoryKindsByName story_kinds = collect_story_kinds(package);
  for (const auto& [name, bytes] : package.parts) {
    if (story_kinds.find(ascii_lowercase(name)) == nullptr) continue;
    // The scan the save uses to find the ids a story needs; a part stands alone, so
    // nothing is inherited, and one that fails guards no relationship.
    auto ids = collect_story_relationship_ids(bytes, {});
    if (!ids || ids->empty()) continue;
    NameSet& slot = inventory.referenced_relationship_ids[ascii_lowercase(name)];
    for (std::string& id : *ids) slot.insert(std::move(id));
  }
}

bool relationship_id_is_referenced(const IdentifierInventory& inventory, std::string_view source,
                                   std::string_view id) {
  if (inventory.referenced_relationship_ids.empty()) return false;
  const auto found = inventory.referenced_relationship_ids.find(ascii_lowercase(source));
  if (found == inventory.referenced_relationship_ids.end()) return false;
  return found->second.contains(std::string(id));
}

DocumentError duplicate_relationship_id_error(std::string_view id, std::string_view owner) {
  return DocumentError::other(str_cat({"duplicate relationship id ", id, " in owner ", owner}));
}

namespace {

// `name` lower-cased into `out`, whose room is reused.
void lowercase_into(std::string& out, std::string_view name) {
  out.resize(name.size());
  std::transform(name.begin(), name.end(), out.begin(), ascii_lower);
}

// The buffers of assign_target_key, kept for all the owners of a package.
struct TargetKeyBuffers {
  std::string joined;  // a relative target behind its source's folder
  std::string key;     // the key of the resolved name
};

// lowercased_target(source, target), into `buffers.key`: the resolved target is the target
// normalised (opc::resolve_relationship_target), behind the source's folder when it is
// relative, which opc::assign_part_name_key normalises and lower-cases in place. Nearly
// every target names a part the package holds, whose name is taken already: a string
// made for each would only be freed again.
void assign_target_key(std::string_view source, std::string_view target, TargetKeyBuffers& buffers) {
  if (!target.empty() && target[0] == '/') {
    opc::assign_part_name_key(target, buffers.key);
    return;
  }
  const size_t slash = source.rfind('/');
  buffers.joined.assign(slash == std::string_view::npos ? std::string_view("/") : source.substr(0, slash + 1));
  buffers.joined.append(target);
  opc::assign_part_name_key(buffers.joined, buffers.key);
}

Result<void, DocumentError> register_relationships_of(IdentifierInventory& inventory, std::string_view owner,
                                                      const std::vector<opc::Relationship>& relationships,
                                                      TargetKeyBuffers& buffers) {
  if (relationships.empty()) return Ok{};
  NameSet& ids = inventory.relationship_ids[ascii_lowercase(owner)];
  if (ids.empty()) ids.reserve(relationships.size());
  for (const opc::Relationship& r : relationships) {
    if (!ids.insert(r.id).second) return Err(duplicate_relationship_id_error(r.id, owner));
    if (!is_internal_relationship(r)) continue;
    assign_target_key(owner, r.target, buffers);
    if (!inventory.taken_part_names.contains(buffers.key)) inventory.taken_part_names.insert(buffers.key);
  }
  return Ok{};
}

}  // namespace

Result<void, DocumentError> register_owner_relationships(IdentifierInventory& inventory, std::string_view owner,
                                                         const std::vector<opc::Relationship>& relationships) {
  TargetKeyBuffers buffers;
  return register_relationships_of(inventory, owner, relationships, buffers);
}

// The part is cut into tags from the root's start tag on by xml/read_markup_walk.h,
// which knows only what a part the reader accepted can hold; a comment, CDATA section
// or processing instruction declines. A start tag whose local name is none the pass
// compares with (most tags: its length and first byte tell) only counts as open; the
// others go through the walk the exact pass makes, with names resolved by the root's
// declarations. So a tag whose own declarations change which of the compared namespaces
// a prefix is bound to (or that xml::NsReader rejects: they are read as it reads them,
// and depend on nothing but the tag) declines, and so does a drawing with a prefixed id
// attribute, whose match depends on whether its prefix is bound at all. Spared: the
// reader's events and checks, and the declarations of every tag but the root and the
// few that hold "xmlns" (one search finds them); and the root's, read once for the
// parts that begin alike up to the end of the root's start tag (detail/root_bindings.h).
// Measured over the corpus, about a third less than the exact pass over the same main
// parts, most of the rest being the walk over the delimiters. The numbering part, which
// the numbering reader reads with xml::Reader to its end, is cut so too.
namespace {

std::optional<StoryPartPass> pass_over_read_part_unchecked(std::string_view bytes, bool count_sections) {
  const std::shared_ptr<const detail::KeptRoot> kept = detail::kept_root_of(bytes);
  if (kept == nullptr) return std::nullopt;
  const detail::RootBindings& root = kept->bindings;
  const size_t root_begin = kept->begin;
  StoryPartPass pass;
  pass.bytes = bytes;
  pass.made = true;
  pass.counts_sections = count_sections;
  StoryPartWalk walk(pass);
  size_t next_xmlns = std::string_view::npos;  // the next "xmlns" after the root's start tag
  const xml::ReadMarkupStop stop = xml::walk_read_markup(bytes, root_begin, xml::kNoMarkupStop, [&](const xml::Event& tag) {
    if (tag.is_end()) {
      walk.end_tag();
      return true;
    }
    if (!tag.is_tag()) return false;
    const size_t lt = tag.begin;
    if (lt == root_begin) {
      next_xmlns = find_markup_name(bytes, "xmlns", tag.end - 1);
    } else if (next_xmlns < tag.end - 1) {
      // Few parts hold "xmlns" after the root; a tag that may is looked into as
      // xml::NsReader looks for declarations.
      while (next_xmlns < lt) next_xmlns = find_markup_name(bytes, "xmlns", next_xmlns + 1);
      if (tag.raw_attributes().find("xmlns") != std::string_view::npos && !declarations_keep_bindings(bytes, lt, root))
        return false;
    }
    const ComparedEntry* entry = compared_entry(local_name_of(tag.name));
    if (entry == nullptr) {
      if (tag.is_start()) walk.plain_start_tag();
      return true;
    }
    if (entry->element != nullptr && entry->element->kind == StoryIdKind::Drawing &&
        tag.raw_attributes().find(":id") != std::string_view::npos)
      return false;
    walk.tag(root, tag, *entry);
    return true;
  });
  if (stop.end != xml::ReadMarkupEnd::Done) return std::nullopt;
  pass.reads_whole = true;
  return pass;
}

}  // namespace

std::optional<StoryPartPass> pass_over_main_part_unchecked(std::string_view bytes) {
  std::optional<StoryPartPass> pass = pass_over_read_part_unchecked(bytes, /*count_sections=*/true);
  if (pass) pass->read_whole_assumed = true;
  return pass;
}

std::optional<StoryPartPass> pass_over_numbering_part_unchecked(std::string_view bytes) {
  return pass_over_read_part_unchecked(bytes, /*count_sections=*/false);
}

// The numbering reader types, in document order, every tag it meets at its top level
// whose name is the Word abstractNum or num (the root, the root's children, and the
// children of a w:numbering among them), and copies every other child whole. So each
// typed record begins with '<', a prefix without colon or blank and ':' (or none), and
// the local name, followed by a blank, '/' or '>': every such place the search finds
// that holds no other record is a name inside a value, a comment or copied content, and
// then there are more places than records. With as many as records, the places are the
// records' tags; with no "Fallback" anywhere none lies in fallback content, and with no
// "xmlns" after the root's start tag every name resolves as at the root. Only a prefix
// the root declares is bound, so with every one of them plain (letters, digits, '.',
// '-', '_'), each tag the walk would take an id from (its name in the main namespace)
// is a record, and the walk's other tags of these names keep nothing.
namespace {

bool is_plain_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

// Whether the local name found at bytes[at, at + size) ends a start or empty tag's name
// whose prefix, if any, is plain: the tag then begins at `*lt`.
bool is_plain_tag_name_at(std::string_view bytes, size_t at, size_t size, size_t* lt) {
  const size_t after = at + size;
  if (at == 0 || after >= bytes.size()) return false;
  const char next = bytes[after];
  if (!xml::is_xml_space(next) && next != '/' && next != '>') return false;
  size_t name = at;  // where the tag's name would begin
  if (bytes[at - 1] == ':') {
    // Each look back stops at a byte that is not plain, the colon of the name before
    // among them, so all of them together visit each byte once.
    name = at - 1;
    while (name > 0 && is_plain_name_byte(bytes[name - 1])) --name;
  }
  if (name == 0 || bytes[name - 1] != '<') return false;
  *lt = name - 1;
  return true;
}

// The '>' that ends the start or empty tag at bytes[lt], outside quoted values, or npos.
size_t start_tag_end(std::string_view bytes, size_t lt) {
  for (size_t i = lt + 1; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '>') return i;
    if (c == '"' || c == '\'') {
      i = bytes.find(c, i + 1);
      if (i == std::string_view::npos) return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<StoryPartPass> pass_over_numbering_part_read(std::string_view bytes, const oxml::CT_Numbering& read) {
  const std::shared_ptr<const detail::KeptRoot> kept = detail::kept_root_of(bytes);
  if (kept == nullptr || !kept->bindings.prefixes_plain()) return std::nullopt;
  const detail::RootBindings& root = kept->bindings;
  const size_t root_end = kept->end;
  static constexpr std::string_view kDeclining[] = {"bookmarkStart", "comment", "docPr", "Fallback"};
  if (find_first_markup_name(bytes, kDeclining) || find_markup_name(bytes, "xmlns", root_end) != std::string_view::npos)
    return std::nullopt;
  enum : size_t { kAbstractNumbering, kInstance };
  static constexpr std::string_view kNames[] = {"abstractNum", "num"};
  constexpr std::string_view kAbstractPrefix = "abstract";
  struct Place {
    size_t lt;
    size_t kind;
  };
  std::vector<Place> places;
  places.reserve(read.abstract_nums.size() + read.nums.size());
  std::array<size_t, 2> found{};
  // Both names hold "um", after 'n' or "abstractN": a search for the 'u' stops at far
  // fewer places than a restarted search for the names would (a level's w:numFmt, the
  // instances' w:numId), and costs less at each.
  for (size_t u = bytes.find('u', 1); u != std::string_view::npos && u + 1 < bytes.size();
       u = bytes.find('u', u + 1)) {
    if (bytes[u + 1] != 'm') continue;
    size_t kind = kInstance;
    size_t at = u - 1;
    if (bytes[at] == 'N') {
      if (at < kAbstractPrefix.size() || bytes.substr(at - kAbstractPrefix.size(), kAbstractPrefix.size()) != kAbstractPrefix)
        continue;
      kind = kAbstractNumbering;
      at -= kAbstractPrefix.size();
    } else if (bytes[at] != 'n') {
      continue;
    }
    size_t lt = 0;
    if (!is_plain_tag_name_at(bytes, at, kNames[kind].size(), &lt)) continue;
    // More places than records: the walk must tell them apart.
    if (++found[kind] > (kind == kAbstractNumbering ? read.abstract_nums.size() : read.nums.size()))
      return std::nullopt;
    places.push_back({lt, kind});
  }
  if (found[kAbstractNumbering] != read.abstract_nums.size() || found[kInstance] != read.nums.size())
    return std::nullopt;
  StoryPartPass pass;
  pass.bytes = bytes;
  pass.made = true;
  pass.tags.reserve(places.size());
  StoryPartWalk walk(pass);
  for (const Place& place : places) {
    const size_t gt = start_tag_end(bytes, place.lt);
    if (gt == std::string_view::npos) return std::nullopt;
    const xml::Event tag = xml::detail::start_or_empty_tag(bytes, place.lt, gt);
    const ComparedEntry* entry = compared_entry(local_name_of(tag.name));
    if (entry == nullptr || entry->element == nullptr) return std::nullopt;
    walk.tag(root, tag, *entry);
  }
  pass.reads_whole = true;
  return pass;
}

namespace {

// The passes over the last numbering parts met, each with a copy of its part's bytes.
// Documents made alike hold their numbering part byte for byte alike, and the open then
// copies its model from the memo of models (document/open/detail/part_model_memo.h):
// its pass, a function of the same bytes, is copied likewise. A part of more than
// kMaxBytes is not kept, and what the entries hold is bounded whole.
class KeptNumberingPasses {
 public:
  static constexpr size_t kEntries = 4;
  static constexpr size_t kMaxBytes = size_t{256} << 10;
  static constexpr size_t kMaxHeldBytes = size_t{8} << 20;

  StoryPartPass pass(std::string_view bytes, const oxml::CT_Numbering* read_as_numbering, const SharedBytes* part) {
    if (bytes.empty() || bytes.size() > kMaxBytes) return made(bytes, read_as_numbering);
    const auto same = [bytes](const Kept& kept) { return kept.bytes.view() == bytes; };
    if (const std::shared_ptr<const Kept> hit = memo_.find(same)) {
      StoryPartPass pass = hit->pass;
      pass.bytes = bytes;
      return pass;
    }
    StoryPartPass pass = made(bytes, read_as_numbering);
    const bool shares = part != nullptr && part->view().data() == bytes.data() && part->view().size() == bytes.size();
    auto kept = std::make_shared<Kept>(Kept{shares ? *part : SharedBytes(bytes), pass});
    kept->pass.bytes = {};
    const size_t held = held_by(*kept);
    memo_.insert(std::move(kept), held, same);
    return pass;
  }

 private:
  struct Kept {
    SharedBytes bytes;   // a share of the package's part, or a copy
    StoryPartPass pass;  // its `bytes` empty
  };

  // The same pass either way.
  static StoryPartPass made(std::string_view bytes, const oxml::CT_Numbering* read_as_numbering) {
    if (read_as_numbering != nullptr) {
      if (std::optional<StoryPartPass> found = pass_over_numbering_part_read(bytes, *read_as_numbering))
        return std::move(*found);
      if (std::optional<StoryPartPass> walked = pass_over_numbering_part_unchecked(bytes)) return std::move(*walked);
    }
    return pass_over_story_part(bytes, false);
  }

  static size_t held_by(const Kept& kept) {
    size_t held = sizeof(Kept) + kept.bytes.view().size() + kept.pass.tags.capacity() * sizeof(StoryPartPass::IdTag);
    for (const StoryPartPass::IdTag& tag : kept.pass.tags) held += tag.value.capacity();
    return held;
  }

  RecentMemo<Kept> memo_{kEntries, kMaxHeldBytes};
};

// Never destroyed, so that a pass still running on a helper at exit finds it whole.
KeptNumberingPasses& kept_numbering_passes() {
  static auto* const kept = new KeptNumberingPasses();
  return *kept;
}

}  // namespace

StoryPartPass pass_over_story_part_ahead(std::string_view bytes, bool numbering,
                                         const oxml::CT_Numbering* read_as_numbering, const SharedBytes* held) {
  if (numbering) return kept_numbering_passes().pass(bytes, read_as_numbering, held);
  // "num" starts half the names of a story part: only the numbering part is looked at
  // for numberings.
  if (names_no_id_element(bytes, kStoryKindsButNumbering)) {
    StoryPartPass unmade;
    unmade.bytes = bytes;
    unmade.names_no_story_element = true;
    return unmade;
  }
  return pass_over_story_part(bytes, false);
}

StoryPartPass search_or_pass_over_main_part(std::string_view bytes) {
  if (holds_nothing_to_scan(bytes, kMainPartKinds)) {
    StoryPartPass searched;
    searched.bytes = bytes;
    searched.searched = true;
    searched.nothing_to_scan = true;
    return searched;
  }
  std::optional<StoryPartPass> walked = pass_over_main_part_unchecked(bytes);
  StoryPartPass pass = walked ? std::move(*walked) : pass_over_story_part(bytes, /*count_sections=*/true);
  pass.searched = true;
  return pass;
}

namespace {

// Names ordered by length first: most names a look-up meets (every part of the package)
// are told apart from a story's by their length alone.
bool shorter_or_before(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

void StoryKindsByName::add(std::string_view name, const Kinds& kinds) {
  entries_.push_back({names_.size(), name.size(), kinds});
  names_.append(name);
}

void StoryKindsByName::finish() {
  std::sort(entries_.begin(), entries_.end(),
            [this](const Entry& a, const Entry& b) { return shorter_or_before(name_of(a), name_of(b)); });
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (kept != 0 && name_of(entries_[kept - 1]) == name_of(entries_[i])) {
      for (size_t k = 0; k < kStoryIdKindCount; ++k)
        entries_[kept - 1].kinds[k] = entries_[kept - 1].kinds[k] || entries_[i].kinds[k];
      continue;
    }
    entries_[kept++] = entries_[i];
  }
  entries_.resize(kept);
}

const StoryKindsByName::Kinds* StoryKindsByName::find(std::string_view name) const {
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), name,
                                   [this](const Entry& e, std::string_view n) { return shorter_or_before(name_of(e), n); });
  return at != entries_.end() && name_of(*at) == name ? &at->kinds : nullptr;
}

StoryIdentifierStart start_story_identifier_inventory(const opc::Package& package) {
  StoryIdentifierStart start;
  start_story_identifier_inventory(package, start);
  return start;
}

void start_story_identifier_inventory(const opc::Package& package, StoryIdentifierStart& start) {
  IdentifierInventory& inventory = start.inventory;
  // Each table at its size from the start: grown insert by insert, each doubled its
  // buckets two or three times, an allocation each. A few taken names are targets of no
  // part, hence the room beyond the parts.
  constexpr size_t kTargetsOfNoPart = 4;
  inventory.taken_part_names.reserve(package.parts.size() + kTargetsOfNoPart);
  inventory.default_extensions.reserve(package.content_types.defaults.size());
  inventory.override_part_names.reserve(package.content_types.overrides.size());
  inventory.relationship_ids.reserve(1 + package.relationships_by_part.size());
  for (const auto& entry : package.parts) inventory.taken_part_names.insert(ascii_lowercase(entry.first));
  for (const auto& entry : package.content_types.defaults)
    inventory.default_extensions.insert(ascii_lowercase(entry.first));
  for (const auto& entry : package.content_types.overrides)
    inventory.override_part_names.insert(ascii_lowercase(entry.first));
  // The sources of relationships are parts as a rule, whose names are taken already.
  std::string key;
  for (const auto& entry : package.relationships_by_part) {
    lowercase_into(key, entry.first);
    if (!inventory.taken_part_names.contains(key)) inventory.taken_part_names.insert(key);
  }
  inventory.taken_part_names.insert(inventory.override_part_names.begin(), inventory.override_part_names.end());

  // The first failure in the order of build_story_identifier_inventory.
  auto registered = [&]() -> Result<void, DocumentError> {
    TargetKeyBuffers buffers;
    TAVRO_TRY(register_relationships_of(inventory, kPackageSource, package.package_relationships.relationships,
                                        buffers));
    for (const auto& [source, set] : package.relationships_by_part)
      TAVRO_TRY(register_relationships_of(inventory, source, set.relationships, buffers));
    return Ok{};
  }();
  if (!registered) {
    start.failure = std::move(registered).error();
    return;
  }
  start.story_kinds = collect_story_kinds(package, &start.main_key);
}

Result<IdentifierInventory, DocumentError> build_story_identifier_inventory(
    const opc::Package& package, MainPartScan* main_scan, std::string_view main_part_read_as_document,
    std::span<const StoryPartPass> passes) {
  return finish_story_identifier_inventory(start_story_identifier_inventory(package), package, main_scan,
                                           main_part_read_as_document, passes);
}

Result<IdentifierInventory, DocumentError> finish_story_identifier_inventory(
    StoryIdentifierStart&& start, const opc::Package& package, MainPartScan* main_scan,
    std::string_view main_part_read_as_document, std::span<const StoryPartPass> passes) {
  if (start.failure) return Err(std::move(*start.failure));
  // Filled where it stands and moved once, into the result.
  IdentifierInventory& inventory = start.inventory;
  const std::string& main_key = start.main_key;
  const StoryKindsByName& story_kinds = start.story_kinds;

  if (main_scan != nullptr) *main_scan = MainPartScan{};
  // An open makes a few passes ahead, each compared by its part's bytes; a hostile
  // package may hold many, and past a few each is found at once.
  constexpr size_t kPassesComparedOneByOne = 16;
  std::unordered_map<const char*, const StoryPartPass*> made_ahead;
  if (passes.size() > kPassesComparedOneByOne)
    for (const StoryPartPass& pass : passes)
      if (!pass.bytes.empty()) made_ahead.emplace(pass.bytes.data(), &pass);
  const auto first_made_of = [&](const char* data) -> const StoryPartPass* {
    if (passes.size() > kPassesComparedOneByOne) {
      const auto found = made_ahead.find(data);
      return found == made_ahead.end() ? nullptr : found->second;
    }
    for (const StoryPartPass& pass : passes)
      if (!pass.bytes.empty() && pass.bytes.data() == data) return &pass;
    return nullptr;
  };
  const auto ahead_for = [&](std::string_view part) -> const StoryPartPass* {
    const StoryPartPass* found = first_made_of(part.data());
    return found == nullptr || found->bytes.size() != part.size() ? nullptr : found;
  };
  StoryPartIds fallback_ids;  // entered after every part, so that no part's ids meet them
  std::string key;            // the part's name lower-cased, in one buffer for all
  for (const auto& [name, bytes] : package.parts) {
    lowercase_into(key, name);
    const StoryIdKinds* const kinds = story_kinds.find(key);
    if (kinds == nullptr) continue;
    MainPartScan* seen = key == main_key ? main_scan : nullptr;
    const std::string_view part = bytes;
    const StoryPartPass* ahead = part.empty() ? nullptr : ahead_for(part);
    // A pass made ahead found a name already; entering it costs less than searching.
    // One left unmade found none of a part that may define no other kind.
    const bool named_none_ahead = ahead != nullptr && !ahead->made && ahead->names_no_story_element &&
                                  kinds_within(*kinds, kStoryKindsButNumbering);
    if (seen == nullptr && (ahead == nullptr || !ahead->made) && (named_none_ahead || names_no_id_element(part, *kinds)))
      continue;
    const bool read_as_document = key == main_key && !part.empty() &&
                                  part.data() == main_part_read_as_document.data() &&
                                  part.size() == main_part_read_as_document.size();
    if (read_as_document) {
      const bool nothing = ahead != nullptr && ahead->searched && *kinds == kMainPartKinds
                               ? ahead->nothing_to_scan
                               : holds_nothing_to_scan(part, *kinds);
      if (nothing) {
        // What the pass would find: the part reads whole, with no ids and no section
        // under paragraph properties.
        if (seen != nullptr) seen->read_whole = true;
        continue;
      }
    }
    // The unchecked pass holds for a main part that reads whole, and only for its kinds.
    const bool unchecked_holds = read_as_document && *kinds == kMainPartKinds;
    if (ahead != nullptr && (!ahead->made || (seen != nullptr && !ahead->counts_sections) ||
                             (ahead->read_whole_assumed && !unchecked_holds)))
      ahead = nullptr;
    std::optional<StoryPartPass> now;
    if (ahead == nullptr && unchecked_holds) now = pass_over_main_part_unchecked(part);
    if (ahead == nullptr && !now) now.emplace(pass_over_story_part(part, seen != nullptr));
    auto scanned = enter_story_part(inventory, ahead != nullptr ? *ahead : *now, *kinds, seen);
    if (seen != nullptr) seen->read_whole = scanned && scanned->has_value();
    if (!scanned)
      return Err(DocumentError::other(
          str_cat({"cannot scan identifiers in XML part ", name, ": ", error_text(scanned.error())})));
    if (*scanned) {
      add_story_part_ids(inventory, (*scanned)->ids);
      add_story_part_ids(fallback_ids, (*scanned)->fallback_ids);
    }
  }
  add_story_part_ids(inventory, fallback_ids);

  inventory.relationship_ids_as_read = inventory.relationship_ids;
  inventory.bookmark_ids_as_read = inventory.bookmark_ids;
  inventory.comment_ids_as_read = inventory.comment_ids;
  inventory.drawing_ids_as_read = inventory.drawing_ids;
  inventory.abstract_numbering_ids_as_read = inventory.abstract_numbering_ids;
  inventory.numbering_instance_ids_as_read = inventory.numbering_instance_ids;
  inventory.recorded_part_names = inventory.taken_part_names;
  return std::move(inventory);
}

}  // namespace tavro::document
