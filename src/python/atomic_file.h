// Replacing a file as a whole: the new contents go into a fresh file beside the
// target, which is flushed to disk and then renamed over the target, so that the
// target holds either its old contents or all of the new ones, never a part.
// Tested by tests/cpp/python/atomic_file_test.cpp.
//
// The fresh file is created in the target's directory (a rename is atomic only within
// one file system) with mode 0666 before the umask, or with the mode of the file it
// replaces; a symbolic link as target is followed, so the file it names is replaced
// and the link stays. On any failure, the writer's own included, the fresh file is
// removed and the target is untouched. Killed outright (a signal such as SIGXFSZ
// left at its default), the process leaves the target intact as well, with the
// fresh file behind it.
//
//   TAVRO_TRY(write_file_atomically(path, [&](opc::ZipSink& sink) {
//     return opc::write_package(package, sink);
//   }));
#ifndef TAVRO_PYTHON_ATOMIC_FILE_H_
#define TAVRO_PYTHON_ATOMIC_FILE_H_

#include <functional>
#include <string_view>

#include "core/result.h"
#include "opc/opc_error.h"
#include "opc/zip_writer.h"

namespace tavro::python {

using FileContentWriter = std::function<Result<void, opc::OpcError>(opc::ZipSink&)>;

// Errors: Io NulInPath for a path holding a NUL byte; Io Os when the fresh file
// cannot be created (a missing directory: nothing is created), written, flushed or
// renamed; and whatever `write` returns.
[[nodiscard]] Result<void, opc::OpcError> write_file_atomically(std::string_view path, const FileContentWriter& write);

}  // namespace tavro::python

#endif  // TAVRO_PYTHON_ATOMIC_FILE_H_
