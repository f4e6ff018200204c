// page_content_key: a digest of everything a page's content stream is made from, so
// that a stream written for one file can stand for the page in a later file.
// Tested by tests/cpp/pdf/page_content_cache_test.cpp.
//
// A content stream is a function of the page's items and height and of what the
// registries answer for them: the CID and width of every glyph in its embedded font
// (CIDs follow the order in which the whole document first uses each glyph, so an
// edit elsewhere can move them), whether a font was embedded at all, the graphics
// state named for each alpha, and the role of each structure node a group marks. The
// key covers each of those, and every field of every item whether the writer reads it
// or not, with two exceptions that keep kept pages hitting after an insertion moved
// the ids of what they show: source ids and structure ids enter only as the order in
// which they first appear on the page (0 staying 0), since the writer only compares
// them with each other and with 0, and looks a structure id up for its role, which
// enters beside it.
//
// The registries' answer for a glyph (its CID and width) enters once per page and
// font, after the items, for every glyph the page draws in that font: the items hold
// the glyph ids, so the key still tells apart any two pages whose streams differ.
//
// Pages with pictures, paths or transformed groups get no key: their streams name
// resources by page index and item ordinal (pictures, gradient patterns), which an
// edit elsewhere shifts; they are always written afresh.
//
// The digest is SipHash-2-4 with 128 bits of output under a key drawn per cache, so
// that no document can be made to give two different pages one digest. Linear in the
// page's items and glyphs; the dump is hashed as it is made, in a block on the stack.
#ifndef TAVRO_PDF_DETAIL_PAGE_CONTENT_KEY_H_
#define TAVRO_PDF_DETAIL_PAGE_CONTENT_KEY_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pdf/detail/page_writer.h"
#include "pdf/pdf_input.h"

namespace tavro::pdf::detail {

struct PageContentDigest {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  friend bool operator==(const PageContentDigest&, const PageContentDigest&) = default;
};

struct PageContentDigestHash {
  std::size_t operator()(const PageContentDigest& d) const { return static_cast<std::size_t>(d.low ^ d.high); }
};

struct SipKey {
  std::uint64_t k0 = 0;
  std::uint64_t k1 = 0;
};

// SipHash-2-4, 128-bit output.
PageContentDigest siphash128(const SipKey& key, const void* data, std::size_t size);

// The same digest over bytes given in pieces: the digest of the pieces joined,
// whatever their sizes.
class SipStream {
 public:
  explicit SipStream(const SipKey& key);
  void append(const void* data, std::size_t size) {
    total_ += size;
    if (size < kBlock - used_) {
      if (size != 0) std::memcpy(block_ + used_, data, size);
      used_ += size;
      return;
    }
    append_long(data, size);
  }
  PageContentDigest finish();

 private:
  // Small fields gather here so that a word is absorbed only when whole.
  static constexpr std::size_t kBlock = 128;
  void append_long(const void* data, std::size_t size);
  void absorb(const unsigned char* p, std::size_t words);
  std::uint64_t v0_, v1_, v2_, v3_;
  std::uint64_t total_ = 0;
  std::size_t used_ = 0;
  unsigned char block_[kBlock];
};

// What a page's key asks of the registries, each once: whether each font is embedded,
// the graphics state of each alpha, the role of each structure node, and the CID and
// width of each glyph of each embedded font. The same items ask the same questions,
// so a page known to be unchanged has the key it had when the answers are those it had.
struct PageKeyQuestions {
  std::vector<text::FontId> fonts;
  std::vector<std::uint64_t> alphas;  // bits of the alpha values
  std::vector<std::uint32_t> nodes;   // nonzero structure ids
  std::vector<std::pair<text::FontId, std::vector<std::uint16_t>>> glyphs;  // ascending per font
  std::uint64_t heap_size() const;
};

// The digest of the page's stream, or none for a page that is always written afresh.
// With `questions`, what the key asked is noted there as well.
std::optional<PageContentDigest> page_content_key(const PdfPage& page, const DocumentRegistries& registries,
                                                  const SipKey& key, PageKeyQuestions* questions = nullptr);

// The registries' answers to the questions, as bytes: equal bytes, equal answers.
std::string page_key_answers(const PageKeyQuestions& questions, const DocumentRegistries& registries);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_PAGE_CONTENT_KEY_H_
