// FontFileCache: the process-wide cache of installed font files' bytes, so that a face
// loaded again (by another document, or after its context was reset) costs no read.
// Tested by tests/cpp/text/font/font_file_cache_test.cpp.
//
// Entries are kept in order of last use and bounded by count and by estimated size
// (file length + path length + 48); a file whose entry alone would exceed the byte
// bound is read every time and never kept. Bytes handed out stay valid after their
// entry is evicted. One mutex guards the cache, held through the file read of a miss,
// so two threads missing the same file read it once.
#ifndef TAVRO_TEXT_FONT_FONT_FILE_CACHE_H_
#define TAVRO_TEXT_FONT_FONT_FILE_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>

#include "core/shared_bytes.h"

namespace tavro::text {

inline constexpr size_t kFontFileCacheMaxEntries = 256;
inline constexpr uint64_t kFontFileCacheMaxBytes = uint64_t{128} << 20;
// A font file larger than this is not read at all: no real font comes near it, and the
// bound keeps a hostile file from taking the memory of the process.
inline constexpr uint64_t kMaxFontFileBytes = uint64_t{1} << 30;

class FontFileCache {
 public:
  // The process's cache.
  static FontFileCache& instance();

  // The file's bytes, from the cache or read now; nothing when it cannot be read.
  // The path is made canonical first (links followed), so every path to one file
  // shares one entry; when that fails, the path as given is the key.
  std::optional<SharedBytes> read(const std::string& path);

  // For tests: the number of entries and their estimated bytes; emptying.
  size_t entry_count();
  uint64_t total_bytes();
  void clear();

 private:
  struct Entry {
    std::string path;
    SharedBytes bytes;
    uint64_t size;
  };
  std::mutex mutex_;
  std::list<Entry> entries_;  // least recently used first
  uint64_t total_ = 0;
  bool damaged_ = false;      // set while an update is under way; found set only after a throw
};

}  // namespace tavro::text

#endif  // TAVRO_TEXT_FONT_FONT_FILE_CACHE_H_
