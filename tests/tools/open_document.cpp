// open_document PATH: opens a Word document the way the library does and prints what
// it found: the main part, each modelled part with its reader's outcome, the stories,
// and counts of the body's paragraphs, tables, fields, equations, drawings and of the
// comments. A part kept as read because it is in the strict vocabulary says so in its
// line. A document that does not open prints the error text and exits 1.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "document/document_error.h"
#include "document/ids/relationship_types.h"
#include "document/integrity/embedded_inventory.h"
#include "document/open/load_document.h"
#include "opc/package.h"
#include "opc/relationship_set.h"

namespace {

using tavro::document::WordDocument;
namespace oxml = tavro::oxml;

// Totals for what can be reached from the body, including content nested in tables and content
// controls. The walk starts from the body's items alone, so paragraphs in headers, footers, notes
// and comments are not part of these numbers.
struct Counts {
  size_t paragraphs = 0;
  size_t tables = 0;
  size_t fields = 0;
  size_t equations = 0;
  size_t drawings = 0;
};

// The blocks of the body, walked with an explicit stack: tables, cells and content
// controls nest as deep as the readers allow.
Counts count_body(const oxml::DocumentBody& body) {
  // One pending item of the walk. Each push sets exactly one pointer and leaves the others null,
  // and the loop picks its branch by the one that is set. The pointers borrow from the body, which
  // must stay alive and unchanged until the walk ends.
  struct Node {
    const oxml::CT_P* paragraph = nullptr;
    const oxml::CT_Tbl* table = nullptr;
    const oxml::CT_Row* row = nullptr;
    const oxml::CT_Tc* cell = nullptr;
    const oxml::CT_Sdt* control = nullptr;
  };
  // Items come off last in, first out, so the walk does not follow document order. That is
  // harmless for sums, but anything order-dependent would need another push order.
  std::vector<Node> stack;
  // Shared by controls found in the body, paragraphs, tables, rows, cells and other controls. It
  // only queues the content and counts nothing, so each item is counted once, when it is popped.
  const auto push_control_content = [&stack](const oxml::CT_Sdt& sdt) {
    for (const oxml::ControlContent& c : sdt.content) {
      if (const auto* p = std::get_if<oxml::CT_P>(&c)) stack.push_back({.paragraph = p});
      if (const auto* t = std::get_if<oxml::CT_Tbl>(&c)) stack.push_back({.table = t});
      if (const auto* r = std::get_if<oxml::CT_Row>(&c)) stack.push_back({.row = r});
      if (const auto* tc = std::get_if<oxml::CT_Tc>(&c)) stack.push_back({.cell = tc});
      // A nested control sits in a Box: the first star follows the get_if pointer, the second
      // opens the Box, and the address taken is that of the control itself.
      if (const auto* s = std::get_if<tavro::Box<oxml::CT_Sdt>>(&c)) stack.push_back({.control = &**s});
    }
  };
  for (const oxml::BodyItem& item : body.body.items) {
    if (const auto* p = std::get_if<oxml::CT_P>(&item)) stack.push_back({.paragraph = p});
    if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) stack.push_back({.table = t});
    if (const auto* s = oxml::body_item_control(item)) stack.push_back({.control = s});
  }
  Counts counts;
  while (!stack.empty()) {
    // Taken by copy because pop_back destroys the element and later pushes may reallocate the
    // vector.
    const Node node = stack.back();
    stack.pop_back();
    if (node.paragraph != nullptr) {
      ++counts.paragraphs;
      // Equations come from the paragraph's own list, while drawings and fields are found by
      // looking through the content of its runs.
      counts.equations += node.paragraph->equations.size();
      for (const oxml::CT_R& run : node.paragraph->runs)
        for (const oxml::RunContent& c : run.content) {
          if (std::holds_alternative<oxml::Drawing>(c)) ++counts.drawings;
          if (std::holds_alternative<tavro::Box<oxml::Field>>(c)) ++counts.fields;
        }
      for (const oxml::ParagraphContentControl& c : node.paragraph->content_controls) push_control_content(*c.control);
    } else if (node.table != nullptr) {
      ++counts.tables;
      // Rows and cells are only steps on the way down. A table of 2 rows with 3 cells each and one
      // paragraph per cell adds 1 to tables and 6 to paragraphs; a table inside a cell adds its
      // own.
      for (const oxml::CT_Row& r : node.table->rows) stack.push_back({.row = &r});
      for (const oxml::TableContentControl& c : node.table->content_controls) push_control_content(*c.control);
    } else if (node.row != nullptr) {
      for (const oxml::CT_Tc& tc : node.row->cells) stack.push_back({.cell = &tc});
      for (const oxml::TableContentControl& c : node.row->content_controls) push_control_content(*c.control);
    } else if (node.cell != nullptr) {
      for (const oxml::CellItem& c : node.cell->content) {
        if (const auto* p = std::get_if<oxml::CT_P>(&c)) stack.push_back({.paragraph = p});
        if (const auto* t = std::get_if<oxml::CT_Tbl>(&c)) stack.push_back({.table = t});
        if (const auto* s = std::get_if<tavro::Box<oxml::CT_Sdt>>(&c)) stack.push_back({.control = &**s});
      }
    } else if (node.control != nullptr) {
      push_control_content(*node.control);
    }
  }
  return counts;
}

