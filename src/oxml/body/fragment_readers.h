// The re-reading services of the body readers and the name tests they share.
// Tested by tests/cpp/oxml/body/fragment_readers_test.cpp.
//
// The body readers read most modelled children twice: the child is first captured
// whole, so that it survives unchanged when it cannot be modelled, and the bytes are
// then read again with a fresh reader (default settings: end tags must match, text is
// not trimmed, an empty-element tag is one event). The paragraph properties have their
// fragment reader in oxml/properties/paragraph_properties.h (`parse_paragraph_properties_fragment`).
//
// Names are recognised only through a namespace scope (oxml/common/word_prefix_scope.h): a
// name is Word's when its prefix is a Word prefix entry of the scope, or, unprefixed,
// when the scope holds the empty entry.
//
//   TAVRO_ASSIGN_OR_RETURN(CT_R run, parse_run_fragment(captured, scope));
//   if (is_revision_wrapper_name(ev.name, scope)) ...
//
// Every operation is linear in its input and keeps no state; results own their text.
#ifndef TAVRO_OXML_BODY_FRAGMENT_READERS_H_
#define TAVRO_OXML_BODY_FRAGMENT_READERS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "oxml/common/namespaces.h"
#include "oxml/section/page_setup.h"  // kRelationshipsNamespace
#include "oxml/body/run.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"
#include "xml/oxml_error.h"

namespace tavro::oxml {

// The markup-compatibility namespace (mc:AlternateContent).

// Reads a captured `w:r`: skips to the first start tag whose local name is "r",
// whatever its prefix, extends `scope` with it and reads the run (read_run); the tag's
// attributes become the run's `extra_attributes` (collect_start_tag_attributes).
// Errors: MissingElement "w:r" when the bytes end first (an empty-element `w:r` alone
// included); the reader's, collect_start_tag_attributes' and read_run's errors.
[[nodiscard]] Result<CT_R, xml::OxmlError> parse_run_fragment(std::string_view bytes,
                                                            const WordPrefixScope& scope);

// True when the attribute's local part is `local` and its prefix stands for
// `namespace_uri`: the first binding record of the prefix decides; without one, only the
// WordprocessingML main namespace can match, through a Word prefix entry equal to the
// prefix. An unprefixed attribute never matches.
bool is_attribute_in_namespace(std::string_view qname, std::string_view local,
                               std::string_view namespace_uri, const WordPrefixScope& scope);

// The first attribute named P:id with P a Word prefix of `scope`, decoded and parsed as
// a signed 32-bit decimal (an optional single sign, at least one digit).
// Errors: XmlAttr (a malformed attribute met first), Xml (a bad reference in the value),
// ParseInt (empty, invalid digit, overflow either way), MissingElement "id attribute"
// (none; an unprefixed id never counts).
[[nodiscard]] Result<int32_t, xml::OxmlError> require_word_id_attribute(std::string_view tag,
                                                                       const WordPrefixScope& scope);

// Whether a captured element holds content: a child element, text or CDATA with a
// character other than space, tab, line feed, form feed and carriage return, an entity
// reference, or a character reference to any other character. An empty-element root,
// the end of the bytes, a reader error or an undecodable character reference give
// false; nothing after the root's end tag counts. Never fails.
// (The section-properties helper of the same idea, `fragment_has_child_content` in
// oxml/section/section_properties.h, reports reader errors and counts every reference.)
bool body_fragment_has_child_content(std::string_view bytes);

// Word-prefixed ins, del, moveFrom or moveTo.
bool is_revision_wrapper_name(std::string_view qname, const WordPrefixScope& scope);

// A comment or processing instruction (or any other event) in its written form, no
// indentation: "<!--" text "-->", "<?" content "?>".
std::string serialize_single_event(const xml::Event& event);

// The value of the first attribute named P:`local` with P a Word prefix entry of
// `scope` (compared exactly; unprefixed attributes never match), references resolved.
// Nothing when there is none, when the attribute list is malformed before it, or when
// the value does not decode or is not UTF-8. Never fails.
std::optional<std::string> find_retained_start_attribute(std::string_view tag, std::string_view local,
                                                         const WordPrefixScope& scope);

// Text bytes decoded: not UTF-8 gives the empty text; references resolved, and text
// whose references do not all resolve is kept as written. Never fails.
std::string unescaped_event_text(std::string_view bytes);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_BODY_FRAGMENT_READERS_H_
