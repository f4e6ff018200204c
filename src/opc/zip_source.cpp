// Tested by tests/cpp/opc/zip_reader_test.cpp.
#include "opc/zip_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavro::opc {

// Serves exact-length reads at absolute offsets, from memory or a regular file: a call fills all
// `n` bytes or returns an errno value.
Result<void, int> MemoryZipSource::read_at(uint64_t offset, char* dst, size_t n) {
  // Subtracting after the first test cannot wrap, as `offset + n` could: of 10 bytes, offset 8
  // leaves 2, so n = 3 gives EIO.
  if (offset > bytes_.size() || n > bytes_.size() - offset) return Err(EIO);
  if (n != 0) std::memcpy(dst, bytes_.data() + offset, n);
  return Ok{};
}

Result<FileZipSource, int> FileZipSource::open(FileHandle file) {
  struct stat st;
  if (::fstat(file.fd(), &st) != 0) return Err(errno);
  // st_size is a dependable byte count only for regular files.
  if (!S_ISREG(st.st_mode)) return Err(EINVAL);
  return FileZipSource(std::move(file), static_cast<uint64_t>(st.st_size));
}

Result<void, int> FileZipSource::read_at(uint64_t offset, char* dst, size_t n) {
  // pread may return less than asked; on failure `dst` may be partly filled.
  while (n > 0) {
    const ssize_t got = ::pread(file_.fd(), dst, n, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Err(errno);
    }
    if (got == 0) return Err(EIO);  // the file got shorter than it was
    dst += got;
    n -= static_cast<size_t>(got);
    offset += static_cast<uint64_t>(got);
  }
  return Ok{};
}

}  // namespace tavro::opc
