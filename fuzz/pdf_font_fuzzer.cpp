// A font file as a document would embed it, written into a PDF: its tables read, its
// glyphs subset in the order text first uses them (TrueType and CFF outlines), and the
// font objects written. Nothing may crash or read out of bounds, and a subset program
// must itself read as a font.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pdf/detail/cff_subset.h"
#include "pdf/detail/font_tables.h"
#include "pdf/detail/truetype_subset.h"
#include "pdf/document_writer.h"

namespace pdf_font_fuzzer {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro;
  using namespace tavro::pdf::detail;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // Glyphs taken from the file's last bytes, so that the fuzzer steers them too.
  std::vector<uint16_t> glyphs = {0};
  for (size_t i = 0; i + 1 < size && i < 16; i += 2) {
    glyphs.push_back(static_cast<uint16_t>(data[size - 1 - i] | (data[size - 2 - i] << 8)));
  }
  for (uint32_t face_index = 0; face_index < 3; ++face_index) {
    const auto face = FontTables::parse(bytes, face_index);
    if (!face) continue;
    (void)face->metrics();
    for (const uint16_t g : glyphs) (void)face->advance(g);
    if (const auto program = subset_truetype(*face, glyphs)) {
      if (!FontTables::parse(*program, 0)) std::abort();
    }
    (void)subset_cff(face->table(tag("CFF ")), glyphs);
  }

  text::PlainText t;
  t.glyph_ids = glyphs;
  t.advances.assign(glyphs.size(), 5.0);
  t.text = "Hello fuzz";
  t.x = 10;
  t.baseline = 20;
  t.size = 12;
  const std::vector<text::PageItem> items = {t};
  pdf::PdfInput input;
  input.pages.push_back({items, 100, 100});
  input.fonts.push_back({"Fuzz", SharedBytes(bytes), 0, 0, false, false});
  const std::string file = pdf::write_document_pdf(input);
  if (file.size() < 5 || file.compare(file.size() - 5, 5, "%%EOF") != 0) std::abort();
  return 0;
}

}  // namespace pdf_font_fuzzer
