// ZipSource: where the ZIP reader takes archive bytes from, a buffer in memory or an
// open file. A memory source hands out views, so entries are inflated straight from
// the caller's buffer; a file source reads with pread in bounded chunks.
// Tested by tests/cpp/opc/zip_reader_test.cpp.
#ifndef TAVRO_OPC_ZIP_SOURCE_H_
#define TAVRO_OPC_ZIP_SOURCE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "opc/file_handle.h"

namespace tavro::opc {

class ZipSource {
 public:
  virtual ~ZipSource() = default;
  virtual uint64_t size() const = 0;
  // Reads exactly `n` bytes at `offset` (which callers keep inside size()); the
  // error is an errno value (EIO for a file that got shorter).
  [[nodiscard]] virtual Result<void, int> read_at(uint64_t offset, char* dst, size_t n) = 0;
  // All bytes, for sources held in memory.
  virtual std::optional<std::string_view> view() const { return std::nullopt; }
};

// Views `bytes`, which must outlive the source.
class MemoryZipSource final : public ZipSource {
 public:
  explicit MemoryZipSource(std::string_view bytes) : bytes_(bytes) {}
  // A source over a temporary string would view freed memory.
  explicit MemoryZipSource(std::string&&) = delete;
  uint64_t size() const override { return bytes_.size(); }
  Result<void, int> read_at(uint64_t offset, char* dst, size_t n) override;
  std::optional<std::string_view> view() const override { return bytes_; }

 private:
  std::string_view bytes_;
};

// Owns the file; its size is taken once, when the source is made.
class FileZipSource final : public ZipSource {
 public:
  // Fails with the errno of fstat.
  [[nodiscard]] static Result<FileZipSource, int> open(FileHandle file);
  uint64_t size() const override { return size_; }
  Result<void, int> read_at(uint64_t offset, char* dst, size_t n) override;

 private:
  FileZipSource(FileHandle file, uint64_t size) : file_(std::move(file)), size_(size) {}
  FileHandle file_;
  uint64_t size_;
};

}  // namespace tavro::opc

#endif  // TAVRO_OPC_ZIP_SOURCE_H_
