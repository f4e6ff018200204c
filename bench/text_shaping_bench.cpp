// Shapes and breaks a long multilingual text (English, Arabic, Hebrew, Devanagari,
// Thai and Chinese sentences, 400 copies), ours against HarfBuzz and ICU called
// directly on the same text in the same run.
//
// Shaping: word by word in the face fallback picks for each word, as paragraph layout
// measures it: through shape_text_run and the context's shaping cache, beside HarfBuzz
// with the same segment properties. Repeated words cost ours a hash and a copy where
// HarfBuzz shapes them again; the first word of each kind costs ours the cache's
// bookkeeping on top of the shaping.
//   Cold: a cleared cache each iteration (one layout of the text).
//   Warm: the cache kept across iterations (the same text laid out again).
//   Argument 1: every word distinct (numbered by copy), so that every call of ours
//   misses with a full cache: the worst case, the cost of the cache alone.
//
// Breaking: each copy one paragraph of six runs broken into lines at a fixed width by
// break_text_into_lines, beside ICU's line break iterator (root locale) alone, and
// beside ICU with HarfBuzz measuring every segment and a greedy fill: the same work
// done by hand.
#include <benchmark/benchmark.h>
#include <hb.h>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/font/builtin_fonts.h"
#include "text/font/context_fonts.h"
#include "text/font/font_context.h"
#include "text/font/font_fallback.h"
#include "text/font/shaping_cache.h"
#include "text/line/line_breaker.h"
#include "text/rich_text_item.h"

