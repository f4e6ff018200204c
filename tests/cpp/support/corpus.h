// Where the real-document corpus is, for every test, tool and benchmark that reads it.
// The corpus lives beside the repository (../shared/corpus) and a clone alone does not
// have it, so each check that needs it asks here and skips with the one message below
// instead of failing on an empty list or throwing on a missing directory.
//
//   TEST(Reader, ReadsTheCorpus) {
//     TAVRO_SKIP_WITHOUT_CORPUS();
//     for (const auto& f : testing::corpus_documents()) ...
//   }
#ifndef TAVRO_TESTS_SUPPORT_CORPUS_H_
#define TAVRO_TESTS_SUPPORT_CORPUS_H_

#include <filesystem>
#include <optional>
#include <string>

namespace tavro::testing {

// The directory the build was configured with (CMake cache variable TAVRO_CORPUS_DIR).
std::filesystem::path configured_corpus_dir();

// That directory when it exists, or nothing.
std::optional<std::filesystem::path> corpus_dir();

// "needs the shared document corpus, not found at <dir> (configure -DTAVRO_CORPUS_DIR=...)"
std::string corpus_missing_message();

}  // namespace tavro::testing

// Ends the current GoogleTest test as skipped when the corpus is absent. A macro
// because GTEST_SKIP returns from the function it stands in.
#define TAVRO_SKIP_WITHOUT_CORPUS()                                                   \
  do {                                                                                \
    if (!::tavro::testing::corpus_dir()) GTEST_SKIP() << ::tavro::testing::corpus_missing_message(); \
  } while (0)

#endif  // TAVRO_TESTS_SUPPORT_CORPUS_H_
