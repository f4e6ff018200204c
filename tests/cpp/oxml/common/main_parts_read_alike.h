// The check that a shortcut of the body's reading changes nothing over the corpus: every
// corpus main part reads to the same model, or fails the same way, with the shortcut and
// while an `Off` guard of it lives. Shared by the tests of the attribute memo, the quick
// tag scan and the one reading of a start tag (tests/cpp/oxml/common).
#ifndef TAVRO_TESTS_OXML_COMMON_MAIN_PARTS_READ_ALIKE_H_
#define TAVRO_TESTS_OXML_COMMON_MAIN_PARTS_READ_ALIKE_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

#include "oxml/body/document_part.h"
#include "support/read_with_and_without.h"

namespace tavro::testing {

template <class Off>
void expect_main_parts_read_alike() {
  const size_t compared = expect_reads_alike<Off>(
      "word/document.xml", [](std::string_view bytes) { return oxml::read_document_part(bytes); },
      [](const oxml::DocumentBody& with, const oxml::DocumentBody& without) { EXPECT_TRUE(with == without); });
  EXPECT_GT(compared, 0u);
}

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_OXML_COMMON_MAIN_PARTS_READ_ALIKE_H_
