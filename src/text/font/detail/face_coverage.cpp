// Tested by tests/cpp/text/font/font_fallback_test.cpp.
#include "text/font/detail/face_coverage.h"

#include <hb.h>
#include <stdlib.h>

#include <climits>
#include <map>
#include <mutex>
#include <string>

#include "text/font/detail/sfnt_reader.h"
#include "text/font/font_file_cache.h"

namespace tavro::text::detail {

namespace {

// Finds the characters a face maps. Bytes held in memory are parsed on each call, while a file
// face goes through a process-wide map under a mutex, keyed by resolved path and face index. A
// failure at any step gives an empty coverage, never a null pointer.
std::shared_ptr<const CharacterCoverage> coverage_of_bytes(std::string_view bytes, uint32_t index) {
  auto coverage = std::make_shared<CharacterCoverage>();
  if (bytes.size() > UINT_MAX) return coverage;  // more than HarfBuzz takes
  std::optional<SfntFace> face = read_sfnt_face(memory_reader(bytes), index, nullptr);
  if (!face || face->units_per_em == 0) return coverage;
  // The blob borrows the bytes without copying them. It and the face are destroyed before the
  // return, so the bytes need to live only for this call.
  hb_blob_t* blob = hb_blob_create_or_fail(bytes.data(), static_cast<unsigned>(bytes.size()),
                                           HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  if (!blob) return coverage;
  hb_face_t* hb_face = hb_face_create(blob, index);
  if (hb_face_get_glyph_count(hb_face) > 0) {
    hb_set_t* set = hb_set_create();
    hb_face_collect_unicodes(hb_face, set);
    // The invalid value starts the iteration; each step then yields one inclusive range, in
    // ascending order.
    hb_codepoint_t first = HB_SET_VALUE_INVALID, last = HB_SET_VALUE_INVALID;
    while (hb_set_next_range(set, &first, &last)) coverage->ranges.emplace_back(first, last);
    hb_set_destroy(set);
  }
  hb_face_destroy(hb_face);
  hb_blob_destroy(blob);
  return coverage;
}

std::string canonical(const std::string& path) {
  // With a null buffer realpath allocates the result, which is freed below. Links to one file thus
  // share a cache entry; a path that does not resolve is used as given.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return path;
  std::string out(resolved);
  ::free(resolved);
  return out;
}

// Reads the whole file, bounded as FontFileCache bounds it, without entering it there.
std::optional<std::string> read_file(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string bytes;
  char chunk[65536];
  size_t n;
  bool ok = true;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // Tested before appending, so the string never grows past the limit; a file of exactly that
    // size is accepted.
    if (bytes.size() + n > kMaxFontFileBytes) {
      ok = false;
      break;
    }
    bytes.append(chunk, n);
  }
  // fread returns 0 both at the end and on an error, and only ferror tells them apart.
  ok = ok && !std::ferror(f);
  std::fclose(f);
  if (!ok) return std::nullopt;
  return bytes;
}

}  // namespace

std::shared_ptr<const CharacterCoverage> compute_face_coverage(const FaceRecord& face) {
  if (!face.is_file()) return coverage_of_bytes(face.bytes.view(), face.face_index);
  static std::mutex mutex;
  // Never deleted, so the map is still there for a call made while the process exits.
  static auto* cache = new std::map<std::pair<std::string, uint32_t>, std::shared_ptr<const CharacterCoverage>>();
  std::pair<std::string, uint32_t> key{canonical(face.path), face.face_index};
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache->find(key);
    if (it != cache->end()) return it->second;
  }
  // The file is read without the lock, so a slow read does not block other threads. Two threads
  // may read the same file; emplace then keeps the first entry.
  std::optional<std::string> bytes = read_file(key.first);
  auto coverage = bytes ? coverage_of_bytes(*bytes, face.face_index) : std::make_shared<const CharacterCoverage>();
  std::lock_guard<std::mutex> lock(mutex);
  // An empty coverage from a failed read is kept too. Nothing is evicted: once the map is full,
  // new faces are just not entered.
  if (cache->size() < kMaxCachedFileCoverages) cache->emplace(std::move(key), coverage);
  return coverage;
}

}  // namespace tavro::text::detail
