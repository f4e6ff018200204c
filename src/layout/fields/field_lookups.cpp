// Tested by tests/cpp/layout/fields/field_lookups_test.cpp.
#include "layout/fields/field_lookups.h"

#include <utility>

#include "layout/fields/body_paragraph_order.h"

namespace tavro::layout {

// Lists the paragraphs once for both lookups: the targets read the list first, and only then is it
// moved into the bookmark index, which keeps it.
FieldLookups build_field_lookups(const LayoutInput& input) {
  std::vector<const oxml::CT_P*> paragraphs = list_body_paragraphs(input.body);
  FieldLookups lookups;
  lookups.targets = collect_pageref_targets(paragraphs, input.revision_markup);
  lookups.bookmarks = BookmarkIndex(std::move(paragraphs), input.revision_markup);
  return lookups;
}

}  // namespace tavro::layout
