// Tested by tests/cpp/opc/numbered_part_name_test.cpp.
#include "opc/numbered_part_name.h"

#include <limits>

namespace tavro::opc {

namespace {

uint64_t successor(uint64_t n) { return n == std::numeric_limits<uint64_t>::max() ? 1 : n + 1; }

}  // namespace

std::string allocate_numbered_part_name(NumberedPartNameAllocator& allocator, std::string_view extension) {
  uint64_t n = allocator.next_number;
  // Each step either finds a free number or passes a used one, so the loop ends
  // after at most used_numbers.size() + 1 steps.
  while (allocator.used_numbers.contains(n)) {
    n = successor(n);
    allocator.next_number = n;
  }
  allocator.used_numbers.insert(n);
  allocator.next_number = successor(n);
  std::string name = allocator.directory;
  if (name != "/") name.push_back('/');
  name += allocator.prefix;
  name += std::to_string(n);
  name.push_back('.');
  name.append(extension);
  return name;
}

}  // namespace tavro::opc
