// Tested by tests/cpp/document/revision/revision_classification_test.cpp.
//
// The grammar is a small fixed table searched linearly: a parent has at most eight
// listed children, and a search over 30 rows costs less than hashing the name.
#include "document/compare/revision_classification.h"

#include <array>
#include <limits>

#include "core/utf8.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/unescape.h"

namespace tavro::document {

namespace {

// Decides for one start tag at a time whether it is a tracked revision and whether its children
// are to be classified in turn. The caller first binds the tag's declarations with
// push_namespace_scope, then passes the tag to classify_revision_element with a record of its
// parent, whose name picks a row of the grammar. An element the grammar does not list ends
// recognition for everything below it, until a text box content element starts it afresh.
// RevisionNamespaceScope keeps the bindings as a stack with a one-entry cache in front, and
// truncate drops them again.
struct RevisionGrammarRow {
  std::string_view parent;
  std::array<std::string_view, 6> containers;
  std::array<std::string_view, 8> candidates;
};

// Holds four names in eight slots to fit the candidates field; the rest are empty strings, which
// revision_grammar_lists passes over.
constexpr std::array<std::string_view, 8> kContentRevisionNames = {"ins", "del", "moveFrom", "moveTo"};

// The containers and revision candidates recognised under each recognised parent.
constexpr std::array<RevisionGrammarRow, 28> kRevisionGrammar = {{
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
    {"p", {"r", "pPr", "sdt", "hyperlink", "fldSimple"}, kContentRevisionNames},
    {"r", {"rPr"}, {}},
    {"pPr", {"rPr", "numPr", "sectPr"}, {"pPrChange"}},
    {"rPr", {}, {"ins", "del", "moveFrom", "moveTo", "rPrChange"}},
    {"numPr", {}, {"ins"}},
    {"hyperlink", {"r", "hyperlink", "fldSimple"}, kContentRevisionNames},
    {"fldSimple", {"r", "hyperlink", "fldSimple"}, kContentRevisionNames},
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
// A content control can wrap blocks, runs, rows or cells, so one row covers all these places. It
// fills every slot of both arrays, so a further name needs wider arrays in RevisionGrammarRow.
constexpr RevisionGrammarRow kSdtContentRow = {
    "sdtContent",
    {"p", "r", "tr", "tc", "tbl", "sdt"},
    {"ins", "del", "moveFrom", "moveTo", "rPrChange", "pPrChange", "tblPrChange", "sectPrChange"}};
constexpr RevisionGrammarRow kSectPrRow = {"sectPr", {}, {"sectPrChange"}};

// Null means the parent has no row. That also holds for tblGrid and sdtPr, which are listed as
// containers but have no row, so nothing directly under them is recognised except a text box
// content element.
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
  // The position in this array is cast to the enum, so the names must stay in the order of
  // RevisionElementKind.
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
  // Catches the empty string and a lone sign, which would otherwise be read as zero.
  if (i == s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
    // Checked after every digit, so a long run of digits cannot overflow the 64-bit value. The
    // extra one lets 2147483648 through for now: with a minus sign it is the smallest valid id,
    // without one the range test below refuses it.
    if (v > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(v);
}

}  // namespace

DocumentError revision_xml_failure(const xml::Error& error) {
  return DocumentError::other("revision XML transformation failed: " + xml::error_text(error));
}

// Searches from the newest binding back, so an inner declaration hides an outer one for the same
// prefix. The last answer is cached, and an index equal to the number of bindings stands for a
// prefix that is not bound, so misses are cached too.
std::optional<std::string_view> RevisionNamespaceScope::lookup(std::string_view prefix) const {
  if (cache_generation_ != generation_ || cache_prefix_ != prefix) {
    cache_index_ = bindings_.size();
    for (size_t i = bindings_.size(); i-- > 0;) {
      if (bindings_[i].prefix == prefix) {
        cache_index_ = i;
        break;
      }
    }
    cache_generation_ = generation_;
    cache_prefix_.assign(prefix);
  }
  if (cache_index_ == bindings_.size()) return std::nullopt;
  return std::string_view(bindings_[cache_index_].uri);
}

// An empty prefix asks for the default namespace; a prefix without a binding gives false.
bool RevisionNamespaceScope::binds_to_word(std::string_view prefix) const {
  const std::optional<std::string_view> uri = lookup(prefix);
  return uri && *uri == oxml::kWordMainNamespace;
}

void RevisionNamespaceScope::truncate(size_t size) {
  if (size >= bindings_.size()) return;
  bindings_.resize(size);
  // Every change to the bindings must raise the generation, or lookup would go on using an index
  // into the old list.
  ++generation_;
}

void RevisionNamespaceScope::push(RevisionNamespaceDeclaration declaration) {
  bindings_.push_back(std::move(declaration));
  ++generation_;
}

// Nothing is bound until all attributes have been read, so an error leaves the scope as it was.
Result<std::vector<RevisionNamespaceDeclaration>, DocumentError> push_namespace_scope(const xml::Event& tag,
                                                                                    RevisionNamespaceScope& scope) {
  std::vector<RevisionNamespaceDeclaration> declared;
  xml::Attributes attributes(tag);
  for (;;) {
    auto a = attributes.next();
    if (!a) return Err(DocumentError::other(xml::error_text(a.error())));
    if (!a->has_value()) break;
    const xml::Attribute& attr = **a;
    if (auto utf8 = validate_utf8(attr.name); !utf8) return Err(DocumentError::other(error_text(utf8.error())));
    std::string_view prefix;
    if (attr.name == "xmlns") {
      prefix = {};
    } else if (attr.name.starts_with("xmlns:")) {
      prefix = attr.name.substr(6);
    } else {
      continue;
    }
    auto uri = xml::unescape(attr.value);
    // Unescaped because binds_to_word compares the text with the namespace constant exactly.
    if (!uri) return Err(revision_xml_failure(uri.error()));
    declared.push_back({std::string(prefix), std::move(*uri)});
  }
  // Bound after the whole tag is read: the element's own name and attributes resolve
  // with all of its declarations, whatever their order.
  for (const RevisionNamespaceDeclaration& d : declared) scope.push(d);
  return declared;
}

// The scope must already hold the tag's own declarations, since an element may declare the very
// prefix it uses.
Result<ClassifiedRevisionElement, DocumentError> classify_revision_element(
    const xml::Event& tag, const RevisionNamespaceScope& scope, const std::optional<RevisionParentRecord>& parent) {
  ClassifiedRevisionElement e;
  const std::string_view local = xml::local_name(tag.name);
  e.in_main_namespace = scope.binds_to_word(xml::name_prefix(tag.name));
  // A text box holds a story of its own wherever its drawing stands: its content is
  // classified like a story root's, or its revisions would never be found or resolved.
  if (e.in_main_namespace && local == "txbxContent") {
    e.classify_children = true;
    return e;
  }
  if (!parent) {
    // Without a parent only a story root opens classification; a fragment that starts at a
    // paragraph yields no revisions outside its text boxes.
    e.classify_children = e.in_main_namespace && is_top_level_story_root(local);
    return e;
  }
  if (!e.in_main_namespace || !parent->classify_children) return e;
  const RevisionGrammarRow* row = revision_grammar_row(parent->local_name);
  if (row == nullptr) return e;
  if (revision_grammar_lists(row->containers, local)) {
    e.classify_children = true;
    return e;
  }
  // The same name can be a candidate in one place and not in another: w:ins is one under w:p,
  // w:rPr and w:trPr, but not directly under w:tbl.
  if (!revision_grammar_lists(row->candidates, local)) return e;

  // A candidate: its prefixed attributes bound to the main namespace, the last of
  // each local name counting.
  std::optional<std::string_view> id, author, date;
  xml::Attributes attributes(tag);
  for (;;) {
    auto next = attributes.next();
    if (!next) return Err(DocumentError::other(xml::error_text(next.error())));
    if (!next->has_value()) break;
    const xml::Attribute& a = **next;
    const size_t colon = a.name.find(':');
    // Attributes without a prefix are skipped because in XML the default namespace does not apply
    // to them.
    if (colon == std::string_view::npos || !scope.binds_to_word(a.name.substr(0, colon))) continue;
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
  // The dereference relies on every candidate name in the grammar also standing in the list of
  // revision_kind_of; a name added to one must be added to the other.
  revision.kind = *revision_kind_of(local);
  if (author) {
    auto v = xml::unescape(*author);
    if (!v) return Err(revision_xml_failure(v.error()));
    revision.author = std::move(*v);
  }
  if (date) {
    auto v = xml::unescape(*date);
    if (!v) return Err(revision_xml_failure(v.error()));
    revision.date = std::move(*v);
  }
  std::optional<int32_t> number;
  if (id) {
    auto v = xml::unescape(*id);
    if (!v) return Err(revision_xml_failure(v.error()));
    number = revision_scan_id(*v);
  }
  // Author and a valid id are both required, the date is not. With an id such as "x1" the element
  // is no revision, and its children are not classified either.
  if (!author || !number) return e;
  revision.id = *number;
  e.revision = std::move(revision);
  // Revisions can be nested, so a w:del inside a w:ins is found as well.
  e.classify_children = true;
  return e;
}

}  // namespace tavro::document
