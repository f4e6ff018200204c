// A search for a few short names in a long text at once: the byte search behind the
// shortcuts that show a part holds none of the names a full pass would look into.
// Tested by tests/cpp/document/scan/markup_name_search_test.cpp.
//
// Each name is anchored on the pair of its bytes that is rarest in WordprocessingML
// (by a fixed table of byte frequencies), and every position of the text is tested
// for every name's pair at once, 32 positions a step with vector compares; only
// a position whose pair matches is compared whole. In WordprocessingML markup such
// pairs are rare, so the text is passed over once with few whole comparisons (about
// 1 ms for 10 MB of markup with 32-byte compares).
//
//   const std::string_view names[] = {"bookmarkStart", "docPr"};
//   if (auto hit = find_first_markup_name(part, names)) ...  // hit->position, hit->index
#ifndef TAVRO_DOCUMENT_SCAN_MARKUP_NAME_SEARCH_H_
#define TAVRO_DOCUMENT_SCAN_MARKUP_NAME_SEARCH_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavro::document {

struct MarkupNameHit {
  size_t position;  // where the name starts in the text
  size_t index;     // which of the names searched for
};

// The most names find_first_markup_name takes at once.
inline constexpr size_t kMaxMarkupNames = 8;

// The first position at or after `from` where one of `needles` (at most
// kMaxMarkupNames; an empty one occurs everywhere) occurs in `text`, with the lowest
// index among those that occur there; nothing when none does or `from` is past the
// end. One pass over the text for all needles: linear in the text, and in the number
// of needles; no allocation.
[[nodiscard]] std::optional<MarkupNameHit> find_first_markup_name(std::string_view text,
                                                                  std::span<const std::string_view> needles,
                                                                  size_t from = 0);

// The first position at or after `from` where `needle` occurs in `text`, or npos.
[[nodiscard]] size_t find_markup_name(std::string_view text, std::string_view needle, size_t from = 0);

namespace detail {

// A list of needles made ready for the search.
struct PreparedMarkupNeedles {
  std::span<const std::string_view> needles;
  std::array<uint32_t, kMaxMarkupNames> first{};   // offset of each needle's first anchor byte
  std::array<uint32_t, kMaxMarkupNames> second{};  // and of its second, at or after the first
  size_t reach = 0;        // the largest `second`
  bool has_empty = false;  // one of the needles is empty
};

}  // namespace detail

// find_first_markup_name for one list of needles searched many times (each hit in
// turn): the anchor pairs are chosen once, when it is made.
class MarkupNameSearch {
 public:
  // `needles` (at most kMaxMarkupNames) must outlive the search.
  explicit MarkupNameSearch(std::span<const std::string_view> needles);

  // find_first_markup_name(text, needles, from).
  [[nodiscard]] std::optional<MarkupNameHit> first_in(std::string_view text, size_t from = 0) const;

 private:
  detail::PreparedMarkupNeedles prepared_;
};

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_SCAN_MARKUP_NAME_SEARCH_H_
