// Tested by tests/cpp/document/field/sequence_field_test.cpp.
//
// The heading search of \s would look at every paragraph before the field for every
// field; instead the positions of the paragraphs at each outline level are gathered
// once per context, and the nearest one at or before the field is a binary search.
#include "document/field/sequence_field.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "core/ascii.h"
#include "document/field/detail/effective_paragraph_properties.h"
#include "document/field/detail/instruction_lookup.h"

namespace tavro::document {
namespace {

// An optional '+', then decimal digits, as an unsigned 32-bit number.
std::optional<uint32_t> read_level(std::string_view text) {
  // Only one '+' is dropped, so "++2" still fails the digit test below.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (!is_ascii_digits(text)) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Testing after each digit keeps the 64-bit value from wrapping: it is at most 4294967295
    // before a step, so ten times that plus 9 still fits. "4294967296" is refused at its last
    // digit.
    if (value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

// An optional sign, then decimal digits, as a signed 64-bit number.
std::optional<int64_t> read_reset(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (!is_ascii_digits(text)) return std::nullopt;
  // Accumulate downwards: the negative range is one larger.
  int64_t value = 0;
  for (const char c : text) {
    const int64_t digit = c - '0';
    // Tests the next step before taking it, since signed overflow is undefined. Division truncates
    // towards zero: for digit 8 the bound is -922337203685477580, for digit 9 it is
    // -922337203685477579, so a value of -922337203685477580 may take an 8 but not a 9.
    if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  // The lowest value has no positive counterpart, so "9223372036854775808" fails here, while the
  // same digits after '-' were returned above.
  if (value == std::numeric_limits<int64_t>::min()) return std::nullopt;
  return -value;
}

// The map goes from outline level, counted from 0, to paragraph indices. The cache knows its
// paragraphs only by address and count, so their outline levels must stay as they are between
// calls that share a context. The returned reference points into the context, and a call with
// other paragraphs refills it.
const std::map<uint32_t, std::vector<size_t>>& outline_headings(FieldEvaluationContext& context,
                                                                const ParagraphSequence& paragraphs) {
  if (context.headings_for != paragraphs.data() || context.headings_count != paragraphs.size()) {
    context.outline_headings.clear();
    const oxml::CT_Styles& styles = *context.document.styles;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
      const oxml::CT_PPr effective = detail::effective_paragraph_properties(*paragraphs[p], styles);
      // Indices are appended in ascending order, which the binary search in restart_heading relies
      // on. A paragraph without an effective level is in no list.
      if (effective.outline_lvl) context.outline_headings[*effective.outline_lvl].push_back(p);
    }
    context.headings_for = paragraphs.data();
    context.headings_count = paragraphs.size();
  }
  return context.outline_headings;
}

// The nearest paragraph at or before `position` whose outline level is `level` - 1.
std::optional<size_t> restart_heading(FieldEvaluationContext& context, const oxml::FieldInstruction& instruction,
                                      const ParagraphSequence& paragraphs, size_t position) {
  const std::string* text = detail::first_text_switch(instruction, "s");
  if (text == nullptr) return std::nullopt;
  const std::optional<uint32_t> level = read_level(*text);
  // Switch levels count from 1 and stored ones from 0, so \s 1 looks under key 0. Zero has to be
  // refused here because the unsigned subtraction below would wrap.
  if (!level || *level == 0) return std::nullopt;
  const auto& headings = outline_headings(context, paragraphs);
  const auto at_level = headings.find(*level - 1);
  if (at_level == headings.end()) return std::nullopt;
  const std::vector<size_t>& positions = at_level->second;
  // Finds the first heading past the field; the one before it is the answer. With headings at 2, 7
  // and 12, a field in paragraph 7 gets 7, so its own paragraph counts, and a field in paragraph 1
  // gets none.
  const auto after = std::upper_bound(positions.begin(), positions.end(), position);
  if (after == positions.begin()) return std::nullopt;
  return *(after - 1);
}

}  // namespace

Result<std::string, FieldError> evaluate_seq_field(FieldEvaluationContext& context,
                                                   const oxml::FieldInstruction& instruction,
                                                   const ParagraphSequence& paragraphs, size_t position) {
  const std::string* identifier = detail::text_argument(instruction, 0);
  if (identifier == nullptr) return Err(FieldError::of(FieldErrorKind::SeqIdentifier));
  const std::optional<size_t> heading = restart_heading(context, instruction, paragraphs, position);
  // An empty heading means either that there is no \s or that \s found nothing; only the second is
  // an error.
  if (detail::first_switch(instruction, "s") != nullptr && !heading)
    return Err(FieldError::of(FieldErrorKind::SeqHeadingRestart));

  // The counter is looked up only after the identifier and heading have passed, so a failure in
  // either leaves the counters alone.
  SequenceCounter& counter = context.sequences[SequenceKey(kMainStory, ascii_lowercase(*identifier))];
  // The anchor is the heading's paragraph index, so two headings with equal text still restart
  // separately. Fields under the same heading go on counting, and a field without \s leaves the
  // anchor as it is.
  if (heading && counter.restart_anchor != heading) {
    counter.value.reset();
    counter.restart_anchor = heading;
  }
  int64_t number = 0;
  // \r is tested first and wins over \c. Its number is shown as given, without adding one: after
  // \r 5 shows 5, a plain field shows 6.
  if (const std::string* reset = detail::first_text_switch(instruction, "r")) {
    const std::optional<int64_t> value = read_reset(*reset);
    if (!value) return Err(FieldError::of(FieldErrorKind::SeqResetValue));
    number = *value;
  } else if (detail::first_switch(instruction, "c") != nullptr) {
    if (!counter.value) return Err(FieldError::of(FieldErrorKind::SeqRepeat));
    number = *counter.value;
  } else if (!counter.value) {
    number = 1;
  } else {
    if (*counter.value == std::numeric_limits<int64_t>::max()) return Err(FieldError::of(FieldErrorKind::SeqOverflow));
    number = *counter.value + 1;
  }
  // Stored before \h is looked at, so a hidden field still moves the count. For \c this writes
  // back the same number.
  counter.value = number;
  if (detail::first_switch(instruction, "h") != nullptr) return std::string();
  return std::to_string(number);
}

}  // namespace tavro::document
