// Decoding of ZIP entry names stored in code page 437, the encoding of names written
// without the UTF-8 flag by older tools.
// Tested by tests/cpp/opc/zip_reader_test.cpp.
#ifndef TAVRO_OPC_DETAIL_CP437_H_
#define TAVRO_OPC_DETAIL_CP437_H_

#include <string>
#include <string_view>

namespace tavro::opc::detail {

// The UTF-8 form of `bytes` read as code page 437: bytes below 0x80 as ASCII, the
// upper half through the code page's table. Linear; never fails.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_CP437_H_
