/*
 * Runs write_file_atomically against a temporary directory and checks the returned error, the
 * bytes under the target name and the full list of directory entries. The list matters as much as
 * the bytes, since a leftover working file would show up there. Content comes from a callback that
 * writes to a sink, so a test can make the write fail half-way, and one test does so with a
 * file-size limit in a child process.
 */
#include "python/atomic_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_directory.h"

namespace tavro::python {
namespace atomic_file_test {

using AtomicFileTest = tavro::testing::TempDirectoryTest;

// The bytes are moved into the callback, so it stays valid after the argument is gone. A sink
// error is wrapped as an OpcError and ends the write.
FileContentWriter writing(std::string bytes) {
  return [bytes = std::move(bytes)](opc::ZipSink& sink) -> Result<void, opc::OpcError> {
    auto written = sink.write(bytes);
    if (!written) return Err(opc::OpcError(written.error()));
    return Ok{};
  };
}

// Gives 0 for an error that is not an operating-system I/O error, so comparing the result with an
// errno value also checks the kind.
int os_error_of(const opc::OpcError& e) {
  const auto* io = std::get_if<opc::IoError>(&e.value);
  return io != nullptr && io->kind == opc::IoErrorKind::Os ? io->os_error : 0;
}

TEST_F(AtomicFileTest, ReplacesTheFileAndLeavesNothingBeside) {
  put(path("a.docx"), "old contents");
  ASSERT_TRUE(write_file_atomically(path("a.docx"), writing("new")).ok());
  EXPECT_EQ(get(path("a.docx")), "new");
  EXPECT_EQ(entries(), std::set<std::string>{"a.docx"});

  // A file that did not exist is created.
  ASSERT_TRUE(write_file_atomically(path("b.docx"), writing("fresh")).ok());
  EXPECT_EQ(get(path("b.docx")), "fresh");
}

TEST_F(AtomicFileTest, AFailingWriterLeavesTheOldFileAndRemovesTheFreshOne) {
  put(path("a.docx"), "old contents");
  auto result = write_file_atomically(path("a.docx"), [](opc::ZipSink& sink) -> Result<void, opc::OpcError> {
    (void)sink.write("half of the new");
    return Err(opc::OpcError(opc::IoError{opc::IoErrorKind::Os, {}, ENOSPC}));
  });
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(os_error_of(result.error()), ENOSPC);
  EXPECT_EQ(get(path("a.docx")), "old contents");
  EXPECT_EQ(entries(), std::set<std::string>{"a.docx"});
}

TEST_F(AtomicFileTest, RefusesPathsItCannotWriteWithoutCreatingAnything) {
  auto missing_dir = write_file_atomically(path("no/such/dir/a.docx"), writing("x"));
  ASSERT_FALSE(missing_dir.ok());
  EXPECT_EQ(os_error_of(missing_dir.error()), ENOENT);

  // The explicit length 2 keeps the NUL in the string; built from the bare literal, it would end
  // before the NUL and be empty.
  auto nul = write_file_atomically(std::string(path("a.docx")) + std::string("\0b", 2), writing("x"));
  ASSERT_FALSE(nul.ok());
  const auto* io = std::get_if<opc::IoError>(&nul.error().value);
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->kind, opc::IoErrorKind::NulInPath);
  EXPECT_TRUE(entries().empty());
}

TEST_F(AtomicFileTest, KeepsTheModeOfTheReplacedFileAndFollowsLinks) {
  put(path("a.docx"), "old");
  ASSERT_EQ(::chmod(path("a.docx").c_str(), 0640), 0);
  // The link target is relative, so it resolves within the directory that holds the link.
  ASSERT_EQ(::symlink("a.docx", path("link.docx").c_str()), 0);
  ASSERT_TRUE(write_file_atomically(path("link.docx"), writing("new")).ok());

  struct stat st;
  // lstat examines the link itself, so this fails if the write put a regular file in the link's
  // place.
  ASSERT_EQ(::lstat(path("link.docx").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(path("a.docx").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(get(path("a.docx")), "new");
  EXPECT_EQ(entries(), (std::set<std::string>{"a.docx", "link.docx"}));
}

// A child process whose file-size limit stops the write part-way: with SIGXFSZ
// ignored (as the Python interpreter has it) the write fails and the fresh file goes;
// with the signal's default action the child dies, and the old file is still intact.
TEST_F(AtomicFileTest, AFileSizeLimitMidWriteLeavesTheOldFile) {
  const std::string old_contents(4096, 'o');
  // The ignored case goes first because its check of the directory entries needs a directory
  // without remains; a child killed by the signal has no chance to remove its fresh file.
  for (bool ignore_signal : {true, false}) {
    SCOPED_TRACE(ignore_signal ? "SIGXFSZ ignored" : "SIGXFSZ default");
    put(path("a.docx"), old_contents);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(SIGXFSZ, ignore_signal ? SIG_IGN : SIG_DFL);
      // Set after the fork, so the limit binds the child alone. The 8192 bytes lie well below the
      // 1 MiB being written, so the write has to hit them.
      rlimit limit{8192, 8192};
      // Status 2 tells a failed setup apart from a wrong result (1). _exit leaves without running
      // the exit handlers and stream flushes inherited from the test process.
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
      auto result = write_file_atomically(path("a.docx"), writing(std::string(1 << 20, 'n')));
      ::_exit(!result.ok() && os_error_of(result.error()) == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (ignore_signal) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(entries(), std::set<std::string>{"a.docx"});
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    }
    EXPECT_EQ(get(path("a.docx")), old_contents);
  }
}

}  // namespace atomic_file_test
}  // namespace tavro::python
