// walk_deflate: follows a raw DEFLATE stream block by block, decoding every symbol but
// writing nothing, and says where its final block starts and ends; make_joinable then
// lets another stream follow it.
// Tested by tests/cpp/opc/deflate_walk_test.cpp.
//
// The writer cuts a large entry into blocks that libdeflate compresses independently;
// to join them into one stream it needs the bit at which each block's final header
// starts (to clear its final flag) and the bit at which its data ends (to bring the
// joint to a byte boundary). The walk holds every stream to zlib's rules, so a joined
// stream is one that zlib, and the reader, decode.
//
// The reader does not use it to vouch for libdeflate's inflate: libdeflate decodes some
// malformed streams that zlib refuses (symbols 286, 287, 30 and 31, more length or
// distance codes than DEFLATE allows, a code-length repeat running past the lengths a
// block declares, the unused codeword of a one-symbol code, a match under an empty
// distance code), and a walk costs about as much as libdeflate itself (measured on an
// 11.9 MB document body: zlib 36 M instructions, libdeflate 18.5 M, the walk 24 M). The
// reader keeps libdeflate's result only where it is the entry's declared size and
// CRC-32, and lets zlib read every other stream (opc/zip_reader.cpp).
//
// The walk is conservative: every stream it accepts is one zlib decodes, in full, to
// `output_size` bytes; a stream zlib decodes may still be refused (a code zlib allows
// but this walk does not expect). Time: linear in the stream; memory: two decoding
// tables on the stack.
//
//   if (auto layout = walk_deflate(stream)) clear_bit(stream, layout->final_header_bit);
#ifndef TAVRO_OPC_DETAIL_DEFLATE_WALK_H_
#define TAVRO_OPC_DETAIL_DEFLATE_WALK_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavro::opc::detail {

struct DeflateLayout {
  uint64_t final_header_bit = 0;  // bit offset (from bit 0 of byte 0) of the final block's first header bit
  uint64_t end_bit = 0;           // bit offset just past the final block
  uint64_t output_size = 0;       // bytes the stream decodes to
};

// Nothing when zlib would refuse the stream (or the walk cannot vouch for it), when it
// ends before its final block does, or when it would decode to more than `max_output`
// bytes. Bytes after the final block are not looked at.
[[nodiscard]] std::optional<DeflateLayout> walk_deflate(std::string_view stream,
                                                        uint64_t max_output = UINT64_MAX);

// Bytes make_joinable may add after the stream's last byte.
inline constexpr size_t kJoinSlack = 5;

// Makes the stream `bytes` (whose layout walk_deflate gave) one that another stream can
// follow from its next byte: clears the final block's flag and ends the data with an
// empty stored block (three zero bits, zeros to the byte boundary, LEN 0, NLEN 0xFFFF).
// `bytes` must have room for kJoinSlack bytes after the stream. Returns the new size.
size_t make_joinable(unsigned char* bytes, const DeflateLayout& layout);

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_DEFLATE_WALK_H_
