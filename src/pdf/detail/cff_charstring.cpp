// Tested by tests/cpp/pdf/cff_charstring_test.cpp.
#include "pdf/detail/cff_charstring.h"

#include <hb.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "pdf/detail/outline_draw.h"

namespace tavro::pdf::detail {
namespace {

// Operand stack limit of the format.
constexpr size_t kMaxCharstringOperands = 48;

// A call operand is the entry number minus this bias, which depends on the table's size, so small
// operands of either sign cover the table. With 1240 subroutines the bias is 1131 and operand
// -1131 calls entry 0.
int32_t subr_bias(size_t count) {
  if (count < 1240) return 107;
  if (count < 33900) return 1131;
  return 32768;
}

struct CharstringFrame {
  std::string_view code;
  size_t at = 0;
};

// Appends a 16.16 fixed-point operand.
void put_fixed(std::string& out, int64_t fixed) {
  // Going through int32_t keeps the two's-complement bits of a negative value. 1.5 arrives as
  // 98304 and is written as 255, 0, 1, 128, 0.
  const auto v = static_cast<uint32_t>(static_cast<int32_t>(fixed));
  out += static_cast<char>(255);
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// A coordinate in 16.16 fixed point, clamped to what the operand can hold.
int64_t to_fixed(double v) {
  constexpr double kLimit = 16383.0 * 65536.0;  // so that a difference fits too
  // NaN and infinities become 0 instead of landing on the limit.
  const double scaled = std::isfinite(v) ? std::round(v * 65536.0) : 0.0;
  return static_cast<int64_t>(std::fmax(-kLimit, std::fmin(kLimit, scaled)));
}

// Collects the engine's outline; quadratic pieces (only TrueType outlines have them)
// are raised to cubics.
struct OutlineSink {
  std::vector<OutlineCommand> commands;
  double x = 0, y = 0;  // the current point

  void move_to(double px, double py) { end_at(OutlineCommand::Kind::Move, 0, 0, 0, 0, px, py); }
  void line_to(double px, double py) { end_at(OutlineCommand::Kind::Line, 0, 0, 0, 0, px, py); }
  void quad_to(double cx, double cy, double px, double py) {
    // Each cubic control point lies two thirds of the way from an end point to the quadratic's
    // control point. From (0,0) through (30,60) to (60,0) the result is (20,40) and (40,40).
    end_at(OutlineCommand::Kind::Cubic, x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y),
           px + 2.0 / 3.0 * (cx - px), py + 2.0 / 3.0 * (cy - py), px, py);
  }
  void cubic_to(double c1x, double c1y, double c2x, double c2y, double px, double py) {
    end_at(OutlineCommand::Kind::Cubic, c1x, c1y, c2x, c2y, px, py);
  }
  void close() { commands.push_back({OutlineCommand::Kind::Close}); }

 private:
  void end_at(OutlineCommand::Kind kind, double x1, double y1, double x2, double y2, double px, double py) {
    commands.push_back({kind, x1, y1, x2, y2, px, py});
    x = px;
    y = py;
  }
};

}  // namespace

std::vector<OutlineCommand> engine_glyph_outline(std::string_view font_file, uint32_t face_index, uint16_t glyph) {
  // The blob borrows the bytes of `font_file` without copying them; it is released before the
  // function returns, after the font and the face.
  const auto blob = std::unique_ptr<hb_blob_t, decltype(&hb_blob_destroy)>(
      hb_blob_create(font_file.data(), static_cast<unsigned>(font_file.size()), HB_MEMORY_MODE_READONLY, nullptr,
                     nullptr),
      hb_blob_destroy);
  const auto face =
      std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)>(hb_face_create(blob.get(), face_index), hb_face_destroy);
  const auto font = std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)>(hb_font_create(face.get()), hb_font_destroy);
  OutlineSink sink;
  // A face that HarfBuzz cannot read reports no glyphs, so this test also leaves the outline empty
  // for a broken font.
  if (glyph < hb_face_get_glyph_count(face.get())) {
    hb_font_get_glyph_shape(font.get(), glyph, outline_draw_funcs<OutlineSink>(), &sink);
  }
  return std::move(sink.commands);
}

