// The relationship ids that the body model references, and the walks that renumber
// them: drawings built by editing, hyperlinks and section header and footer
// references; the header and footer ids of every section and the parts they name; the
// main part's relationship types that the save manages itself.
// Tested by tests/cpp/document/save/story_relationships_test.cpp.
//
// Every walk goes through a story in document order with an explicit stack, whatever
// the nesting of tables and content controls: a paragraph's section references
// (headers, then footers), then for each run position the run-level content controls
// anchored there, the hyperlinks that start there and the run; a table's row-level
// controls before the row at their position, a row's cell-level controls likewise; a
// content control's children in order (retained XML skipped). A control anchored past
// the last run, row or cell is visited after it, so no control is ever left out.
// Linear in the size of the model.
//
// A drawing built by editing is a run-level w:drawing whose inline form, or anchored
// form, carries no captured XML. Only such drawings take part: the form used is the
// inline one when it has no captured XML, else the anchored one; it contributes its
// chart relationship when it has one, else its picture relationship. A drawing read
// from a package keeps every id (its captured XML is rewritten elsewhere, as text).
// The link relationship of a picture is never collected or rewritten here.
//
//   std::vector<std::string> ids;
//   collect_body_relationship_ids(doc.body->body.items, ids);
//   rewrite_body_link_relationship_ids(doc.body.edit().body.items, {{"rId4", "rId9"}});
#ifndef TAVRO_DOCUMENT_SAVE_STORY_RELATIONSHIPS_H_
#define TAVRO_DOCUMENT_SAVE_STORY_RELATIONSHIPS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/ids/identifier_inventory.h"
#include "document/model/word_document.h"
#include "oxml/body/document_part.h"

namespace tavro::document {

// Old relationship id -> new id.
using RelationshipIdMap = std::unordered_map<std::string, std::string>;

// The main part's relationships that the save manages itself, by kind code.
enum class MainPartRelationshipKind : uint8_t {
  Styles = 0,
  Settings = 1,
  Numbering = 2,
  Footnotes = 3,
  Comments = 4,
  CommentsExtended = 5,
};

// The kind of a relationship type, compared byte for byte; nothing for any other.
std::optional<MainPartRelationshipKind> classify_main_part_relationship_type(std::string_view rel_type);

// One header or footer reference of a section.
struct HeaderFooterId {
  std::string rel_id;
  bool is_header = true;  // false: a footer
  friend bool operator==(const HeaderFooterId&, const HeaderFooterId&) = default;
};

// The references of every section of the body in document order (paragraph sections
// wherever they stand, then the final section), headers before footers within a
// section; a repeated (id, kind) pair keeps its first place. An untouched body that the
// open found without paragraph sections (WordDocument::body_as_read) is not walked.
std::vector<HeaderFooterId> collect_section_header_footer_ids(const WordDocument& document);

// The part that the main part's first relationship with `rel_id` names, when that
// relationship is internal (no target mode, or exactly "Internal") and of the header
// (footer) type; nothing otherwise.
std::optional<std::string> resolve_header_footer_part(const WordDocument& document, std::string_view rel_id,
                                                      bool is_header);

// The ids of `owned`, in order, that are not in `dropped` and occur in `referenced`.
std::vector<std::string> retain_referenced_relationship_ids(std::vector<std::string> owned, const NameSet& dropped,
                                                            const std::vector<std::string>& referenced);

// Appends, in walk order and without repeats, every section reference id, every
// hyperlink relationship id and the relationship id of every drawing built by editing.
void collect_paragraph_relationship_ids(const oxml::CT_P& paragraph, std::vector<std::string>& ids);
void collect_table_relationship_ids(const oxml::CT_Tbl& table, std::vector<std::string>& ids);
void collect_content_control_relationship_ids(const oxml::CT_Sdt& control, std::vector<std::string>& ids);
void collect_body_relationship_ids(const std::vector<oxml::BodyItem>& items, std::vector<std::string>& ids);

// Whether the two rewrites of the body items below (drawings, links and section
// references) would change any id with `map`: a check that needs no mutable access.
bool references_any_relationship_id(const std::vector<oxml::BodyItem>& items, const RelationshipIdMap& map);

// The picture id, and the chart id when present, of one form replaced where the map
// has them.
void remap_drawing_relationship_ids(oxml::CT_Inline& form, const RelationshipIdMap& map);
void remap_drawing_relationship_ids(oxml::CT_Anchor& form, const RelationshipIdMap& map);

// The relationship ids of every drawing built by editing, through the map.
void rewrite_paragraph_drawing_relationship_ids(oxml::CT_P& paragraph, const RelationshipIdMap& map);
void rewrite_table_drawing_relationship_ids(oxml::CT_Tbl& table, const RelationshipIdMap& map);
void rewrite_content_control_drawing_relationship_ids(oxml::CT_Sdt& control, const RelationshipIdMap& map);
void rewrite_body_drawing_relationship_ids(std::vector<oxml::BodyItem>& items, const RelationshipIdMap& map);

// Every hyperlink id and every section header and footer reference id, through the
// map; the final section of a body is the caller's.
void rewrite_paragraph_link_relationship_ids(oxml::CT_P& paragraph, const RelationshipIdMap& map);
void rewrite_table_link_relationship_ids(oxml::CT_Tbl& table, const RelationshipIdMap& map);
void rewrite_content_control_link_relationship_ids(oxml::CT_Sdt& control, const RelationshipIdMap& map);
void rewrite_body_link_relationship_ids(std::vector<oxml::BodyItem>& items, const RelationshipIdMap& map);

// The header and footer references of one section through the map.
void rewrite_section_reference_ids(oxml::CT_SectPr& section, const RelationshipIdMap& map);

// Appends, in walk order and with repeats, for each drawing built by editing the
// wp:docPr id of its inline form and then of its anchored form (those present), each
// unless it is in `skip`.
void collect_run_drawing_ids(const oxml::RunContentList& content, const IdSetU32& skip,
                             std::vector<uint32_t>& ids);
void collect_table_drawing_ids(const oxml::CT_Tbl& table, const IdSetU32& skip, std::vector<uint32_t>& ids);
void collect_content_control_drawing_ids(const oxml::CT_Sdt& control, const IdSetU32& skip,
                                         std::vector<uint32_t>& ids);
void collect_body_drawing_ids(const std::vector<oxml::BodyItem>& items, const IdSetU32& skip,
                              std::vector<uint32_t>& ids);

// Calls `visit` with every run content item of the body that holds a drawing built
// by editing, in walk order.
void for_each_edited_body_drawing(std::vector<oxml::BodyItem>& items,
                                  const std::function<void(oxml::RunContent&)>& visit);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SAVE_STORY_RELATIONSHIPS_H_
