#include "opc/detail/deflate_walk.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/zip_builder.h"

namespace tavro::opc::detail {
namespace deflate_walk_test {

// Writes DEFLATE's bit order: header fields and extra bits low bit first, Huffman
// codewords high bit first.
class BitWriter {
 public:
  void put(uint32_t value, unsigned bits) {
    for (unsigned i = 0; i < bits; ++i) bit((value >> i) & 1u);
  }
  void code(std::pair<uint32_t, unsigned> c) {
    for (unsigned i = c.second; i-- > 0;) bit((c.first >> i) & 1u);
  }
  void align() {
    while (used_ % 8 != 0) bit(0);
  }
  void byte(uint8_t b) { put(b, 8); }
  const std::string& bytes() const { return out_; }

 private:
  void bit(unsigned b) {
    if (used_ % 8 == 0) out_.push_back('\0');
    out_.back() = static_cast<char>(static_cast<uint8_t>(out_.back()) | b << (used_ % 8));
    ++used_;
  }
  std::string out_;
  uint64_t used_ = 0;
};

using Code = std::pair<uint32_t, unsigned>;

// Canonical codes for `lengths` (0: unused), as DEFLATE assigns them.
std::vector<Code> canonical(const std::vector<unsigned>& lengths) {
  std::vector<unsigned> count(16, 0);
  for (const unsigned l : lengths) ++count[l];
  count[0] = 0;
  std::vector<uint32_t> next(16, 0);
  uint32_t code = 0;
  for (unsigned len = 1; len < 16; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  std::vector<Code> codes(lengths.size());
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s] != 0) codes[s] = {next[lengths[s]]++, lengths[s]};
  return codes;
}

// One symbol of a block body: a literal, a length symbol with its extra bits and a
// distance symbol with its extra bits, or a codeword written as given.
struct Token {
  int symbol = -1;
  uint32_t length_extra = 0;
  unsigned length_bits = 0;
  int distance = -1;
  uint32_t distance_extra = 0;
  unsigned distance_bits = 0;
  std::optional<Code> raw_distance;
};
Token lit(int c) { return Token{c}; }
Token match(int length_symbol, int distance_symbol, uint32_t distance_extra = 0, unsigned distance_bits = 0) {
  return Token{length_symbol, 0, 0, distance_symbol, distance_extra, distance_bits, {}};
}

void body(BitWriter& w, const std::vector<Code>& litlen, const std::vector<Code>& dist,
          const std::vector<Token>& tokens) {
  for (const Token& t : tokens) {
    w.code(litlen[t.symbol]);
    w.put(t.length_extra, t.length_bits);
    if (t.raw_distance) w.code(*t.raw_distance);
    if (t.distance >= 0) {
      w.code(dist[t.distance]);
      w.put(t.distance_extra, t.distance_bits);
    }
  }
  w.code(litlen[256]);
}

std::vector<unsigned> fixed_litlen() {
  std::vector<unsigned> l(288);
  for (unsigned s = 0; s < 288; ++s) l[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  return l;
}

std::string fixed_block(const std::vector<Token>& tokens) {
  BitWriter w;
  w.put(1, 1);
  w.put(1, 2);
  body(w, canonical(fixed_litlen()), canonical(std::vector<unsigned>(32, 5)), tokens);
  return w.bytes();
}

// A code-length symbol with its extra bits.
struct LengthSymbol {
  unsigned symbol;
  uint32_t extra = 0;
};

constexpr unsigned kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct Dynamic {
  std::vector<unsigned> litlen;   // lengths of the litlen code
  std::vector<unsigned> distance; // lengths of the distance code
  std::vector<Token> tokens;
  unsigned nlen = 0;              // declared counts, when not those of the vectors
  unsigned ndist = 0;
  std::vector<LengthSymbol> lengths;  // the code lengths as written, when not one symbol each
  std::vector<unsigned> precode;      // code-length code lengths, when not the complete default
};

std::string dynamic_block(const Dynamic& d) {
  BitWriter w;
  w.put(1, 1);
  w.put(2, 2);
  const unsigned nlen = d.nlen != 0 ? d.nlen : static_cast<unsigned>(d.litlen.size());
  const unsigned ndist = d.ndist != 0 ? d.ndist : static_cast<unsigned>(d.distance.size());
  w.put(nlen - 257, 5);
  w.put(ndist - 1, 5);
  // The default code-length code is complete: 13 codes of 4 bits and 6 of 5.
  std::vector<unsigned> pre = d.precode;
  if (pre.empty())
    for (unsigned s = 0; s < 19; ++s) pre.push_back(s < 13 ? 4 : 5);
  w.put(19 - 4, 4);
  for (const unsigned s : kOrder) w.put(pre[s], 3);
  const std::vector<Code> pc = canonical(pre);
  std::vector<LengthSymbol> seq = d.lengths;
  if (seq.empty()) {
    for (const unsigned l : d.litlen) seq.push_back({l});
    for (const unsigned l : d.distance) seq.push_back({l});
  }
  for (const LengthSymbol& s : seq) {
    w.code(pc[s.symbol]);
    if (s.symbol == 16) w.put(s.extra, 2);
    if (s.symbol == 17) w.put(s.extra, 3);
    if (s.symbol == 18) w.put(s.extra, 7);
  }
  body(w, canonical(d.litlen), canonical(d.distance), d.tokens);
  return w.bytes();
}

// litlen lengths: 'a' 1 bit, end of block and length 3 (symbol 257) 2 bits each.
std::vector<unsigned> small_litlen(size_t symbols = 258) {
  std::vector<unsigned> l(symbols, 0);
  l['a'] = 1;
  l[256] = 2;
  l[257] = 2;
  return l;
}

// zlib's output, or nothing when it refuses the stream or the stream ends early.
std::optional<std::string> zlib_output(const std::string& stream) {
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
  std::string out(size_t{1} << 20, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

std::string stored(std::string_view data, bool final, uint16_t nlen_xor = 0xFFFF) {
  BitWriter w;
  w.put(final ? 1 : 0, 1);
  w.put(0, 2);
  w.align();
  const auto len = static_cast<uint16_t>(data.size());
  w.put(len, 16);
  w.put(static_cast<uint16_t>(len ^ nlen_xor), 16);
  std::string out = w.bytes();
  out += data;
  return out;
}

// Every stream: the walk accepts it exactly when zlib decodes it, to the same size.
// The refused ones are those zlib refuses although libdeflate decodes them, and the
// plain kinds of damage.
TEST(DeflateWalk, AcceptsWhatZlibDecodesAndNothingElse) {
  const std::string text = opc::testing::deflate_raw(std::string(5000, 'x') + "some text, some text, some more text");
  // The 260 lengths of small_litlen() and two distance codes: 97 zeros, 'a', 158 zeros,
  // 256 and 257, then one distance length and a run of 3 zeros where 1 is left.
  const std::vector<LengthSymbol> overrun = {{18, 97 - 11}, {1}, {18, 138 - 11}, {18, 20 - 11},
                                             {2},           {2}, {1},            {17, 0}};
  const struct {
    const char* what;
    std::string stream;
    bool accepted;
  } cases[] = {
      // Valid streams.
      {"fixed: literal and match", fixed_block({lit('a'), match(257, 0)}), true},
      {"fixed: empty", fixed_block({}), true},
      {"dynamic: literal and match", dynamic_block({small_litlen(), {1, 1}, {lit('a'), match(257, 0)}}), true},
      {"dynamic: one distance code, its codeword", dynamic_block({small_litlen(), {1}, {lit('a'), match(257, 0)}}), true},
      {"dynamic: no distance code, no match", dynamic_block({small_litlen(), {0}, {lit('a')}}), true},
      {"dynamic: only end of block, 1 bit", dynamic_block({[] { std::vector<unsigned> l(257, 0); l[256] = 1; return l; }(), {1, 1}, {}}), true},
      {"stored, then fixed", stored("hello", false) + fixed_block({lit('a')}), true},
      {"zlib's own stream", text, true},
      {"trailing bytes after the final block", text + "trailing", true},
      // Refused by zlib, decoded by libdeflate.
      {"fixed: length symbol 286", fixed_block({lit('a'), Token{286}}), false},
      {"fixed: length symbol 287", fixed_block({lit('a'), Token{287}}), false},
      {"fixed: distance symbol 30", fixed_block({lit('a'), match(257, 30, 0, 13)}), false},
      {"fixed: distance symbol 31", fixed_block({lit('a'), match(257, 31, 0, 13)}), false},
      {"dynamic: 288 length codes", dynamic_block({small_litlen(288), {1, 1}, {lit('a')}}), false},
      {"dynamic: 31 distance codes", dynamic_block({small_litlen(), std::vector<unsigned>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {lit('a')}}), false},
      {"dynamic: repeat past the last length", dynamic_block({small_litlen(), {1, 0}, {lit('a')}, 0, 0, overrun}), false},
      {"dynamic: one distance code, the unused codeword",
       dynamic_block({small_litlen(), {1}, {lit('a'), Token{257, 0, 0, -1, 0, 0, Code{1, 1}}}}), false},
      {"dynamic: no distance code, a match",
       dynamic_block({small_litlen(), {0}, {lit('a'), Token{257, 0, 0, -1, 0, 0, Code{0, 1}}}}), false},
      // Damage both refuse.
      {"dynamic: repeat before any length", dynamic_block({small_litlen(), {1, 1}, {}, 0, 0, {{16, 0}}}), false},
      {"dynamic: no end-of-block code", dynamic_block({[] { auto l = small_litlen(259); l[256] = 0; l[258] = 2; return l; }(), {1, 1}, {lit('a')}}), false},
      {"dynamic: over-subscribed litlen", dynamic_block({[] { auto l = small_litlen(); l[98] = 1; return l; }(), {1, 1}, {lit('a')}}), false},
      {"dynamic: incomplete litlen", dynamic_block({[] { auto l = small_litlen(); l['a'] = 2; return l; }(), {1, 1}, {lit('a')}}), false},
      {"dynamic: incomplete code-length code",
       dynamic_block({small_litlen(), {1, 1}, {lit('a')}, 0, 0, {}, [] { std::vector<unsigned> p(19, 4); for (unsigned s = 13; s < 19; ++s) p[s] = 0; return p; }()}), false},
      {"distance before the first byte", fixed_block({lit('a'), match(257, 1)}), false},
      {"block type 3", std::string("\x07", 1), false},
      {"stored: LEN not the complement of NLEN", stored("hello", true, 0xFFFE), false},
      {"stored: data cut short", stored("hello", true).substr(0, 7), false},
      {"non-final block and nothing after", stored("hello", false), false},
      {"cut short", text.substr(0, text.size() - 2), false},
      {"empty input", "", false},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> zlib = zlib_output(c.stream);
    EXPECT_EQ(zlib.has_value(), c.accepted) << c.what << ": the case is not what it claims";
    const std::optional<DeflateLayout> walk = walk_deflate(c.stream);
    EXPECT_EQ(walk.has_value(), c.accepted) << c.what;
    if (walk && zlib) {
      EXPECT_EQ(walk->output_size, zlib->size()) << c.what;
    }
  }
}

// The final block of a stream of several starts where the non-final ones end, and the
// stream ends at the byte after its last bit; more output than allowed is refused.
TEST(DeflateWalk, FindsTheFinalBlockAndTheEnd) {
  std::string first;
  std::string data;
  for (int i = 0; i < 20000; ++i) data += "<w:t>" + std::to_string(i * 7919 % 1000) + "</w:t>";
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(data.size() * 2 + 1024, '\0');
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  z.next_in = reinterpret_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  ASSERT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
  const size_t flushed = out.size() - z.avail_out;
  const std::string tail = "the last words";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(tail.data()));
  z.avail_in = static_cast<uInt>(tail.size());
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);

  const std::optional<DeflateLayout> layout = walk_deflate(out);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->final_header_bit, flushed * 8);
  EXPECT_EQ((layout->end_bit + 7) / 8, out.size());
  EXPECT_EQ(layout->output_size, data.size() + tail.size());
  EXPECT_FALSE(walk_deflate(out, data.size()));

  // libdeflate's multi-block streams are walked through too.
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  ASSERT_NE(c, nullptr);
  std::string ld(libdeflate_deflate_compress_bound(c, data.size()), '\0');
  ld.resize(libdeflate_deflate_compress(c, data.data(), data.size(), ld.data(), ld.size()));
  libdeflate_free_compressor(c);
  const std::optional<DeflateLayout> l2 = walk_deflate(ld);
  ASSERT_TRUE(l2);
  EXPECT_EQ(l2->output_size, data.size());
  EXPECT_EQ((l2->end_bit + 7) / 8, ld.size());
  EXPECT_NE(static_cast<uint8_t>(ld[l2->final_header_bit / 8]) & (1u << (l2->final_header_bit % 8)), 0u);
}

// A stream made joinable and followed by another decodes to both outputs, whichever bit
// of its last byte the first one ends on: k literals of 9 bits in a fixed block end on
// bit (10 + 9k) mod 8, every residue once for k from 0 to 7.
TEST(DeflateWalk, AJoinableStreamIsFollowedByTheNextAtAnyBitOfItsLastByte) {
  const std::string second = fixed_block({lit('b'), match(257, 0)});
  for (int k = 0; k < 8; ++k) {
    std::vector<Token> literals(static_cast<size_t>(k), lit(200));
    std::string first = fixed_block(literals);
    const std::optional<DeflateLayout> layout = walk_deflate(first);
    ASSERT_TRUE(layout) << k;
    EXPECT_EQ(layout->end_bit % 8, static_cast<uint64_t>(10 + 9 * k) % 8) << k;
    const size_t size = first.size();
    first.append(kJoinSlack, '\xAA');  // whatever the spare bytes hold is overwritten or dropped
    first.resize(make_joinable(reinterpret_cast<unsigned char*>(first.data()), *layout));
    EXPECT_LE(first.size(), size + kJoinSlack) << k;
    const std::string joined = first + second;
    EXPECT_EQ(zlib_output(joined), std::string(static_cast<size_t>(k), '\xC8') + "bbbb") << k;
    const std::optional<DeflateLayout> whole = walk_deflate(joined);
    ASSERT_TRUE(whole) << k;
    EXPECT_EQ(whole->final_header_bit, first.size() * 8) << k;
  }
}

}  // namespace deflate_walk_test
}  // namespace tavro::opc::detail
