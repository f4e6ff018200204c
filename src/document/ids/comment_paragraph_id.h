// The text form of a comment paragraph id: the w14:paraId of a comment's paragraph and
// the w15:paraId / w15:paraIdParent that name it, eight hexadecimal digits. Ids made
// here are upper case and zero-padded; ids read are accepted in either case.
// Tested by tests/cpp/document/ids/comment_paragraph_id_test.cpp.
//
//   comment_paragraph_id_text(42) == "0000002A"
//   parse_comment_paragraph_id("0000002a") == 42
#ifndef TAVRO_DOCUMENT_IDS_COMMENT_PARAGRAPH_ID_H_
#define TAVRO_DOCUMENT_IDS_COMMENT_PARAGRAPH_ID_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavro::document {

// Eight upper-case hexadecimal digits, zero-padded.
std::string comment_paragraph_id_text(uint32_t value);

// The value of a text of exactly eight hexadecimal digits (either case); nothing for
// any other text, a sign or blank included.
std::optional<uint32_t> parse_comment_paragraph_id(std::string_view text);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_IDS_COMMENT_PARAGRAPH_ID_H_
