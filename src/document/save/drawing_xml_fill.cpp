// Tested by tests/cpp/document/save/drawing_xml_fill_test.cpp.
//
// One walk serves paragraphs, content controls and tables: a stack of pointers to the
// model items still to visit. An item is expanded by pushing what it holds in reverse
// document order, so popping visits the model in document order without recursion.
// The generated markup is written without indentation; its prefixes r and wp are left
// to the completion step, which declares them on the form's root tag.
#include "document/save/drawing_xml_fill.h"

#include <string>
#include <variant>

#include "core/overloaded.h"
#include "oxml/common/namespaces.h"
#include "xml/writer.h"

namespace tavro::document {
namespace {

using ControlItems = std::vector<oxml::ControlContent>;
using FillItem = std::variant<oxml::CT_P*, ControlItems*, oxml::CT_Tbl*, oxml::CT_Row*, oxml::CT_Tc*, oxml::CT_R*>;

// The error slot and the bindings are held by reference and must outlive the walk. The stack holds
// raw pointers into the model; they stay valid because generating markup sets fields of existing
// drawings and never adds or removes a paragraph, run, row or cell.
class DrawingFill {
 public:
  DrawingFill(std::optional<DocumentError>& error, const NamespaceBindings& bindings)
      : error_(error), bindings_(bindings) {}

  void run(FillItem first) {
    stack_.push_back(first);
    // The slot is tested before each pop, so an error already there on entry means nothing is
    // visited, and one stored by a run ends the walk with the remaining items left on the stack.
    while (!stack_.empty() && !error_) {
      const FillItem item = stack_.back();
      stack_.pop_back();
      std::visit(Overloaded{[&](oxml::CT_P* p) { expand(*p); }, [&](ControlItems* c) { expand(*c); },
                            [&](oxml::CT_Tbl* t) { expand(*t); }, [&](oxml::CT_Row* r) { expand(*r); },
                            [&](oxml::CT_Tc* c) { expand(*c); },
                            [&](oxml::CT_R* r) { generate_drawing_xml(r->content, error_, bindings_); }},
                 item);
    }
  }

 private:
  // Per run position, the controls anchored there, then the run.
  void expand(oxml::CT_P& p) {
    std::vector<FillItem> items;
    // The bound is inclusive so that controls anchored after the last run are found. With two runs
    // the positions are 0, 1 and 2: controls with run_index 0 and 2 give control, run 0, run 1,
    // control, while a run_index of 3 matches no position.
    for (size_t position = 0; position <= p.runs.size(); ++position) {
      for (oxml::ParagraphContentControl& control : p.content_controls)
        if (control.run_index == position) items.push_back(&control.control->content);
      if (position < p.runs.size()) items.push_back(&p.runs[position]);
    }
    push_reversed(items);
  }

  void expand(ControlItems& contents) {
    std::vector<FillItem> items;
    for (oxml::ControlContent& content : contents) {
      // Retained raw XML holds no model items, so it is passed over; a nested control contributes
      // its content list, which is expanded when popped.
      std::visit(Overloaded{[&](oxml::CT_P& p) { items.push_back(&p); }, [&](oxml::CT_Tbl& t) { items.push_back(&t); },
                            [&](oxml::CT_Row& r) { items.push_back(&r); }, [&](oxml::CT_Tc& c) { items.push_back(&c); },
                            [&](oxml::CT_R& r) { items.push_back(&r); },
                            [&](Box<oxml::CT_Sdt>& nested) { items.push_back(&nested->content); }, [](oxml::RawXml&) {}},
                 content);
    }
    push_reversed(items);
  }

  void expand(oxml::CT_Tbl& table) { push_positioned(table.rows, table.content_controls); }
  void expand(oxml::CT_Row& row) { push_positioned(row.cells, row.content_controls); }

  void expand(oxml::CT_Tc& cell) {
    std::vector<FillItem> items;
    for (oxml::CellItem& block : cell.content) {
      std::visit(Overloaded{[&](oxml::CT_P& p) { items.push_back(&p); }, [&](oxml::CT_Tbl& t) { items.push_back(&t); },
                            [&](Box<oxml::CT_Sdt>& control) { items.push_back(&control->content); }},
                 block);
    }
    push_reversed(items);
  }

  // Rows of a table or cells of a row: per position, the controls anchored there, then
  // the row or cell.
  template <class Element>
  void push_positioned(CompactVector<Element>& elements, CompactVector<oxml::TableContentControl>& controls) {
    // Pointers are gathered in document order first, since the stack needs them reversed. The
    // inclusive bound works as for runs: in an empty table, position 0 still picks up controls
    // with index 0.
    std::vector<FillItem> items;
    for (size_t position = 0; position <= elements.size(); ++position) {
      for (oxml::TableContentControl& control : controls)
        if (control.index == position) items.push_back(&control.control->content);
      if (position < elements.size()) items.push_back(&elements[position]);
    }
    push_reversed(items);
  }

  // For items a, b, c the stack receives c, b, a. Then a is popped first, and whatever it expands
  // to lands above b, so all of a's content is visited before b.
  void push_reversed(const std::vector<FillItem>& items) { stack_.insert(stack_.end(), items.rbegin(), items.rend()); }

