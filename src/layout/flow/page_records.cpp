// Tested by tests/cpp/layout/flow/page_finishing_test.cpp.
#include "layout/flow/page_records.h"

namespace tavro::layout {

LayoutPageRecord& page_make_mut(SharedPage& page) {
  if (!page) page = std::make_shared<LayoutPageRecord>();
  if (page.use_count() != 1) page = std::make_shared<LayoutPageRecord>(*page);
  // Every page is made by make_shared of a non-const record, and `page` is now its only
  // holder, so writing to it is both defined and invisible to anyone else.
  return const_cast<LayoutPageRecord&>(*page);
}

}  // namespace tavro::layout
