// Tested by tests/cpp/python/background_release_test.cpp.
#include "python/background_release.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

namespace tavro::python {

namespace {

void wait_at_exit() { BackgroundRelease::instance().wait(); }

}  // namespace

BackgroundRelease& BackgroundRelease::instance() {
  // Leaked on purpose: a static destroyed at exit would race the handler below, and the
  // handler, registered after every static the release could reach was made, runs first.
  static BackgroundRelease* const releases = [] {
    auto* made = new BackgroundRelease();
    std::atexit(&wait_at_exit);
    return made;
  }();
  return *releases;
}

void BackgroundRelease::join_locked() {
  if (!thread_.joinable()) return;
  if (owner_ != static_cast<long>(::getpid())) {
    // A forked child holds a copy of a thread that is not there: it is let go unjoined.
    // The handle is moved into storage that is never destroyed, since destroying a
    // joinable one ends the process.
    new std::thread(std::move(thread_));
    return;
  }
  thread_.join();
}

void BackgroundRelease::hand_on(std::function<void()> release) {
  std::lock_guard<std::mutex> lock(mutex_);
  join_locked();
  // Held here as well as by the thread, so that it is still at hand to run here if no
  // thread can be started.
  auto job = std::make_shared<std::function<void()>>(std::move(release));
  try {
    thread_ = std::thread([job] { (*job)(); });
    owner_ = static_cast<long>(::getpid());
  } catch (const std::system_error&) {
    (*job)();
  }
}

void BackgroundRelease::wait() {
  std::lock_guard<std::mutex> lock(mutex_);
  join_locked();
}

}  // namespace tavro::python
