// Tested by tests/cpp/document/revision/revision_scan_test.cpp.
//
// One pull over the text. Each start or empty-element tag is read once: its attributes
// give the namespace declarations and, for a revision candidate, the id, author and
// date. Scopes are a stack of bindings (views of the declaration table) searched from
// the innermost; a one-entry cache keyed by a generation number makes the usual run of
// same-prefix lookups constant. After the pull, one backward pass over the records
// (children always follow their parent) sets the subtree flags that let the
// transformation copy untouched subtrees whole.
#include "document/compare/revision_scan.h"

#include <array>
#include <limits>

#include "core/utf8.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/reader.h"
#include "xml/unescape.h"

namespace tavro::document {

namespace {

DocumentError revision_scan_failed(const xml::Error& e) {
  return DocumentError::other("revision XML transformation failed: " + xml::error_text(e));
}

struct RevisionGrammarRow {
  std::string_view parent;
  std::array<std::string_view, 6> containers;
  std::array<std::string_view, 8> candidates;
};

constexpr std::array<std::string_view, 8> kContentRevisionNames = {"ins", "del", "moveFrom", "moveTo"};

// The containers and revision candidates recognised under each recognised parent.
constexpr std::array<RevisionGrammarRow, 27> kRevisionGrammar = {{
    {"document", {"body"}, {}},
    {"body", {"p", "tbl", "sdt", "sectPr"}, {}},
    {"hdr", {"p", "tbl", "sdt"}, {}},
    {"ftr", {"p", "tbl", "sdt"}, {}},
    {"comment", {"p", "tbl", "sdt"}, {}},
    {"footnote", {"p", "tbl", "sdt"}, {}},
    {"endnote", {"p", "tbl", "sdt"}, {}},
    {"txbxContent", {"p", "tbl", "sdt"}, {}},
    {"comments", {"comment"}, {}},
    {"footnotes", {"footnote"}, {}},
    {"endnotes", {"endnote"}, {}},
    {"p", {"r", "pPr", "sdt", "hyperlink"}, kContentRevisionNames},
    {"r", {"rPr"}, {}},
    {"pPr", {"rPr", "numPr", "sectPr"}, {"pPrChange"}},
    {"rPr", {}, {"ins", "del", "moveFrom", "moveTo", "rPrChange"}},
    {"numPr", {}, {"ins"}},
    {"hyperlink", {"r"}, kContentRevisionNames},
    {"ins", {"r", "hyperlink"}, kContentRevisionNames},
    {"del", {"r", "hyperlink"}, kContentRevisionNames},
    {"moveFrom", {"r", "hyperlink"}, kContentRevisionNames},
    {"moveTo", {"r", "hyperlink"}, kContentRevisionNames},
    {"tbl", {"tblPr", "tblGrid", "tr", "sdt"}, {}},
    {"tblPr", {}, {"tblPrChange"}},
    {"tr", {"tc", "trPr", "sdt"}, {}},
    {"trPr", {}, {"ins", "del", "moveFrom", "moveTo", "trPrChange"}},
    {"tc", {"p", "tbl", "sdt", "tcPr"}, {}},
    {"tcPr", {}, {"tcPrChange"}},
}};
constexpr RevisionGrammarRow kSdtRow = {"sdt", {"sdtPr", "sdtContent"}, {}};
constexpr RevisionGrammarRow kSdtContentRow = {
    "sdtContent",
    {"p", "r", "tr", "tc", "tbl", "sdt"},
    {"ins", "del", "moveFrom", "moveTo", "rPrChange", "pPrChange", "tblPrChange", "sectPrChange"}};
constexpr RevisionGrammarRow kSectPrRow = {"sectPr", {}, {"sectPrChange"}};

const RevisionGrammarRow* revision_grammar_row(std::string_view parent) {
  for (const RevisionGrammarRow& row : kRevisionGrammar)
    if (row.parent == parent) return &row;
  if (parent == kSdtRow.parent) return &kSdtRow;
  if (parent == kSdtContentRow.parent) return &kSdtContentRow;
  if (parent == kSectPrRow.parent) return &kSectPrRow;
  return nullptr;
}

template <size_t N>
bool revision_grammar_lists(const std::array<std::string_view, N>& names, std::string_view local) {
  for (std::string_view n : names)
    if (!n.empty() && n == local) return true;
  return false;
}

std::optional<RevisionElementKind> revision_kind_of(std::string_view local) {
  static constexpr std::array<std::string_view, 10> kNames = {
      "ins", "del", "moveFrom", "moveTo", "rPrChange", "pPrChange", "tblPrChange", "sectPrChange", "trPrChange",
      "tcPrChange"};
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == local) return static_cast<RevisionElementKind>(i);
  return std::nullopt;
}

constexpr bool is_top_level_story_root(std::string_view local) {
  return local == "document" || local == "hdr" || local == "ftr" || local == "comments" || local == "footnotes" ||
         local == "endnotes" || local == "txbxContent";
}

// A decimal signed 32-bit number: an optional sign and at least one digit, nothing else.
std::optional<int32_t> revision_scan_id(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    i = 1;
  }
  if (i == s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

}  // namespace

class RevisionScanBuilder {
 public:
  explicit RevisionScanBuilder(std::string_view xml) { scan_.source_ = xml; }

