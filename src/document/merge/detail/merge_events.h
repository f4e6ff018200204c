// Reading events for the merge steps, which all report a reader error the same way:
// as Other with the step's own context before the reader's text.
// Tested through tests/cpp/document/merge/namespace_owners_test.cpp, prefix_dependents_test.cpp,
// retained_merge_test.cpp and owner_event_strings_test.cpp.
#ifndef TAVRO_DOCUMENT_MERGE_DETAIL_MERGE_EVENTS_H_
#define TAVRO_DOCUMENT_MERGE_DETAIL_MERGE_EVENTS_H_

#include <string>
#include <string_view>

#include "core/result.h"
#include "document/merge/merge_error.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::document::detail {

// A reader error as the merge steps report it: Other "{context}: {reader error}".
[[gnu::cold]] inline MergeError merge_reader_error(std::string_view context, const xml::Error& e) {
  return MergeError::other(std::string(context) + ": " + e.to_string());
}

// The next event of `reader`.
// Errors: Other "{context}: {reader error}".
[[nodiscard]] inline Result<xml::Event, MergeError> next_merge_event(xml::Reader& reader,
                                                                    std::string_view context) {
  auto next = reader.next();
  if (!next) return Err(merge_reader_error(context, next.error()));
  return *next;
}

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_MERGE_DETAIL_MERGE_EVENTS_H_
