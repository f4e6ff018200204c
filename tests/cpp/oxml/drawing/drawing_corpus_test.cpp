// Corpus check of the run-level drawing readers and writer (src/oxml/drawing/) and of
// the DrawingML shape properties they type (src/drawing/): every w:drawing of every
// story part of the real-document corpus reads; written back and read again it gives
// the same model, and a second write gives the same bytes. The shape properties of
// each drawing are counted as modelled (typed, and the same after a write and a read)
// or retained (kept only in the captured XML).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/shape_properties_writer.h"
#include "oxml/drawing/drawing.h"
#include "oxml/drawing/drawing_writer.h"
#include "core/str_cat.h"
#include "support/corpus_parts.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace drawing_corpus_test {

Result<CT_Drawing, xml::OxmlError> read_drawing_bytes(std::string_view bytes, const WordPrefixScope& parent) {
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, reader.next());
    if (ev.is_eof()) return Err(xml::OxmlError::missing_element("w:drawing"));
    if (!ev.is_start()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, parent));
    return read_drawing(reader, scope);
  }
}

std::string write(const CT_Drawing& d) {
  std::string out;
  xml::Writer w(out);
  auto r = write_drawing(w, d, std::nullopt);
  return r ? out : str_cat({"error: ", r.error().to_string()});
}

// The typed shape properties written and read again equal themselves.
bool shape_properties_round_trip(const drawing::ShapeProperties& sp) {
  std::string out;
  xml::Writer w(out);
  if (!drawing::write_shape_properties(sp, "a:spPr", w)) return false;
  auto again = drawing::read_shape_properties(out);
  return again.ok() && *again == sp;
}

TEST(DrawingCorpus, EveryDrawingOfEveryStoryRoundTrips) {
  const std::vector<tavro::testing::CorpusPart>& parts = testing::corpus_parts();
  if (parts.empty()) GTEST_SKIP() << "no corpus at " << TAVRO_CORPUS_DIR;
  std::vector<std::string> failures;
  size_t drawings = 0, children = 0, modelled = 0, retained = 0;
  for (const tavro::testing::CorpusPart& part : parts) {
    testing::walk_containers(
        part, {"drawing"}, failures,
        [&](std::string_view, const std::string& where, const std::string& bytes, const WordPrefixScope& parent) {
          ++drawings;
          auto d = read_drawing_bytes(bytes, parent);
          if (!d) {
            failures.push_back(str_cat({where, ": ", d.error().to_string()}));
            return;
          }
          const std::string first = write(*d);
          auto again = read_drawing_bytes(first, parent);
          if (!again || !(*again == *d)) {
            failures.push_back(str_cat({where, ": the model changed after a write and a read"}));
            return;
          }
          if (write(*again) != first) failures.push_back(str_cat({where, ": a second write gave other bytes"}));
          const auto count = [&](const std::optional<drawing::ShapeProperties>& sp, const auto& raw) {
            ++children;
            const bool has_sp = raw && raw->find("spPr") != std::string::npos;
            if (sp && shape_properties_round_trip(*sp)) {
              ++modelled;
            } else if (has_sp) {
              ++retained;
            }
          };
          if (d->inline_) count(d->inline_->shape_properties, d->inline_->raw_xml);
          if (d->anchor) count(d->anchor->shape_properties, d->anchor->raw_xml);
        });
  }
  for (const std::string& f : failures) ADD_FAILURE() << f;
  std::cout << "drawings: " << drawings << " (" << children << " inline or anchored); shape properties modelled: "
            << modelled << ", retained: " << retained << "\n";
  RecordProperty("drawings", static_cast<int>(drawings));
  RecordProperty("shape_properties_modelled", static_cast<int>(modelled));
  RecordProperty("shape_properties_retained", static_cast<int>(retained));
}

}  // namespace drawing_corpus_test
}  // namespace tavro::oxml
