// model_roundtrip IN OUT: reads the package in IN, reads every part the model layer
// covers into its model and writes it back through its writer (changed or not), copies
// the other parts, and writes the package to OUT. Every written part must pass the
// well-formedness gate. Prints `modelled <part name>` for
// each part it modelled, then, for each story part, `counted <part name> fields=F
// equations=E retained_equations=R drawings=D retained_drawings=K`: the fields read
// into the model (nested ones included), the equations modelled, the m:oMath and
// m:oMathPara children of paragraphs left retained (the model cannot hold them), the
// drawings that became run content of the model (with the typed drawing of a
// markup-compatibility choice) and those that stand only in XML the model keeps as
// read. Chart parts reached from the stories are read into the chart model and printed
// as `modelled <part name>` too; charts are only read, so nothing is written back. A
// part in the strict vocabulary is copied as read, as the document keeps it, and
// printed as `kept <part name> strict vocabulary`.
// Prints the first problem and exits 1; exits 2 on bad usage.
// Driven over the corpus by tests/python/test_model_roundtrip.py.
//
// The parts are found through relationships: the main part from the package's
// office-document relationship, the stories and the styles, settings, font table,
// numbering, glossary and theme parts from the main part's relationships. Each
// model adds one row to kModelledParts.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "chart/chart_space.h"
#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/theme.h"
#include "drawing/theme_writer.h"
#include "opc/opc_error.h"
#include "opc/package.h"
#include "opc/package_reader.h"
#include "opc/package_writer.h"
#include "opc/relationship_set.h"
#include "oxml/body/document_part.h"
#include "oxml/body/document_part_writer.h"
#include "oxml/field/field.h"
#include "oxml/field/field_assembly.h"
#include "oxml/font_table/font_table.h"
#include "oxml/font_table/font_table_writer.h"
#include "oxml/glossary/glossary.h"
#include "oxml/glossary/glossary_writer.h"
#include "oxml/body/paragraph.h"
#include "oxml/common/strict_vocabulary.h"
#include "oxml/body/run.h"
#include "oxml/content_control/content_control.h"
#include "oxml/drawing/drawing.h"
#include "oxml/header_footer/header_footer_part.h"
#include "oxml/header_footer/header_footer_part_writer.h"
#include "oxml/notes/notes_part.h"
#include "oxml/notes/notes_part_writer.h"
#include "oxml/numbering/numbering.h"
#include "oxml/numbering/numbering_writer.h"
#include "oxml/settings/settings.h"
#include "oxml/settings/settings_writer.h"
#include "oxml/styles/styles.h"
#include "oxml/styles/styles_writer.h"
#include "oxml/table/table.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"
#include "xml/well_formedness.h"

namespace {

using namespace tavro;

// What one story's model holds of fields and equations.
struct StoryCounts {
  size_t fields = 0;
  size_t equations = 0;
  size_t retained_equations = 0;
  size_t drawings = 0;
};

// Whether a retained fragment is an equation: its first element is named oMath or
// oMathPara (the paragraph reader models only those in the OfficeMath namespace).
bool is_equation_fragment(std::string_view xml) {
  xml::Reader reader(xml);
  for (;;) {
    auto ev = reader.next();
    if (!ev || ev->is_eof()) return false;
    if (!ev->is_tag()) continue;
    const std::string_view local = xml::local_name(ev->name);
    return local == "oMath" || local == "oMathPara";
  }
}

void count_field_tree(const oxml::Field& field, StoryCounts& counts) {
  std::vector<const oxml::Field*> stack{&field};
  const auto push = [&](const oxml::FieldArgument& a) {
    if (const auto* nested = std::get_if<Box<oxml::Field>>(&a)) stack.push_back(&**nested);
  };
  while (!stack.empty()) {
    const oxml::Field* f = stack.back();
    stack.pop_back();
    ++counts.fields;
    for (const oxml::FieldArgument& a : f->instruction.arguments) push(a);
    for (const oxml::FieldSwitch& sw : f->instruction.switches)
      if (sw.argument) push(*sw.argument);
  }
}

// Walks the blocks of a story with an explicit stack: tables, cells and content
// controls hold blocks in turn, and text boxes hold paragraphs.
class StoryCounter {
 public:
  using Item = std::variant<const oxml::CT_P*, const oxml::CT_Tbl*, const oxml::CT_Row*, const oxml::CT_Tc*,
                            const oxml::CT_Sdt*, const oxml::CT_R*>;

