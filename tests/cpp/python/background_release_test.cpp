// Tests of src/python/background_release.cpp.
#include "python/background_release.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace tavro::python {
namespace {

using std::chrono::milliseconds;

// Each release holds its memory until the test lets it go: the caller of hand_on does
// not wait for its own release, the next hand_on returns only once the release before
// it has returned its memory, releases never overlap, and wait() returns once the last
// is done.
TEST(BackgroundReleaseTest, OneReleaseInFlightAndEachDoneBeforeTheNextStarts) {
  BackgroundRelease releases;
  std::atomic<int> gate{0};  // releases below this number may finish
  std::atomic<int> running{0};
  std::atomic<int> done{0};
  std::atomic<bool> overlapped{false};
  for (int i = 0; i < 3; ++i) {
    releases.hand_on([&, i] {
      if (running.fetch_add(1) != 0) overlapped = true;
      auto* memory = new std::vector<char>(size_t{1} << 20, 'x');
      while (gate.load() <= i) std::this_thread::sleep_for(milliseconds(1));
      delete memory;
      running.fetch_sub(1);
      done.fetch_add(1);
    });
    EXPECT_EQ(done.load(), i);  // the one before is done, this one still holds its memory
    gate = i + 1;
  }
  releases.wait();
  EXPECT_EQ(done.load(), 3);
  EXPECT_FALSE(overlapped.load());
  releases.wait();  // nothing in flight: returns at once
}

// The destructor waits for the release in flight, as the process's exit does.
TEST(BackgroundReleaseTest, DestructionWaitsForTheReleaseInFlight) {
  std::atomic<bool> done{false};
  {
    BackgroundRelease releases;
    releases.hand_on([&] {
      std::this_thread::sleep_for(milliseconds(30));
      done = true;
    });
  }
  EXPECT_TRUE(done.load());
}

}  // namespace
}  // namespace tavro::python
