// Documents for the story tests: a main part around a body, with header, footer, note
// and comment parts added by relationship.
#ifndef TAVRO_TESTS_CPP_DOCUMENT_STORIES_STORY_TEST_DOCUMENTS_H_
#define TAVRO_TESTS_CPP_DOCUMENT_STORIES_STORY_TEST_DOCUMENTS_H_

#include <string>
#include <string_view>
#include <variant>

#include "core/str_cat.h"
#include "document/document_error.h"
#include "document/model/word_document.h"
#include "document/open/load_document.h"
#include "document/word_package_fixture.h"

namespace tavro::document::testing {

inline constexpr std::string_view kVmlNs = "urn:schemas-microsoft-com:vml";
inline constexpr std::string_view kWpNs = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr std::string_view kANs = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view kWpsNs = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
inline constexpr std::string_view kMcNs = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// A main part whose root declares w, r, v, wp, a, wps and mc around `body`.
inline std::string story_main_part(std::string_view body) {
  return str_cat({"<?xml version=\"1.0\"?><w:document xmlns:w=\"", kW,
                  "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:v=\"",
                  kVmlNs, "\" xmlns:wp=\"", kWpNs, "\" xmlns:a=\"", kANs, "\" xmlns:wps=\"", kWpsNs, "\" xmlns:mc=\"",
                  kMcNs, "\"><w:body>", body, "</w:body></w:document>"});
}

// A part root in W that also declares r.
inline std::string story_part(std::string_view root, std::string_view content) {
  return str_cat({"<w:", root, " xmlns:w=\"", kW,
                  "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">", content,
                  "</w:", root, ">"});
}

// The text of an error: a story location error by its own message.
inline std::string story_error_text(const DocumentError& e) {
  if (const auto* story = std::get_if<StoryLocationError>(&e.value())) return error_text(*story);
  return error_text(e);
}

}  // namespace tavro::document::testing

#endif  // TAVRO_TESTS_CPP_DOCUMENT_STORIES_STORY_TEST_DOCUMENTS_H_
