// Tested by tests/cpp/text/line/segment_ends_test.cpp.
//
// Why the scan agrees with the iterator on plain prose: letters and digits never break
// between each other (LB23, LB28), nothing breaks between a separator and a letter or
// a digit that follows it (LB25, LB29), spaces are never broken before (LB7), and a
// break is allowed after them (LB18) before a letter or a digit, and before a
// separator only where it starts a number such as ".5" (LB25); elsewhere nothing
// breaks before a separator, even after spaces (LB13). What the scan does not
// know (other punctuation, tabs, quotes, brackets, hyphens, anything beyond ASCII) makes
// the text the iterator's.
#include "text/line/detail/segment_ends.h"

#include <unicode/utext.h>

namespace tavro::text::detail {
namespace {

constexpr bool word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

constexpr bool plain_prose_byte(unsigned char c) {
  return word_byte(c) || c == ' ' || c == ',' || c == '.' || c == ':' || c == ';';
}

}  // namespace

bool append_plain_segment_ends(std::string_view text, std::vector<std::size_t>& ends) {
  for (char c : text) {
    if (!plain_prose_byte(static_cast<unsigned char>(c))) return false;
  }
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i - 1] != ' ') continue;
    const auto c = static_cast<unsigned char>(text[i]);
    const bool number_starts = c != ' ' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
    if (word_byte(c) || number_starts) ends.push_back(i);
  }
  ends.push_back(text.size());
  return true;
}

void append_iterator_segment_ends(icu::BreakIterator* it, std::string_view text, std::vector<std::size_t>& ends) {
  const std::size_t first = ends.size();
  if (it != nullptr && !text.empty()) {
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_SUCCESS(status)) {
      it->setText(ut, status);
      if (U_SUCCESS(status)) {
        for (int32_t p = it->next(); p != icu::BreakIterator::DONE; p = it->next()) {
          if (p > 0 && static_cast<std::size_t>(p) <= text.size() &&
              (ends.size() == first || static_cast<std::size_t>(p) > ends.back())) {
            ends.push_back(static_cast<std::size_t>(p));
          }
        }
      }
      // The iterator keeps its own shallow copy of the UText; the text view stays
      // valid for the whole loop above.
      utext_close(ut);
    }
  }
  if (ends.size() == first || ends.back() != text.size()) ends.push_back(text.size());
}

void append_segment_ends(icu::BreakIterator* it, std::string_view text, std::vector<std::size_t>& ends) {
  if (it != nullptr && !text.empty() && append_plain_segment_ends(text, ends)) return;
  append_iterator_segment_ends(it, text, ends);
}

}  // namespace tavro::text::detail
