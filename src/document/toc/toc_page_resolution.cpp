// Tested by tests/cpp/document/toc/toc_page_resolution_test.cpp.
#include "document/toc/toc_page_resolution.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "core/str_cat.h"
#include "document/toc/toc_field_scope.h"
#include "xml/writer.h"

namespace tavro::document {
namespace {

// Collects the text shown for each bookmark, then swaps the placeholders in the main XML for those
// texts. Recording does not return an error: it notes the first bad bookmark, and
// finish_toc_page_texts turns that note into an error or hands over the map. The substitution
// rescans the XML for its TOC fields, finds each placeholder inside its own field's result, sorts
// the hits by offset and copies the XML once with the texts spliced in. A failure returns an error
// and no partly changed XML.
DocumentError unresolved(std::string_view bookmark) {
  return DocumentError::other(str_cat({"table of contents page target ", bookmark, " was not resolved"}));
}

struct Replacement {
  std::string text;
  size_t start = 0;
  size_t end = 0;
  // Borrowed from the caller's placeholder list and used only to name the placeholder in an error.
  std::string_view placeholder;
};

constexpr std::string_view kPagePlaceholderPrefix = "__TAVRO_TOC_PAGE_";

// Where each placeholder-shaped text ("__TAVRO_TOC_PAGE_" digits "_" digits "__") of a
// result lies, found in one pass over it: the first offset and the number of
// occurrences that do not overlap an earlier one of the same text, as
// find_all_occurrences counts them. Every placeholder has that shape, so one that is
// not in the index does not occur.
struct PlaceholderSighting {
  size_t first = 0;
  size_t count = 0;
  size_t last_end = 0;
};
using PlaceholderIndex = std::unordered_map<std::string_view, PlaceholderSighting>;

size_t placeholder_digits_end(std::string_view text, size_t at) {
  size_t end = at;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return end;
}

// The end of a placeholder-shaped text that begins at `at` with the prefix, or nothing.
std::optional<size_t> placeholder_shape_end(std::string_view text, size_t at) {
  // The caller must have matched the prefix at `at`. For "__TAVRO_TOC_PAGE_3_0__" at 0 the first
  // digits span 17 to 18, the second 19 to 20, and the result is 22.
  const size_t count_start = at + kPagePlaceholderPrefix.size();
  const size_t count_end = placeholder_digits_end(text, count_start);
  if (count_end == count_start || count_end >= text.size() || text[count_end] != '_') return std::nullopt;
  const size_t attempt_end = placeholder_digits_end(text, count_end + 1);
  // attempt_end is at most the text's size, so substr yields a short view at the end of the text
  // instead of throwing.
  if (attempt_end == count_end + 1 || text.substr(attempt_end, 2) != "__") return std::nullopt;
  return attempt_end + 2;
}

bool has_placeholder_shape(std::string_view placeholder) {
  return placeholder.starts_with(kPagePlaceholderPrefix) && placeholder_shape_end(placeholder, 0) == placeholder.size();
}

PlaceholderIndex index_placeholders(std::string_view result) {
  PlaceholderIndex index;
  // The search moves on by one byte, not past the shape, because the closing "__" of one
  // placeholder can be the opening "__" of the next.
  for (size_t at = result.find(kPagePlaceholderPrefix); at != std::string_view::npos;
       at = result.find(kPagePlaceholderPrefix, at + 1)) {
    const std::optional<size_t> shape_end = placeholder_shape_end(result, at);
    if (!shape_end) continue;
    const size_t end = *shape_end;
    // The key is a view into the XML, not a copy, so the index must not outlive that buffer.
    PlaceholderSighting& seen = index[result.substr(at, end - at)];
    if (seen.count == 0) {
      seen.first = at;
    } else if (at < seen.last_end) {
      continue;
    }
    ++seen.count;
    seen.last_end = end;
  }
  return index;
}

}  // namespace

void record_pageref_page_text(TocPageTexts& texts, std::string_view bookmark, std::string_view text) {
  const auto fail = [&] {
    if (!texts.first_failure) texts.first_failure = std::string(bookmark);
  };
  if (text.empty()) return fail();
  const auto found = texts.by_bookmark.find(bookmark);
  // A repeat of the same text passes unnoticed, so several references to one bookmark are fine as
  // long as they agree.
  if (found == texts.by_bookmark.end()) {
    texts.by_bookmark.emplace(std::string(bookmark), std::string(text));
  } else if (found->second != text) {
    fail();
  }
}

Result<std::map<std::string, std::string, std::less<>>, DocumentError> finish_toc_page_texts(TocPageTexts texts) {
  if (texts.first_failure) return Err(unresolved(*texts.first_failure));
  return std::move(texts.by_bookmark);
}

std::vector<size_t> find_all_occurrences(std::string_view haystack, std::string_view needle) {
  std::vector<size_t> out;
  // An empty needle would match at `at` again and again, since adding its size moves nothing, and
  // the loop would not end.
  if (needle.empty()) return out;
  for (size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + needle.size()))
    out.push_back(at);
  return out;
}

