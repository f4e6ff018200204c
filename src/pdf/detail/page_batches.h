// compress_page_contents: the compressed content streams of a run of pages, made on
// several threads when there are enough pages, so that writing a long document is not
// bound by the compressor on one core; beside them, one job of the caller's that does
// not depend on them. survey_pages: the fonts' glyphs of all pages and the summary of
// each (page_summary.h), read on several threads the same way.
// Tested by tests/cpp/pdf/page_batches_test.cpp.
//
// Each stream depends only on its page and the registries (which are only read), and
// every thread compresses with the same settings, so the bytes never depend on the
// thread count. The caller writes the streams in page order; it asks for at most
// kPagesPerBatch pages at a time, which bounds the compressed streams held beside the
// file being written.
#ifndef TAVRO_PDF_DETAIL_PAGE_BATCHES_H_
#define TAVRO_PDF_DETAIL_PAGE_BATCHES_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <span>
#include <string>
#include <vector>

#include "pdf/detail/font_usage.h"
#include "pdf/detail/page_summary.h"
#include "pdf/detail/page_writer.h"

namespace tavro::pdf::detail {

inline constexpr size_t kPagesPerBatch = 256;
// Fewer pages than this are done on the calling thread: starting threads would cost
// more than it saves.
inline constexpr size_t kParallelPageMinimum = 8;
inline constexpr unsigned kMaxPageThreads = 4;
// Pages whose font usage one job records; each run's usage is held until it is merged.
inline constexpr size_t kFontUsagePagesPerRun = 32;
// The room a thread's content stream keeps between pages.
inline constexpr size_t kKeptContentRoom = size_t{1} << 20;

// The compressed content streams of pages[first, first + count), in that order, made
// on up to `threads` threads (the caller's among them; 0: as many as the process may
// use, at most kMaxPageThreads).
// `beside`, when given, runs once during the call, on some thread, started before any
// page (it is taken to be the longest job).
std::vector<std::string> compress_page_contents(std::span<const PdfPage> pages, size_t first, size_t count,
                                                const DocumentRegistries& registries, unsigned threads = 0,
                                                const std::function<void()>& beside = {});

// What collect_font_usage records over every leaf item of the pages in page order, and
// the summary of every page, on up to `threads` threads as above; the same whatever the
// thread count.
struct PagesSurvey {
  FontUsageMap fonts;
  std::vector<PageSummary> pages;  // by page
};
PagesSurvey survey_pages(std::span<const PdfPage> pages, unsigned threads = 0);

// What the survey found on a page: its summary, and what it adds to the fonts' usage
// (each font's glyphs in first-use order, the characters and strings recorded), which
// added page after page in page order gives what walking them gives.
struct SurveyedPage {
  struct Font {
    text::FontId id = 0;
    std::vector<uint16_t> glyphs;
    std::vector<std::pair<uint16_t, char32_t>> chars;
    std::vector<std::pair<uint16_t, std::u32string>> strings;
  };
  PageSummary summary;
  std::vector<Font> fonts;
  uint64_t heap_size() const;
};
// By the serial of the page (PdfPage::serial).
using SurveyedPages = std::unordered_map<uint64_t, std::shared_ptr<const SurveyedPage>>;

// survey_pages, taking a page whose serial `known` holds as surveyed there instead of
// walking it; `surveyed` gets, per page, what was found on it when it has a serial
// (null for one without).
PagesSurvey survey_pages(std::span<const PdfPage> pages, unsigned threads, const SurveyedPages& known,
                         std::vector<std::shared_ptr<const SurveyedPage>>& surveyed);

// survey_pages's fonts alone.
FontUsageMap collect_pages_font_usage(std::span<const PdfPage> pages, unsigned threads = 0);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_PAGE_BATCHES_H_
