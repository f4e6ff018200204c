// Tested by tests/cpp/document/save/story_relationships_test.cpp.
//
// One walk serves every collector and rewriter: a stack of tasks, each a pointer into
// the model, expanded in place so that popping them gives document order. A compound
// item pushes its children in reverse; the anchored content controls of a paragraph,
// table or row are merged with the runs, rows or cells by their position, a position
// past the end counting as the end. The visitors see section properties, hyperlinks
// and runs; nothing else carries a relationship id in the model.
#include "document/save/story_relationships.h"

#include <algorithm>
#include <functional>
#include <span>
#include <utility>
#include <variant>

#include "core/overloaded.h"
#include "document/ids/relationship_types.h"
#include "document/integrity/embedded_inventory.h"
#include "opc/relationship_set.h"

namespace tavro::document {
namespace {

// Walks the document model to collect, test or replace the relationship ids and drawing ids it
// holds. Each public entry point turns its argument into root tasks, pairs them with a
// StoryModelVisitor and runs walk_story_tasks; an empty callback means that kind of item is of no
// interest. The visitor factories capture the id list, map or skip set by reference, so these must
// outlive the walk. Collectors append to the caller's vector, and rewriters change the model in
// place. Drawing ids and link ids are rewritten by separate passes, so each can be given its own
// map.
struct StoryModelVisitor {
  std::function<void(oxml::CT_SectPr&)> section;
  std::function<void(oxml::HyperlinkSpan&)> hyperlink;
  std::function<void(oxml::CT_R&)> run;
};

using StoryTask = std::variant<oxml::CT_P*, oxml::CT_Tbl*, oxml::CT_Row*, oxml::CT_Tc*, oxml::CT_Sdt*, oxml::CT_R*,
                               oxml::HyperlinkSpan*>;

// The indexes of `anchored` ordered by anchor position (clamped to `count`), stable.
template <typename Anchored, typename PositionOf>
std::vector<size_t> anchored_order(const CompactVector<Anchored>& anchored, size_t count, PositionOf position_of) {
  std::vector<size_t> order(anchored.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Clamping inside the comparison makes every position past the end equal, so those controls keep
  // their stored order. For positions 5, 0, 2 and a count of 2 the clamped values are 2, 0, 2 and
  // the result is 1, 0, 2; unclamped it would be 1, 2, 0, and the merge loops would follow that
  // order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::min(position_of(anchored[a]), count) < std::min(position_of(anchored[b]), count);
  });
  return order;
}

// Children of a paragraph in walk order: at each run position the controls anchored
// there, the hyperlinks starting there, then the run. Without `leaves` only the
// controls, in the same order: a visitor of sections alone has nothing to do in runs
// and hyperlinks, and a large body has far more of them than of anything else.
void expand_paragraph(oxml::CT_P& p, std::vector<StoryTask>& out, bool leaves) {
  // Most of the cost of a sections-only walk is avoided here: a paragraph without controls needs
  // no index vectors at all.
  if (!leaves && p.content_controls.empty()) return;
  const size_t runs = p.runs.size();
  const std::vector<size_t> controls =
      anchored_order(p.content_controls, runs, [](const oxml::ParagraphContentControl& c) { return c.run_index; });
  if (!leaves) {
    for (size_t index : controls) out.emplace_back(&*p.content_controls[index].control);
    return;
  }
  const std::vector<size_t> links =
      anchored_order(p.hyperlinks, runs, [](const oxml::HyperlinkSpan& h) { return h.run_start; });
  size_t next_control = 0;
  size_t next_link = 0;
  // The loop runs one step beyond the last run so that controls and links clamped to `runs` are
  // still emitted. A paragraph with no runs makes exactly one pass, at position 0.
  for (size_t pos = 0; pos <= runs; ++pos) {
    while (next_control < controls.size() &&
           std::min(p.content_controls[controls[next_control]].run_index, runs) == pos)
      out.emplace_back(&*p.content_controls[controls[next_control++]].control);
    // A hyperlink task only reports the span itself. The runs it covers are pushed from p.runs
    // like the others, so none is visited twice.
    while (next_link < links.size() && std::min(p.hyperlinks[links[next_link]].run_start, runs) == pos)
      out.emplace_back(&p.hyperlinks[links[next_link++]]);
    if (pos < runs) out.emplace_back(&p.runs[pos]);
  }
}

// Rows of a table or cells of a row, with the controls anchored among them.
template <typename Child>
void expand_anchored(CompactVector<Child>& children, CompactVector<oxml::TableContentControl>& controls,
                     std::vector<StoryTask>& out) {
  const size_t count = children.size();
  // Without controls the children are already in order, which saves building and sorting an index
  // vector for each table and row.
  if (controls.empty()) {
    for (Child& child : children) out.emplace_back(&child);
    return;
  }
  const std::vector<size_t> order =
      anchored_order(controls, count, [](const oxml::TableContentControl& c) { return c.index; });
  size_t next = 0;
  // As with runs, the extra step at `count` emits the controls anchored at or past the end;
  // without it they would silently drop out of the walk.
  for (size_t pos = 0; pos <= count; ++pos) {
    while (next < order.size() && std::min(controls[order[next]].index, count) == pos)
      out.emplace_back(&*controls[order[next++]].control);
    if (pos < count) out.emplace_back(&children[pos]);
  }
}

// The pointers pushed here point into cell.content, so a visitor must not add or remove items in a
// container the walk still has to read.
void expand_cell(oxml::CT_Tc& cell, std::vector<StoryTask>& out) {
  for (oxml::CellItem& item : cell.content)
    std::visit(Overloaded{[&](oxml::CT_P& p) { out.emplace_back(&p); }, [&](oxml::CT_Tbl& t) { out.emplace_back(&t); },
                          [&](Box<oxml::CT_Sdt>& s) { out.emplace_back(&*s); }},
               item);
}

// A control can wrap content of any level, from whole tables down to single runs, so each kind
// becomes its own task. Raw XML has no model to descend into and yields no task, so ids inside it
// are not seen by this walk.
void expand_control(oxml::CT_Sdt& control, std::vector<StoryTask>& out) {
  for (oxml::ControlContent& item : control.content)
    std::visit(Overloaded{[&](oxml::CT_P& p) { out.emplace_back(&p); }, [&](oxml::CT_Tbl& t) { out.emplace_back(&t); },
                          [&](oxml::CT_Row& r) { out.emplace_back(&r); }, [&](oxml::CT_Tc& c) { out.emplace_back(&c); },
                          [&](oxml::CT_R& r) { out.emplace_back(&r); },
                          [&](Box<oxml::CT_Sdt>& s) { out.emplace_back(&*s); }, [](oxml::RawXml&) {}},
               item);
}

void walk_story_tasks(std::vector<StoryTask> stack, const StoryModelVisitor& visitor) {
  // Runs and hyperlinks are expanded when either callback is set, so a visitor of one kind still
  // meets tasks of the other.
  const bool leaves = visitor.run || visitor.hyperlink;
  // The roots arrive in document order but are taken from the back, so they are reversed to put
  // the first on top.
  std::reverse(stack.begin(), stack.end());
  std::vector<StoryTask> children;
  while (!stack.empty()) {
    // The task is copied out because pop_back ends the life of the stack element, and the insert
    // below may reallocate the storage.
    const StoryTask task = stack.back();
    stack.pop_back();
    children.clear();
    std::visit(Overloaded{[&](oxml::CT_P* p) {
                            // Looked at through const first: the properties may be
                            // shared, and only a paragraph with a section break is
                            // handed on to be changed (its own copy then).
                            if (p->properties && std::as_const(p->properties)->sect_pr && visitor.section)
                              visitor.section(*p->properties->sect_pr);
                            // This comes after the section callback, so a paragraph's own section
                            // break is reported before anything anchored inside the paragraph.
                            expand_paragraph(*p, children, leaves);
                          },
                          [&](oxml::CT_Tbl* t) { expand_anchored(t->rows, t->content_controls, children); },
                          [&](oxml::CT_Row* r) { expand_anchored(r->cells, r->content_controls, children); },
                          [&](oxml::CT_Tc* c) { expand_cell(*c, children); },
                          [&](oxml::CT_Sdt* s) { expand_control(*s, children); },
                          [&](oxml::CT_R* r) {
                            // The test is needed because a visitor with only a hyperlink callback
                            // still receives runs, and calling an empty std::function throws. The
                            // hyperlink case below mirrors it.
                            if (visitor.run) visitor.run(*r);
                          },
                          [&](oxml::HyperlinkSpan* h) {
                            if (visitor.hyperlink) visitor.hyperlink(*h);
                          }},
               task);
    // Children A, B, C go in as C, B, A, so A is popped next and its whole subtree is finished
    // before B starts. Nesting depth grows this vector rather than the call stack.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
}

// The tasks hold addresses of the items, so the sequence behind the span must not be resized until
// the walk has ended. Raw XML items produce no task.
std::vector<StoryTask> body_tasks(std::span<oxml::BodyItem> items) {
  std::vector<StoryTask> tasks;
  tasks.reserve(items.size());
  for (oxml::BodyItem& item : items)
    std::visit(Overloaded{[&](oxml::CT_P& p) { tasks.emplace_back(&p); },
                          [&](oxml::CT_Tbl& t) { tasks.emplace_back(&t); },
                          [&](Box<oxml::CT_Sdt>& s) { tasks.emplace_back(&*s); }, [](oxml::RawXml&) {}},
               item);
  return tasks;
}

// The collecting walks only read; the walk itself hands out mutable references.
template <typename T>
T& unconst(const T& value) {
  // Meant for walks whose callbacks only read. Writing through the result to an object that was
  // defined const is undefined behaviour.
  return const_cast<T&>(value);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

// The form of a drawing built by editing: the inline one without captured XML, else
// the anchored one without it; none for a drawing read from a package.
template <typename Visit>
void with_edited_form(oxml::CT_Drawing& drawing, Visit&& visit) {
  // At most one form is visited. The inline form wins when both lack captured XML; an inline form
  // that has it does not stop an anchor without it from being chosen.
  if (drawing.inline_ && !drawing.inline_->raw_xml) {
    visit(*drawing.inline_);
  } else if (drawing.anchor && !drawing.anchor->raw_xml) {
    visit(*drawing.anchor);
  }
}

// This is the same condition under which with_edited_form visits something; the two must change
// together, or drawings would be counted by one walk and passed over by another.
bool is_edited_drawing(const oxml::CT_Drawing& drawing) {
  return (drawing.inline_ && !drawing.inline_->raw_xml) || (drawing.anchor && !drawing.anchor->raw_xml);
}

void for_each_run_drawing(oxml::RunContentList& content, const std::function<void(oxml::CT_Drawing&)>& f) {
  for (oxml::RunContent& item : content)
    if (auto* d = std::get_if<oxml::Drawing>(&item)) f(*d->value);
}

void add_distinct(std::vector<std::string>& ids, const std::string& id) {
  // An empty id refers to nothing, as with a drawing that has neither a chart nor an embed id, and
  // must not enter the list as if it were a relationship.
  if (id.empty()) return;
  // Stories reference few distinct relationships; a linear search keeps first-use order.
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

StoryModelVisitor relationship_collector(std::vector<std::string>& ids) {
  StoryModelVisitor v;
  // Headers are added before footers, and since the list keeps first-use order, swapping the loops
  // would change the order the caller receives.
  v.section = [&ids](oxml::CT_SectPr& s) {
    for (const oxml::HdrFtrRef& r : s.header_refs) add_distinct(ids, r.rel_id);
    for (const oxml::HdrFtrRef& r : s.footer_refs) add_distinct(ids, r.rel_id);
  };
  v.hyperlink = [&ids](oxml::HyperlinkSpan& h) {
    if (h.rel_id) add_distinct(ids, *h.rel_id);
  };
  v.run = [&ids](oxml::CT_R& r) {
    for_each_run_drawing(r.content, [&ids](oxml::CT_Drawing& d) {
      // One id is taken per drawing: the chart id when present, otherwise the embed id. With chart
      // "rId5" and embed "rId2" only "rId5" is collected, whereas remap_form treats both fields.
      with_edited_form(d, [&ids](const auto& form) { add_distinct(ids, form.chart_rel_id.value_or(form.embed_id)); });
    });
  };
  return v;
}

// Only runs are handled; section references and hyperlinks are left to link_rewriter.
StoryModelVisitor drawing_rewriter(const RelationshipIdMap& map) {
  StoryModelVisitor v;
  v.run = [&map](oxml::CT_R& r) {
    for_each_run_drawing(r.content, [&map](oxml::CT_Drawing& d) {
      with_edited_form(d, [&map](auto& form) { remap_drawing_relationship_ids(form, map); });
    });
  };
  return v;
}

// Each id is looked up once and the result is not looked up again, so a map that swaps rId1 and
// rId2 works in place. For the same reason a second pass with that map would swap them back. An id
// the map lacks is kept.
void remap_id(std::string& id, const RelationshipIdMap& map) {
  const auto it = map.find(id);
  if (it != map.end()) id = it->second;
}

// No run callback is set, so drawings keep their ids in this pass.
StoryModelVisitor link_rewriter(const RelationshipIdMap& map) {
  StoryModelVisitor v;
  v.section = [&map](oxml::CT_SectPr& s) { rewrite_section_reference_ids(s, map); };
  v.hyperlink = [&map](oxml::HyperlinkSpan& h) {
    if (h.rel_id) remap_id(*h.rel_id, map);
  };
  return v;
}

// `skip` is consulted for every drawing during the walk, so the caller's set has to stay alive and
// unchanged until it ends.
StoryModelVisitor drawing_id_collector(const IdSetU32& skip, std::vector<uint32_t>& ids) {
  StoryModelVisitor v;
  v.run = [&skip, &ids](oxml::CT_R& r) { collect_run_drawing_ids(r.content, skip, ids); };
  return v;
}

// A template because the inline and anchored forms are separate types that share these two field
// names. Both ids are remapped on their own, and a missing chart id stays missing.
template <typename Form>
void remap_form(Form& form, const RelationshipIdMap& map) {
  remap_id(form.embed_id, map);
  if (form.chart_rel_id) remap_id(*form.chart_rel_id, map);
}

}  // namespace

std::optional<MainPartRelationshipKind> classify_main_part_relationship_type(std::string_view rel_type) {
  // The match is exact, byte for byte. The returned code comes from the enum, so reordering this
  // table does not change the rank that next_modelled_part_relationship derives from it.
  static constexpr std::pair<std::string_view, MainPartRelationshipKind> kKinds[] = {
      {kStylesRelationshipType, MainPartRelationshipKind::Styles},
      {kSettingsRelationshipType, MainPartRelationshipKind::Settings},
      {kNumberingRelationshipType, MainPartRelationshipKind::Numbering},
      {kFootnotesRelationshipType, MainPartRelationshipKind::Footnotes},
      {kCommentsRelationshipType, MainPartRelationshipKind::Comments},
      {kCommentsExtendedRelationshipType, MainPartRelationshipKind::CommentsExtended},
  };
  for (const auto& [type, kind] : kKinds)
    if (type == rel_type) return kind;
  return std::nullopt;
}

std::vector<HeaderFooterId> collect_section_header_footer_ids(const WordDocument& document) {
  std::vector<HeaderFooterId> out;
  const auto add_section = [&out](const oxml::CT_SectPr& s) {
    const auto add = [&out](const std::string& id, bool is_header) {
      // The flag is part of the entry, so one id referenced both as a header and as a footer is
      // kept twice; resolve_header_footer_part then checks each use against its own relationship
      // type.
      HeaderFooterId entry{id, is_header};
      if (std::find(out.begin(), out.end(), entry) == out.end()) out.push_back(std::move(entry));
    };
    for (const oxml::HdrFtrRef& r : s.header_refs) add(r.rel_id, true);
    for (const oxml::HdrFtrRef& r : s.footer_refs) add(r.rel_id, false);
  };
  // Walking a large body costs a cache miss per paragraph and cell; the open already
  // knows whether the body it read has paragraph sections, and a body as read with
  // blocks appended is those blocks after it, so that only they are walked.
  if (document.body.touched() || !document.body_as_read.no_paragraph_sections) {
    std::span<oxml::BodyItem> items(unconst(document.body->body.items));
    const size_t appended = document.body.appended_since_read();
    // With no paragraph sections as read, 100 items and 3 appended, only the last 3 are walked. A
    // touched body with no count of appended blocks is walked in full, since a change could be
    // anywhere. The size check is required because span::last is undefined for more elements than
    // the span holds.
    if (document.body_as_read.no_paragraph_sections && appended != 0 && appended <= items.size())
      items = items.last(appended);
    StoryModelVisitor v;
    // Only the section callback is set, which makes the walk leave out runs and hyperlinks.
    v.section = add_section;
    walk_story_tasks(body_tasks(items), v);
  }
  // The body's own properties describe the last section, so they are added after those found in
  // paragraphs to keep document order.
  if (document.body->body.section_properties) add_section(*document.body->body.section_properties);
  return out;
}

std::optional<std::string> resolve_header_footer_part(const WordDocument& document, std::string_view rel_id,
                                                      bool is_header) {
  const opc::RelationshipSet* set = opc::part_relationships(document.package, document.main_part_name);
  if (set == nullptr) return std::nullopt;
  const auto it = std::find_if(set->relationships.begin(), set->relationships.end(),
                               [&](const opc::Relationship& r) { return r.id == rel_id; });
  if (it == set->relationships.end()) return std::nullopt;
  // A header reference to a footer relationship, or the reverse, counts as unresolved even though
  // the id exists.
  if (it->rel_type != (is_header ? kHeaderRelationshipType : kFooterRelationshipType)) return std::nullopt;
  if (!is_internal_relationship(*it)) return std::nullopt;
  // The name is computed from the target alone; nothing here checks that the package holds such a
  // part.
  return opc::resolve_relationship_target(document.main_part_name, it->target);
}

std::vector<std::string> retain_referenced_relationship_ids(std::vector<std::string> owned, const NameSet& dropped,
                                                            const std::vector<std::string>& referenced) {
  // An id survives only if it is referenced and not dropped, and survivors keep their order in
  // `owned`. With owned rId1, rId2, rId3, dropped rId2 and referenced rId3, rId2, only rId3
  // remains.
  std::erase_if(owned, [&](const std::string& id) {
    return dropped.count(id) != 0 || std::find(referenced.begin(), referenced.end(), id) == referenced.end();
  });
  return owned;
}

// Duplicates are checked against everything already in `ids`, so several calls with the same
// vector build one distinct list in first-use order. The table, control and body variants behave
// alike.
void collect_paragraph_relationship_ids(const oxml::CT_P& paragraph, std::vector<std::string>& ids) {
  walk_story_tasks({&unconst(paragraph)}, relationship_collector(ids));
}
void collect_table_relationship_ids(const oxml::CT_Tbl& table, std::vector<std::string>& ids) {
  walk_story_tasks({&unconst(table)}, relationship_collector(ids));
}
void collect_content_control_relationship_ids(const oxml::CT_Sdt& control, std::vector<std::string>& ids) {
  walk_story_tasks({&unconst(control)}, relationship_collector(ids));
}
void collect_body_relationship_ids(const std::vector<oxml::BodyItem>& items, std::vector<std::string>& ids) {
  walk_story_tasks(body_tasks(unconst(items)), relationship_collector(ids));
}

bool references_any_relationship_id(const std::vector<oxml::BodyItem>& items, const RelationshipIdMap& map) {
  bool found = false;
  // Once a match is found the lookups stop, but the walk still runs to its end, as the visitor has
  // no way to break off.
  const auto check = [&](const std::string& id) { found = found || map.count(id) != 0; };
  StoryModelVisitor v;
  v.section = [&check](oxml::CT_SectPr& s) {
    for (const oxml::HdrFtrRef& r : s.header_refs) check(r.rel_id);
    for (const oxml::HdrFtrRef& r : s.footer_refs) check(r.rel_id);
  };
  v.hyperlink = [&check](oxml::HyperlinkSpan& h) {
    if (h.rel_id) check(*h.rel_id);
  };
  v.run = [&check](oxml::CT_R& r) {
    for_each_run_drawing(r.content, [&check](oxml::CT_Drawing& d) {
      with_edited_form(d, [&check](const auto& form) {
        // Both ids are tested, matching what remap_form would change, so an embed id hidden behind
        // a chart id still counts as a reference.
        check(form.embed_id);
        if (form.chart_rel_id) check(*form.chart_rel_id);
      });
    });
  };
  walk_story_tasks(body_tasks(unconst(items)), v);
  return found;
}

// No test for captured XML is made here. The walks make it through with_edited_form, while a
// direct caller has its form's fields remapped in either case.
void remap_drawing_relationship_ids(oxml::CT_Inline& form, const RelationshipIdMap& map) { remap_form(form, map); }
void remap_drawing_relationship_ids(oxml::CT_Anchor& form, const RelationshipIdMap& map) { remap_form(form, map); }

void rewrite_paragraph_drawing_relationship_ids(oxml::CT_P& paragraph, const RelationshipIdMap& map) {
  walk_story_tasks({&paragraph}, drawing_rewriter(map));
}
void rewrite_table_drawing_relationship_ids(oxml::CT_Tbl& table, const RelationshipIdMap& map) {
  walk_story_tasks({&table}, drawing_rewriter(map));
}
void rewrite_content_control_drawing_relationship_ids(oxml::CT_Sdt& control, const RelationshipIdMap& map) {
  walk_story_tasks({&control}, drawing_rewriter(map));
}
// Drawings with captured XML are passed over by this model walk; ids in XML text are the business
// of rewrite_story_relationship_attributes.
void rewrite_body_drawing_relationship_ids(std::vector<oxml::BodyItem>& items, const RelationshipIdMap& map) {
  walk_story_tasks(body_tasks(items), drawing_rewriter(map));
}

void rewrite_paragraph_link_relationship_ids(oxml::CT_P& paragraph, const RelationshipIdMap& map) {
  walk_story_tasks({&paragraph}, link_rewriter(map));
}
void rewrite_table_link_relationship_ids(oxml::CT_Tbl& table, const RelationshipIdMap& map) {
  walk_story_tasks({&table}, link_rewriter(map));
}
void rewrite_content_control_link_relationship_ids(oxml::CT_Sdt& control, const RelationshipIdMap& map) {
  walk_story_tasks({&control}, link_rewriter(map));
}
// Only section breaks held by paragraphs among the items are reached. The body's final section
// properties are stored outside the items and need their own call to
// rewrite_section_reference_ids.
void rewrite_body_link_relationship_ids(std::vector<oxml::BodyItem>& items, const RelationshipIdMap& map) {
  walk_story_tasks(body_tasks(items), link_rewriter(map));
}

void rewrite_section_reference_ids(oxml::CT_SectPr& section, const RelationshipIdMap& map) {
  for (oxml::HdrFtrRef& r : section.header_refs) remap_id(r.rel_id, map);
  for (oxml::HdrFtrRef& r : section.footer_refs) remap_id(r.rel_id, map);
}

void collect_run_drawing_ids(const oxml::RunContentList& content, const IdSetU32& skip,
                             std::vector<uint32_t>& ids) {
  for_each_run_drawing(unconst(content), [&](oxml::CT_Drawing& d) {
    // Once one form qualifies as edited, the ids of both forms present are considered below. With
    // 1 in `skip` and the ids 1 and 7, only 7 is appended. Repeats are kept, unlike in the
    // relationship collectors, so a doubled id shows up twice.
    if (!is_edited_drawing(d)) return;
    if (d.inline_ && skip.count(d.inline_->doc_pr_id) == 0) ids.push_back(d.inline_->doc_pr_id);
    if (d.anchor && skip.count(d.anchor->doc_pr_id) == 0) ids.push_back(d.anchor->doc_pr_id);
  });
}
void collect_table_drawing_ids(const oxml::CT_Tbl& table, const IdSetU32& skip, std::vector<uint32_t>& ids) {
  walk_story_tasks({&unconst(table)}, drawing_id_collector(skip, ids));
}
void collect_content_control_drawing_ids(const oxml::CT_Sdt& control, const IdSetU32& skip,
                                         std::vector<uint32_t>& ids) {
  walk_story_tasks({&unconst(control)}, drawing_id_collector(skip, ids));
}
void collect_body_drawing_ids(const std::vector<oxml::BodyItem>& items, const IdSetU32& skip,
                              std::vector<uint32_t>& ids) {
  walk_story_tasks(body_tasks(unconst(items)), drawing_id_collector(skip, ids));
}

void for_each_edited_body_drawing(std::vector<oxml::BodyItem>& items,
                                  const std::function<void(oxml::RunContent&)>& visit) {
  StoryModelVisitor v;
  v.run = [&visit](oxml::CT_R& r) {
    // The visitor gets the whole content item, not just the drawing, and may assign to it because
    // the drawing pointer is not used afterwards. It must not insert into or erase from r.content,
    // which this loop is still iterating.
    for (oxml::RunContent& item : r.content)
      if (const auto* d = std::get_if<oxml::Drawing>(&item); d != nullptr && is_edited_drawing(*d->value)) visit(item);
  };
  walk_story_tasks(body_tasks(items), v);
}

}  // namespace tavro::document
