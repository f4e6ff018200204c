// Growing a byte buffer to a size chosen by the caller, in a buffer of that very
// capacity, for the ZIP reader's and writer's output buffers.
// Tested through tests/cpp/opc/zip_reader_test.cpp and tests/cpp/opc/zip_writer_test.cpp.
#ifndef TAVRO_OPC_DETAIL_EXACT_GROWTH_H_
#define TAVRO_OPC_DETAIL_EXACT_GROWTH_H_

#include <cstddef>
#include <string>

namespace tavro::opc::detail {

// Grows `out` to `size` bytes (at least its size), keeping its first `used`. std::string's
// own growth gives at least twice the old capacity, so a buffer grown in steps to the
// size of a large entry would end up to twice as large as asked; this one ends with the
// capacity asked for. The old buffer is freed once its bytes are copied, so the step
// costs what a std::string growth costs: both buffers for the time of the copy.
inline void grow_exactly(std::string& out, size_t used, size_t size) {
  std::string bigger;
  bigger.reserve(size);
  bigger.append(out.data(), used);
  bigger.resize(size);
  out.swap(bigger);
}

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_EXACT_GROWTH_H_
