// The read, write, read-again check that the fragment reader tests share: what a
// reader gives for some XML is written back, and the written bytes must read into an
// equal model.
#ifndef TAVRO_TESTS_SUPPORT_ROUND_TRIP_H_
#define TAVRO_TESTS_SUPPORT_ROUND_TRIP_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "xml/writer.h"

namespace tavro::testing {

// The bytes that `write(model, writer)` gives for the model `read(xml)` returns, or
// "error: " and the read error, or "write error: " and the write error. `read` takes
// a std::string_view and returns a Result; `write` returns a Result. A write that
// does not read back into an equal model fails the calling test.
//
//   EXPECT_EQ(read_write_read(xml, read_effect_list, write_effect_list), want);
template <class Read, class Write>
std::string read_write_read(std::string_view xml, Read&& read, Write&& write) {
  auto model = read(xml);
  if (!model) return "error: " + model.error().to_string();
  std::string out;
  xml::Writer writer(out);
  auto written = write(*model, writer);
  if (!written) return "write error: " + written.error().to_string();
  auto again = read(std::string_view(out));
  EXPECT_TRUE(again.ok() && *again == *model) << out;
  return out;
}

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_SUPPORT_ROUND_TRIP_H_
