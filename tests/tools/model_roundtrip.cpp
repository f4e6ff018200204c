// model_roundtrip IN OUT: reads the package in IN, reads every part the model layer
// covers into its model and writes it back through its writer (changed or not), copies
// the other parts, and writes the package to OUT. Every written part must pass the
// well-formedness gate. Prints `modelled <part name>` for
// each part it modelled. Prints the first problem and exits 1; exits 2 on bad usage.
//
// For each story part that holds drawings it prints `drawings <part name>: N modelled,
// M retained`: N drawings became run content of the model (with the typed drawing of
// a markup-compatibility choice), M stand only in XML the model keeps as read. Chart
// parts reached from the stories are read into the chart model and printed as
// `modelled <part name>` too; charts are only read, so nothing is written back.
// Driven over the corpus by tests/python/test_model_roundtrip.py.
//
// The parts are found through relationships: the main part from the package's
// office-document relationship, the stories from the main part's relationships. Each
// model adds one row to kModelledParts.
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "chart/chart_space.h"
#include "core/result.h"
#include "opc/opc_error.h"
#include "opc/package.h"
#include "opc/package_reader.h"
#include "opc/package_writer.h"
#include "opc/relationship_set.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/body/paragraph.h"
#include "oxml/body/run.h"
#include "oxml/content_control/content_control.h"
#include "oxml/drawing/drawing.h"
#include "oxml/header_footer/header_footer_part.h"
#include "oxml/header_footer/header_footer_part_writer.h"
#include "oxml/notes/notes_part.h"
#include "oxml/notes/notes_part_writer.h"
#include "oxml/table/table.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"
#include "xml/well_formedness.h"

namespace {

using namespace tavro;

// ---- Drawings: those the model reached, against those the part holds.

// The drawings of the model: w:drawing run content, the typed choice of a kept
// mc:AlternateContent, and the drawings of text-box paragraphs inside them. Walks an
// explicit stack, so nesting costs no native stack.
class DrawingCounter {
 public:
  void add(const oxml::CT_P& p) { todo_.push_back(&p); }
  void add(const oxml::CT_Tbl& t) { todo_.push_back(&t); }
  void add(const oxml::CT_Sdt& s) { todo_.push_back(&s); }

  size_t count() {
    while (!todo_.empty()) {
      const Item item = todo_.back();
      todo_.pop_back();
      std::visit([this](const auto* node) { visit(*node); }, item);
    }
    return count_;
  }

 private:
  using Item = std::variant<const oxml::CT_P*, const oxml::CT_Tbl*, const oxml::CT_Sdt*, const oxml::CT_R*>;

  void drawing(const oxml::CT_Drawing& d) {
    ++count_;
    if (d.anchor && d.anchor->shape)
      for (const auto& p : d.anchor->shape->text) todo_.push_back(&*p);
  }
  void visit(const oxml::CT_R& r) {
    for (const oxml::RunContent& c : r.content)
      if (const auto* d = std::get_if<oxml::Drawing>(&c)) drawing(d->value);
    for (const oxml::CT_Drawing& d : r.alt_drawings) drawing(d);
  }
  void visit(const oxml::CT_P& p) {
    for (const oxml::CT_R& r : p.runs) todo_.push_back(&r);
    for (const oxml::ParagraphContentControl& c : p.content_controls) todo_.push_back(&*c.control);
    for (const oxml::ParagraphRevision& rev : p.revisions) {
      if (const auto* runs = std::get_if<oxml::RevisionRuns>(&rev.revision.content))
        for (const oxml::CT_R& r : *runs->runs) todo_.push_back(&r);
      if (rev.revision.content_paragraph) todo_.push_back(&**rev.revision.content_paragraph);
    }
  }
  void visit(const oxml::CT_Tbl& t) {
    for (const oxml::CT_Row& row : t.rows)
      for (const oxml::CT_Tc& cell : row.cells) add_cell(cell);
  }
  void add_cell(const oxml::CT_Tc& cell) {
    for (const oxml::CellItem& item : cell.content) {
      if (const auto* p = std::get_if<oxml::CT_P>(&item)) todo_.push_back(p);
      if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) todo_.push_back(t);
      if (const auto* s = std::get_if<Box<oxml::CT_Sdt>>(&item)) todo_.push_back(&**s);
    }
  }
  void visit(const oxml::CT_Sdt& s) {
    for (const oxml::ControlContent& c : s.content) {
      if (const auto* p = std::get_if<oxml::CT_P>(&c)) todo_.push_back(p);
      if (const auto* t = std::get_if<oxml::CT_Tbl>(&c)) todo_.push_back(t);
      if (const auto* r = std::get_if<oxml::CT_R>(&c)) todo_.push_back(r);
      if (const auto* nested = std::get_if<Box<oxml::CT_Sdt>>(&c)) todo_.push_back(&**nested);
      if (const auto* row = std::get_if<oxml::CT_Row>(&c))
        for (const oxml::CT_Tc& cell : row->cells) add_cell(cell);
      if (const auto* cell = std::get_if<oxml::CT_Tc>(&c)) add_cell(*cell);
    }
  }

