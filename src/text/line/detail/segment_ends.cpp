// Tested by tests/cpp/text/line/segment_ends_test.cpp.
//
// Why the scan agrees with the iterator on plain prose: letters and digits never break
// between each other (LB23, LB28), nothing breaks between a separator and a letter or
// a digit that follows it (LB25, LB29), spaces are never broken before (LB7), and a
// break is allowed after them (LB18) before a letter, a digit, a quote or a hyphen, and
// before a separator only where it starts a number such as ".5" (LB25); elsewhere
// nothing breaks before a separator, even after spaces (LB13). Quotes and apostrophes
// (both QU) glue to what is on either side (LB19). Nothing breaks before a hyphen
// (LB21), nor between it and a digit (LB25); after it a line breaks before a letter,
// unless the hyphen starts the text or follows a space, where it reads as a sign or a
// dash that opens a word. What the scan does not know (other punctuation, tabs,
// brackets, anything beyond ASCII) makes the text the iterator's.
#include "text/line/detail/segment_ends.h"

#include <unicode/utext.h>

#include <array>

namespace tavro::text::detail {
namespace {

// What the scan knows of a byte; Other is what it does not decide on. A line breaks
// only after the last two, so one comparison tells whether a break needs a look.
enum class ByteClass : unsigned char { Other, Letter, Digit, Separator, Quote, Space, Hyphen };

constexpr std::array<ByteClass, 256> byte_classes() {
  std::array<ByteClass, 256> classes{};
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = ByteClass::Letter;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = ByteClass::Letter;
  for (int c = '0'; c <= '9'; ++c) classes[c] = ByteClass::Digit;
  classes[' '] = ByteClass::Space;
  for (unsigned char c : {',', '.', ':', ';'}) classes[c] = ByteClass::Separator;
  classes['\''] = ByteClass::Quote;
  classes['"'] = ByteClass::Quote;
  classes['-'] = ByteClass::Hyphen;
  return classes;
}

constexpr std::array<ByteClass, 256> kByteClasses = byte_classes();

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool append_plain_segment_ends(std::string_view text, std::vector<std::size_t>& ends) {
  const std::size_t first = ends.size();
  ByteClass previous = ByteClass::Letter;  // no break at the start
  for (std::size_t i = 0; i < text.size(); ++i) {
    const ByteClass c = kByteClasses[static_cast<unsigned char>(text[i])];
    if (c == ByteClass::Other) {
      ends.resize(first);
      return false;
    }
    if (previous >= ByteClass::Space) {
      const bool breaks =
          previous == ByteClass::Space
              ? c != ByteClass::Space &&
                    (c != ByteClass::Separator || (i + 1 < text.size() && is_digit(text[i + 1])))
              // After a hyphen, before a letter, unless the hyphen opens the text or a word.
              : c == ByteClass::Letter && i >= 2 && text[i - 2] != ' ';
      if (breaks) ends.push_back(i);
    }
    previous = c;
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
