// Part names: their canonical path form and the comparison key every lookup uses.
// Tested by tests/cpp/opc/part_name_test.cpp.
//
// Names are compared by key so that "/Word/./Document.XML" finds "/word/document.xml";
// where several stored names share a key, the byte-wise smallest wins, so a lookup
// never depends on the order of a map. Both functions are linear in the name.
//   normalize_part_name("word//./a/../document.xml") == "/word/document.xml"
//   part_name_key("/Word/../WORD/Document.XML") == "/word/document.xml"
#ifndef TAVRO_OPC_PART_NAME_H_
#define TAVRO_OPC_PART_NAME_H_

#include <string>
#include <string_view>

namespace tavro::opc {

// Splits at "/", drops empty and "." segments, lets ".." drop the segment before it
// (nothing at the root), and joins what remains behind a leading "/" ("/" when
// nothing remains). Case, "%" escapes and "\" are left alone.
std::string normalize_part_name(std::string_view name);

// normalize_part_name written into `out` (cleared first), so scans can reuse one buffer.
void assign_normalized_part_name(std::string_view name, std::string& out);

// normalize_part_name(directory + name), without the joined copy; `directory` ends in
// "/" (a part's folder, "/" at the root).
std::string normalize_part_name_under(std::string_view directory, std::string_view name);

// normalize_part_name, then ASCII letters lower-cased; other bytes unchanged.
std::string part_name_key(std::string_view name);

// part_name_key written into `out` (cleared first), so scans can reuse one buffer.
void assign_part_name_key(std::string_view name, std::string& out);

// Byte-wise order of names: bytes compared as unsigned, a prefix before a longer name.
// std::string's own operator< already compares this way; this spells it out.
inline bool byte_wise_less(std::string_view a, std::string_view b) { return a < b; }

}  // namespace tavro::opc

#endif  // TAVRO_OPC_PART_NAME_H_
