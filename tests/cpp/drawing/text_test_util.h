// Test helpers of the DrawingML text tests: a text body read, written back and read
// again, and the outcome of the single-element readers as text.
#ifndef TAVRO_TESTS_DRAWING_TEXT_TEST_UTIL_H_
#define TAVRO_TESTS_DRAWING_TEXT_TEST_UTIL_H_

#include <string>
#include <string_view>

namespace tavro::drawing::testing {

// The c:txPr written from what read_text_body gives for `xml`, or "error: " and the
// read error, or "write error: " and the write error. A write that does not read back
// into an equal model fails the calling test.
std::string text_body_round_trip(std::string_view xml);

// The same for one paragraph: `paragraph_xml` inside a bare text body; gives the
// written a:p alone.
std::string paragraph_round_trip(std::string_view paragraph_xml);

}  // namespace tavro::drawing::testing

#endif  // TAVRO_TESTS_DRAWING_TEXT_TEST_UTIL_H_
