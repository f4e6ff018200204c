// PageContentPass: one file's use of a PageContentCache, the thin layer between the
// document writer and compress_page_contents. For each batch of pages it keys every
// page, takes the streams the cache holds for the keys, has the rest written and
// compressed (runs of consecutive misses in one call each, so that a first file keeps
// the batches' threads), and notes each keyed stream for the next generation. finish()
// installs that generation once the file is complete; a pass destroyed without it
// leaves the cache as it was.
// Tested by tests/cpp/pdf/page_content_cache_test.cpp.
#ifndef TAVRO_PDF_DETAIL_PAGE_CONTENT_PASS_H_
#define TAVRO_PDF_DETAIL_PAGE_CONTENT_PASS_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pdf/detail/page_batches.h"
#include "pdf/detail/page_content_key.h"
#include "pdf/detail/page_writer.h"
#include "pdf/page_content_cache.h"
#include "pdf/pdf_input.h"

namespace tavro::pdf::detail {

using KeptStreams = std::unordered_map<PageContentDigest, std::shared_ptr<const std::string>, PageContentDigestHash>;

// The key a page of a given serial (PdfPage::serial) had, with what it asked and was
// answered: the key again, without walking the page, while the answers hold.
struct KeptPageKey {
  PageContentDigest digest;
  PageKeyQuestions questions;
  std::string answers;
};
using KeptPageKeys = std::unordered_map<std::uint64_t, std::shared_ptr<const KeptPageKey>>;

class PageContentPass {
 public:
  // Without a cache, contents() is compress_page_contents and finish() does nothing.
  explicit PageContentPass(PageContentCache* cache);

  // The compressed streams of pages[first, first + count), as compress_page_contents
  // gives them; the views hold until the next call. Batches come in page order.
  // `threads` and `beside` are compress_page_contents's: `beside` runs once, beside the
  // keying of the pages, so a batch the cache answers whole still overlaps it.
  // survey_pages of the pages, taking those the last file surveyed under their serials
  // as it found them; what it finds is kept with the pages' keys.
  PagesSurvey survey(std::span<const PdfPage> pages, unsigned threads = 0);

  std::vector<std::string_view> contents(std::span<const PdfPage> pages, std::size_t first, std::size_t count,
                                         const DocumentRegistries& registries, unsigned threads = 0,
                                         const std::function<void()>& beside = {});

  void finish();

 private:
  PageContentCache* cache_;
  std::vector<std::string> written_;                      // of the batch, where not kept
  std::vector<std::shared_ptr<const std::string>> kept_;  // of the batch, where kept
  KeptStreams next_;
  KeptPageKeys next_keys_;
  std::vector<std::uint64_t> serials_;                         // of the surveyed pages
  std::vector<std::shared_ptr<const SurveyedPage>> surveyed_;  // beside them
  std::uint64_t next_bytes_ = 0;
  PageContentStatistics statistics_;
};

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_PAGE_CONTENT_PASS_H_
