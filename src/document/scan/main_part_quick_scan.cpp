// Tested by tests/cpp/document/scan/main_part_quick_scan_test.cpp.
//
// The part is searched for names, never tokenized, in one pass: the id names, "sectPr"
// and "xmlns" up to the first "sectPr", then the id names, "pPr" and "xmlns" from
// there on. An id name or a "pPr" declines the shortcut at once; an "xmlns" is passed
// over and the last one kept, to be held against the end of the root's start tag once
// the search is through. The body's section properties close most parts, so the
// second half is short.
#include "document/scan/main_part_quick_scan.h"

#include <algorithm>
#include <array>
#include <optional>

#include "document/scan/detail/markup_search_kernels.h"
#include "document/scan/markup_name_search.h"
#include "xml/ns_reader.h"

namespace tavro::document {
namespace {

// The id-carrying local names and one more.
constexpr size_t kMaxSearchedNames = 6;
// With the two names each half searches besides them.
static_assert(kMaxSearchedNames - 1 + 2 <= kMaxMarkupNames);

// The end of the first tag (the root's start tag) as xml::NsReader reads it, or
// nothing when the reader fails before it or meets no tag.
std::optional<size_t> root_start_tag_end(std::string_view part) {
  xml::NsReader reader(part);
  for (;;) {
    auto event = reader.next();
    if (!event || event->is_eof()) return std::nullopt;
    if (event->is_tag()) return event->end;
  }
}

// From `from` on, the first `stop`, or npos when there is none; nothing when one of
// `names` comes first. Each "xmlns" on the way sets `last_xmlns` to its position.
// "xmlns" goes at the end of the names and `stop` before it, so a name that is also
// one of the ids is taken for the id.
std::optional<size_t> search_half(std::string_view part, std::span<const std::string_view> names,
                                  std::string_view stop, size_t from, std::optional<size_t>& last_xmlns) {
  std::array<std::string_view, kMaxSearchedNames + 1> all;
  std::copy(names.begin(), names.end(), all.begin());
  const size_t stop_index = names.size();
  const size_t xmlns_index = names.size() + 1;
  all[stop_index] = stop;
  all[xmlns_index] = "xmlns";
  const MarkupNameSearch search(std::span<const std::string_view>(all.data(), names.size() + 2));
  for (;;) {
    const std::optional<MarkupNameHit> hit = search.first_in(part, from);
    if (!hit) return std::string_view::npos;
    if (hit->index == stop_index) return hit->position;
    if (hit->index != xmlns_index) return std::nullopt;
    last_xmlns = hit->position;
    from = hit->position + 1;
  }
}

}  // namespace

bool main_part_quick_scan_applies(std::string_view part, std::span<const std::string_view> id_element_names) {
  if (id_element_names.size() >= kMaxSearchedNames) return false;
  // Up to the first "sectPr"; after it a "pPr" declines too.
  std::optional<size_t> last_xmlns;
  const std::optional<size_t> section = search_half(part, id_element_names, "sectPr", 0, last_xmlns);
  if (!section) return false;
  if (*section != std::string_view::npos &&
      search_half(part, id_element_names, "pPr", *section, last_xmlns) != std::string_view::npos)
    return false;
  // Every "xmlns" of the part has been met: all must start within the root's start
  // tag. Read only now, so that a part an id name declines costs no tag reading.
  const std::optional<size_t> root_end = root_start_tag_end(part);
  return root_end && (!last_xmlns || *last_xmlns < *root_end);
}

namespace detail {

bool main_part_quick_scan_applies_by_plain_search(std::string_view part,
                                                  std::span<const std::string_view> id_element_names) {
  constexpr size_t npos = std::string_view::npos;
  if (id_element_names.size() >= kMaxSearchedNames) return false;
  for (const std::string_view name : id_element_names)
    if (part.find(name) != npos) return false;
  const size_t section = part.find("sectPr");
  if (section != npos && part.find("pPr", section) != npos) return false;
  const std::optional<size_t> root_end = root_start_tag_end(part);
  return root_end && part.find("xmlns", *root_end) == npos;
}

}  // namespace detail
}  // namespace tavro::document