  std::vector<Item> todo_;
  size_t count_ = 0;
};

size_t modelled_drawings(const oxml::DocumentBody& doc) {
  DrawingCounter counter;
  for (const oxml::BodyItem& item : doc.body.items) {
    if (const auto* p = std::get_if<oxml::CT_P>(&item)) counter.add(*p);
    if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) counter.add(*t);
    if (const auto* s = std::get_if<oxml::CT_Sdt>(&item)) counter.add(*s);
  }
  return counter.count();
}

size_t modelled_drawings(const oxml::CT_HdrFtr& story) {
  DrawingCounter counter;
  for (const oxml::CT_P& p : story.paragraphs) counter.add(p);
  return counter.count();
}

size_t modelled_drawings(const oxml::NotesPart& notes) {
  DrawingCounter counter;
  for (const oxml::Note& note : notes.notes)
    for (const oxml::CT_P& p : note.paragraphs) counter.add(p);
  return counter.count();
}

// Every element of the part whose local name is `drawing` (w:drawing under the
// prefix the part gives it). The part has just been read, so its XML is sound.
size_t drawings_in_part(std::string_view bytes) {
  xml::Reader reader(bytes);
  size_t n = 0;
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) return n;
    if (ev->is_tag() && xml::local_name(ev->name) == "drawing") ++n;
  }
}

struct RoundTripResult {
  std::string written;
  size_t modelled_drawings = 0;
};
using PartRoundTrip = std::function<Result<RoundTripResult, xml::OxmlError>(std::string_view)>;

// Reads `read` then writes with `write`: the round trip of one model.
template <typename Read, typename Write>
PartRoundTrip through(Read read, Write write) {
  return [read, write](std::string_view bytes) -> Result<RoundTripResult, xml::OxmlError> {
    auto model = read(bytes);
    if (!model) return Err(model.error());
    auto written = write(*model);
    if (!written) return Err(written.error());
    return RoundTripResult{std::move(written).value(), modelled_drawings(*model)};
  };
}

struct ModelledPart {
  std::string_view kind;          // shown in messages
  std::string_view source;        // "package" (the package relationships) or "main"
  std::string_view type_suffix;   // the relationship type ends in it (transitional or strict)
  PartRoundTrip round_trip;
};

