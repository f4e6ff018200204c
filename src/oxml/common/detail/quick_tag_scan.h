// The quick scan of a start tag: one tight pass that recognises the common tag, whose
// attributes are all well formed, distinct, not namespace declarations and named with
// printable ASCII bytes, and records them for the memo. Tested by
// tests/cpp/oxml/common/quick_tag_scan_test.cpp.
//
// Every start tag the model readers meet is read for its scope, and that reading is the
// check of the tag's attributes (malformed or repeated ones fail it). Nearly every tag
// declares nothing, so its scope is its parent's; what is left is the check. The quick
// scan makes it without building an attribute or an error per step. It says yes only
// where the attribute iterator (xml::Attributes with the duplicate check) would read the
// same attributes without fault; anything it does not recognise (a name byte that is
// not printable ASCII, a name starting with "xmlns", a fault of any kind, a tag past
// the memo's limits) gets no, and the exact reading then decides, with its own
// errors in their own order.
//
//   TagAttributeMemo::Recording recording(tag);
//   if (scan_plain_tag(tag, recording)) recording.store(memo);  // declares nothing
#ifndef TAVRO_OXML_COMMON_DETAIL_QUICK_TAG_SCAN_H_
#define TAVRO_OXML_COMMON_DETAIL_QUICK_TAG_SCAN_H_

#include <string_view>

#include "oxml/common/detail/tag_attribute_memo.h"
#include "oxml/common/detail/thread_scope.h"

namespace tavro::oxml::detail {

// Names the switch of the quick scan, whose flag the thread's memo holds.
struct QuickTagScan {
  static bool& thread_off_flag() { return TagAttributeMemo::for_thread().quick_scan_off_; }
};

// While one lives, every tag's scope is read by the exact attribute walk (for the checks
// that compare the two ways).
using QuickTagScanOff = ThreadScopeOff<QuickTagScan>;

// True when `tag` (the raw content of a start or empty-element tag) is plain as above;
// its attributes are then in `recording`, marked plain. False says nothing about the
// tag, and leaves `recording` to be thrown away. Linear in the tag.
bool scan_plain_tag(std::string_view tag, TagAttributeMemo::Recording& recording);

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_QUICK_TAG_SCAN_H_
