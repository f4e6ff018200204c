// Inflater: one raw-DEFLATE inflate state and an input buffer for file sources, kept
// across the entries one thread reads (inflateReset is far cheaper than inflateInit).
// Tested through tests/cpp/opc/zip_reader_test.cpp.
#ifndef TAVRO_OPC_DETAIL_INFLATER_H_
#define TAVRO_OPC_DETAIL_INFLATER_H_

#include <zlib.h>

#include <cstring>
#include <string>

namespace tavro::opc::detail {

class Inflater {
 public:
  Inflater() { std::memset(&z, 0, sizeof z); }
  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // False when zlib cannot allocate its state.
  bool start() {
    if (!ready) {
      ready = inflateInit2(&z, -MAX_WBITS) == Z_OK;
      return ready;
    }
    return inflateReset(&z) == Z_OK;
  }

  z_stream z;
  bool ready = false;
  std::string input;  // file sources only
};

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_INFLATER_H_
