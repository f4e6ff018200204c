// Tested by tests/cpp/opc/part_name_test.cpp.
#include "opc/part_name.h"

#include "core/ascii.h"

namespace tavro::opc {

static_assert(std::string_view("\x80") > std::string_view("a"),
              "string_view compares bytes as unsigned");

namespace {

void normalize_into(std::string_view name, std::string& out) {
  // The segment stack is kept as the output itself: each pushed segment is appended
  // behind a "/", and ".." truncates back to the previous "/".
  out.clear();
  out.reserve(name.size() + 1);
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t end = name.find('/', pos);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view seg = name.substr(pos, end - pos);
    if (seg.empty() || seg == ".") {
      // skipped
    } else if (seg == "..") {
      const size_t slash = out.rfind('/');
      if (slash != std::string::npos) out.resize(slash);
    } else {
      out.push_back('/');
      out.append(seg);
    }
    pos = end + 1;
  }
  if (out.empty()) out.push_back('/');
}

}  // namespace

std::string normalize_part_name(std::string_view name) {
  std::string out;
  normalize_into(name, out);
  return out;
}

void assign_part_name_key(std::string_view name, std::string& out) {
  normalize_into(name, out);
  for (char& c : out) c = ascii_lower(c);
}

std::string part_name_key(std::string_view name) {
  std::string out;
  assign_part_name_key(name, out);
  return out;
}

}  // namespace tavro::opc
