// Makers of the TextLayoutError values the font code returns. The error type belongs
// to the document component (document/text_layout_error.h), so that DocumentError can
// hold it by value.
#ifndef TAVRO_TEXT_FONT_DETAIL_ERRORS_H_
#define TAVRO_TEXT_FONT_DETAIL_ERRORS_H_

#include <string>
#include <utility>

#include "document/text_layout_error.h"

namespace tavro::text::detail {

inline document::TextLayoutError font_not_found(std::string m) {
  return {document::TextLayoutErrorKind::FontNotFound, std::move(m)};
}
inline document::TextLayoutError font_parse(std::string m) {
  return {document::TextLayoutErrorKind::FontParse, std::move(m)};
}

}  // namespace tavro::text::detail

#endif  // TAVRO_TEXT_FONT_DETAIL_ERRORS_H_