  void add(Item item) { stack_.push_back(item); }

  StoryCounts run() {
    while (!stack_.empty()) {
      const Item item = stack_.back();
      stack_.pop_back();
      std::visit([this](const auto* node) { visit(*node); }, item);
    }
    return counts_;
  }

 private:
  void drawing(const oxml::CT_Drawing& d) {
    ++counts_.drawings;
    if (d.anchor && d.anchor->shape)
      for (const auto& p : d.anchor->shape->text) add(&*p);
  }
  void visit(const oxml::CT_R& r) {
    if (const oxml::Field* f = oxml::sole_field_of(r)) count_field_tree(*f, counts_);
    for (const oxml::RunContent& c : r.content)
      if (const auto* d = std::get_if<oxml::Drawing>(&c)) drawing(*d->value);
    for (const oxml::CT_Drawing& d : r.alt_drawings) drawing(d);
  }
  void visit(const oxml::CT_P& p) {
    for (const oxml::CT_R& r : p.runs) add(&r);
    for (const oxml::ParagraphRevision& rev : p.revisions) {
      if (const auto* runs = std::get_if<oxml::RevisionRuns>(&rev.revision.content))
        for (const oxml::CT_R& r : *runs->runs) add(&r);
      if (rev.revision.content_paragraph) add(&**rev.revision.content_paragraph);
    }
    counts_.equations += p.equations.size();
    size_t equation_fragments = 0;
    for (const oxml::ParagraphFragment& f : p.extra_xml) equation_fragments += is_equation_fragment(f.xml);
    counts_.retained_equations += equation_fragments - p.equations.size();
    for (const oxml::ParagraphContentControl& c : p.content_controls) add(&*c.control);
  }
  void visit(const oxml::CT_Tbl& t) {
    for (const oxml::CT_Row& r : t.rows) add(&r);
    for (const oxml::TableContentControl& c : t.content_controls) add(&*c.control);
  }
  void visit(const oxml::CT_Row& r) {
    for (const oxml::CT_Tc& c : r.cells) add(&c);
    for (const oxml::TableContentControl& c : r.content_controls) add(&*c.control);
  }
  void visit(const oxml::CT_Tc& c) {
    for (const oxml::CellItem& item : c.content)
      std::visit([this](const auto& x) { add_value(x); }, item);
  }
  void visit(const oxml::CT_Sdt& s) {
    for (const oxml::ControlContent& item : s.content)
      std::visit([this](const auto& x) { add_value(x); }, item);
  }

  void add_value(const oxml::CT_P& p) { add(&p); }
  void add_value(const oxml::CT_Tbl& t) { add(&t); }
  void add_value(const oxml::CT_Row& r) { add(&r); }
  void add_value(const oxml::CT_Tc& c) { add(&c); }
  void add_value(const Box<oxml::CT_Sdt>& s) { add(&*s); }
  void add_value(const oxml::CT_R& r) { add(&r); }
  void add_value(const oxml::RawXml&) {}

