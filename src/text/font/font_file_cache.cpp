// Tested by tests/cpp/text/font/font_file_cache_test.cpp.
#include "text/font/font_file_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace tavro::text {

namespace {

std::string canonical(const std::string& path) {
  // With a null buffer, realpath allocates its result with malloc, so the holder must release it
  // with free, not delete.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : path;
}

std::optional<SharedBytes> read_whole_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<SharedBytes> out;
  // The size is checked before the buffer is allocated, so an oversized file costs no memory;
  // directories and other non-regular files give nothing.
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= kMaxFontFileBytes) {
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      // 0 here means the file shrank after fstat; the partly filled buffer is then dropped, not
      // returned.
      if (n <= 0) {
        ok = false;
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (ok) out = SharedBytes(std::move(bytes));
  }
  ::close(fd);
  return out;
}

}  // namespace

FontFileCache& FontFileCache::instance() {
  static FontFileCache* cache = new FontFileCache();  // never destroyed: used until exit
  return *cache;
}

std::optional<SharedBytes> FontFileCache::read(const std::string& path) {
  const std::string key = canonical(path);
  std::lock_guard<std::mutex> lock(mutex_);
  // A throw in an earlier call may have left entries_ and total_ disagreeing, so both start again
  // from empty.
  if (damaged_) {
    entries_.clear();
    total_ = 0;
    damaged_ = false;
  }
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->path == key) {
      // Relinks the node at the most recently used end without copying it, so back() is the entry
      // just found.
      entries_.splice(entries_.end(), entries_, it);
      return entries_.back().bytes;
    }
  }
  damaged_ = true;  // cleared below; left set only if something throws meanwhile
  std::optional<SharedBytes> bytes = read_whole_file(key);
  if (!bytes) {
    damaged_ = false;
    return std::nullopt;
  }
  uint64_t size = bytes->size();
  // Tests before adding, so the sum saturates instead of wrapping to a small size that would pass
  // the bound below.
  size = size > UINT64_MAX - key.size() - 48 ? UINT64_MAX : size + key.size() + 48;
  if (size > kFontFileCacheMaxBytes) {
    damaged_ = false;
    return bytes;
  }
  // Evicts from the least recently used end until both bounds hold: with 100 MiB held, a 40 MiB
  // entry needs at least 12 MiB freed. The check above ensures the new entry fits once the list is
  // empty.
  while (entries_.size() >= kFontFileCacheMaxEntries ||
         (!entries_.empty() && total_ + size > kFontFileCacheMaxBytes)) {
    total_ -= std::min(total_, entries_.front().size);
    entries_.pop_front();
  }
  entries_.push_back(Entry{key, *bytes, size});
  total_ += size;
  damaged_ = false;
  return bytes;
}

size_t FontFileCache::entry_count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return entries_.size();
}

uint64_t FontFileCache::total_bytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return total_;
}

void FontFileCache::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  total_ = 0;
  damaged_ = false;
}

}  // namespace tavro::text
