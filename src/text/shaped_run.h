// ShapedRun: a styled run of text shaped with one face, as paragraph layout builds it
// and line breaking cuts it; GlyphRun: the same with positioned glyphs and clusters.
// Both own all their data and are plain values.
#ifndef TAVRO_TEXT_SHAPED_RUN_H_
#define TAVRO_TEXT_SHAPED_RUN_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/base_direction.h"
#include "text/font_id.h"
#include "text/glyph_cluster.h"
#include "text/paint.h"
#include "text/text_marks.h"

namespace tavro::text {

enum class UnderlineKind : std::uint8_t {
  None, Single, Words, Double, Thick, Dotted, Wave, DotDash, DotDotDash,
};

// A directional mark that paragraph layout puts around a run.
enum class DirectionMark : std::uint8_t { None, LeftToRight, RightToLeft };

struct ShapedRun {
  std::string text;                       // UTF-8
  std::vector<std::uint16_t> glyph_ids;   // in the shaping engine's output order
  std::vector<double> advances;           // x advance per glyph, points
  double width = 0;                       // sum of advances
  double font_size = 0;                   // points
  double ascent = 0;                      // points above the baseline
  double descent = 0;                     // points below the baseline, positive
  double line_gap = 0;                    // points
  std::optional<std::pair<std::uint32_t, std::uint32_t>> char_range;  // in the paragraph's text
  FontId font_id = 0;
  bool bold = false;                      // as requested, for fallback choice
  bool italic = false;
  bool kerning = false;                   // pair-kerned: a piece cut from it is shaped so again
  BaseDirection embedding_direction = BaseDirection::Auto;

  // Style attributes that paragraph layout sets and the writers read; the text
  // primitives copy them into every piece and glyph run made from the run.
  Color color;                            // opaque black unless set
  double baseline_shift = 0;              // points, positive raises
  std::optional<Color> highlight;
  UnderlineKind underline = UnderlineKind::None;
  bool strike = false;
  bool double_strike = false;
  DirectionMark direction_mark = DirectionMark::None;
  std::optional<std::string> link_target;
  std::optional<NoteReference> note_reference;
  DynamicNumber dynamic_number;
  std::uint32_t source = 0;               // SourceId of the paragraph, 0 = none
  std::uint32_t source_start = 0;         // character range within the paragraph's text
  std::uint32_t source_end = 0;

  friend bool operator==(const ShapedRun&, const ShapedRun&) = default;
};

struct GlyphRun {
  ShapedRun run;                          // glyph_ids and advances: one entry per glyph
  std::optional<std::string> language;    // the tag given to shaping
  std::vector<double> x_advances;         // points, y upwards; one entry per glyph each
  std::vector<double> y_advances;
  std::vector<double> x_offsets;
  std::vector<double> y_offsets;
  std::vector<GlyphCluster> clusters;     // tile the glyphs and the characters of run.text
  std::uint64_t glyph_run_index = 0;      // numbered by its producer
  bool break_after = false;               // a line may end after this run
  TextDirection direction = TextDirection::LeftToRight;
  ScriptClass script = ScriptClass::Zyyy;
  std::uint8_t bidi_level = 0;            // at most kMaxBidiLevel

  friend bool operator==(const GlyphRun&, const GlyphRun&) = default;
};

// The deepest bidi level anything in layout holds.
inline constexpr std::uint8_t kMaxBidiLevel = 126;

}  // namespace tavro::text

#endif  // TAVRO_TEXT_SHAPED_RUN_H_
