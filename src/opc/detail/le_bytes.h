// Little-endian field access for the ZIP records.
// Tested through tests/cpp/opc/zip_reader_test.cpp and tests/cpp/opc/zip_writer_test.cpp.
#ifndef TAVRO_OPC_DETAIL_LE_BYTES_H_
#define TAVRO_OPC_DETAIL_LE_BYTES_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tavro::opc::detail {

// Callers check that `at` plus the field's width lies inside `b`.
inline uint16_t le16(std::string_view b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}
inline uint32_t le32(std::string_view b, size_t at) {
  return static_cast<uint32_t>(le16(b, at)) | static_cast<uint32_t>(le16(b, at + 2)) << 16;
}
inline uint64_t le64(std::string_view b, size_t at) {
  return static_cast<uint64_t>(le32(b, at)) | static_cast<uint64_t>(le32(b, at + 4)) << 32;
}

inline void put_le16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
inline void put_le32(std::string& out, uint32_t v) {
  put_le16(out, static_cast<uint16_t>(v & 0xFFFF));
  put_le16(out, static_cast<uint16_t>(v >> 16));
}
inline void put_le64(std::string& out, uint64_t v) {
  put_le32(out, static_cast<uint32_t>(v & 0xFFFFFFFF));
  put_le32(out, static_cast<uint32_t>(v >> 32));
}

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_LE_BYTES_H_
