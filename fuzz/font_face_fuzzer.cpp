// A font file as a document would embed it: read into a database, loaded, measured,
// shaped and scored for fallback. Nothing may crash or read out of bounds; a face our
// table reader accepts and HarfBuzz opens must give finite metrics for a finite size.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/font/detail/face_coverage.h"
#include "text/font/detail/sfnt_reader.h"
#include "text/font/font_context.h"
#include "text/font/font_fallback.h"
#include "text/font/shaping_cache.h"

namespace font_face_fuzzer {

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavro::text;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const detail::ByteReader read = detail::memory_reader(bytes);
  const uint32_t faces = detail::sfnt_face_count(read);
  for (uint32_t i = 0; i < faces && i < 4; ++i) (void)detail::read_sfnt_face(read, i, nullptr);

  FontContext context{FontDatabase()};
  context.set_embedded_fonts({{"Doc Font", tavro::SharedBytes(bytes)}});
  for (const FaceRecord& face : context.database().faces()) (void)detail::compute_face_coverage(face);
  auto id = context.resolve_font_family("doc font", false, false, true);
  if (!id) return 0;
  const auto metrics = context.font_metrics_at_size(*id, 12.0);
  if (!metrics || !std::isfinite(metrics->ascent) || !std::isfinite(metrics->descent)) std::abort();
  (void)shape_text_run(context, *id, "Hello \xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xE4\xB8\xAD fi", 12.0);
  (void)resolve_font_for_text(context, "Doc Font", true, false, "abc \xE0\xA4\xA8\xF3\xA0\x80\x80");
  return 0;
}

}  // namespace font_face_fuzzer
