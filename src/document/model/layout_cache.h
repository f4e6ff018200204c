// LayoutCache: a mutex-guarded slot for a layout computed from a document, filled and
// cleared by the layout engine. The document only owns it.
// Tested by tests/cpp/document/model/word_document_test.cpp.
//
// A copy starts empty: documents are cloned for saving and edits, and a layout belongs
// to the content it was computed from, never to a clone that may change.
#ifndef TAVRO_DOCUMENT_MODEL_LAYOUT_CACHE_H_
#define TAVRO_DOCUMENT_MODEL_LAYOUT_CACHE_H_

#include <memory>
#include <mutex>

namespace tavro::document {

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

  // Caches hold derived data: two documents never differ by their caches.
  friend bool operator==(const LayoutCache&, const LayoutCache&) { return true; }

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const void> cached_;
};

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MODEL_LAYOUT_CACHE_H_
