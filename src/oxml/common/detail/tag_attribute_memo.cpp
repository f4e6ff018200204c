// Tested by tests/cpp/oxml/common/tag_attribute_memo_test.cpp.
#include "oxml/common/detail/tag_attribute_memo.h"

#include <algorithm>

namespace tavro::oxml::detail {

TagAttributeMemo& TagAttributeMemo::for_thread() {
  static thread_local TagAttributeMemo memo;
  return memo;
}

void TagAttributeMemo::Recording::store(TagAttributeMemo& memo) const {
  if (is_off()) return;
  if (!fits_) {
    memo.forget();
    return;
  }
  memo.bytes_.assign(tag_);
  memo.hit_.count_ = count_;
  memo.hit_.declares_ = declares_;
  std::copy_n(spans_.begin(), count_, memo.hit_.spans_.begin());
  memo.held_ = true;
}

}  // namespace tavro::oxml::detail
