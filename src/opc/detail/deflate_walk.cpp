// The walk decodes with canonical Huffman codes as DEFLATE defines them: a direct table
// for the short codes (which cover nearly every symbol) and a count-per-length search
// for the rest, which also tells an unused codeword of an incomplete code. The
// acceptance rules are zlib's: at most 286 length and 30 distance codes in a dynamic
// header, a complete code-length code, no repeat before the first length or past the
// last, an end-of-block code, litlen and distance codes complete unless they hold a
// single code of length 1 (or, for distances, none), no symbols 286 and 287 or 30 and
// 31, no distance reaching before the first byte, LEN equal to the complement of NLEN.
//
// Bits are read little end first from a 64-bit buffer topped up to at least 56 bits
// before every symbol; one length with its distance takes at most 48. Past the end of
// the input the buffer fills with zero bytes, and a stream that consumes any of them
// ends early.
#include "opc/detail/deflate_walk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tavro::opc::detail {

namespace {

constexpr unsigned kMaxCodeLength = 15;
constexpr unsigned kLitLenFastBits = 10;
constexpr unsigned kDistanceFastBits = 8;
constexpr unsigned kCodeLengthFastBits = 7;  // code-length codes are at most 7 bits long
constexpr unsigned kMaxLitLenCodes = 286;
constexpr unsigned kMaxDistanceCodes = 30;
constexpr unsigned kFixedLitLenCodes = 288;
constexpr unsigned kFixedDistanceCodes = 32;
constexpr unsigned kCodeLengthCodes = 19;
constexpr int kEndOfBlock = 256;
constexpr unsigned kLengthSymbols = 29;
// Zero bytes fed past the end before a walk gives up; consuming any is already fatal.
constexpr unsigned kMaxOverrunBytes = 8;

constexpr std::array<uint16_t, kLengthSymbols> kLengthBase = {3,  4,  5,  6,  7,  8,   9,   10,  11, 13,
                                                              15, 17, 19, 23, 27, 31,  35,  43,  51, 59,
                                                              67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, kLengthSymbols> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, kMaxDistanceCodes> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, kMaxDistanceCodes> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,
                                                                   4, 4, 5, 5, 6, 6, 7,  7,  8,  8,
                                                                   9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<uint8_t, kCodeLengthCodes> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                                    11, 4,  12, 3, 13, 2, 14, 1, 15};

class BitReader {
 public:
  explicit BitReader(std::string_view s)
      : begin_(reinterpret_cast<const uint8_t*>(s.data())), p_(begin_), end_(begin_ + s.size()) {}

  // At least 56 bits buffered afterwards. False once so many zero bytes have been fed
  // past the end that the stream cannot be whole (the check costs nothing before the end).
  bool refill() {
    if (end_ - p_ >= 8) [[likely]] {
      uint64_t w;
      std::memcpy(&w, p_, 8);
      if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
      buf_ |= w << count_;
      p_ += (63 - count_) >> 3;
      count_ |= 56;
      return true;
    }
    return refill_at_end();
  }
  bool refill_at_end() {
    while (count_ <= 56) {
      uint64_t b = 0;
      if (p_ < end_) {
        b = *p_++;
      } else {
        ++overrun_;
      }
      buf_ |= b << count_;
      count_ += 8;
    }
    return overrun_ <= kMaxOverrunBytes;
  }
  uint32_t peek(unsigned n) const { return static_cast<uint32_t>(buf_ & ((uint64_t{1} << n) - 1)); }
  void drop(unsigned n) {
    buf_ >>= n;
    count_ -= n;
  }
  uint32_t take(unsigned n) {
    const uint32_t v = peek(n);
    drop(n);
    return v;
  }
  uint64_t bit_position() const { return (static_cast<uint64_t>(p_ - begin_) + overrun_) * 8 - count_; }
  uint64_t size() const { return static_cast<uint64_t>(end_ - begin_); }
  bool past_end() const { return bit_position() > size() * 8; }
  // Continues at byte `at` (at most size()), dropping whatever is buffered.
  void seek_byte(uint64_t at) {
    p_ = begin_ + at;
    buf_ = 0;
    count_ = 0;
    overrun_ = 0;
  }