// One modelled part: its name, and whether its reader gave a model.
void print_part(const char* role, const std::optional<std::string>& name, bool read, const WordDocument& doc) {
  // No line at all means the document names no such part, which differs from "missing", where the
  // name is known but the package yields no data for it.
  if (!name) return;
  const bool strict = std::find(doc.strict_vocabulary_parts.begin(), doc.strict_vocabulary_parts.end(), *name) !=
                      doc.strict_vocabulary_parts.end();
  // The order of the tests decides the outcome: absent data wins over strict, and strict wins over
  // the reader's result. A strict part passed with read set to true is therefore still printed as
  // kept as read.
  const char* state = !tavro::opc::part_data(doc.package, *name) ? "missing"
                      : strict                                   ? "kept as read (strict vocabulary)"
                      : read                                     ? "read"
                                                                 : "kept unread";
  std::printf("part %s %s: %s\n", role, name->c_str(), state);
}

// The body line comes first, then one line per matching relationship of the main part, in stored
// order, so two headers give two lines.
void print_stories(const WordDocument& doc) {
  std::printf("story body %s\n", doc.main_part_name.c_str());
  const tavro::opc::RelationshipSet* set = tavro::opc::part_relationships(doc.package, doc.main_part_name);
  if (set == nullptr) return;
  const struct {
    std::string_view type;
    const char* kind;
  } kinds[] = {
      {tavro::document::kHeaderRelationshipType, "header"},
      {tavro::document::kFooterRelationshipType, "footer"},
      {tavro::document::kFootnotesRelationshipType, "footnotes"},
      {tavro::document::kEndnotesRelationshipType, "endnotes"},
      {tavro::document::kCommentsRelationshipType, "comments"},
      {tavro::document::kGlossaryRelationshipType, "glossary"},
  };
  for (const tavro::opc::Relationship& r : set->relationships) {
    // An external target lies outside the package, so it cannot be resolved to a part name.
    if (!tavro::document::is_internal_relationship(r)) continue;
    for (const auto& k : kinds)
      if (tavro::document::is_relationship_type(r.rel_type, k.type))
        std::printf("story %s %s\n", k.kind,
                    tavro::opc::resolve_relationship_target(doc.main_part_name, r.target).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: open_document PATH\n");
    return 2;
  }
  auto opened = tavro::document::open_document_from_path(argv[1]);
  if (!opened) {
    std::printf("error: %s\n", tavro::document::error_text(opened.error()).c_str());
    return 1;
  }
  // The document stays owned by opened; this reference and the pointers used in count_body depend
  // on it.
  const WordDocument& doc = *opened;
  std::printf("main %s\n", doc.main_part_name.c_str());
  // The main part and styles pass a fixed true, so their line can never say "kept unread".
  print_part("main", doc.main_part_name, true, doc);
  print_part("styles", doc.styles_part_name, true, doc);
  print_part("numbering", doc.numbering_part_name, doc.numbering.has_value(), doc);
  print_part("settings", doc.settings_part_name, doc.settings.has_value(), doc);
  print_part("theme", doc.theme_part_name, doc.theme.has_value(), doc);
  print_part("font table", doc.font_table_part_name, doc.font_table.has_value(), doc);
  print_part("core properties", doc.core_properties_part_name, doc.core_properties.has_value(), doc);
  print_part("app properties", doc.app_properties_part_name, doc.app_properties.has_value(), doc);
  print_part("custom properties", doc.custom_properties_part_name, doc.custom_properties.has_value(), doc);
  // Here success is the absence of a recorded error, unlike the neighbouring parts, where it is
  // the presence of a model.
  print_part("footnotes", doc.footnotes_part_name, !doc.footnotes_read_error.has_value(), doc);
  print_part("comments", doc.comments_part_name, doc.comments.has_value(), doc);
  print_part("comments extended", doc.comments_extended_part_name, doc.comments_extended.has_value(), doc);
  print_part("glossary", doc.glossary_part_name, doc.glossary.has_value(), doc);
  print_stories(doc);
  const Counts counts = count_body(*doc.body);
  // The comments figure comes from the comments model, not the walk, and is 0 both without a model
  // and with an empty one.
  std::printf("paragraphs %zu\ntables %zu\nfields %zu\nequations %zu\ndrawings %zu\ncomments %zu\n", counts.paragraphs,
              counts.tables, counts.fields, counts.equations, counts.drawings,
              doc.comments ? doc.comments->comments.size() : 0);
  std::printf("footnotes %zu\nsignature invalidated %s\n", doc.footnotes.size(),
              doc.package_signature_invalidated ? "yes" : "no");
  return 0;
}
