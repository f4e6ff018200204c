// Body XML for the tests of layout's fields: runs, paragraphs, bookmarks and fields.
#ifndef TAVRO_TESTS_CPP_LAYOUT_FIELDS_FIELD_FIXTURES_H_
#define TAVRO_TESTS_CPP_LAYOUT_FIELDS_FIELD_FIXTURES_H_

#include <string>

namespace tavro::layout::field_fixtures {

// Builds WordprocessingML fragments as strings that can be joined and nested: runs, fields and
// bookmarks go inside a paragraph. Text, names and instructions are inserted without escaping, so
// callers must pass what is valid XML at that place.
inline std::string r(const std::string& text) {
  return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}
inline std::string p(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
inline std::string start(int id, const std::string& name) {
  return "<w:bookmarkStart w:id=\"" + std::to_string(id) + "\" w:name=\"" + name + "\"/>";
}
inline std::string end(int id) { return "<w:bookmarkEnd w:id=\"" + std::to_string(id) + "\"/>"; }
// For a range inside one paragraph; one that crosses paragraphs needs start and end placed
// separately under the same id.
inline std::string bookmark(int id, const std::string& name, const std::string& content) {
  return start(id, name) + content + end(id);
}
// A complex field showing `stored`.
inline std::string field(const std::string& instruction, const std::string& stored = "1") {
  return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" + instruction +
         "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + r(stored) +
         "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}
// The instruction lands in an attribute, so it must not contain a double quote.
inline std::string simple_field(const std::string& instruction) {
  return "<w:fldSimple w:instr=\"" + instruction + "\">" + r("1") + "</w:fldSimple>";
}

}  // namespace tavro::layout::field_fixtures

#endif  // TAVRO_TESTS_CPP_LAYOUT_FIELDS_FIELD_FIXTURES_H_
