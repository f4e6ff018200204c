// Tested by tests/cpp/opc/package_reader_test.cpp.
#include "opc/file_handle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tavro::opc {

namespace {

// Both factories open through open_path; the descriptor then belongs to one FileHandle at a time,
// and -1 marks a handle with nothing to close.
Result<FileHandle, IoError> open_path(std::string_view path, int flags) {
  if (path.find('\0') != std::string_view::npos) return Err(IoError{IoErrorKind::NulInPath});
  // A string_view need not end in NUL, but open() reads up to one.
  const std::string terminated(path);
  int fd;
  do {
    fd = ::open(terminated.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Err(IoError{IoErrorKind::Os, {}, errno});
  return FileHandle(fd);
}

}  // namespace

Result<FileHandle, IoError> FileHandle::open_for_reading(std::string_view path) {
  return open_path(path, O_RDONLY);
}

Result<FileHandle, IoError> FileHandle::create_for_writing(std::string_view path) {
  return open_path(path, O_WRONLY | O_CREAT | O_TRUNC);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    // Without the self check, this would close the descriptor being kept.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    // Otherwise both destructors would close the same descriptor.
    other.fd_ = -1;
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace tavro::opc
