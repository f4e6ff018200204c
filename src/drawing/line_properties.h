// DrawingML line properties (a:ln): width, cap, fill, dash, join and line ends, with
// every other attribute and child kept. Written by drawing/line_properties_writer.h.
// Tested by tests/cpp/drawing/line_properties_test.cpp.
//
// The reader enforces no order among the children; the first of each modelled kind is
// modelled and a repeat is retained where it stood, so the writer's schema order
// normalises an out-of-order source without losing anything. a:blipFill and a:grpFill
// are no line fills; they are retained. Linear in the element.
//
//   TAVRO_ASSIGN_OR_RETURN(LineProperties ln, read_line_properties(captured));
#ifndef TAVRO_DRAWING_LINE_PROPERTIES_H_
#define TAVRO_DRAWING_LINE_PROPERTIES_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.h"
#include "drawing/drawing_error.h"
#include "drawing/fill.h"
#include "drawing/retained_child.h"

namespace tavro::drawing {

enum class LineCap : uint8_t { Rnd, Sq, Flat };
enum class PresetLineDash : uint8_t {
  Solid, Dot, SysDot, Dash, SysDash, LgDash, DashDot, SysDashDot, LgDashDot, LgDashDotDot, SysDashDotDot,
};
enum class LineEndKind : uint8_t { None, Triangle, Stealth, Diamond, Oval, Arrow };
enum class LineEndSize : uint8_t { Sm, Med, Lg };

std::string_view line_cap_token(LineCap v);
std::string_view preset_line_dash_token(PresetLineDash v);
std::string_view line_end_kind_token(LineEndKind v);
std::string_view line_end_size_token(LineEndSize v);

struct PresetDash {
  PresetLineDash preset = PresetLineDash::Solid;
  std::vector<RetainedChild> retained;  // position 0
  friend bool operator==(const PresetDash&, const PresetDash&) = default;
};

struct DashStop {
  int32_t dash_length = 1;   // d, > 0, 1000ths of a percent of the width
  int32_t space_length = 1;  // sp, > 0
  std::vector<RetainedChild> retained;  // position 0
  friend bool operator==(const DashStop&, const DashStop&) = default;
};

struct CustomDash {
  std::vector<DashStop> stops;
  std::vector<RetainedChild> retained;  // position = stops before
  friend bool operator==(const CustomDash&, const CustomDash&) = default;
};

using LineDash = std::variant<PresetDash, CustomDash>;

struct RoundJoin {
  std::vector<RetainedChild> retained;
  friend bool operator==(const RoundJoin&, const RoundJoin&) = default;
};
struct BevelJoin {
  std::vector<RetainedChild> retained;
  friend bool operator==(const BevelJoin&, const BevelJoin&) = default;
};
struct MiterJoin {
  std::optional<int32_t> limit;  // lim, > 0
  std::vector<RetainedChild> retained;
  friend bool operator==(const MiterJoin&, const MiterJoin&) = default;
};

using LineJoin = std::variant<RoundJoin, BevelJoin, MiterJoin>;

struct LineEnd {
  std::optional<LineEndKind> kind;    // type
  std::optional<LineEndSize> width;   // w
  std::optional<LineEndSize> length;  // len
  std::vector<RetainedChild> retained;  // position 0
  friend bool operator==(const LineEnd&, const LineEnd&) = default;
};

struct LineProperties {
  std::optional<uint32_t> width;  // w, EMU, 0..kMaxLineWidth
  std::optional<LineCap> cap;
  std::optional<Fill> fill;       // never a PictureFill
  std::optional<LineDash> dash;
  std::optional<LineJoin> join;
  std::optional<LineEnd> head_end;
  std::optional<LineEnd> tail_end;
  ExtraAttributes extra_attributes;  // every attribute but w and cap (cmpd, algn, ...)
  // 0 before everything, 1 after the fill, 2 after the dash, 3 after the join,
  // 4 after the head end, 5 after the tail end.
  std::vector<RetainedChild> retained;
  friend bool operator==(const LineProperties&, const LineProperties&) = default;
};

// Nothing when `value` > 0, else InvalidAttribute (element, attribute, value).
[[nodiscard]] Result<void, LineError> require_positive_value(std::string_view element, std::string_view attribute,
                                                             int32_t value);

// Reads the one a:ln of `bytes` (a captured element).
// Errors: Xml for reader and attribute errors and input ending first (MissingElement
// "DrawingML line properties" or "closing a:{local}"); UnexpectedElement (qualified
// name) when the first element is no ln; Fill; MissingAttribute for ds/d, ds/sp;
// InvalidAttribute; WidthOutOfRange for a width above kMaxLineWidth.
[[nodiscard]] Result<LineProperties, LineError> read_line_properties(std::string_view bytes);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_LINE_PROPERTIES_H_
