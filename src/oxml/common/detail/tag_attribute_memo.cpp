// Tested by tests/cpp/oxml/common/tag_attribute_memo_test.cpp.
#include "oxml/common/detail/tag_attribute_memo.h"

#include <algorithm>

namespace tavro::oxml::detail {

TagAttributeMemo& TagAttributeMemo::for_thread() {
  static constinit thread_local TagAttributeMemo memo;
  return memo;
}

void TagAttributeMemo::Recording::store(TagAttributeMemo& memo) const {
  if (memo.is_off()) return;
  ++memo.stores_;
  if (!fits_) {
    memo.held_ = false;
    return;
  }
  std::copy_n(tag_.data(), tag_.size(), memo.bytes_.begin());
  memo.size_ = tag_.size();
  memo.hit_.count_ = count_;
  memo.hit_.declares_ = declares_;
  memo.hit_.plain_ = plain_;
  std::copy_n(spans_.begin(), count_, memo.hit_.spans_.begin());
  memo.held_ = true;
}

}  // namespace tavro::oxml::detail