Result<std::string, DocumentError> substitute_toc_page_numbers(
    std::string_view xml, size_t option_count, const std::vector<TocPagePlaceholder>& placeholders,
    const std::map<std::string, std::string, std::less<>>& page_texts) {
  TAVRO_ASSIGN_OR_RETURN(const std::vector<TocFieldScope> scopes, scope_toc_fields_in_xml(xml));
  // field_index counts fields in scan order, so a changed number of fields would tie placeholders
  // to the wrong results.
  if (scopes.size() != option_count)
    return Err(DocumentError::other("table of contents ownership changed during page substitution"));
  std::vector<Replacement> replacements;
  std::unordered_map<size_t, PlaceholderIndex> by_field;  // built on first use
  for (const TocPagePlaceholder& p : placeholders) {
    const auto text = page_texts.find(p.bookmark);
    if (text == page_texts.end()) return Err(unresolved(p.bookmark));
    if (p.field_index >= scopes.size())
      return Err(DocumentError::other("table of contents ownership changed during page substitution"));
    const TocFieldScope& s = scopes[p.field_index];
    const std::string_view result = xml.substr(s.result_start, s.end_marker_start - s.result_start);
    std::optional<size_t> at;  // the one occurrence in the result
    if (has_placeholder_shape(p.placeholder)) {
      // One index serves all placeholders of a field, so a long result is scanned once and not
      // once per entry.
      auto [field, fresh] = by_field.try_emplace(p.field_index);
      if (fresh) field->second = index_placeholders(result);
      const auto found = field->second.find(p.placeholder);
      if (found != field->second.end() && found->second.count == 1) at = found->second.first;
    } else if (const std::vector<size_t> found = find_all_occurrences(result, p.placeholder); found.size() == 1) {
      at = found.front();
    }
    if (!at)
      return Err(DocumentError::other(
          str_cat({"table of contents page placeholder ", p.placeholder, " was not uniquely owned"})));
    // The hit is relative to the field's result; adding result_start makes it an offset in the
    // whole XML.
    const size_t start = s.result_start + *at;
    std::string page;
    xml::append_escaped(page, text->second);
    replacements.push_back({std::move(page), start, start + p.placeholder.size(), p.placeholder});
  }
  // The copy below only moves forward, so it needs ascending starts whatever order the
  // placeholders came in.
  std::stable_sort(replacements.begin(), replacements.end(),
                   [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
  // Built front to back: replacing in place from the back would move the tail of the
  // part once per placeholder.
  std::string out;
  out.reserve(xml.size());
  size_t copied = 0;
  for (const Replacement& r : replacements) {
    // In "__TAVRO_TOC_PAGE_1_0__TAVRO_TOC_PAGE_2_0__" the first ends at 22 and the second starts
    // at 20, so this fails. Two list items with the same placeholder fail here too.
    if (r.start < copied)  // two placeholders sharing bytes: neither is its own
      return Err(DocumentError::other(
          str_cat({"table of contents page placeholder ", r.placeholder, " was not uniquely owned"})));
    out.append(xml.substr(copied, r.start - copied));
    out.append(r.text);
    copied = r.end;
  }
  out.append(xml.substr(copied));
  return out;
}

}  // namespace tavro::document
