// FileHandle: an open file descriptor that is closed when the handle goes away, so
// every path out of a read or a write closes the file it was given.
// Tested by tests/cpp/opc/package_reader_test.cpp.
#ifndef TAVRO_OPC_FILE_HANDLE_H_
#define TAVRO_OPC_FILE_HANDLE_H_

#include <string_view>

#include "core/result.h"
#include "opc/io_error.h"

namespace tavro::opc {

class FileHandle {
 public:
  // Opens an existing file for reading only. Fails with IoError Os (errno of the
  // system call) or NulInPath for a path that holds a NUL byte.
  [[nodiscard]] static Result<FileHandle, IoError> open_for_reading(std::string_view path);
  // Creates or truncates a file for writing (mode 0666 before the umask). Same errors.
  [[nodiscard]] static Result<FileHandle, IoError> create_for_writing(std::string_view path);

  explicit FileHandle(int fd) : fd_(fd) {}  // takes ownership of `fd`
  FileHandle(FileHandle&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace tavro::opc

#endif  // TAVRO_OPC_FILE_HANDLE_H_
