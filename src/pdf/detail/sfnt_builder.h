// Writes an OpenType file from whole tables: the table directory sorted by tag, each
// table padded to four bytes, the checksums and the head table's checksum adjustment.
// Tested through tests/cpp/pdf/truetype_subset_test.cpp.
#ifndef TAVRO_PDF_DETAIL_SFNT_BUILDER_H_
#define TAVRO_PDF_DETAIL_SFNT_BUILDER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavro::pdf::detail {

void put_u16(std::string& out, uint16_t value);
void put_u32(std::string& out, uint32_t value);
void set_u16(std::string& out, size_t offset, uint16_t value);
void set_u32(std::string& out, size_t offset, uint32_t value);

// `tables` are (tag, bytes); `version` is 0x00010000 for TrueType outlines.
std::string build_sfnt(uint32_t version, std::vector<std::pair<uint32_t, std::string>> tables);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_SFNT_BUILDER_H_
