// Tested by tests/cpp/document/document_error_test.cpp.
#include "document/text_layout_error.h"

#include "core/str_cat.h"

namespace tavro::document {

// The kind selects the prefix and the message follows unchanged, so an empty message leaves a text
// ending in ": ". A value outside the enumerators gives an empty string.
std::string error_text(const TextLayoutError& e) {
  switch (e.kind) {
    case TextLayoutErrorKind::FontNotFound:
      return str_cat({"font not found: ", e.message});
    case TextLayoutErrorKind::FontParse:
      return str_cat({"font parsing error: ", e.message});
    case TextLayoutErrorKind::Shaping:
      return str_cat({"shaping error: ", e.message});
    case TextLayoutErrorKind::Layout:
      return str_cat({"layout error: ", e.message});
  }
  return {};
}

}  // namespace tavro::document
