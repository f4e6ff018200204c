// Inflater: the decompressor states one thread keeps across the entries it reads (setting
// one up costs more than inflating a small part): a raw-DEFLATE zlib state with an input
// buffer for file sources, and a libdeflate decompressor for whole entries in memory.
// Tested through tests/cpp/opc/zip_reader_test.cpp.
#ifndef TAVRO_OPC_DETAIL_INFLATER_H_
#define TAVRO_OPC_DETAIL_INFLATER_H_

#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <string>

namespace tavro::opc::detail {

class Inflater {
 public:
  Inflater() { std::memset(&z, 0, sizeof z); }
  ~Inflater() {
    if (ready) inflateEnd(&z);
    libdeflate_free_decompressor(whole_);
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

  // The whole-buffer decompressor, made on first use; null when it cannot be allocated.
  libdeflate_decompressor* whole() {
    if (whole_ == nullptr) whole_ = libdeflate_alloc_decompressor();
    return whole_;
  }

  z_stream z;
  bool ready = false;
  std::string input;  // file sources only

 private:
  libdeflate_decompressor* whole_ = nullptr;
};

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_INFLATER_H_
