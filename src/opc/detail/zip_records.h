// The record signatures and compression methods the ZIP reader and writer share.
// Tested through tests/cpp/opc/zip_reader_test.cpp and tests/cpp/opc/zip_writer_test.cpp.
#ifndef TAVRO_OPC_DETAIL_ZIP_RECORDS_H_
#define TAVRO_OPC_DETAIL_ZIP_RECORDS_H_

#include <cstdint>

namespace tavro::opc::detail {

inline constexpr uint32_t kLocalSig = 0x04034b50;
inline constexpr uint32_t kCentralSig = 0x02014b50;
inline constexpr uint32_t kEndSig = 0x06054b50;
inline constexpr uint32_t kZip64EndSig = 0x06064b50;
inline constexpr uint32_t kZip64LocatorSig = 0x07064b50;
inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflate = 8;

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_ZIP_RECORDS_H_