  std::optional<DocumentError>& error_;
  const NamespaceBindings& bindings_;
  std::vector<FillItem> stack_;
};

// The result is only a fragment: its prefixes are undeclared until generate_form completes it.
std::string inline_markup(const oxml::CT_Inline& d, const oxml::GraphicTarget& target) {
  std::string out;
  xml::Writer w(out);
  w.start("wp:inline", {{"distT", "0"}, {"distB", "0"}, {"distL", "0"}, {"distR", "0"}});
  oxml::write_drawing_extent(w, d.extent_cx, d.extent_cy);
  oxml::write_drawing_doc_pr(w, d.doc_pr_id, d.name, d.description);
  oxml::write_run_graphic(w, target, d.extent_cx, d.extent_cy, d.name);
  w.end("wp:inline");
  return out;
}

std::string anchor_markup(const oxml::CT_Anchor& d, const oxml::GraphicTarget& target) {
  std::string out;
  xml::Writer w(out);
  // The tag stays open until finish_start, so every attribute has to be written between the two
  // calls.
  w.begin_tag("wp:anchor");
  w.attribute("behindDoc", d.behind_doc ? "1" : "0");
  w.attribute("simplePos", "0");
  w.attribute("relativeHeight", std::to_string(d.relative_height));
  // Distances are written only where they differ from the default of zero.
  const std::pair<std::string_view, int64_t> distances[] = {
      {"distT", d.dist_t}, {"distB", d.dist_b}, {"distL", d.dist_l}, {"distR", d.dist_r}};
  // With dist_l at 114300 and the other three at 0, only distL is written.
  for (const auto& [name, value] : distances)
    if (value != 0) w.attribute(name, std::to_string(value));
  w.attribute("locked", "0");
  w.attribute("layoutInCell", "1");
  w.attribute("allowOverlap", "1");
  w.finish_start();
  // The schema requires this child first even though the simplePos attribute is 0 and its
  // coordinates go unused; positions, extent, wrap, properties and graphic must then follow in
  // this order.
  w.empty("wp:simplePos", {{"x", "0"}, {"y", "0"}});
  oxml::write_anchor_positions(w, d);
  oxml::write_drawing_extent(w, d.extent_cx, d.extent_cy);
  w.empty(std::string("wp:").append(oxml::wrap_type_name(d.wrap)));
  oxml::write_drawing_doc_pr(w, d.doc_pr_id, d.name, d.description);
  oxml::write_run_graphic(w, target, d.extent_cx, d.extent_cy, d.name);
  w.end("wp:anchor");
  return out;
}

// Markup for one form, completed, into its raw_xml; a failure goes to the slot.
template <class Form, class Markup>
void generate_form(Form& form, std::optional<DocumentError>& error, const NamespaceBindings& bindings,
                   Markup markup) {
  // The target is chosen before any markup is built, so a form with both relationship ids, or with
  // neither, fails here and its raw_xml stays unset.
  auto target = oxml::choose_graphic_target(form.embed_id, form.chart_rel_id);
  if (!target) {
    error = DocumentError(std::move(target).error());
    return;
  }
  auto completed = complete_fragment_namespaces(markup(form, *target), bindings);
  if (!completed) {
    error = std::move(completed).error();
    return;
  }
  // Set only after both steps succeed. A present raw_xml also marks the form as done, so running
  // the fill again would not generate it a second time.
  form.raw_xml = std::move(*completed);
}

}  // namespace

NamespaceBindings drawing_fill_bindings() {
  return NamespaceBindings{{"r", std::string(oxml::kRelationshipsNamespace)},
                           {"wp", std::string(oxml::kWordprocessingDrawingNamespace)}};
}

void generate_drawing_xml(oxml::RunContentList& content, std::optional<DocumentError>& error,
                          const NamespaceBindings& bindings) {
  for (oxml::RunContent& item : content) {
    // Tested per item, which covers both an error the caller passed in and one stored by the
    // previous drawing in this run.
    if (error) return;
    auto* drawing = std::get_if<oxml::Drawing>(&item);
    if (!drawing) continue;
    std::optional<oxml::CT_Inline>& inline_form = drawing->value->inline_;
    std::optional<oxml::CT_Anchor>& anchor = drawing->value->anchor;
    // Presence of raw_xml decides, not its text. An inline form without markup is handled here
    // even when an anchored form exists too, and that anchored form is then left alone.
    if (inline_form && !inline_form->raw_xml) {
      generate_form(*inline_form, error, bindings, inline_markup);
    } else if (anchor && !anchor->raw_xml) {
      if (!inline_form) {
        generate_form(*anchor, error, bindings, anchor_markup);
      } else {
        // The inline form is the one written; its captured markup may rely on the
        // prefixes the generated forms declare.
        auto completed = complete_fragment_namespaces(*inline_form->raw_xml, bindings);
        if (!completed) {
          error = std::move(completed).error();
          return;
        }
        inline_form->raw_xml = std::move(*completed);
      }
    }
  }
}

void fill_control_content_drawing_xml(std::vector<oxml::ControlContent>& content,
                                      std::optional<DocumentError>& error, const NamespaceBindings& bindings) {
  // The walker lives just for this call, but the slot belongs to the caller, so several fills can
  // share it and the ones after a failure do nothing.
  DrawingFill(error, bindings).run(&content);
}

void fill_table_drawing_xml(oxml::CT_Tbl& table, std::optional<DocumentError>& error,
                            const NamespaceBindings& bindings) {
  DrawingFill(error, bindings).run(&table);
}

Result<void, DocumentError> fill_paragraph_drawing_xml(oxml::CT_P& paragraph) {
  const NamespaceBindings bindings = drawing_fill_bindings();
  // This entry point owns its slot, so each paragraph starts without an error, and the slot is
  // turned into a Result once the walk has ended.
  std::optional<DocumentError> error;
  DrawingFill(error, bindings).run(&paragraph);
  if (error) return Err(std::move(*error));
  return Ok{};
}

}  // namespace tavro::document
