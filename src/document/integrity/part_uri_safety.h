// Which part URIs may be used as part names or relative part references, and how a
// percent-encoded part URI is decoded.
// Tested by tests/cpp/document/integrity/part_uri_safety_test.cpp.
//
// A relationship target or a reference found inside XML comes from the file, so it is
// checked before anything follows it into the package: the safe form has no query or
// fragment, no backslash, no empty or dot-terminated segment, no scheme, only ASCII,
// and percent escapes only where an escape is needed (never for a letter, a digit, a
// separator, a dot or a control character), so that one name cannot hide behind many
// spellings. ".." segments are allowed here; whether they climb out of the package is
// decided when a target is resolved against its source (embedded_inventory.h).
//
//   is_safe_part_uri("/word/a%20b.xml");   // true
//   is_safe_part_uri("/word/a%2Eb.xml");   // false: escapes a dot
//
// All functions are linear in the URI; none fails.
#ifndef TAVRO_DOCUMENT_INTEGRITY_PART_URI_SAFETY_H_
#define TAVRO_DOCUMENT_INTEGRITY_PART_URI_SAFETY_H_

#include <optional>
#include <string>
#include <string_view>

namespace tavro::document {

// True when the URI may be used as a part name or a relative part reference.
bool is_safe_part_uri(std::string_view uri);

// True when some non-empty "/"-separated segment is "." or ends with "." without being
// exactly "..".
bool has_dot_terminated_segment(std::string_view uri);

// The URI with every "%" and two hex digits (either case) replaced by the byte they
// encode; nothing when a "%" is not followed by two hex digits or when the decoded
// bytes are not UTF-8. No character is refused.
std::optional<std::string> percent_decode_part_uri(std::string_view uri);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_INTEGRITY_PART_URI_SAFETY_H_