 private:
  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t buf_ = 0;
  unsigned count_ = 0;    // bits in buf_
  uint64_t overrun_ = 0;  // zero bytes fed past the end
};

enum class CodeKind { CodeLengths, LitLen, Distance };

struct Huffman {
  std::array<uint16_t, 1u << kLitLenFastBits> fast;  // (symbol << 4) | length; 0: longer or unused;
                                                     // the first 1 << fast_bits entries of build()
  std::array<uint16_t, kMaxCodeLength + 1> count;    // codes per length
  std::array<uint16_t, kFixedLitLenCodes> symbol;    // in canonical order
};

unsigned reverse_bits(unsigned code, unsigned length) {
  unsigned r = 0;
  for (unsigned i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
  return r;
}

// zlib's rules for which sets of lengths make a usable code.
bool build(Huffman& h, const uint8_t* lengths, unsigned n, CodeKind kind, unsigned fast_bits) {
  h.count.fill(0);
  for (unsigned i = 0; i < n; ++i) ++h.count[lengths[i]];
  h.count[0] = 0;
  unsigned max = kMaxCodeLength;
  while (max > 0 && h.count[max] == 0) --max;
  int left = 1;
  for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
    left = (left << 1) - h.count[len];
    if (left < 0) return false;  // over-subscribed
  }
  std::fill_n(h.fast.begin(), size_t{1} << fast_bits, uint16_t{0});
  if (max == 0) return kind == CodeKind::Distance;  // every distance is then refused
  if (left > 0 && (kind == CodeKind::CodeLengths || max != 1)) return false;  // incomplete

  std::array<uint16_t, kMaxCodeLength + 2> offset{};
  for (unsigned len = 1; len <= kMaxCodeLength; ++len)
    offset[len + 1] = static_cast<uint16_t>(offset[len] + h.count[len]);
  for (unsigned s = 0; s < n; ++s)
    if (lengths[s] != 0) h.symbol[offset[lengths[s]]++] = static_cast<uint16_t>(s);

  unsigned code = 0;
  unsigned index = 0;
  for (unsigned len = 1; len <= fast_bits; ++len) {
    for (unsigned k = 0; k < h.count[len]; ++k, ++code, ++index) {
      const auto entry = static_cast<uint16_t>(h.symbol[index] << 4 | len);
      for (unsigned i = reverse_bits(code, len); i < (1u << fast_bits); i += 1u << len) h.fast[i] = entry;
    }
    code <<= 1;
  }
  return true;
}

// A codeword longer than the direct table, from the next 15 bits: the canonical search,
// which also finds the codewords an incomplete code leaves unused (0). Takes the bits
// rather than the reader so that the reader never leaves the caller's registers.
[[gnu::noinline]] uint16_t long_entry(const Huffman& h, uint32_t bits) {
  int code = 0;
  int first = 0;
  int index = 0;
  for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
    code |= static_cast<int>((bits >> (len - 1)) & 1u);
    const int c = h.count[len];
    if (code - c < first) return static_cast<uint16_t>(h.symbol[index + (code - first)] << 4 | len);
    index += c;
    first = (first + c) << 1;
    code <<= 1;
  }
  return 0;
}

// The next symbol, or -1 for a codeword the code does not use. `FastBits` is the
// `fast_bits` the table was built with.
template <unsigned FastBits>
[[gnu::always_inline]] inline int decode(const Huffman& h, BitReader& br) {
  uint16_t e = h.fast[br.peek(FastBits)];
  if (e == 0) [[unlikely]] {
    e = long_entry(h, br.peek(kMaxCodeLength));
    if (e == 0) return -1;
  }
  br.drop(e & 15u);
  return e >> 4;
}