namespace {

using namespace tavro::text;

const char* const kParagraphs[] = {
    "The quick brown fox jumps over the lazy dog while the committee reviews the annual report, "
    "and every section of the document is laid out again after a small edit to its first page.",
    "\xD9\x81\xD9\x8A \xD9\x87\xD8\xB0\xD8\xA7 \xD8\xA7\xD9\x84\xD9\x8A\xD9\x88\xD9\x85 \xD8\xAA\xD8\xB1\xD8\xA7"
    "\xD8\xAC\xD8\xB9 \xD8\xA7\xD9\x84\xD9\x84\xD8\xAC\xD9\x86\xD8\xA9 \xD8\xA7\xD9\x84\xD8\xAA\xD9\x82\xD8\xB1"
    "\xD9\x8A\xD8\xB1 \xD8\xA7\xD9\x84\xD8\xB3\xD9\x86\xD9\x88\xD9\x8A \xD9\x88\xD9\x83\xD9\x84 \xD9\x82\xD8\xB3"
    "\xD9\x85 \xD9\x85\xD9\x86 \xD8\xA7\xD9\x84\xD9\x88\xD8\xAB\xD9\x8A\xD9\x82\xD8\xA9",
    "\xD7\x94\xD7\x95\xD7\x95\xD7\xA2\xD7\x93\xD7\x94 \xD7\x91\xD7\x95\xD7\x93\xD7\xA7\xD7\xAA \xD7\x90\xD7\xAA "
    "\xD7\x94\xD7\x93\xD7\x95\xD7\x97 \xD7\x94\xD7\xA9\xD7\xA0\xD7\xAA\xD7\x99 \xD7\x95\xD7\x9B\xD7\x9C \xD7\x97"
    "\xD7\x9C\xD7\xA7 \xD7\xA9\xD7\x9C \xD7\x94\xD7\x9E\xD7\xA1\xD7\x9E\xD7\x9A \xD7\xA0\xD7\xA2\xD7\xA8\xD7\x9A "
    "\xD7\x9E\xD7\x97\xD7\x93\xD7\xA9 \xD7\x90\xD7\x97\xD7\xA8\xD7\x99 \xD7\xA9\xD7\x99\xD7\xA0\xD7\x95\xD7\x99 "
    "\xD7\xA7\xD7\x98\xD7\x9F \xD7\x91\xD7\xA2\xD7\x9E\xD7\x95\xD7\x93 \xD7\x94\xD7\xA8\xD7\x90\xD7\xA9\xD7\x95"
    "\xD7\x9F",
    "\xE0\xA4\xB8\xE0\xA4\xAE\xE0\xA4\xBF\xE0\xA4\xA4\xE0\xA4\xBF \xE0\xA4\xB5\xE0\xA4\xBE\xE0\xA4\xB0\xE0\xA5"
    "\x8D\xE0\xA4\xB7\xE0\xA4\xBF\xE0\xA4\x95 \xE0\xA4\xB0\xE0\xA4\xBF\xE0\xA4\xAA\xE0\xA5\x8B\xE0\xA4\xB0\xE0"
    "\xA5\x8D\xE0\xA4\x9F \xE0\xA4\x95\xE0\xA5\x80 \xE0\xA4\xB8\xE0\xA4\xAE\xE0\xA5\x80\xE0\xA4\x95\xE0\xA5\x8D"
    "\xE0\xA4\xB7\xE0\xA4\xBE \xE0\xA4\x95\xE0\xA4\xB0\xE0\xA4\xA4\xE0\xA5\x80 \xE0\xA4\xB9\xE0\xA5\x88",
    "\xE0\xB8\x84\xE0\xB8\x93\xE0\xB8\xB0\xE0\xB8\x81\xE0\xB8\xA3\xE0\xB8\xA3\xE0\xB8\xA1\xE0\xB8\x81\xE0\xB8"
    "\xB2\xE0\xB8\xA3 \xE0\xB8\x95\xE0\xB8\xA3\xE0\xB8\xA7\xE0\xB8\x88\xE0\xB8\xAA\xE0\xB8\xAD\xE0\xB8\x9A "
    "\xE0\xB8\xA3\xE0\xB8\xB2\xE0\xB8\xA2\xE0\xB8\x87\xE0\xB8\xB2\xE0\xB8\x99 \xE0\xB8\x9B\xE0\xB8\xA3\xE0\xB8"
    "\xB0\xE0\xB8\x88\xE0\xB8\xB3\xE0\xB8\x9B\xE0\xB8\xB5",
    "\xE5\xA7\x94\xE5\x91\x98\xE4\xBC\x9A \xE5\xAE\xA1\xE6\x9F\xA5 \xE5\xB9\xB4\xE5\xBA\xA6 \xE6\x8A\xA5\xE5\x91"
    "\x8A \xE6\x96\x87\xE6\xA1\xA3 \xE7\x9A\x84 \xE6\xAF\x8F\xE4\xB8\x80 \xE9\x83\xA8\xE5\x88\x86 \xE9\x83\xBD"
    " \xE9\x87\x8D\xE6\x96\xB0 \xE6\x8E\x92\xE7\x89\x88",
};

struct Word {
  std::string text;
  FontId font;
};

struct Fixture {
  FontContext context{load_builtin_fonts()};
  std::vector<Word> words;
  size_t bytes = 0;
  // Distinct words: each copy of the text numbers its words, so every call misses.
  explicit Fixture(bool distinct) {
    for (int copy = 0; copy < 400; ++copy) {
      for (const char* paragraph : kParagraphs) {
        std::string_view p = paragraph;
        while (!p.empty()) {
          const size_t space = p.find(' ');
          const std::string_view word = p.substr(0, space);
          p = space == std::string_view::npos ? std::string_view() : p.substr(space + 1);
          if (word.empty()) continue;
          const FontId id = *resolve_font_for_text(context, "Calibri", false, false, word);
          words.push_back({std::string(word) + (distinct ? std::to_string(copy) : ""), id});
          bytes += words.back().text.size();
        }
      }
    }
  }
};

Fixture& fixture() {
  static Fixture f(false);
  return f;
}

Fixture& distinct_fixture() {
  static Fixture f(true);
  return f;
}

double shape_ours(Fixture& f) {
  double width = 0;
  for (const Word& w : f.words) width += shape_text_run(f.context, w.font, w.text, 11.0)->width;
  return width;
}

void BM_OurShapingCacheCold(benchmark::State& state) {
  Fixture& f = state.range(0) ? distinct_fixture() : fixture();
  for (auto _ : state) {
    f.context.shaping_cache().clear();
    benchmark::DoNotOptimize(shape_ours(f));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
  state.counters["words"] = static_cast<double>(f.words.size());
  state.counters["entries"] = static_cast<double>(f.context.shaping_cache().entry_count());
}
BENCHMARK(BM_OurShapingCacheCold)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OurShapingCacheWarm(benchmark::State& state) {
  Fixture& f = fixture();
  f.context.shaping_cache().clear();
  shape_ours(f);
  for (auto _ : state) benchmark::DoNotOptimize(shape_ours(f));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_OurShapingCacheWarm)->Unit(benchmark::kMillisecond);

// The width of `text` shaped by HarfBuzz alone in `font` at 11 points, with the script
// and direction taken from the first letter as ours takes them; `buffer` is reused.
double harfbuzz_width(hb_buffer_t* buffer, const LoadedFont& font, std::string_view text) {
  static hb_unicode_funcs_t* const unicode = hb_unicode_funcs_get_default();
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  hb_script_t script = HB_SCRIPT_COMMON;
  for (unsigned i = 0; i < n; ++i) {
    const hb_script_t s = hb_unicode_script(unicode, info[i].codepoint);
    if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) {
      script = s;
      break;
    }
  }
  const hb_direction_t dir = hb_script_get_horizontal_direction(script);
  hb_buffer_set_script(buffer, script);
  hb_buffer_set_direction(buffer, dir == HB_DIRECTION_INVALID ? HB_DIRECTION_LTR : dir);
  hb_shape(font.shaper_data.get(), buffer, nullptr, 0);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
  const double scale = 11.0 / font.units_per_em;
  double width = 0;
  for (unsigned i = 0; i < n; ++i) width += pos[i].x_advance * scale;
  return width;
}

// The same words, the same fonts and segment properties, HarfBuzz alone: one buffer
// reused.
void BM_HarfBuzzDirect(benchmark::State& state) {
  Fixture& f = state.range(0) ? distinct_fixture() : fixture();
  hb_buffer_t* buffer = hb_buffer_create();
  for (auto _ : state) {
    double width = 0;
    for (const Word& w : f.words) width += harfbuzz_width(buffer, *f.context.find_loaded(w.font), w.text);
    benchmark::DoNotOptimize(width);
  }
  hb_buffer_destroy(buffer);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
}
BENCHMARK(BM_HarfBuzzDirect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Breaking. The same text as paragraphs: each of the 400 copies is one paragraph of
// six runs, one per sentence, each run in the face fallback picks for its script and
// shaped whole, broken into lines 468 points wide (a letter page's text column).
constexpr double kLineWidth = 468;

struct Paragraphs {
  FontContext context{load_builtin_fonts()};
  std::vector<std::vector<RichTextItem>> paragraphs;
  size_t bytes = 0;
  Paragraphs() {
    for (int copy = 0; copy < 400; ++copy) {
      std::vector<RichTextItem> items;
      for (const char* sentence : kParagraphs) {
        ShapedRun run;
        run.text = std::string(sentence) + " ";
        run.font_size = 11;
        run.font_id = *resolve_font_for_text(context, "Calibri", false, false, run.text);
        const ShapedGlyphs g = *shape_text_run(context, run.font_id, run.text, run.font_size);
        run.glyph_ids = g.glyph_ids;
        run.advances = g.advances;
        run.width = g.width;
        const FontMetrics m = *context.font_metrics_at_size(run.font_id, run.font_size);
        run.ascent = m.ascent;
        run.descent = m.descent;
        run.line_gap = m.line_gap;
        bytes += run.text.size();
        items.push_back(rich_item::Text{std::move(run)});
      }
      paragraphs.push_back(std::move(items));
    }
  }
};

Paragraphs& paragraphs() {
  static Paragraphs p;
  return p;
}

// Ours: break_text_into_lines, which finds the opportunities with ICU, reshapes every
// segment through the shaping cache and fills the lines. Argument 0 clears the cache
// each iteration (one layout of the text), 1 keeps it (the text laid out again).
void BM_OurLineBreaking(benchmark::State& state) {
  Paragraphs& p = paragraphs();
  ContextLineFonts fonts(p.context);
  ParagraphLineOptions options;
  options.width = kLineWidth;
  size_t lines = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) p.context.shaping_cache().clear();
    lines = 0;
    for (const auto& items : p.paragraphs) lines += break_text_into_lines(items, options, fonts)->size();
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_OurLineBreaking)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ICU's line break iterator of the root locale over the same run texts: the break
// opportunities alone, what ours starts from.
std::unique_ptr<icu::BreakIterator> root_line_iterator() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) std::abort();
  return it;
}

