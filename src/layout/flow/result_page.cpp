// Tested by tests/cpp/layout/flow/result_page_test.cpp.
#include "layout/flow/result_page.h"

namespace tavro::layout {

ResultPage::ResultPage(LayoutPageRecord header, std::shared_ptr<const DeferredPageItems> items)
    : lazy_(std::make_shared<Lazy>()) {
  lazy_->header = std::move(header);
  lazy_->items = std::move(items);
}

const SharedPage& ResultPage::made() const {
  Lazy& lazy = *lazy_;
  if (lazy.ready.load(std::memory_order_acquire)) return lazy.record;
  std::lock_guard<std::mutex> hold(lazy.mutex);
  if (!lazy.ready.load(std::memory_order_relaxed)) {
    lazy.record = std::make_shared<LayoutPageRecord>(lazy.items->make());
    // What made it is not needed again; the header stays for header().
    lazy.items.reset();
    lazy.ready.store(true, std::memory_order_release);
  }
  return lazy.record;
}

}  // namespace tavro::layout