  Result<RevisionScan, DocumentError> run() {
    xml::Reader reader(scan_.source_);
    for (;;) {
      auto ev = reader.next();
      if (!ev) {
        if (ev.error().kind == xml::ErrorKind::UnmatchedEndTag)
          return Err(DocumentError::other("XML end element has no matching start"));
        return Err(revision_scan_failed(ev.error()));
      }
      if (ev->is_eof()) break;
      if (ev->is_tag()) {
        TAVRO_TRY(open_element(*ev));
      } else if (ev->is_end()) {
        if (open_.empty()) return Err(DocumentError::other("XML end element has no matching start"));
        ScannedElement& e = scan_.elements_[open_.back()];
        e.end_tag_start = ev->begin;
        e.end = ev->end;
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
  struct Binding {
    uint32_t declaration;  // index into scan_.declarations_
  };

  std::optional<std::string_view> lookup(std::string_view prefix) {
    if (cache_generation_ == generation_ && cache_prefix_ == prefix) return cache_uri_;
    std::optional<std::string_view> found;
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it) {
      const RevisionNamespaceDeclaration& d = scan_.declarations_[it->declaration];
      if (d.prefix == prefix) {
        found = d.uri;
        break;
      }
    }
    cache_generation_ = generation_;
    cache_prefix_ = prefix;
    cache_uri_ = found;
    return found;
  }
  bool bound_to_word(std::string_view prefix) {
    const std::optional<std::string_view> uri = lookup(prefix);
    return uri && *uri == oxml::kWordMainNamespace;
  }

  void close_scope(uint32_t index) {
    const uint32_t n = scan_.elements_[index].declarations_count;
    if (n == 0) return;
    bindings_.resize(bindings_.size() - n);
    ++generation_;
  }

  Result<void, DocumentError> open_element(const xml::Event& ev) {
    if (auto utf8 = validate_utf8(ev.name); !utf8) return Err(DocumentError::other(error_text(utf8.error())));
    const uint32_t index = static_cast<uint32_t>(scan_.elements_.size());
    ScannedElement e;
    e.parent = open_.empty() ? kNoScannedElement : open_.back();
    e.name_offset = static_cast<uint32_t>(ev.begin + 1);
    e.name_size = static_cast<uint32_t>(ev.name.size());
    const size_t colon = ev.name.find(':');
    e.local_offset = e.name_offset + (colon == std::string_view::npos ? 0 : static_cast<uint32_t>(colon + 1));
    e.start = ev.begin;
    e.start_tag_end = e.end_tag_start = e.end = ev.end;
    e.empty = ev.is_empty();
    e.declarations_begin = static_cast<uint32_t>(scan_.declarations_.size());

    // Declarations first: the element's own name and attributes resolve with them.
    xml::Attributes attributes(ev);
    attribute_scratch_.clear();
    for (;;) {
      auto a = attributes.next();
      if (!a) return Err(DocumentError::other(xml::error_text(a.error())));
      if (!a->has_value()) break;
      const xml::Attribute& attr = **a;
      if (auto utf8 = validate_utf8(attr.name); !utf8) return Err(DocumentError::other(error_text(utf8.error())));
      attribute_scratch_.push_back(attr);
      std::string_view prefix;
      if (attr.name == "xmlns") {
        prefix = {};
      } else if (attr.name.starts_with("xmlns:")) {
        prefix = attr.name.substr(6);
      } else {
        continue;
      }
      auto uri = xml::unescape(attr.value);
      if (!uri) return Err(revision_scan_failed(uri.error()));
      scan_.declarations_.push_back({std::string(prefix), std::move(*uri)});
      ++e.declarations_count;
    }
    for (uint32_t i = 0; i < e.declarations_count; ++i) bindings_.push_back({e.declarations_begin + i});
    if (e.declarations_count > 0) ++generation_;

    const std::string_view qname = ev.name;
    const std::string_view local = xml::local_name(qname);
    e.in_main_namespace = bound_to_word(xml::name_prefix(qname));
    TAVRO_TRY(classify(e, local));

    scan_.elements_.push_back(std::move(e));
    if (scan_.elements_[index].parent != kNoScannedElement) {
      ScannedElement& parent = scan_.elements_[scan_.elements_[index].parent];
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
      close_scope(index);
    }
    return Ok{};
  }

  Result<void, DocumentError> classify(ScannedElement& e, std::string_view local) {
    // A text box holds a story of its own wherever its drawing stands: its content is
    // classified like a story root's, or its revisions would never be found or resolved.
    if (e.in_main_namespace && local == "txbxContent") {
      e.classify_children = true;
      return Ok{};
    }
    if (e.parent == kNoScannedElement) {
      e.classify_children = e.in_main_namespace && is_top_level_story_root(local);
      return Ok{};
    }
    const ScannedElement& parent = scan_.elements_[e.parent];
    if (!e.in_main_namespace || !parent.classify_children) return Ok{};
    const std::string_view parent_local = scan_.local_name(e.parent);
    const RevisionGrammarRow* row = revision_grammar_row(parent_local);
    if (row == nullptr) return Ok{};
    if (revision_grammar_lists(row->containers, local)) {
      e.classify_children = true;
      return Ok{};
    }
    if (!revision_grammar_lists(row->candidates, local)) return Ok{};

    // A candidate: its prefixed attributes bound to the main namespace, the last of
    // each local name counting.
    std::optional<std::string_view> id, author, date;
    for (const xml::Attribute& a : attribute_scratch_) {
      const size_t colon = a.name.find(':');
      if (colon == std::string_view::npos || !bound_to_word(a.name.substr(0, colon))) continue;
      const std::string_view name = a.name.substr(colon + 1);
      if (name == "id") {
        id = a.value;
      } else if (name == "author") {
        author = a.value;
      } else if (name == "date") {
        date = a.value;
      }
    }
    RevisionAttributes revision;
    revision.kind = *revision_kind_of(local);
    if (author) {
      auto v = xml::unescape(*author);
      if (!v) return Err(revision_scan_failed(v.error()));
      revision.author = std::move(*v);
    }
    if (date) {
      auto v = xml::unescape(*date);
      if (!v) return Err(revision_scan_failed(v.error()));
      revision.date = std::move(*v);
    }
    std::optional<int32_t> number;
    if (id) {
      auto v = xml::unescape(*id);
      if (!v) return Err(revision_scan_failed(v.error()));
      number = revision_scan_id(*v);
    }
    if (!author || !number) return Ok{};
    revision.id = *number;
    e.revision = static_cast<int32_t>(scan_.revisions_.size());
    scan_.revisions_.push_back(std::move(revision));
    e.classify_children = true;
    return Ok{};
  }

  void set_subtree_flags() {
    std::vector<ScannedElement>& all = scan_.elements_;
    for (size_t i = all.size(); i-- > 0;) {
      ScannedElement& e = all[i];
      if (e.in_main_namespace && scan_.local_name(static_cast<uint32_t>(i)) == "delText")
        e.deleted_text_in_subtree = true;
      if (e.parent == kNoScannedElement) continue;
      ScannedElement& parent = all[e.parent];
      if (e.revision >= 0 || e.revision_below) parent.revision_below = true;
      if (e.deleted_text_in_subtree) parent.deleted_text_in_subtree = true;
    }
  }

  RevisionScan scan_;
  std::vector<uint32_t> open_;
  std::vector<Binding> bindings_;
  std::vector<xml::Attribute> attribute_scratch_;
  uint64_t generation_ = 1;
  uint64_t cache_generation_ = 0;
  std::string_view cache_prefix_;
  std::optional<std::string_view> cache_uri_;
};

Result<RevisionScan, DocumentError> scan_revision_elements(std::string_view xml) {
  return RevisionScanBuilder(xml).run();
}

Result<size_t, DocumentError> count_revisions_in_xml(std::string_view xml) {
  TAVRO_ASSIGN_OR_RETURN(RevisionScan scan, scan_revision_elements(xml));
  return scan.revision_count();
}

}  // namespace tavro::document
