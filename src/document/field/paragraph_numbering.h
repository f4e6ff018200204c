// ParagraphNumbering: the list numbers of the body's paragraphs, as a layout of the
// document resolved them, for the paragraph-number switches of REF. Field evaluation
// sits below the layout engine, so the layout side implements this view over its
// result and hands it to the evaluation context.
// Tested by tests/cpp/document/field/reference_fields_test.cpp.
#ifndef TAVRO_DOCUMENT_FIELD_PARAGRAPH_NUMBERING_H_
#define TAVRO_DOCUMENT_FIELD_PARAGRAPH_NUMBERING_H_

#include <cstddef>
#include <optional>
#include <string>

namespace tavro::document {

// The four number texts of one numbered paragraph.
struct ParagraphNumberTexts {
  std::string level;                // the own-level number
  std::string level_numeric;        // the same with non-numeric text suppressed (\t)
  std::string full_context;         // the full-context number
  std::string full_context_numeric;  // the same with non-numeric text suppressed (\t)
  friend bool operator==(const ParagraphNumberTexts&, const ParagraphNumberTexts&) = default;
};

class ParagraphNumbering {
 public:
  virtual ~ParagraphNumbering() = default;
  // The numbers of the paragraph at `position` of the paragraph sequence (paragraphs
  // in layout order), or nothing when there are fewer or it is not numbered.
  virtual std::optional<ParagraphNumberTexts> paragraph_number(size_t position) const = 0;
  // The number of the paragraph at `target` as seen from the paragraph at `from`
  // (the relative-context number); called only when `target` is numbered.
  virtual std::string relative_paragraph_number(size_t target, size_t from, bool numeric_only) const = 0;
};

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_PARAGRAPH_NUMBERING_H_
