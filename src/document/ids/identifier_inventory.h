// IdentifierInventory: every part name, relationship id and story element id that a
// package already uses, so that writing the document back never hands out one of them
// again; and the scan that fills it when a package is opened.
// Tested by tests/cpp/document/ids/identifier_inventory_test.cpp.
//
// Part names, relationship owners and extensions are kept ASCII-lower-cased;
// relationship ids and element ids exactly. The *_as_read registries are copies made
// at open, so that later steps can tell ids that came with the package from ids they
// allocated. The registries from authored_bookmark_ids on belong to the edits and the
// save and start empty.
//
//   TAVRO_ASSIGN_OR_RETURN(IdentifierInventory inv, build_story_identifier_inventory(pkg));
//   inv.bookmark_ids.count(0)  // a bookmark with w:id 0 exists somewhere in a story
#ifndef TAVRO_DOCUMENT_IDS_IDENTIFIER_INVENTORY_H_
#define TAVRO_DOCUMENT_IDS_IDENTIFIER_INVENTORY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/result.h"
#include "core/shared_bytes.h"
#include "document/document_error.h"
#include "opc/package.h"

namespace tavro::oxml {
struct CT_Numbering;
}  // namespace tavro::oxml

namespace tavro::document {

using IdSet32 = std::unordered_set<int32_t>;
using IdSetU32 = std::unordered_set<uint32_t>;
using NameSet = std::unordered_set<std::string>;
// Lower-cased owner ("/" for the package) -> the ids it uses.
using OwnerIdMap = std::unordered_map<std::string, NameSet>;

// What collect_taken_package_names last took in whole, so that a run over a package
// that has not changed since adds nothing and can stop after reading it once. A cache:
// every inventory compares equal whatever it holds.
struct CollectedNamesMemo {
  std::string names;   // the names the run read, each after its length
  bool valid = false;
  // Whatever removes a name or an id from the registries calls this: the package may
  // still hold it, and only a full run would take it in again.
  void forget() { valid = false; }
  friend bool operator==(const CollectedNamesMemo&, const CollectedNamesMemo&) { return true; }
};

struct IdentifierInventory {
  OwnerIdMap relationship_ids;          // owner -> relationship ids
  // Source story part -> the distinct ids that attributes in the relationships
  // namespace of its content name (only non-empty entries). Empty until
  // scan_referenced_relationship_ids ran: only an edit that takes a part out again asks.
  OwnerIdMap referenced_relationship_ids;
  bool referenced_relationship_ids_scanned = false;
  IdSet32 bookmark_ids;                 // w:bookmarkStart w:id
  IdSet32 comment_ids;                  // w:comment w:id
  IdSetU32 drawing_ids;                 // wp:docPr id
  IdSetU32 abstract_numbering_ids;      // w:abstractNum w:abstractNumId
  IdSetU32 numbering_instance_ids;      // w:num w:numId
  NameSet taken_part_names;             // names a new part may not take
  NameSet default_extensions;           // extensions of the Default content types
  NameSet override_part_names;          // part names of the Override content types
  OwnerIdMap relationship_ids_as_read;
  IdSet32 bookmark_ids_as_read;
  IdSet32 comment_ids_as_read;
  IdSetU32 drawing_ids_as_read;
  IdSetU32 abstract_numbering_ids_as_read;
  IdSetU32 numbering_instance_ids_as_read;
  NameSet recorded_part_names;          // taken names as first read, and each later first sighting
  IdSet32 authored_bookmark_ids;
  IdSet32 authored_comment_ids;
  IdSet32 toc_bookmark_ids;
  NameSet toc_bookmark_names;
  NameSet authored_stories;             // story part names
  OwnerIdMap authored_relationship_ids;
  OwnerIdMap modelled_relationship_ids;  // new relationships to the modelled parts
  OwnerIdMap pending_relationship_ids;   // placeholder ids awaiting a real id
  CollectedNamesMemo collected_names;
  friend bool operator==(const IdentifierInventory&, const IdentifierInventory&) = default;
};

// What the scan saw of the main part besides its ids.
struct MainPartScan {
  bool read_whole = false;  // the part was scanned and reads to its end
  // Tags (start or empty) whose local name is sectPr and whose parent's is pPr,
  // whatever their namespaces: every section a paragraph of the body model carries
  // comes from one. Counted up to the scan's first failure.
  size_t paragraph_section_tags = 0;
};

// The pass over one story part that the inventory makes, made ahead of it from the
// part's bytes alone, on any thread: it cannot know yet which kinds of id the part
// may define, nor the ids of the other parts, so it keeps every id-carrying tag of any
// kind in document order, and the inventory then enters them as its own pass would
// have. Made for the main part, it may instead hold only the search for names that
// can spare the pass (see build_story_identifier_inventory).
struct StoryPartPass {
  struct IdTag {
    uint8_t kind = 0;          // of the id-carrying element
    bool in_fallback = false;  // inside mc:Fallback
    bool failed = false;       // the attribute did not read: `value` is the XML error
    std::string value;         // the unescaped id attribute
    size_t sections_before = 0;  // paragraph section tags before it, when counted
  };
  std::string_view bytes;       // the part it was made of
  bool made = false;            // the pass was made (else only the search below)
  // Made by pass_over_main_part_unchecked: worth anything only for a main part that the
  // body reader accepted.
  bool read_whole_assumed = false;
  bool reads_whole = false;
  bool counts_sections = false;  // paragraph section tags were counted
  size_t sections = 0;           // up to the end, or to the first reader failure
  std::vector<IdTag> tags;
  // The main part's search for the names of the bookmark and drawing elements, made
  // when `searched`; worth anything only when the body reader accepted the bytes.
  bool searched = false;
  bool nothing_to_scan = false;
  // Left unmade by pass_over_story_part_ahead, whose search found the name of no
  // bookmark, comment or drawing element in the part.
  bool names_no_story_element = false;
};

// The pass over `bytes`; with `count_sections`, the paragraph section tags are counted
// too, as the pass over a main part counts them.
[[nodiscard]] StoryPartPass pass_over_story_part(std::string_view bytes, bool count_sections);
// The pass over a story part other than the main part, made ahead of the inventory.
// Unless `numbering` (the part may be the numbering part), it is left unmade (`made`
// false) when the part holds the name of no bookmark, comment or drawing element
// anywhere: the inventory then does not look into a part of those kinds, and makes its
// own pass over a part of others. With `numbering`, the pass is copied from the last
// one made of equal bytes, when the process made one of the last few numbering parts
// it met (up to 256 KB each): the same pass, at the cost of comparing the bytes.
// `read_as_numbering` is the model oxml::read_numbering_part made of these bytes without
// error, if it did: a numbering pass not copied is then made by
// pass_over_numbering_part_read, else by pass_over_numbering_part_unchecked, where they do
// not decline, the same pass again. A pass kept for later parts keeps a share of `held`
// when it holds these very bytes (the package's part), else a copy.
[[nodiscard]] StoryPartPass pass_over_story_part_ahead(std::string_view bytes, bool numbering,
                                                       const oxml::CT_Numbering* read_as_numbering = nullptr,
                                                       const SharedBytes* held = nullptr);
// The pass over a main part, counting sections, made without the XML reader, for a
// part that oxml::read_document_part read without error: for such a part the same as
// pass_over_story_part(bytes, true), tags of every kind kept (the inventory takes it
// only for a main part that may define bookmarks and drawings alone). Nothing when the
// part holds what it does not tell apart cheaply: a comment, CDATA section or
// processing instruction after the root's start tag; an inner declaration that binds a
// prefix to or away from the main, drawing or markup-compatibility namespace; a
// prefixed id attribute on a wp:docPr. For any other part its result means nothing
// (hence `read_whole_assumed`). Linear in the part; it allocates only what the pass
// keeps.
[[nodiscard]] std::optional<StoryPartPass> pass_over_main_part_unchecked(std::string_view bytes);
// The same walk over a numbering part that oxml::read_numbering_part read without
// error (it reads the part with the XML reader to its end): for such a part the same as
// pass_over_story_part(bytes, false), tags of every kind kept; nothing where the walk
// declines, as above. For any other part its result means nothing.
[[nodiscard]] std::optional<StoryPartPass> pass_over_numbering_part_unchecked(std::string_view bytes);
// The same pass over a numbering part that oxml::read_numbering_part read without error
// into `read`, made without walking its tags: one search finds every place where the
// local name of an abstract numbering or an instance ends a start tag's name, and when
// there are as many of each as the model holds, only those tags are looked into, under
// the root's declarations. Nothing when the counts differ (a name inside a value, a
// comment or kept content), when "xmlns" follows the root's start tag, when the name of
// a bookmark, comment or drawing element or of fallback content occurs anywhere, or
// when the root declares a prefix of a byte other than a letter, digit, '.', '-' or '_'.
// Linear in the part; it allocates only what the pass keeps and the places found.
[[nodiscard]] std::optional<StoryPartPass> pass_over_numbering_part_read(std::string_view bytes,
                                                                         const oxml::CT_Numbering& read);
// The search of a main part for the names of the ids a main part defines, standing for
// the pass when it shows none (`made` stays false then, else the pass is made, by
// pass_over_main_part_unchecked where it applies).
[[nodiscard]] StoryPartPass search_or_pass_over_main_part(std::string_view bytes);

// Reads the package once and records every name and id in use; rejects a package
// whose relationship ids or story element ids already collide. Each story part is read
// once, streaming: the pass that scans it also tells whether it reads to its end, and
// it looks into no tag but those of the id-carrying elements; a part that holds the
// local name of none of its kinds' elements is not read at all (the main part, when
// `main_scan` asks for its sections, aside). The relationship ids
// that story content names are left to scan_referenced_relationship_ids. With
// `main_scan`, what the pass over the main part saw goes there (reset first).
// Memory: the registries.
// Errors (all Other):
//   "duplicate relationship id {id} in owner {owner}" (package relationships first,
//     then sources in byte order of their names);
//   "cannot scan identifiers in XML part {part}: {inner}", the inner text one of
//     "invalid {kind} id {value}", "duplicate {kind} id {id} in imported or preserved
//     XML" or the XML reader's message; kinds "bookmark", "comment", "drawing",
//     "abstract numbering", "numbering instance".
// A part that does not read as XML to its end is not scanned.
// `main_part_read_as_document` is the view of the package's bytes of the main part that
// oxml::read_document_part read without error, if it did: the part whose bytes are
// that very view (compared by address and size) may then be shown by one search for
// names to hold nothing the pass looks for (document/scan/main_part_quick_scan.h),
// which spares the pass. The result is the same either way.
// `passes` made ahead (pass_over_story_part) are used for the parts whose bytes they
// were made of (by address and size), and change nothing of the result.
[[nodiscard]] Result<IdentifierInventory, DocumentError> build_story_identifier_inventory(
    const opc::Package& package, MainPartScan* main_scan = nullptr,
    std::string_view main_part_read_as_document = {}, std::span<const StoryPartPass> passes = {});

// build_story_identifier_inventory in two halves: what it makes of the package before it
// enters the story parts (the name registries and relationship ids, or their failure,
// and which part may define which kinds of id), which needs no part's bytes, and the
// rest. finish(start(p), p, ...) is build(p, ...), for the package `start` was made of.
// Lower-cased story part names, each with the kinds of id it may define: a handful made
// at every open, kept sorted in one buffer rather than as a node and a string each.
class StoryKindsByName {
 public:
  using Kinds = std::array<bool, 5>;
  // Room for `entries` names of `bytes` bytes in all.
  void reserve(size_t entries, size_t bytes) {
    entries_.reserve(entries);
    names_.reserve(bytes);
  }
  // Adds `kinds` to those of `name`; find() only after finish().
  void add(std::string_view name, const Kinds& kinds);
  // Sorts the names, joining the kinds of a name added more than once.
  void finish();
  // The kinds of `name`, or null when it is not a story part.
  const Kinds* find(std::string_view name) const;