// Calls `segment(start, end)` for every segment of `text` between break opportunities.
template <class F>
void for_each_segment(icu::BreakIterator& it, std::string_view text, F&& segment) {
  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  it.setText(ut, status);
  int32_t start = 0;
  for (int32_t p = it.next(); p != icu::BreakIterator::DONE; p = it.next()) {
    segment(static_cast<size_t>(start), static_cast<size_t>(p));
    start = p;
  }
  utext_close(ut);
}

void BM_IcuLineBreakDirect(benchmark::State& state) {
  Paragraphs& p = paragraphs();
  auto it = root_line_iterator();
  for (auto _ : state) {
    size_t segments = 0;
    for (const auto& items : p.paragraphs) {
      for (const RichTextItem& item : items) {
        for_each_segment(*it, std::get<rich_item::Text>(item).run.text, [&](size_t, size_t) { ++segments; });
      }
    }
    benchmark::DoNotOptimize(segments);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
}
BENCHMARK(BM_IcuLineBreakDirect)->Unit(benchmark::kMillisecond);

// The whole of what ours does, by hand: ICU's opportunities, every segment shaped by
// HarfBuzz, and greedy filling (a segment that does not fit starts a new line).
void BM_IcuAndHarfBuzzDirect(benchmark::State& state) {
  Paragraphs& p = paragraphs();
  auto it = root_line_iterator();
  hb_buffer_t* buffer = hb_buffer_create();
  size_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    for (const auto& items : p.paragraphs) {
      double x = 0;
      ++lines;
      for (const RichTextItem& item : items) {
        const ShapedRun& run = std::get<rich_item::Text>(item).run;
        const LoadedFont& font = *p.context.find_loaded(run.font_id);
        for_each_segment(*it, run.text, [&](size_t start, size_t end) {
          const double w = harfbuzz_width(buffer, font, std::string_view(run.text).substr(start, end - start));
          if (x > 0 && x + w > kLineWidth + 0.01) {
            ++lines;
            x = 0;
          }
          x += w;
        });
      }
    }
    benchmark::DoNotOptimize(lines);
  }
  hb_buffer_destroy(buffer);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.bytes));
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_IcuAndHarfBuzzDirect)->Unit(benchmark::kMillisecond);

// What one layout-mode layout pays before it shapes anything: the built-in database.
void BM_LoadBuiltinFonts(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(load_builtin_fonts());
}
BENCHMARK(BM_LoadBuiltinFonts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
