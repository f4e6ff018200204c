// Word-prefix bookkeeping over retained sources: rewriting one typed attribute of a
// kept element safely, and deciding whether an element must keep its source at all.
// Tested by tests/cpp/oxml/common/prefix_bookkeeping_test.cpp.
//
// A modelled single-value element that carried more than the model holds (other
// attributes, declarations, content) keeps its source. When its value is edited, the
// writer rewrites only the Word `val` attribute of the source's first tag and leaves
// everything else as it was. The attribute goes under a prefix bound to the
// WordprocessingML main namespace where the element lives; when none is usable (the
// canonical prefix was rebound) a fresh "tavroWord", "tavroWord1", ... is declared.
// The byte-level editor of the page-numbering start lives in
// oxml/section/page_number_start_editor.h.
//
// `scope` arguments are the scope of the element's parent. Lists are scanned
// linearly; no operation builds a tree, and each is linear in the source.
//
//   xml::Writer w(out);
//   TAVRO_TRY(write_typed_attributes_over_retained_source(w, raw, scope, "3", "w"));
#ifndef TAVRO_OXML_COMMON_PREFIX_BOOKKEEPING_H_
#define TAVRO_OXML_COMMON_PREFIX_BOOKKEEPING_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/oxml_error.h"
#include "xml/writer.h"

namespace tavro::oxml {

// `base` when `bindings` is empty; otherwise the first of `base`, `base`1, `base`2, ...
// that is the prefix of no binding.
std::string allocate_fresh_prefix(const std::vector<NamespaceBinding>& bindings, std::string_view base);

// Checks that every prefixed element and attribute name of `source` (declarations
// aside) uses "xml" or a prefix with a binding record in force: one of `scope` or
// declared on the path inside the source. A Word prefix entry without a record (a
// starting scope {"w"}) does not declare its prefix.
// Errors: InvalidValue "typed numbering metadata uses undeclared prefix `{}`" for the
// first undeclared prefix; XmlAttr for a malformed or repeated attribute; Utf8 for a
// name that is not UTF-8; Xml with the reader's error or an escape error.
[[nodiscard]] Result<void, xml::OxmlError> check_retained_source_prefixes(std::string_view source,
                                                                         const WordPrefixScope& scope);

// The raw content (name and attributes, no '<' or '>') of `tag` rebuilt with its Word
// val attribute (a prefixed "val" whose prefix is a Word prefix of the tag's own scope)
// set to `value`: the first such attribute keeps its place and name, later ones are
// dropped; all are dropped when `value` is absent. With a value and no Word val
// attribute, "P:val" is added after all other attributes, P being `preferred` when it
// is a Word prefix there, else the first non-empty Word prefix there, else a fresh
// prefix (see `allocate_fresh_prefix`, base "tavroWord") declared just before it.
// Other attributes keep their order and names; their values are unescaped and
// written again in double quotes. Writers pass as `preferred` the prefix under which
// they write Word names ("w" for the body writer).
// Errors: those of `extend_namespace_scope`; XmlAttr, Utf8 (a name that is not UTF-8),
// Xml (an escape error of a value).
[[nodiscard]] Result<std::string, xml::OxmlError> write_val_attribute_over_retained_source(
    std::string_view tag, const WordPrefixScope& scope, std::optional<std::string_view> value,
    std::string_view preferred = "w");

// Writes `source` through `writer` with its first tag rebuilt by
// `write_val_attribute_over_retained_source`: events before it and, after a start
// tag, every event to the end of the input, unchanged; after an empty-element root
// nothing more. The source is checked first (`check_retained_source_prefixes`) and
// read whole before anything is written, so on any error the writer is untouched.
// Errors: those of the check, of the rewrite and of the reader (Xml).
[[nodiscard]] Result<void, xml::OxmlError> write_typed_attributes_over_retained_source(
    xml::Writer& writer, std::string_view source, const WordPrefixScope& scope,
    std::optional<std::string_view> value, std::string_view preferred = "w");

// Whether the fragment's first element (comments and other events before it skipped)
// is the Word element `local` in `scope`; declarations on that element itself are not
// applied. False when the fragment has no element.
// Errors: Xml with the reader's error.
[[nodiscard]] Result<bool, xml::OxmlError> fragment_root_is_word_element(std::string_view fragment,
                                                                        const WordPrefixScope& scope,
                                                                        std::string_view local);

// Whether a single-value element must keep its source: true unless the tag, in its own
// scope, carries exactly one Word val attribute and nothing else (no unprefixed or other
// prefixed attribute, no declaration, no "val" under a non-Word prefix), its scope is
// not empty, and `has_content` is clear (callers set it for a start tag read with its
// end tag, clear it for an empty-element tag).
// Errors: those of `extend_namespace_scope`; XmlAttr.
[[nodiscard]] Result<bool, xml::OxmlError> needs_retained_source(std::string_view tag,
                                                                const WordPrefixScope& scope,
                                                                bool has_content);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_COMMON_PREFIX_BOOKKEEPING_H_
