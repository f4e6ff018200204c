// Tested by tests/cpp/document/toc/toc_page_resolution_test.cpp.
#include "document/toc/toc_page_resolution.h"

#include <algorithm>

#include "core/str_cat.h"
#include "document/toc/toc_field_scope.h"
#include "xml/writer.h"

namespace tavro::document {
namespace {

DocumentError unresolved(std::string_view bookmark) {
  return DocumentError::other(str_cat({"table of contents page target ", bookmark, " was not resolved"}));
}

struct Replacement {
  std::string text;
  size_t start = 0;
  size_t end = 0;
};

}  // namespace

void record_pageref_page_text(TocPageTexts& texts, std::string_view bookmark, std::string_view text) {
  const auto fail = [&] {
    if (!texts.first_failure) texts.first_failure = std::string(bookmark);
  };
  if (text.empty()) return fail();
  const auto found = texts.by_bookmark.find(bookmark);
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
  if (needle.empty()) return out;
  for (size_t at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + needle.size()))
    out.push_back(at);
  return out;
}

Result<std::string, DocumentError> substitute_toc_page_numbers(
    std::string_view xml, size_t option_count, const std::vector<TocPagePlaceholder>& placeholders,
    const std::map<std::string, std::string, std::less<>>& page_texts) {
  TAVRO_ASSIGN_OR_RETURN(const std::vector<TocFieldScope> scopes, scope_toc_fields_in_xml(xml));
  if (scopes.size() != option_count)
    return Err(DocumentError::other("table of contents ownership changed during page substitution"));
  std::vector<Replacement> replacements;
  for (const TocPagePlaceholder& p : placeholders) {
    const auto text = page_texts.find(p.bookmark);
    if (text == page_texts.end()) return Err(unresolved(p.bookmark));
    if (p.field_index >= scopes.size())
      return Err(DocumentError::other("table of contents ownership changed during page substitution"));
    const TocFieldScope& s = scopes[p.field_index];
    const std::string_view result = xml.substr(s.result_start, s.end_marker_start - s.result_start);
    const std::vector<size_t> found = find_all_occurrences(result, p.placeholder);
    if (found.size() != 1)
      return Err(DocumentError::other(
          str_cat({"table of contents page placeholder ", p.placeholder, " was not uniquely owned"})));
    const size_t start = s.result_start + found.front();
    std::string page;
    xml::append_escaped(page, text->second);
    replacements.push_back({std::move(page), start, start + p.placeholder.size()});
  }
  std::stable_sort(replacements.begin(), replacements.end(),
                   [](const Replacement& a, const Replacement& b) { return a.start < b.start; });
  std::string out(xml);
  for (size_t i = replacements.size(); i-- > 0;)
    out.replace(replacements[i].start, replacements[i].end - replacements[i].start, replacements[i].text);
  return out;
}

}  // namespace tavro::document