 private:
  struct Entry {
    size_t at = 0;  // into names_
    size_t size = 0;
    Kinds kinds{};
  };
  std::string_view name_of(const Entry& e) const { return std::string_view(names_).substr(e.at, e.size); }
  std::string names_;
  std::vector<Entry> entries_;
};

struct StoryIdentifierStart {
  IdentifierInventory inventory;
  std::optional<DocumentError> failure;
  StoryKindsByName story_kinds;
  std::string main_key;
};
[[nodiscard]] StoryIdentifierStart start_story_identifier_inventory(const opc::Package& package);
// The same, made in `into` (as constructed, empty): the inventory is a score of hash
// tables, and each move of it along the open was a copy of them all and a destruction.
void start_story_identifier_inventory(const opc::Package& package, StoryIdentifierStart& into);
// Takes the inventory out of `start`, which is left empty.
[[nodiscard]] Result<IdentifierInventory, DocumentError> finish_story_identifier_inventory(
    StoryIdentifierStart&& start, const opc::Package& package, MainPartScan* main_scan,
    std::string_view main_part_read_as_document, std::span<const StoryPartPass> passes);

// Records one owner's relationships: each id under the lower-cased owner (an owner
// without relationships gets no entry), and the lower-cased resolved target of each
// internal relationship as taken, whether or not the part exists.
// Errors: Other "duplicate relationship id {id} in owner {owner}", owner as passed.
[[nodiscard]] Result<void, DocumentError> register_owner_relationships(IdentifierInventory& inventory,
                                                                      std::string_view owner,
                                                                      const std::vector<opc::Relationship>& relationships);

// Fills referenced_relationship_ids from the story parts of `package` (the main part
// and the parts its own relationships name as headers, footers, notes, comments,
// glossary or numbering) as they stand, unless it was filled before: a part records
// nothing when it does not read to its end or one of its attributes does not read.
// Called before the first query, by an edit: an open leaves the main part's bytes as
// read until a save, and saves work on copies, so its entry is the one an open would
// have made. One pass per story part; cannot fail.
void scan_referenced_relationship_ids(IdentifierInventory& inventory, const opc::Package& package);

// Whether the content of `source` (any letter case), as scanned by
// scan_referenced_relationship_ids, names the relationship id `id` (exact text).
[[nodiscard]] bool relationship_id_is_referenced(const IdentifierInventory& inventory, std::string_view source,
                                                 std::string_view id);

// "duplicate relationship id {id} in owner {owner}".
DocumentError duplicate_relationship_id_error(std::string_view id, std::string_view owner);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_IDS_IDENTIFIER_INVENTORY_H_
