// Test helper: a canonical dump of an XML part as namespace-resolved tree events, so
// two serializations compare equal when only prefixes, attribute order, declarations
// and whitespace-only text between elements differ. Text of text-bearing elements
// (t, delText, instrText, delInstrText) and of elements with xml:space="preserve" is
// kept exactly. Linear in the part.
#ifndef TAVRO_TESTS_SUPPORT_XML_TREE_DUMP_H_
#define TAVRO_TESTS_SUPPORT_XML_TREE_DUMP_H_

#include <string>
#include <string_view>

namespace tavro::testing {

// Rewrites the text of an element (given by "{namespace}local") into a canonical
// form before it is dumped, for values whose spelling a writer may change.
using TextCanonicalizer = void (*)(std::string_view element, std::string& text);

// The dump, or a line beginning "error: " when the part cannot be read.
std::string xml_tree_dump(std::string_view xml, TextCanonicalizer canonical = nullptr);

// The first line where two dumps differ, with its number, both sides quoted, for a
// short failure message.
std::string first_dump_difference(const std::string& want, const std::string& got);

}  // namespace tavro::testing

#endif  // TAVRO_TESTS_SUPPORT_XML_TREE_DUMP_H_
