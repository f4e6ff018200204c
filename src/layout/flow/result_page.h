// ResultPage: a page of a layout result, held as its record or as a promise of it. A
// page the output engine kept packed from an earlier pass, which finishing did not
// need to look into, is made whole only when something asks for its items: after a
// one-paragraph edit of a long document, the PDF writer has the content of nearly
// every page under its serial already, so unpacking them all would be most of the
// pass. Whoever asks gets exactly the record an eager pass would have made.
// Tested by tests/cpp/layout/flow/result_page_test.cpp.
//
//   ResultPage page(header, std::make_shared<MyDeferredItems>(...));
//   page.header().width;        // never makes the record
//   page->items;                // made on first use, once, then shared
//
// Every use of the record (->, *, get(), shared(), the conversion to SharedPage) makes
// it; header() and deferred() do not. Thread-safe: a result is shared between threads,
// and two that ask at once get the same record, made once. A record that fails to be
// made (out of memory) is tried again by the next use.
#ifndef TAVRO_LAYOUT_FLOW_RESULT_PAGE_H_
#define TAVRO_LAYOUT_FLOW_RESULT_PAGE_H_

#include <atomic>
#include <memory>
#include <mutex>

#include "layout/flow/page_records.h"

namespace tavro::layout {

// What makes a deferred page's record; called at most once per page that succeeds.
class DeferredPageItems {
 public:
  virtual ~DeferredPageItems() = default;
  virtual LayoutPageRecord make() const = 0;
};

class ResultPage {
 public:
  ResultPage() = default;
  ResultPage(SharedPage page) : page_(std::move(page)) {}  // NOLINT: a record is a page
  // `header`: the page's numbers, label and size, its items empty.
  ResultPage(LayoutPageRecord header, std::shared_ptr<const DeferredPageItems> items);

  const SharedPage& shared() const { return lazy_ ? made() : page_; }
  operator const SharedPage&() const { return shared(); }  // NOLINT: made on the way
  const LayoutPageRecord* get() const { return shared().get(); }
  const LayoutPageRecord* operator->() const { return get(); }
  const LayoutPageRecord& operator*() const { return *get(); }
  explicit operator bool() const { return lazy_ != nullptr || page_ != nullptr; }

  // Whether the record is still to be made.
  bool deferred() const { return lazy_ && !lazy_->ready.load(std::memory_order_acquire); }
  // The record, or while deferred one with everything but the items; null for an empty slot.
  const LayoutPageRecord* header() const {
    if (!lazy_) return page_.get();
    return lazy_->ready.load(std::memory_order_acquire) ? lazy_->record.get() : &lazy_->header;
  }

 private:
  struct Lazy {
    LayoutPageRecord header;
    std::shared_ptr<const DeferredPageItems> items;
    std::mutex mutex;
    std::atomic<bool> ready{false};
    SharedPage record;
  };
  const SharedPage& made() const;

  SharedPage page_;
  std::shared_ptr<Lazy> lazy_;  // shared by copies, so that a page is made once
};

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_FLOW_RESULT_PAGE_H_