  std::vector<Item> stack_;
  StoryCounts counts_;
};

StoryCounts count_story(const oxml::DocumentBody& d) {
  StoryCounter counter;
  for (const oxml::BodyItem& item : d.body.items) {
    if (const auto* p = std::get_if<oxml::CT_P>(&item)) counter.add(p);
    if (const auto* t = std::get_if<oxml::CT_Tbl>(&item)) counter.add(t);
    if (const auto* s = oxml::body_item_control(item)) counter.add(s);
  }
  return counter.run();
}

StoryCounts count_story(const oxml::CT_HdrFtr& h) {
  StoryCounter counter;
  for (const oxml::CT_P& p : h.paragraphs) counter.add(&p);
  for (const oxml::StoryBlock& b : h.blocks) {
    if (const auto* t = std::get_if<oxml::CT_Tbl>(&b.content)) counter.add(t);
    if (const auto* s = std::get_if<oxml::CT_Sdt>(&b.content)) counter.add(s);
  }
  return counter.run();
}

StoryCounts count_story(const oxml::NotesPart& n) {
  StoryCounter counter;
  for (const oxml::Note& note : n.notes)
    for (const oxml::CT_P& p : note.paragraphs) counter.add(&p);
  return counter.run();
}

// Parts that are not stories hold none of what is counted.
template <typename Part>
std::optional<StoryCounts> count_story(const Part&) {
  return std::nullopt;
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

struct RoundTripped {
  std::string bytes;
  std::optional<StoryCounts> counts;  // for story parts
};

// The round trip of one part, or the text of the first error (each model's readers
// and writers have their own error type).
using PartRoundTrip = std::function<Result<RoundTripped, std::string>(std::string_view)>;

// Reads `read` then writes with `write`: the round trip of one model, and what it held.
template <typename Read, typename Write>
PartRoundTrip through(Read read, Write write) {
  return [read, write](std::string_view bytes) -> Result<RoundTripped, std::string> {
    auto model = read(bytes);
    if (!model) return Err(error_text(model.error()));
    auto written = write(*model);
    if (!written) return Err(error_text(written.error()));
    return RoundTripped{std::move(*written), count_story(*model)};
  };
}

// Saving writes a font table only when its model changed; an unchanged one keeps the
// bytes it was read from. The writer still runs (it gates its own output), and what it
// wrote must read again.
Result<RoundTripped, std::string> font_table_round_trip(std::string_view bytes) {
  auto fonts = oxml::read_font_table_part(bytes);
  if (!fonts) return Err(error_text(fonts.error()));
  auto written = oxml::write_font_table_part(*fonts);
  if (!written) return Err(error_text(written.error()));
  if (auto again = oxml::read_font_table_part(*written); !again) return Err(error_text(again.error()));
  return RoundTripped{std::string(bytes), std::nullopt};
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
       through(oxml::read_document_part, [](const oxml::DocumentBody& b) { return oxml::write_document_part(b); })},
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
      {"styles", "main", "/styles", through(oxml::read_styles_part, oxml::write_styles_part)},
      {"settings", "main", "/settings", through(oxml::read_settings_part, oxml::write_settings_part)},
      {"font table", "main", "/fontTable", font_table_round_trip},
      {"numbering", "main", "/numbering", through(oxml::read_numbering_part, oxml::write_numbering_part)},
      {"glossary", "main", "/glossaryDocument",
       through(oxml::read_glossary_document_part, oxml::write_glossary_document_part)},
      {"theme", "main", "/theme", through(drawing::read_theme_part, drawing::write_theme_part)},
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
    if (oxml::is_strict_vocabulary_part(entry->bytes)) {
      // No reader models the strict vocabulary; the document keeps such a part as read.
      std::printf("kept %s strict vocabulary\n", name.c_str());
      continue;
    }
    auto written = t.model->round_trip(entry->bytes);
    if (!written) return fail(std::string(t.model->kind) + " " + name + ": " + written.error());
    if (auto gate = xml::check_xml_well_formed(written->bytes); !gate)
      return fail(std::string(t.model->kind) + " " + name + " is not well-formed: " + xml::error_text(gate.error()));
    if (const opc::RelationshipSet* rels = opc::part_relationships(*package, name))
      collect_chart_targets(*rels, name, charts);
    const size_t drawings_in_source = written->counts ? drawings_in_part(entry->bytes) : 0;
    opc::put_part(*package, name, std::move(written->bytes));
    std::printf("modelled %s\n", name.c_str());
    if (const std::optional<StoryCounts>& c = written->counts) {
      const size_t retained_drawings = drawings_in_source > c->drawings ? drawings_in_source - c->drawings : 0;
      std::printf("counted %s fields=%zu equations=%zu retained_equations=%zu drawings=%zu retained_drawings=%zu\n",
                  name.c_str(), c->fields, c->equations, c->retained_equations, c->drawings, retained_drawings);
    }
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
