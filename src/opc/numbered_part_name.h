// Numbered part names (image1.png, image2.png, ... in /word/media): one allocation
// step over an allocator that the document layer builds from the existing names.
// Tested by tests/cpp/opc/numbered_part_name_test.cpp.
//
//   NumberedPartNameAllocator a{"/word/media", "image", {1, 2}, 1};
//   allocate_numbered_part_name(a, "png") == "/word/media/image3.png"  // next_number 4
#ifndef TAVRO_OPC_NUMBERED_PART_NAME_H_
#define TAVRO_OPC_NUMBERED_PART_NAME_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace tavro::opc {

struct NumberedPartNameAllocator {
  std::string directory;            // absolute, no trailing "/", or "/" for the root
  std::string prefix;               // the stem before the number
  std::set<uint64_t> used_numbers;  // numbers taken in that directory with that stem
  uint64_t next_number = 1;         // the first number to try
};

// The first free number from next_number on (wrapping from the largest 64-bit value
// to 1), marked used, formatted as directory + "/" + prefix + n + "." + extension.
// Linear in the run of used numbers it skips.
std::string allocate_numbered_part_name(NumberedPartNameAllocator& allocator, std::string_view extension);

}  // namespace tavro::opc

#endif  // TAVRO_OPC_NUMBERED_PART_NAME_H_
