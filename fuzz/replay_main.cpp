// Runs one fuzz target over files and directories of inputs, for builds without
// libFuzzer: every committed seed and minimised crasher is replayed by ctest.
//   fuzz_replay TARGET PATH...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "fuzz_replay_targets.h"

namespace {

using tavro::fuzzing::ReplayTarget;

// Loads the whole file into memory before the target sees it. False means only that the file could
// not be opened; whatever the target returns is ignored.
bool run_file(const ReplayTarget& target, const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", p.c_str());
    return false;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return true;
}

const ReplayTarget* find_target(std::string_view name) {
  for (const ReplayTarget& target : tavro::fuzzing::kReplayTargets)
    if (target.name == name) return &target;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const ReplayTarget* target = argc > 1 ? find_target(argv[1]) : nullptr;
  if (target == nullptr) {
    std::fprintf(stderr, "usage: fuzz_replay TARGET PATH...\ntargets:");
    for (const ReplayTarget& t : tavro::fuzzing::kReplayTargets)
      std::fprintf(stderr, " %.*s", static_cast<int>(t.name.size()), t.name.data());
    std::fprintf(stderr, "\n");
    return 2;
  }
  size_t count = 0;
  bool ok = true;
  for (int i = 2; i < argc; ++i) {
    std::filesystem::path arg(argv[i]);
    std::error_code ec;
    // The error_code overload does not throw, so a missing path counts as no directory and falls
    // through to run_file, which reports it and clears ok.
    if (std::filesystem::is_directory(arg, ec)) {
      std::vector<std::filesystem::path> files;
      for (const auto& e : std::filesystem::recursive_directory_iterator(arg))
        if (e.is_regular_file()) files.push_back(e.path());
      // Directory iteration order is unspecified; sorting makes replays of the same tree run in
      // the same order.
      std::sort(files.begin(), files.end());
      // The &= does not short-circuit, so files after an unreadable one still run and the failure
      // sticks until the exit code. The count rises for unreadable files too.
      for (const auto& f : files) ok &= run_file(*target, f), ++count;
    } else {
      ok &= run_file(*target, arg), ++count;
    }
  }
  // An empty input is always worth a run.
  target->run(nullptr, 0);
  std::printf("replayed %zu inputs\n", count);
  return ok ? 0 : 1;
}
