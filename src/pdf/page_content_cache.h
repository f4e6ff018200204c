// PageContentCache: the compressed content streams of the pages of the last PDF file
// written with it, kept so that the next file of the same document (after an edit, or
// none) takes the stream of every page that has not changed instead of writing and
// compressing it again. The file is byte for byte the one a write without the cache
// gives: a stream is taken only for a page whose key (detail/page_content_key.h: the
// page's items and everything the registries answer for them) is the one it was made
// for. The fonts, structure tree and page objects are written afresh every time.
// Tested by tests/cpp/pdf/page_content_cache_test.cpp.
//
//   PageContentCache cache;                          // one per document, kept across edits
//   std::string a = write_document_pdf(input, &cache);
//   std::string b = write_document_pdf(edited, &cache);   // unchanged pages reused
//
// After each file the cache holds the streams of that file's pages only, within
// kPageContentCacheMaxBytes and kPageContentCacheMaxEntries (hard limits: pages past
// them, in page order, are not kept; a stream larger than the byte limit never is).
// While a file is written the previous file's streams are held beside the new ones.
// A page whose serial (PdfPage::serial) the last file had is not walked for its key
// again: its key stands as long as the registries answer what it asked as they did.
// A write that fails leaves the cache as it was. Not thread-safe: the owner
// serialises the writes that use one cache.
#ifndef TAVRO_PDF_PAGE_CONTENT_CACHE_H_
#define TAVRO_PDF_PAGE_CONTENT_CACHE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavro::pdf {

namespace detail {
class PageContentPass;
}  // namespace detail

inline constexpr std::uint64_t kPageContentCacheMaxBytes = 33554432;  // 32 MiB
inline constexpr std::size_t kPageContentCacheMaxEntries = 4096;

// What the last file written with the cache did with its pages.
struct PageContentStatistics {
  std::uint64_t pages = 0;
  std::uint64_t reused = 0;    // streams taken from the cache
  std::uint64_t written = 0;   // streams written and compressed
  std::uint64_t known = 0;     // keys taken as a page of the same serial had them, not walked for
};

class PageContentCache {
 public:
  explicit PageContentCache(std::uint64_t max_bytes = kPageContentCacheMaxBytes,
                            std::size_t max_entries = kPageContentCacheMaxEntries);
  ~PageContentCache();
  PageContentCache(const PageContentCache&) = delete;
  PageContentCache& operator=(const PageContentCache&) = delete;

  std::size_t entries() const;
  std::uint64_t bytes() const;  // estimated, streams and their bookkeeping
  const PageContentStatistics& last_file() const;

 private:
  friend class detail::PageContentPass;
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tavro::pdf

#endif  // TAVRO_PDF_PAGE_CONTENT_CACHE_H_
