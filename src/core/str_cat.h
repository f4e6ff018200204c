// Concatenating text pieces into one string with a single allocation.
// Tested by tests/cpp/core/str_cat_test.cpp.
//
// Also the way around a false -Wrestrict warning of GCC 12 on chains of
// `"literal" + std::string(...)`, which the warnings-as-errors build would stop on.
//
//   str_cat({"unbound namespace prefix ", prefix}) == "unbound namespace prefix p"
#ifndef TAVRO_CORE_STR_CAT_H_
#define TAVRO_CORE_STR_CAT_H_

#include <initializer_list>
#include <string>
#include <string_view>

namespace tavro {

inline std::string str_cat(std::initializer_list<std::string_view> pieces) {
  size_t size = 0;
  for (std::string_view p : pieces) size += p.size();
  std::string out;
  out.reserve(size);
  for (std::string_view p : pieces) out.append(p);
  return out;
}

}  // namespace tavro

#endif  // TAVRO_CORE_STR_CAT_H_
