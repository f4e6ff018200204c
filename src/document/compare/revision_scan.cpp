// Tested by tests/cpp/document/revision/revision_scan_test.cpp.
//
// One pull over the text. Each start or empty-element tag opens its namespace scope
// and is classified (revision_classification.h); one scope grows and shrinks with the
// open elements. After the pull, one backward pass over the records (children always
// follow their parent) sets the subtree flags that let the transformation copy
// untouched subtrees whole.
#include "document/compare/revision_scan.h"

#include <utility>

#include "core/utf8.h"
#include "xml/reader.h"

namespace tavro::document {

// Turns XML text into the flat records of a RevisionScan. For each tag one record is appended,
// classified and linked to its parent; the matching end tag later completes its offsets. The stack
// of open indices and the namespace scope move together: an element's declarations stay in scope
// just as long as it is open. A final pass derives the subtree flags, and the scan is moved out,
// so a builder serves for one run.
class RevisionScanBuilder {
 public:
  explicit RevisionScanBuilder(std::string_view xml) { scan_.source_ = xml; }

  Result<RevisionScan, DocumentError> run() {
    xml::Reader reader(scan_.source_);
    for (;;) {
      auto ev = reader.next();
      if (!ev) {
        // The reader's own report of a stray end tag gets the same message as the check on the
        // open stack below.
        if (ev.error().kind == xml::ErrorKind::UnmatchedEndTag)
          return Err(DocumentError::other("XML end element has no matching start"));
        return Err(revision_xml_failure(ev.error()));
      }
      if (ev->is_eof()) break;
      if (ev->is_tag()) {
        TAVRO_TRY(open_element(*ev));
      } else if (ev->is_end()) {
        if (open_.empty()) return Err(DocumentError::other("XML end element has no matching start"));
        ScannedElement& e = scan_.elements_[open_.back()];
        e.end_tag_start = ev->begin;
        e.end = ev->end;
        // The scope is closed before the pop, because the top of the stack still names the element
        // whose declarations go.
        close_scope(open_.back());
        open_.pop_back();
      }
    }
    if (!open_.empty()) return Err(DocumentError::other("XML has unclosed elements"));
    if (scan_.elements_.empty()) return Err(DocumentError::other("XML has no root element"));
    set_subtree_flags();
    return std::move(scan_);
  }

 private:
  void close_scope(uint32_t index) {
    // Cuts as many entries as the element declared, which is right only when elements close
    // innermost first: with five entries in scope and two of its own, three remain.
    scope_.truncate(scope_.size() - scan_.elements_[index].declarations_count);
  }

  Result<void, DocumentError> open_element(const xml::Event& ev) {
    if (auto utf8 = validate_utf8(ev.name); !utf8) return Err(DocumentError::other(error_text(utf8.error())));
    const uint32_t index = static_cast<uint32_t>(scan_.elements_.size());
    ScannedElement e;
    e.parent = open_.empty() ? kNoScannedElement : open_.back();
    // Skips the '<'. For "<w:ins" at offset 10 the name starts at 11 with size 5, the colon is at
    // 1, and the local name starts at 13 with 11 + 5 - 13 = 3 bytes.
    e.name_offset = static_cast<uint32_t>(ev.begin + 1);
    e.name_size = static_cast<uint32_t>(ev.name.size());
    const size_t colon = ev.name.find(':');
    e.local_offset = e.name_offset + (colon == std::string_view::npos ? 0 : static_cast<uint32_t>(colon + 1));
    e.start = ev.begin;
    // Final for an empty-element tag, whose content and end tag are thus empty views; for a start
    // tag the last two are overwritten when its end tag arrives.
    e.start_tag_end = e.end_tag_start = e.end = ev.end;
    e.empty = ev.is_empty();
    e.declarations_begin = static_cast<uint32_t>(scan_.declarations_.size());

    // Pushed before the classification, since a tag may declare the very prefix that its own name
    // uses.
    TAVRO_ASSIGN_OR_RETURN(std::vector<RevisionNamespaceDeclaration> declared, push_namespace_scope(ev, scope_));
    e.declarations_count = static_cast<uint32_t>(declared.size());
    for (RevisionNamespaceDeclaration& d : declared) scan_.declarations_.push_back(std::move(d));

    std::optional<RevisionParentRecord> parent_record;
    if (e.parent != kNoScannedElement)
      parent_record = RevisionParentRecord{scan_.local_name(e.parent), scan_.elements_[e.parent].classify_children};
    TAVRO_ASSIGN_OR_RETURN(ClassifiedRevisionElement classified, classify_revision_element(ev, scope_, parent_record));
    e.in_main_namespace = classified.in_main_namespace;
    e.classify_children = classified.classify_children;
    if (classified.revision) {
      e.revision = static_cast<int32_t>(scan_.revisions_.size());
      scan_.revisions_.push_back(std::move(*classified.revision));
    }

    // The append may move the vector's storage, so the reference to the parent is taken only
    // afterwards.
    scan_.elements_.push_back(std::move(e));
    if (scan_.elements_[index].parent != kNoScannedElement) {
      ScannedElement& parent = scan_.elements_[scan_.elements_[index].parent];
      // Remembering the last child lets each new one be linked without walking its siblings.
      if (parent.last_child == kNoScannedElement) {
        parent.first_child = index;
      } else {
        scan_.elements_[parent.last_child].next_sibling = index;
      }
      parent.last_child = index;
    }
    if (ev.is_start()) {
      open_.push_back(index);
    } else {
      // An empty-element tag never enters the open stack, so its declarations leave the scope
      // here; otherwise they would apply to the siblings that follow.
      close_scope(index);
    }
    return Ok{};
  }

  void set_subtree_flags() {
    std::vector<ScannedElement>& all = scan_.elements_;
    // Counts down to index 0 without the unsigned index wrapping. With body 0, paragraph 1 and
    // insertion 2, element 2 flags 1 and then 1 flags 0, so a flag climbs the whole chain in one
    // pass.
    for (size_t i = all.size(); i-- > 0;) {
      ScannedElement& e = all[i];
      if (e.in_main_namespace && scan_.local_name(static_cast<uint32_t>(i)) == "delText")
        e.deleted_text_in_subtree = true;
      if (e.parent == kNoScannedElement) continue;
      ScannedElement& parent = all[e.parent];
      // The element's own revision marks only its ancestors, whereas the deleted-text flag
      // includes the element itself.
      if (e.revision >= 0 || e.revision_below) parent.revision_below = true;
      if (e.deleted_text_in_subtree) parent.deleted_text_in_subtree = true;
    }
  }

  RevisionScan scan_;
  std::vector<uint32_t> open_;
  RevisionNamespaceScope scope_;
};

Result<RevisionScan, DocumentError> scan_revision_elements(std::string_view xml) {
  return RevisionScanBuilder(xml).run();
}

Result<size_t, DocumentError> count_revisions_in_xml(std::string_view xml) {
  TAVRO_ASSIGN_OR_RETURN(RevisionScan scan, scan_revision_elements(xml));
  return scan.revision_count();
}

}  // namespace tavro::document
