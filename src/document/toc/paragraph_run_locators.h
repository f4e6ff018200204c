// collect_paragraph_run_locators: every run of a paragraph model, in document order,
// with the locator that the scans of the serialized part give the same run, so that
// positions found in the XML (where a table-of-contents result starts, where its end
// marker stands) can be compared with runs of the model.
// Tested by tests/cpp/document/toc/paragraph_run_locators_test.cpp.
//
// The runs are the paragraph's projected runs: its own and its hyperlinks' runs, and the
// runs of tracked insertions, moves to and inline content controls where those stand;
// deleted text takes no part. The model holds a complex field that the reader paired
// up as one run, while the XML has one run per field character and instruction piece:
// such a run takes the ordinal of its first XML run and moves the ordinal on by all of
// them, so that the direct runs after it keep the XML's ordinals. A run inside a
// wrapper takes the ordinal of the next direct run, kind kWrapperRun, container 0 and
// an occurrence counting the wrapped runs at that ordinal; the XML's wrapper slot is
// not known to the model, so a wrapped run compares with a wrapped XML position by
// ordinal and occurrence alone.
//
// Linear in the paragraph's runs and the bytes of its paired complex fields.
//
//   for (const TocRunLocator& r : collect_paragraph_run_locators(paragraph))
//     if (!toc_locator_before(r.locator, scope.result_start_locator)) inside(*r.run);
#ifndef TAVRO_DOCUMENT_TOC_PARAGRAPH_RUN_LOCATORS_H_
#define TAVRO_DOCUMENT_TOC_PARAGRAPH_RUN_LOCATORS_H_

#include <vector>

#include "document/toc/story_element_tracking.h"
#include "oxml/body/paragraph.h"

namespace tavro::document {

struct TocRunLocator {
  StoryRunLocator locator;
  const oxml::CT_R* run = nullptr;  // into the paragraph: valid while it is not changed
};

// Run ordinal, then container kind and container, then occurrence.
bool toc_locator_before(const StoryRunLocator& a, const StoryRunLocator& b);

std::vector<TocRunLocator> collect_paragraph_run_locators(const oxml::CT_P& paragraph);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TOC_PARAGRAPH_RUN_LOCATORS_H_
