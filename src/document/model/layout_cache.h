// LayoutCache: a mutex-guarded slot for a layout computed from a document, filled and
// cleared by the layout engine; OutputEngineSlot: the mutex-guarded slot of the
// engine that output layouts keep between edits. The document only owns them.
// Tested by tests/cpp/document/model/word_document_test.cpp.
//
// A copy starts empty: documents are cloned for saving and edits, and a layout belongs
// to the content it was computed from, never to a clone that may change.
//
// A layout holds its cache's lock for the whole layout (lock()), so that a second
// request of the same kind waits and then finds the first one's result instead of
// laying the document out again.
#ifndef TAVRO_DOCUMENT_MODEL_LAYOUT_CACHE_H_
#define TAVRO_DOCUMENT_MODEL_LAYOUT_CACHE_H_

#include <memory>
#include <mutex>
#include <utility>

namespace tavro::document {

// The slot of a cache, reachable only while its lock is held.
template <class T>
struct LockedSlot {
  std::unique_lock<std::mutex> lock;
  std::shared_ptr<T>& value;
};

class LayoutCache {
 public:
  LayoutCache() = default;
  LayoutCache(const LayoutCache&) {}
  LayoutCache& operator=(const LayoutCache&) {
    clear();
    return *this;
  }

  // The cached layout, of a type only the layout engine knows; null when empty.
  std::shared_ptr<const void> get() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cached_;
  }
  void set(std::shared_ptr<const void> layout) {
    std::lock_guard<std::mutex> lock(mutex_);
    cached_ = std::move(layout);
  }
  void clear() { set(nullptr); }
  bool empty() const { return get() == nullptr; }

  // Takes the lock (waiting for a layout in progress) and hands out the slot with it.
  LockedSlot<const void> lock() { return {std::unique_lock<std::mutex>(mutex_), cached_}; }

  // Caches hold derived data: two documents never differ by their caches.
  friend bool operator==(const LayoutCache&, const LayoutCache&) { return true; }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const void> cached_;
};

// The output layouts' engine (of a type only the layout engine knows), kept across
// edits: an edit that replaces the document by a working copy carries it over
// (commit_document_edit), so the next output layout reuses what the edit left alone.
// A copy starts without one.
class OutputEngineSlot {
 public:
  OutputEngineSlot() = default;
  OutputEngineSlot(const OutputEngineSlot&) {}
  OutputEngineSlot& operator=(const OutputEngineSlot&) {
    std::lock_guard<std::mutex> lock(mutex_);
    engine_.reset();
    return *this;
  }

  // Taken inside the output cache's lock, never the other way round.
  LockedSlot<void> lock() { return {std::unique_lock<std::mutex>(mutex_), engine_}; }

  // Takes the engine out (the slot is left empty) and puts one in; for moving the
  // engine between documents.
  std::shared_ptr<void> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(engine_, nullptr);
  }
  void put(std::shared_ptr<void> engine) {
    std::lock_guard<std::mutex> lock(mutex_);
    engine_ = std::move(engine);
  }
  bool empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return engine_ == nullptr;
  }

  friend bool operator==(const OutputEngineSlot&, const OutputEngineSlot&) { return true; }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<void> engine_;
};

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MODEL_LAYOUT_CACHE_H_
