// Scans of serialized story parts that find the root element's content and the owner
// elements (comments, footnotes, endnotes) that each hold one story.
// Tested by tests/cpp/document/revision/story_roots_test.cpp.
//
// Every scan reads the text once with the namespace-resolving reader and matches names
// in the Word main namespace whatever their prefix. Offsets are byte offsets into the
// text given. Errors are the Other variant of DocumentError.
//
//   TAVRO_ASSIGN_OR_RETURN(StoryRootRange root, find_story_root(xml, "hdr"));
//   std::string_view content = xml.substr(root.begin, root.end - root.begin);
#ifndef TAVRO_DOCUMENT_COMPARE_STORY_ROOTS_H_
#define TAVRO_DOCUMENT_COMPARE_STORY_ROOTS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/document_error.h"

namespace tavro::document {

// The content of a root element: just after its start tag to the start of its end tag;
// both just after the tag for an empty root.
struct StoryRootRange {
  size_t begin = 0;
  size_t end = 0;
  friend bool operator==(const StoryRootRange&, const StoryRootRange&) = default;
};

// One owner element: the start of its start tag to the end of its end tag (or the
// whole empty-element tag).
struct OwnerRange {
  size_t begin = 0;
  size_t end = 0;
  friend bool operator==(const OwnerRange&, const OwnerRange&) = default;
};

// Errors: "comparison expected a Word {root} root" (the first element is another one,
// or there is none), "comparison XML has no closed {root} root", "comparison XML scan
// failed: {reader's text}".
[[nodiscard]] Result<StoryRootRange, DocumentError> find_story_root(std::string_view xml,
                                                                     std::string_view root_name);

// The children of the first element named `owner_name` in the Word namespace, in
// document order. Error: "comparison XML scan failed: {reader's text}".
[[nodiscard]] Result<std::vector<OwnerRange>, DocumentError> find_owner_ranges(std::string_view xml,
                                                                                std::string_view owner_name);

// False for a note whose start tag carries a non-empty w:type (separator and
// continuation notes), true otherwise. `enclosing_start` is the part's text up to the
// end of its root start tag (prolog included); the declarations made there are in
// scope at the owner, as they are in the part. With it empty the owner is read by
// itself. Errors: "comparison note has no owner element", a malformed attribute's
// text, "comparison XML scan failed: {}".
[[nodiscard]] Result<bool, DocumentError> is_regular_note(std::string_view owner_xml,
                                                          std::string_view enclosing_start = {});

// The owner's text up to and including its first '>'. Error: "comparison owner has no
// start tag".
[[nodiscard]] Result<std::string_view, DocumentError> owner_start_tag(std::string_view owner_xml);

// The root's start tag (or empty-element tag) that ends where `root` begins: from the
// last '<' before it, as no attribute value holds one.
std::string_view story_root_start_tag(std::string_view xml, const StoryRootRange& root);

// One namespace declaration as written in a start tag: "xmlns" or "xmlns:{prefix}", its
// raw value (still escaped) and the quote around it.
struct StoryNamespaceDeclaration {
  std::string name;
  std::string value;
  char quote = '"';
  friend bool operator==(const StoryNamespaceDeclaration&, const StoryNamespaceDeclaration&) = default;
};

// The declarations of the first tag of `start_tag` (a part's root or an owner), each
// replacing an entry of `inherited` with its name or appended: what is in scope inside
// that element when `inherited` is what is in scope at it. A story cut out of its part
// is read with these, so that a prefix declared only on the part's root still resolves.
// Errors: "comparison XML scan failed: {reader's text}", a malformed attribute's text.
[[nodiscard]] Result<std::vector<StoryNamespaceDeclaration>, DocumentError> story_scope_declarations(
    std::string_view start_tag, std::vector<StoryNamespaceDeclaration> inherited = {});

// A copy of `xml` with every range replaced by "<owner/>". Ranges must be in order and
// must not overlap.
std::string blank_owner_ranges(std::string_view xml, const std::vector<OwnerRange>& ranges);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_STORY_ROOTS_H_
