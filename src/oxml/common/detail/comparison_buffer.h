// The output of the writers' comparison instances: a buffer the comparison of
// documents owns and lends for one call, written through a writer without
// indentation. Tested through the comparison instances, e.g.
// tests/cpp/oxml/field/field_comparison_writer_test.cpp.
//
//   return detail::write_to_comparison_buffer(out, [&](xml::Writer& w) { return write_x(w, x); });
#ifndef TAVRO_OXML_COMMON_DETAIL_COMPARISON_BUFFER_H_
#define TAVRO_OXML_COMMON_DETAIL_COMPARISON_BUFFER_H_

#include <string>
#include <type_traits>

#include "core/result.h"
#include "oxml/common/detail/oxml_errors.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml::detail {

// Runs `write` (returning nothing or a Result<void, OxmlError>) over an unindented
// writer appending to `out`. Its first error is returned; a character XML does not
// allow, which the writer leaves out, fails the call as it fails a save.
template <typename Write>
[[nodiscard]] Result<void, xml::OxmlError> write_to_comparison_buffer(std::string& out, Write write) {
  xml::Writer writer(out);
  if constexpr (std::is_void_v<decltype(write(writer))>) {
    write(writer);
  } else {
    TAVRO_TRY(write(writer));
  }
  return detail::refuse_forbidden_character(writer);
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_COMMON_DETAIL_COMPARISON_BUFFER_H_
