// A hint for large buffers that are about to be written through: back them with the
// kernel's 2 MiB pages where it hands those out on request (Linux with transparent huge
// pages in "madvise" mode, the usual default). Tested by tests/cpp/core/huge_pages_test.cpp.
//
// Every 4 KiB page a fresh buffer touches costs a fault, and on a virtual machine a
// fault costs microseconds: the eleven megabytes of a long body, written once into the
// buffer of the save and inflated once at the open, took thousands of them each. The
// hint covers only the whole 2 MiB pages inside the range, so memory beside it is never
// drawn in, and it is only a hint: where the kernel does not take it, nothing changes.
//
//   buffer.reserve(n);
//   advise_huge_pages_for_spare_room(buffer);
#ifndef TAVRO_CORE_HUGE_PAGES_H_
#define TAVRO_CORE_HUGE_PAGES_H_

#include <cstddef>
#include <string>

namespace tavro {

// Asks for 2 MiB pages for the whole such pages within [data, data + size). Ranges
// holding fewer than two are left alone: the fault of a page more or less is not worth
// the call. Never fails; may do nothing.
void advise_huge_pages(void* data, size_t size) noexcept;

// The same for the room a string holds past its bytes, which a reservation just made.
inline void advise_huge_pages_for_spare_room(std::string& s) noexcept {
  advise_huge_pages(s.data() + s.size(), s.capacity() - s.size());
}

}  // namespace tavro

#endif  // TAVRO_CORE_HUGE_PAGES_H_
