// Tested by tests/cpp/python/atomic_file_test.cpp.
#include "python/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/str_cat.h"
#include "opc/file_handle.h"

namespace tavro::python {
namespace {

// Attempts at a fresh name before giving up: names collide only with another
// writer's leftovers or a concurrent save of the same file.
constexpr int kMaxNameAttempts = 100;

opc::OpcError os_error(int error) { return opc::OpcError(opc::IoError{opc::IoErrorKind::Os, {}, error}); }

// The file a path designates: a symbolic link is followed, so that replacing the file
// does not replace the link. A dangling link, or one that cannot be resolved, is
// replaced itself.
std::string resolved_target(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::unique_ptr<char, decltype(&::free)> resolved(::realpath(path.c_str(), nullptr), &::free);
  return resolved ? std::string(resolved.get()) : path;
}

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A name in the target's directory that no file has yet, made from the target's name,
// the process id, a counter and the clock.
std::string fresh_name(const std::string& target) {
  static std::atomic<uint64_t> counter{0};
  size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  uint64_t tick = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%ld.%llu.%llx.tmp", static_cast<long>(::getpid()),
                static_cast<unsigned long long>(counter.fetch_add(1)), static_cast<unsigned long long>(tick));
  return str_cat({dir, ".", base, suffix});
}

// Removes the fresh file unless the rename has taken it over.
class FreshFile {
 public:
  explicit FreshFile(std::string name) : name_(std::move(name)) {}
  ~FreshFile() {
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  FreshFile(const FreshFile&) = delete;
  FreshFile& operator=(const FreshFile&) = delete;
  const std::string& name() const { return name_; }
  void keep() { name_.clear(); }

 private:
  std::string name_;
};

// The descriptor of the fresh file, or minus the error number.
int create_fresh(const std::string& target, std::string& name) {
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    name = fresh_name(target);
    int fd;
    do {
      fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -errno;
  }
  return -EEXIST;
}

// 0, or the error number of the failed flush.
int sync(int fd) {
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

// Makes the rename itself durable; a file system that cannot sync a directory still
// has the complete file under one of the two names, so a failure here is not reported.
void sync_directory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<void, opc::OpcError> write_file_atomically(std::string_view path, const FileContentWriter& write) {
  if (path.find('\0') != std::string_view::npos) return Err(opc::OpcError(opc::IoError{opc::IoErrorKind::NulInPath}));
  const std::string target = resolved_target(std::string(path));

  std::string name;
  int fd = create_fresh(target, name);
  if (fd < 0) return Err(os_error(-fd));
  FreshFile fresh(std::move(name));
  {
    opc::FileHandle file(fd);
    // The replacement keeps the permissions of the file it replaces.
    struct stat existing;
    if (::stat(target.c_str(), &existing) == 0) (void)::fchmod(fd, existing.st_mode & 07777);
    opc::FileZipSink sink(file);
    TAVRO_TRY(write(sink));
    if (int error = sync(fd); error != 0) return Err(os_error(error));
  }
  if (::rename(fresh.name().c_str(), target.c_str()) != 0) return Err(os_error(errno));
  fresh.keep();
  sync_directory(directory_of(target));
  return Ok{};
}

}  // namespace tavro::python
