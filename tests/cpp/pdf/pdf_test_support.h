// Helpers of the PDF writer's tests: the outside checkers (qpdf and the poppler
// tools, used only when installed), reading objects and streams back out of a file,
// and text items shaped with the built-in faces.
#ifndef TAVRO_TESTS_CPP_PDF_PDF_TEST_SUPPORT_H_
#define TAVRO_TESTS_CPP_PDF_PDF_TEST_SUPPORT_H_

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "text/font/builtin_fonts.h"
#include "text/font/font_context.h"
#include "text/font/shaping_cache.h"
#include "text/page_item.h"

namespace pdf_test_support {

inline bool have_tool(const char* name) {
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The command's standard output (standard error joined to it); `status` gets its exit code.
inline std::string run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int rc = pclose(pipe);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

inline std::string write_temp(const std::string& bytes, const std::string& name) {
  const std::string path = ::testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

inline std::string inflate(std::string_view data) {
  z_stream z{};
  inflateInit(&z);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char buffer[16384];
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = ::inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  return out;
}

// The text of indirect object `number`, from its header to "endobj"; empty when absent.
inline std::string object_text(const std::string& pdf, int number) {
  const std::string header = "\n" + std::to_string(number) + " 0 obj\n";
  const size_t begin = pdf.find(header);
  if (begin == std::string::npos) return {};
  const size_t end = pdf.find("\nendobj\n", begin + 1);
  return pdf.substr(begin + 1, end - begin - 1 + 7);
}

// The data of a stream object (its text as object_text gives it), inflated when asked.
inline std::string stream_data(const std::string& object, bool inflated = true) {
  const size_t begin = object.find(">>\nstream\n");
  const size_t end = object.rfind("\nendstream");
  if (begin == std::string::npos || end == std::string::npos) return {};
  const std::string raw = object.substr(begin + 10, end - begin - 10);
  return inflated ? inflate(raw) : raw;
}

inline tavro::text::FontContext& font_context() {
  static tavro::text::FontContext context(tavro::text::load_builtin_fonts());
  return context;
}

inline tavro::text::FontId font(const char* family, bool bold = false, bool italic = false) {
  auto id = font_context().resolve_font_family(family, bold, italic, false);
  return id ? *id : 0;
}

// Text shaped with `id`, one glyph per character as the built-in Latin faces give it.
inline tavro::text::PlainText plain_text(tavro::text::FontId id, std::string_view text, double x, double y,
                                         double size = 12) {
  tavro::text::PlainText t;
  auto shaped = tavro::text::shape_text_run(font_context(), id, text, size);
  if (shaped) {
    t.glyph_ids = shaped->glyph_ids;
    t.advances = shaped->advances;
  }
  t.text = std::string(text);
  t.x = x;
  t.baseline = y;
  t.size = size;
  t.font = id;
  return t;
}

// The same as a rich text run with one cluster per glyph (for texts of one glyph a
// character).
inline tavro::text::RichText rich_text(tavro::text::FontId id, std::string_view text, double x, double y,
                                       double size = 12) {
  const tavro::text::PlainText p = plain_text(id, text, x, y, size);
  tavro::text::RichText r;
  r.glyph_ids = p.glyph_ids;
  r.x_advances = p.advances;
  r.y_advances.assign(p.glyph_ids.size(), 0);
  r.x_offsets.assign(p.glyph_ids.size(), 0);
  r.y_offsets.assign(p.glyph_ids.size(), 0);
  for (uint32_t i = 0; i < p.glyph_ids.size(); ++i) r.clusters.push_back({i, i + 1, i, i + 1});
  r.text = p.text;
  r.x = x;
  r.baseline = y;
  r.size = size;
  r.font = id;
  return r;
}

}  // namespace pdf_test_support

#endif  // TAVRO_TESTS_CPP_PDF_PDF_TEST_SUPPORT_H_
