/*
 * Turns the corpus path fixed at build time into an optional directory and a message for skipped
 * tests.
 */
#include "support/corpus.h"

#include <system_error>

#include "core/str_cat.h"

namespace tavro::testing {

std::filesystem::path configured_corpus_dir() { return TAVRO_CORPUS_DIR; }

std::optional<std::filesystem::path> corpus_dir() {
  std::filesystem::path dir = configured_corpus_dir();
  std::error_code ec;
  // The overload with an error code returns false instead of throwing when the path is missing or
  // cannot be examined.
  if (!std::filesystem::is_directory(dir, ec)) return std::nullopt;
  return dir;
}

std::string corpus_missing_message() {
  return str_cat({"needs the shared document corpus, not found at ", configured_corpus_dir().string(),
                  " (configure -DTAVRO_CORPUS_DIR=<dir> to point at it)"});
}

}  // namespace tavro::testing