const std::vector<ModelledPart>& modelled_parts() {
  static const std::vector<ModelledPart> kModelledParts = {
      {"main document", "package", "/officeDocument",
       through(oxml::read_document_part, oxml::write_document_part)},
      {"header", "main", "/header",
       through(oxml::read_header_footer_part,
               [](const oxml::CT_HdrFtr& h) { return oxml::write_header_footer_part(h, "w:hdr"); })},
      {"footer", "main", "/footer",
       through(oxml::read_header_footer_part,
               [](const oxml::CT_HdrFtr& f) { return oxml::write_header_footer_part(f, "w:ftr"); })},
      {"footnotes", "main", "/footnotes",
       through(oxml::read_notes_part, [](const oxml::NotesPart& n) { return oxml::write_notes_part(n); })},
      {"endnotes", "main", "/endnotes",
       through(oxml::read_notes_part, [](const oxml::NotesPart& n) { return oxml::write_notes_part(n); })},
  };
  return kModelledParts;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

int fail(const std::string& what) {
  std::fprintf(stderr, "model_roundtrip: %s\n", what.c_str());
  return 1;
}

struct Target {
  std::string part;
  const ModelledPart* model;
};

// The internal targets of `set` whose type one of the rows with this source names.
void collect_targets(const opc::RelationshipSet& set, std::string_view source_part, std::string_view source,
                     std::vector<Target>& out) {
  for (const opc::Relationship& rel : set.relationships) {
    if (rel.target_mode && *rel.target_mode == "External") continue;
    for (const ModelledPart& row : modelled_parts()) {
      if (row.source != source || !ends_with(rel.rel_type, row.type_suffix)) continue;
      std::string part = opc::resolve_relationship_target(source_part, rel.target);
      bool seen = false;
      for (const Target& t : out) seen = seen || t.part == part;
      if (!seen) out.push_back({std::move(part), &row});
    }
  }
}

// The chart parts `set` reaches, each once.
void collect_chart_targets(const opc::RelationshipSet& set, std::string_view source_part,
                           std::vector<std::string>& out) {
  for (const opc::Relationship& rel : set.relationships) {
    if (rel.target_mode && *rel.target_mode == "External") continue;
    if (!ends_with(rel.rel_type, "/chart")) continue;
    std::string part = opc::resolve_relationship_target(source_part, rel.target);
    bool seen = false;
    for (const std::string& p : out) seen = seen || p == part;
    if (!seen) out.push_back(std::move(part));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: model_roundtrip IN OUT\n");
    return 2;
  }
  auto package = opc::read_package_from_path(argv[1]);
  if (!package) return fail(std::string("reading ") + argv[1] + ": " + opc::error_text(package.error()));

  std::vector<Target> targets;
  collect_targets(package->package_relationships, "/", "package", targets);
  std::string main_part;
  for (const Target& t : targets) {
    if (t.model->source == "package") main_part = t.part;
  }
  if (!main_part.empty()) {
    if (const opc::RelationshipSet* rels = opc::part_relationships(*package, main_part))
      collect_targets(*rels, main_part, "main", targets);
  }

  std::vector<std::string> charts;
  for (const Target& t : targets) {
    auto entry = opc::find_part_entry(package->parts, t.part);
    if (!entry) continue;  // a dangling relationship: nothing to model
    std::string name(entry->name);
    auto result = t.model->round_trip(entry->bytes);
    if (!result) return fail(std::string(t.model->kind) + " " + name + ": " + xml::error_text(result.error()));
    if (auto gate = xml::check_xml_well_formed(result->written); !gate)
      return fail(std::string(t.model->kind) + " " + name + " is not well-formed: " + xml::error_text(gate.error()));
    const size_t in_part = drawings_in_part(entry->bytes);
    if (in_part > 0 || result->modelled_drawings > 0) {
      const size_t kept = in_part > result->modelled_drawings ? in_part - result->modelled_drawings : 0;
      std::printf("drawings %s: %zu modelled, %zu retained\n", name.c_str(), result->modelled_drawings, kept);
    }
    if (const opc::RelationshipSet* rels = opc::part_relationships(*package, name))
      collect_chart_targets(*rels, name, charts);
    opc::put_part(*package, name, std::move(result->written));
    std::printf("modelled %s\n", name.c_str());
  }
  for (const std::string& chart : charts) {
    auto entry = opc::find_part_entry(package->parts, chart);
    if (!entry) continue;
    std::string name(entry->name);
    if (auto space = chart::read_chart_space_part(entry->bytes); !space)
      return fail("chart " + name + ": " + chart::error_text(space.error()));
    std::printf("modelled %s\n", name.c_str());
  }

  std::string out;
  if (auto w = opc::write_package_to_zip_bytes(*package, out); !w)
    return fail("writing: " + opc::error_text(w.error()));
  std::FILE* f = std::fopen(argv[2], "wb");
  if (f == nullptr) return fail(std::string("cannot write ") + argv[2]);
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) return fail(std::string("cannot write ") + argv[2]);
  return 0;
}
