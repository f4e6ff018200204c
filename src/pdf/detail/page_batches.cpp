// Tested by tests/cpp/pdf/page_batches_test.cpp.
#include "pdf/detail/page_batches.h"

#include <algorithm>

#include "core/parallel_jobs.h"
#include "pdf/detail/compress.h"

namespace tavro::pdf::detail {

// The jobs run on the process's shared pool, so a long document starts no threads of
// its own; a job that throws (out of memory) reaches the caller as on its own thread.

namespace {

// Divides work on pages into jobs whose results do not depend on scheduling. Compression uses one
// job for each page and stores the result in that page's slot; surveys use one job for each run of
// pages, with a font map of its own, and merge the maps in run order afterwards. No two jobs write
// the same slot, so no locking is needed. The survey with known pages also produces shareable
// records, which a later call can take instead of walking those pages again.
unsigned page_threads(unsigned threads, size_t pages) {
  // Only the automatic choice is capped at kMaxPageThreads; an explicit count is passed on as
  // given.
  if (threads == 0) threads = std::min(usable_cpus(), kMaxPageThreads);
  return pages < kParallelPageMinimum ? 1 : threads;
}

}  // namespace

std::vector<std::string> compress_page_contents(std::span<const PdfPage> pages, size_t first, size_t count,
                                                const DocumentRegistries& registries, unsigned threads,
                                                const std::function<void()>& beside) {
  std::vector<std::string> out(count);
  // `beside` takes job 0 and moves the pages up by one: with it and first = 256, job 3 fills slot
  // 2 with page 258.
  const size_t extra = beside ? 1 : 0;
  run_parallel_jobs(count + extra, page_threads(threads, count), [&](size_t job) {
    if (job < extra) {
      beside();
      return;
    }
    const size_t k = job - extra;
    const size_t i = first + k;
    // One stream per thread, its room kept from page to page unless a page made it
    // larger than a page usually needs.
    thread_local ContentStream stream;
    write_page_content(stream, pages[i], static_cast<uint32_t>(i), registries);
    out[k] = compress_stream_data(stream.bytes());
    stream.release_room_beyond(kKeptContentRoom);
  });
  return out;
}

PagesSurvey survey_pages(std::span<const PdfPage> pages, unsigned threads) {
  PagesSurvey survey;
  survey.pages.resize(pages.size());
  // Rounded up so that a partial run gets a job: 70 pages make 3 runs, the last with 6 pages.
  const size_t runs = (pages.size() + kFontUsagePagesPerRun - 1) / kFontUsagePagesPerRun;
  std::vector<FontUsageMap> usage(runs);
  run_parallel_jobs(runs, page_threads(threads, pages.size()), [&](size_t run) {
    const size_t end = std::min(pages.size(), (run + 1) * kFontUsagePagesPerRun);
    for (size_t i = run * kFontUsagePagesPerRun; i < end; ++i) {
      survey.pages[i] = summarize_page(pages[i].page_items(), &usage[run]);
    }
  });
  // Without pages there are no runs, and front() would have no element.
  if (usage.empty()) return survey;
  survey.fonts = std::move(usage.front());
  // Run order is page order, which keeps glyphs in first-use order whichever job finished first.
  for (size_t run = 1; run < runs; ++run) merge_font_usage(survey.fonts, usage[run]);
  return survey;
}

namespace {

// Flattens the maps of one page's usage into plain vectors, which can be replayed into another
// usage map without the page's items.
std::shared_ptr<const SurveyedPage> surveyed_page(PageSummary summary, const FontUsageMap& usage) {
  auto page = std::make_shared<SurveyedPage>();
  page->summary = std::move(summary);
  for (const auto& [id, u] : usage) {
    SurveyedPage::Font font;
    font.id = id;
    font.glyphs = u.cid_map.glyphs();
    font.chars.assign(u.glyph_chars.begin(), u.glyph_chars.end());
    font.strings.assign(u.glyph_strings.begin(), u.glyph_strings.end());
    page->fonts.push_back(std::move(font));
  }
  return page;
}

// merge_font_usage of the page's own usage, from its record.
void add_surveyed_fonts(FontUsageMap& into, const SurveyedPage& page) {
  for (const SurveyedPage::Font& font : page.fonts) {
    FontUsage& to = into[font.id];
    for (const uint16_t glyph : font.glyphs) to.cid_map.add(glyph);
    for (const auto& [glyph, c] : font.chars) {
      // The first page to chart a glyph decides its character and string. If glyph 40 is already
      // charted as "A", a later page's record changes neither, so records must be added in page
      // order.
      if (to.charted[glyph]) continue;
      to.chart(glyph, c);
      for (const auto& [with, chars] : font.strings) {
        if (with == glyph) to.glyph_strings.emplace(glyph, chars);
      }
    }
  }
}

}  // namespace

uint64_t SurveyedPage::heap_size() const {
  // Capacities are counted instead of sizes because the reserved room is what the record occupies.
  uint64_t size = sizeof(SurveyedPage) + summary.alphas.capacity() * 4 + summary.links.capacity() * 4 +
                  summary.marked.capacity() * 4 + fonts.capacity() * sizeof(Font);
  for (const Font& font : fonts) {
    size += font.glyphs.capacity() * 2 + font.chars.capacity() * sizeof(font.chars[0]) +
            font.strings.capacity() * sizeof(font.strings[0]);
    for (const auto& [glyph, chars] : font.strings) size += chars.capacity() * sizeof(char32_t);
  }
  return size;
}

PagesSurvey survey_pages(std::span<const PdfPage> pages, unsigned threads, const SurveyedPages& known,
                         std::vector<std::shared_ptr<const SurveyedPage>>& surveyed) {
  PagesSurvey survey;
  survey.pages.resize(pages.size());
  // Drops what the caller's vector held; slots of pages without a serial stay null.
  surveyed.assign(pages.size(), nullptr);
  const size_t runs = (pages.size() + kFontUsagePagesPerRun - 1) / kFontUsagePagesPerRun;
  std::vector<FontUsageMap> usage(runs);
  run_parallel_jobs(runs, page_threads(threads, pages.size()), [&](size_t run) {
    const size_t end = std::min(pages.size(), (run + 1) * kFontUsagePagesPerRun);
    for (size_t i = run * kFontUsagePagesPerRun; i < end; ++i) {
      const uint64_t serial = pages[i].serial;
      // Serial 0 identifies no page, so the page is walked straight into the run's usage and
      // leaves no record.
      if (serial == 0) {
        survey.pages[i] = summarize_page(pages[i].page_items(), &usage[run]);
        continue;
      }
      // Several jobs read `known` at once, so it must not change during the call. A hit shares the
      // existing record.
      if (const auto found = known.find(serial); found != known.end()) {
        surveyed[i] = found->second;
      } else {
        // A separate map keeps earlier pages of the run out of this page's record.
        FontUsageMap own;
        PageSummary summary = summarize_page(pages[i].page_items(), &own);
        surveyed[i] = surveyed_page(std::move(summary), own);
      }
      survey.pages[i] = surveyed[i]->summary;
      // New and known pages both go through their record, so the result is the same whether or not
      // a page was known.
      add_surveyed_fonts(usage[run], *surveyed[i]);
    }
  });
  if (usage.empty()) return survey;
  survey.fonts = std::move(usage.front());
  for (size_t run = 1; run < runs; ++run) merge_font_usage(survey.fonts, usage[run]);
  return survey;
}

FontUsageMap collect_pages_font_usage(std::span<const PdfPage> pages, unsigned threads) {
  // Does the full survey and discards the page summaries.
  return survey_pages(pages, threads).fonts;
}

}  // namespace tavro::pdf::detail