struct FixedCodes {
  FixedCodes() {
    std::array<uint8_t, kFixedLitLenCodes> lit{};
    for (unsigned s = 0; s < kFixedLitLenCodes; ++s) lit[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    std::array<uint8_t, kFixedDistanceCodes> dist{};
    dist.fill(5);
    build(litlen, lit.data(), kFixedLitLenCodes, CodeKind::LitLen, kLitLenFastBits);
    build(distance, dist.data(), kFixedDistanceCodes, CodeKind::Distance, kDistanceFastBits);
  }
  Huffman litlen;
  Huffman distance;
};

const FixedCodes& fixed_codes() {
  static const FixedCodes codes;
  return codes;
}

bool read_dynamic_header(BitReader& br, Huffman& litlen, Huffman& distance) {
  br.refill();
  const unsigned nlen = br.take(5) + 257;
  const unsigned ndist = br.take(5) + 1;
  const unsigned ncode = br.take(4) + 4;
  if (nlen > kMaxLitLenCodes || ndist > kMaxDistanceCodes) return false;
  std::array<uint8_t, kCodeLengthCodes> code_lengths{};
  for (unsigned i = 0; i < ncode; ++i) {
    br.refill();
    code_lengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(br.take(3));
  }
  Huffman pre;
  if (!build(pre, code_lengths.data(), kCodeLengthCodes, CodeKind::CodeLengths, kCodeLengthFastBits)) return false;
  std::array<uint8_t, kMaxLitLenCodes + kMaxDistanceCodes> lengths{};
  const unsigned total = nlen + ndist;
  unsigned have = 0;
  while (have < total) {
    if (!br.refill()) return false;
    const int sym = decode<kCodeLengthFastBits>(pre, br);
    if (sym < 0) return false;
    if (sym < 16) {
      lengths[have++] = static_cast<uint8_t>(sym);
      continue;
    }
    uint8_t value = 0;
    unsigned repeat = 0;
    if (sym == 16) {
      if (have == 0) return false;
      value = lengths[have - 1];
      repeat = 3 + br.take(2);
    } else if (sym == 17) {
      repeat = 3 + br.take(3);
    } else {
      repeat = 11 + br.take(7);
    }
    if (repeat > total - have) return false;
    std::memset(lengths.data() + have, value, repeat);
    have += repeat;
  }
  if (lengths[kEndOfBlock] == 0) return false;
  return build(litlen, lengths.data(), nlen, CodeKind::LitLen, kLitLenFastBits) &&
         build(distance, lengths.data() + nlen, ndist, CodeKind::Distance, kDistanceFastBits);
}

// Works on copies of the reader and the count, so that they stay in registers (a write
// through a reference to one could otherwise change the other).
bool walk_block(const Huffman& litlen, const Huffman& distance, BitReader& reader, uint64_t& produced,
                uint64_t max_output) {
  BitReader br = reader;
  uint64_t out = produced;
  bool ok = false;
  for (;;) {
    if (!br.refill()) break;
    const int sym = decode<kLitLenFastBits>(litlen, br);
    if (sym < kEndOfBlock) {
      if (sym < 0 || ++out > max_output) break;
      continue;
    }
    if (sym == kEndOfBlock) {
      ok = true;
      break;
    }
    const auto l = static_cast<unsigned>(sym - kEndOfBlock - 1);
    if (l >= kLengthSymbols) break;
    const uint64_t length = kLengthBase[l] + br.take(kLengthExtra[l]);
    const int d = decode<kDistanceFastBits>(distance, br);
    if (d < 0 || d >= static_cast<int>(kMaxDistanceCodes)) break;
    const uint64_t dist = kDistanceBase[d] + br.take(kDistanceExtra[d]);
    if (dist > out) break;
    out += length;
    if (out > max_output) break;
  }
  reader = br;
  produced = out;
  return ok;
}

}  // namespace

std::optional<DeflateLayout> walk_deflate(std::string_view stream, uint64_t max_output) {
  BitReader br(stream);
  Huffman litlen;
  Huffman distance;
  uint64_t out = 0;
  for (;;) {
    br.refill();
    const uint64_t header = br.bit_position();
    const bool final = br.take(1) != 0;
    const unsigned type = br.take(2);
    if (type == 0) {
      br.drop(static_cast<unsigned>((8 - br.bit_position() % 8) % 8));
      br.refill();
      const uint32_t len = br.take(16);
      const uint32_t nlen = br.take(16);
      if (br.past_end() || len != (~nlen & 0xFFFFu)) return std::nullopt;
      const uint64_t at = br.bit_position() / 8;
      if (len > br.size() - at || len > max_output - out) return std::nullopt;
      out += len;
      br.seek_byte(at + len);
    } else if (type == 1) {
      if (!walk_block(fixed_codes().litlen, fixed_codes().distance, br, out, max_output)) return std::nullopt;
    } else if (type == 2) {
      if (!read_dynamic_header(br, litlen, distance) || !walk_block(litlen, distance, br, out, max_output))
        return std::nullopt;
    } else {
      return std::nullopt;
    }
    if (br.past_end()) return std::nullopt;
    if (final) return DeflateLayout{header, br.bit_position(), out};
  }
}

size_t make_joinable(unsigned char* bytes, const DeflateLayout& layout) {
  bytes[layout.final_header_bit / 8] &= static_cast<unsigned char>(~(1u << (layout.final_header_bit % 8)));
  const uint64_t end = layout.end_bit;
  const auto header_end = static_cast<size_t>((end + 3 + 7) / 8);  // the stored block's header bits
  if (end % 8 != 0) bytes[end / 8] &= static_cast<unsigned char>((1u << (end % 8)) - 1);
  for (auto i = static_cast<size_t>((end + 7) / 8); i < header_end; ++i) bytes[i] = 0;
  static constexpr unsigned char kEmptyStoredLengths[] = {0x00, 0x00, 0xFF, 0xFF};
  static_assert(sizeof kEmptyStoredLengths + 1 == kJoinSlack);
  std::memcpy(bytes + header_end, kEmptyStoredLengths, sizeof kEmptyStoredLengths);
  return header_end + sizeof kEmptyStoredLengths;
}

}  // namespace tavro::opc::detail