// Runs the charstring instead of searching for byte 14, since that value also occurs inside
// numbers and hint masks, and the operands of endchar may be pushed by a subroutine. One operand
// stack serves all frames; drawing operators just clear it.
bool charstring_uses_seac(std::string_view charstring, const CharstringSubrs& subrs) {
  std::vector<CharstringFrame> frames{{charstring, 0}};
  std::vector<double> stack;
  size_t stems = 0;
  size_t operations = 0;
  while (!frames.empty()) {
    CharstringFrame& f = frames.back();
    if (f.at >= f.code.size()) {
      frames.pop_back();  // a subroutine that ends without return
      continue;
    }
    // Operands count as well, so nested calls that repeat short subroutines are still cut off.
    if (++operations > kMaxCharstringOperations) return false;
    const std::string_view code = f.code;
    const auto b0 = static_cast<unsigned char>(code[f.at]);
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(code[f.at + k]); };
    // Operands.
    if (b0 >= 32 || b0 == 28) {
      double value = 0;
      size_t size = 1;
      if (b0 <= 246) {
        value = static_cast<int>(b0) - 139;
      } else if (b0 <= 250) {
        size = 2;
        if (f.at + size > code.size()) return false;
        // Two-byte numbers continue where one byte stops: 247 followed by 0 is 108, and 250
        // followed by 255 is 1131.
        value = (static_cast<int>(b0) - 247) * 256 + byte(1) + 108;
      } else if (b0 <= 254) {
        size = 2;
        if (f.at + size > code.size()) return false;
        value = -(static_cast<int>(b0) - 251) * 256 - byte(1) - 108;
      } else if (b0 == 255) {
        size = 5;
        if (f.at + size > code.size()) return false;
        const uint32_t v = (uint32_t{byte(1)} << 24) | (uint32_t{byte(2)} << 16) | (uint32_t{byte(3)} << 8) | byte(4);
        value = static_cast<int32_t>(v) / 65536.0;
      } else {  // 28: a 16-bit integer
        size = 3;
        if (f.at + size > code.size()) return false;
        value = static_cast<int16_t>((byte(1) << 8) | byte(2));
      }
      if (stack.size() == kMaxCharstringOperands) return false;
      stack.push_back(value);
      f.at += size;
      continue;
    }
    f.at += 1;
    switch (b0) {
      case 1: case 3: case 18: case 23:  // stem hints
        // Each stem takes two operands; an odd one left over is the glyph width and drops out of
        // the division.
        stems += stack.size() / 2;
        stack.clear();
        break;
      case 19: case 20: {  // hintmask, cntrmask: a vertical stem list may come first
        stems += stack.size() / 2;
        stack.clear();
        // The mask has one bit per stem, rounded up to whole bytes: 9 stems take 2. A wrong count
        // here would make mask bytes run as operators.
        f.at += (stems + 7) / 8;
        break;
      }
      case 10: case 29: {  // callsubr, callgsubr
        if (stack.empty()) return false;
        const std::span<const std::string_view> table = b0 == 10 ? subrs.local : subrs.global;
        const double index = stack.back() + subr_bias(table.size());
        stack.pop_back();
        if (!(index >= 0) || index >= static_cast<double>(table.size())) return false;
        // `frames` includes the glyph itself, so 11 frames mean 10 nested calls and an eleventh is
        // refused.
        if (frames.size() > kMaxCharstringCallDepth) return false;
        // Growing the vector may move the frames, so `f` is not to be used after this; `f.at`
        // already points past the call, where the caller resumes.
        frames.push_back({table[static_cast<size_t>(index)], 0});
        break;
      }
      case 11:  // return
        frames.pop_back();
        break;
      case 14:  // endchar, with an optional width before the accent's four operands
        return stack.size() >= 4;
      case 4: case 5: case 6: case 7: case 8: case 21: case 22: case 24: case 25: case 26: case 27: case 30:
      case 31:  // moves, lines and curves
        stack.clear();
        break;
      case 12: {
        if (f.at >= code.size()) return false;
        const auto b1 = static_cast<unsigned char>(code[f.at]);
        f.at += 1;
        if (b1 < 34 || b1 > 37) return false;  // only the flex operators are followed
        stack.clear();
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

std::string outline_charstring(std::span<const OutlineCommand> outline) {
  std::string out;
  int64_t cx = 0, cy = 0;  // the current point, fixed point
  const auto delta = [&](double x, double y) {
    // Rounds the absolute point and then subtracts, so rounding errors do not add up along the
    // contour.
    const int64_t fx = to_fixed(x), fy = to_fixed(y);
    put_fixed(out, fx - cx);
    put_fixed(out, fy - cy);
    cx = fx;
    cy = fy;
  };
  for (const OutlineCommand& c : outline) {
    switch (c.kind) {
      case OutlineCommand::Kind::Move:
        delta(c.x, c.y);
        out += static_cast<char>(21);  // rmoveto
        break;
      case OutlineCommand::Kind::Line:
        delta(c.x, c.y);
        out += static_cast<char>(5);  // rlineto
        break;
      case OutlineCommand::Kind::Cubic:
        delta(c.x1, c.y1);
        delta(c.x2, c.y2);
        delta(c.x, c.y);
        out += static_cast<char>(8);  // rrcurveto
        break;
      // Nothing is written and the current point stays, so the next move is measured from the last
      // point drawn.
      case OutlineCommand::Kind::Close:
        break;
    }
  }
  out += static_cast<char>(14);  // endchar
  return out;
}

}  // namespace tavro::pdf::detail
