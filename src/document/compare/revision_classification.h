// How the revision scan reads one start tag: the namespace scope the tag opens, and
// whether the element is a story root, a container of the grammar of Word containers,
// a revision element (with its attributes) or none of these.
// Tested by tests/cpp/document/revision/revision_classification_test.cpp.
//
// The grammar: from a story root (document, hdr, ftr, comments, footnotes, endnotes,
// txbxContent) through body, paragraphs, runs, hyperlinks, tables, rows, cells,
// content controls and property containers. Under each recognised parent only the
// listed children are recognised; a revision-named child is a revision element when it
// carries a w:author and a w:id that is a signed 32-bit decimal number (attributes
// whose prefix is bound to the Word main namespace; the last of a local name counts).
// Nothing below an unrecognised element is classified, however deep.
//
//   RevisionNamespaceScope scope;
//   TAVRO_ASSIGN_OR_RETURN(auto declared, push_namespace_scope(tag, scope));
//   TAVRO_ASSIGN_OR_RETURN(ClassifiedRevisionElement e,
//                          classify_revision_element(tag, scope, RevisionParentRecord{"p", true}));
//   ...
//   scope.truncate(size_before_tag);  // at the element's end tag
#ifndef TAVRO_DOCUMENT_COMPARE_REVISION_CLASSIFICATION_H_
#define TAVRO_DOCUMENT_COMPARE_REVISION_CLASSIFICATION_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/revision_selection.h"
#include "document/document_error.h"
#include "xml/error.h"
#include "xml/event.h"

namespace tavro::document {

// A namespace declaration of a start tag: the prefix (empty for the default namespace)
// and the URI with escapes resolved.
struct RevisionNamespaceDeclaration {
  std::string prefix;
  std::string uri;
  friend bool operator==(const RevisionNamespaceDeclaration&, const RevisionNamespaceDeclaration&) = default;
};

// The prefix bindings in force at one element: the declarations of its ancestors and
// its own, the innermost binding of a prefix winning. One scope serves a whole scan:
// an element's declarations are pushed at its start tag and truncated away at its end
// tag, so no element copies its parent's bindings. The last lookup is remembered until
// the bindings change, which makes the usual run of same-prefix lookups constant.
class RevisionNamespaceScope {
 public:
  // The URI bound to `prefix` (empty: the default namespace), or nothing.
  std::optional<std::string_view> lookup(std::string_view prefix) const;
  // The prefix is bound to the Word main namespace.
  bool binds_to_word(std::string_view prefix) const;
  // The number of bindings, to truncate back to.
  size_t size() const { return bindings_.size(); }
  // Drops the bindings pushed since the scope had `size` of them.
  void truncate(size_t size);
  void push(RevisionNamespaceDeclaration declaration);

 private:
  std::vector<RevisionNamespaceDeclaration> bindings_;
  uint64_t generation_ = 1;
  mutable uint64_t cache_generation_ = 0;
  mutable std::string cache_prefix_;
  mutable size_t cache_index_ = 0;  // into bindings_; bindings_.size() for unbound
};

// Applies the declarations of a start or empty-element tag ("xmlns" and "xmlns:p"
// attributes, in attribute order) to `scope`, which becomes the element's scope, and
// returns them. Every attribute is read once here, so malformed tags fail here.
// Errors (the Other variant): "revision XML transformation failed: {reader's text}"
// for a value that does not unescape; the UTF-8 error's text for an attribute name
// that is not UTF-8; the reader's text for a malformed attribute.
[[nodiscard]] Result<std::vector<RevisionNamespaceDeclaration>, DocumentError> push_namespace_scope(
    const xml::Event& tag, RevisionNamespaceScope& scope);

// What classification needs of an element's parent record.
struct RevisionParentRecord {
  std::string_view local_name;
  bool classify_children = false;
};

struct ClassifiedRevisionElement {
  bool in_main_namespace = false;  // its prefix is bound to the Word main namespace
  bool classify_children = false;  // recognised: its children are classified
  std::optional<RevisionAttributes> revision;  // set for a revision element
  friend bool operator==(const ClassifiedRevisionElement&, const ClassifiedRevisionElement&) = default;
};

// Classifies the element of a start or empty-element tag in its own `scope` (after
// push_namespace_scope), under `parent` (nothing for a top-level element). The offsets
// of the record are the tag's own (tag.begin, tag.end); the scan appends the record.
// Errors: "revision XML transformation failed: {reader's text}" for an id, author or
// date that does not unescape; the reader's text for a malformed attribute.
[[nodiscard]] Result<ClassifiedRevisionElement, DocumentError> classify_revision_element(
    const xml::Event& tag, const RevisionNamespaceScope& scope, const std::optional<RevisionParentRecord>& parent);

// The error of malformed revision XML: "revision XML transformation failed: {}".
DocumentError revision_xml_failure(const xml::Error& error);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_REVISION_CLASSIFICATION_H_
