// The scan of one story part's XML that revision resolution transforms: a flat list of
// element records with their byte spans, namespace declarations and, for the elements
// that a fixed grammar of Word containers reaches, their revision attributes.
// Tested by tests/cpp/document/revision/revision_scan_test.cpp.
//
// Only an element with a revision name, reached from the story root through the
// containers of the grammar (body, paragraphs, runs, hyperlinks, tables, rows, cells,
// content controls, property containers) and carrying a w:author and a numeric w:id,
// is a revision element; a w:txbxContent starts such a story wherever it stands
// (revision_classification.h decides each element).
// Revision-named elements anywhere else (inside smart tags,
// drawings, prior properties, foreign namespaces) are content like any other and pass
// through resolution untouched. count_revisions_in_xml counts exactly what resolution
// would act on.
//
// Lifetime: the scan refers to the bytes it was given by offsets and views; keep them
// alive while the scan is used. Cost: one pass over the text; one record per element;
// names are views, declarations and revision attribute values are the only copies. The
// depth of elements is the XML reader's cap (xml::kMaxNestingDepth).
//
//   TAVRO_ASSIGN_OR_RETURN(RevisionScan scan, scan_revision_elements(xml));
//   for (uint32_t c = scan.element(scan.root()).first_child; c != kNoScannedElement;
//        c = scan.element(c).next_sibling) ...
#ifndef TAVRO_DOCUMENT_COMPARE_REVISION_SCAN_H_
#define TAVRO_DOCUMENT_COMPARE_REVISION_SCAN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "document/compare/revision_classification.h"
#include "document/compare/revision_selection.h"
#include "document/document_error.h"

namespace tavro::document {

inline constexpr uint32_t kNoScannedElement = UINT32_MAX;

struct ScannedElement {
  uint32_t parent = kNoScannedElement;        // enclosing element, none for a top-level one
  uint32_t first_child = kNoScannedElement;   // children in source order, linked
  uint32_t next_sibling = kNoScannedElement;
  uint32_t last_child = kNoScannedElement;    // while scanning: where the next child links
  uint32_t name_offset = 0;                   // the qualified name in the source
  uint32_t name_size = 0;
  uint32_t local_offset = 0;                  // the local name: after the first ':'
  uint32_t declarations_begin = 0;            // own declarations in RevisionScan::declarations
  uint32_t declarations_count = 0;
  int32_t revision = -1;                      // index into RevisionScan::revisions, or -1
  size_t start = 0;                           // where the start tag begins
  size_t start_tag_end = 0;                   // just after the start tag (empty: after the element)
  size_t end_tag_start = 0;                   // where the end tag begins (empty: start_tag_end)
  size_t end = 0;                             // just after the end tag (empty: start_tag_end)
  bool in_main_namespace = false;             // its prefix is bound to the Word main namespace
  bool classify_children = false;             // recognised by the grammar: children are classified
  bool empty = false;                         // written as an empty-element tag
  bool revision_below = false;                // a descendant is a revision element
  bool deleted_text_in_subtree = false;       // it or a descendant is a w:delText
};

class RevisionScan {
 public:
  std::string_view source() const { return source_; }
  uint32_t root() const { return 0; }
  size_t size() const { return elements_.size(); }
  const ScannedElement& element(uint32_t i) const { return elements_[i]; }
  std::string_view qualified_name(uint32_t i) const {
    return source_.substr(elements_[i].name_offset, elements_[i].name_size);
  }
  std::string_view local_name(uint32_t i) const {
    const ScannedElement& e = elements_[i];
    return source_.substr(e.local_offset, e.name_offset + e.name_size - e.local_offset);
  }
  // In the main namespace with this local name.
  bool is_word(uint32_t i, std::string_view local) const {
    return elements_[i].in_main_namespace && local_name(i) == local;
  }
  std::span<const RevisionNamespaceDeclaration> own_declarations(uint32_t i) const {
    return {declarations_.data() + elements_[i].declarations_begin, elements_[i].declarations_count};
  }
  const RevisionAttributes* revision(uint32_t i) const {
    return elements_[i].revision < 0 ? nullptr : &revisions_[static_cast<size_t>(elements_[i].revision)];
  }
  // The element is a revision element or has one among its descendants.
  bool revision_in_subtree(uint32_t i) const { return elements_[i].revision >= 0 || elements_[i].revision_below; }
  // The start tag, the content and the end tag as written.
  std::string_view start_tag(uint32_t i) const {
    return source_.substr(elements_[i].start, elements_[i].start_tag_end - elements_[i].start);
  }
  std::string_view content(uint32_t i) const {
    return source_.substr(elements_[i].start_tag_end, elements_[i].end_tag_start - elements_[i].start_tag_end);
  }
  std::string_view end_tag(uint32_t i) const {
    return source_.substr(elements_[i].end_tag_start, elements_[i].end - elements_[i].end_tag_start);
  }
  std::string_view text(uint32_t i) const {
    return source_.substr(elements_[i].start, elements_[i].end - elements_[i].start);
  }
  size_t revision_count() const { return revisions_.size(); }

 private:
  friend class RevisionScanBuilder;
  std::string_view source_;
  std::vector<ScannedElement> elements_;
  std::vector<RevisionNamespaceDeclaration> declarations_;
  std::vector<RevisionAttributes> revisions_;
};

// Errors (the Other variant): "XML end element has no matching start", "XML has
// unclosed elements", "XML has no root element"; "revision XML transformation failed:
// {reader's text}" for malformed XML (mismatched end tags and nesting beyond the
// reader's depth cap included) and for values that do not unescape; the UTF-8 error's
// text for a name that is not UTF-8; the reader's text for a malformed attribute.
[[nodiscard]] Result<RevisionScan, DocumentError> scan_revision_elements(std::string_view xml);

// The revision elements of the part, selected or not. Errors: the scan's.
[[nodiscard]] Result<size_t, DocumentError> count_revisions_in_xml(std::string_view xml);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_COMPARE_REVISION_SCAN_H_
