// Tested by tests/cpp/oxml/numbering/level_property_memo_test.cpp.
#include "oxml/numbering/detail/level_property_memo.h"

namespace tavro::oxml::detail {
namespace {

// Holds one current memo pointer and one off switch per thread. The outermost scope creates the
// memo and publishes it; scopes nested in it, or opened while the switch is on, do nothing.
thread_local LevelPropertyMemo* current_level_memo = nullptr;
thread_local bool level_memo_off = false;

}  // namespace

LevelPropertyMemo* current_level_property_memo() { return current_level_memo; }

LevelPropertyMemoScope::LevelPropertyMemoScope() {
  if (current_level_memo != nullptr || level_memo_off) return;
  memo_ = std::make_unique<LevelPropertyMemo>();
  current_level_memo = memo_.get();
}

LevelPropertyMemoScope::~LevelPropertyMemoScope() {
  // Only the scope that created the memo withdraws it, so a nested one ending leaves it current.
  if (memo_ != nullptr) current_level_memo = nullptr;
}

LevelPropertyMemoOff::LevelPropertyMemoOff() : was_off_(level_memo_off) { level_memo_off = true; }

LevelPropertyMemoOff::~LevelPropertyMemoOff() { level_memo_off = was_off_; }

}  // namespace tavro::oxml::detail
