// TextLayoutError: the failures of text layout (fonts, shaping, line breaking) as the
// document reports them. The layout components above the document build these values;
// they are defined here so that DocumentError can hold them by value.
// Tested by tests/cpp/document/document_error_test.cpp.
//
//   error_text(TextLayoutError{TextLayoutErrorKind::FontNotFound, "Arial"}) == "font not found: Arial"
#ifndef TAVRO_DOCUMENT_TEXT_LAYOUT_ERROR_H_
#define TAVRO_DOCUMENT_TEXT_LAYOUT_ERROR_H_

#include <string>

namespace tavro::document {

// Declaration order is part of the contract.
enum class TextLayoutErrorKind {
  FontNotFound,  // "font not found: {}"
  FontParse,     // "font parsing error: {}"
  Shaping,       // "shaping error: {}"
  Layout,        // "layout error: {}", the generic layout failure
};

struct TextLayoutError {
  TextLayoutErrorKind kind = TextLayoutErrorKind::Layout;
  std::string message;  // the font name or the failure's own text
  friend bool operator==(const TextLayoutError&, const TextLayoutError&) = default;
};

std::string error_text(const TextLayoutError& e);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_TEXT_LAYOUT_ERROR_H_
