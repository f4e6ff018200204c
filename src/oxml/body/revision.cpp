// Tested by tests/cpp/oxml/body/revision_test.cpp.
//
// Two passes over the bytes, each with a fresh reader in its default settings. The
// first follows the scope of every tag and counts the tracked-change elements open at
// once, so that a hostile nesting fails before anything is built. The second reads the
// root's identity attributes and then its content: runs are read in place, nested
// tracked changes are captured and read again from their own bytes (recursively, which
// the nesting limit bounds), hyperlinks contribute their runs (followed with an explicit
// stack of their scopes), a property change's property child is read with its own
// reader, and everything else is skipped. An insertion or a move to with content is
// then read a third time, its inner markup framed as a paragraph.
//
// Every content paragraph read charges its size to a budget that the outermost call on
// the thread sets up; once the budget is spent every charge fails, and the outermost
// call fails whatever its nested calls made of it, so a caller never sees a revision
// with pieces silently left out by the budget.
#include "oxml/body/revision.h"

#include <array>
#include <limits>
#include <utility>

#include "core/str_cat.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/nesting_guard.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/body/paragraph.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/common/property_reading.h"
#include "oxml/body/run.h"
#include "oxml/properties/run_properties.h"
#include "oxml/section/section_properties.h"
#include "oxml/table/table_properties.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/reader.h"

namespace tavro::oxml {

namespace {

constexpr std::array<std::string_view, 8> kRevisionNames = {
    "ins", "del", "moveFrom", "moveTo", "rPrChange", "pPrChange", "tblPrChange", "sectPrChange",
};

constexpr std::string_view kNestingMessage = "revision nesting depth exceeds reader limit";
constexpr std::string_view kBudgetMessage = "revision content exceeds reader limit";

// The read budget of the outermost call on this thread (see the header).
struct ReadBudget {
  size_t remaining = 0;    // bytes the content paragraphs may still take
  bool exhausted = false;  // a charge failed since the outermost call began
};
thread_local ReadBudget t_budget;

// One open call of read_revision_element; the outermost one on the thread sets the budget.
class BudgetScope {
 public:
  explicit BudgetScope(size_t size) {
    if (nesting_.outermost()) {
      const size_t cap = std::numeric_limits<size_t>::max() / kRevisionReadBudgetFactor;
      t_budget.remaining = (size < cap ? size : cap) * kRevisionReadBudgetFactor;
      t_budget.exhausted = false;
    }
  }

  bool outermost() const { return nesting_.outermost(); }

 private:
  detail::NestingGuard<ReadBudget> nesting_;  // the calls open on this thread
};

Result<void, xml::OxmlError> charge(size_t bytes) {
  if (t_budget.exhausted || bytes > t_budget.remaining) {
    t_budget.exhausted = true;
    return Err(detail::invalid_value(std::string(kBudgetMessage)));
  }
  t_budget.remaining -= bytes;
  return Ok{};
}

Result<void, xml::OxmlError> check_revision_nesting(std::string_view bytes, const WordPrefixScope& scope) {
  struct Open {
    WordPrefixScope scope;
    bool is_revision;
  };
  std::vector<Open> stack;
  int open_revisions = 0;
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Ok{};
    if (ev.is_tag()) {
      const WordPrefixScope& top = stack.empty() ? scope : stack.back().scope;
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope inner, extend_namespace_scope(ev.content, top));
      const bool revision = classify_revision_element(ev.name, inner).has_value();
      if (ev.is_start()) {
        if (revision && ++open_revisions > kMaxRevisionNesting)
          return Err(detail::invalid_value(std::string(kNestingMessage)));
        stack.push_back(Open{std::move(inner), revision});
      } else if (revision && open_revisions >= kMaxRevisionNesting) {
        return Err(detail::invalid_value(std::string(kNestingMessage)));
      }
    } else if (ev.is_end() && !stack.empty()) {
      if (stack.back().is_revision) --open_revisions;
      stack.pop_back();
    }
  }
}

// What read_revision_content gives.
struct ContentRead {
  RevisionContent content;
  std::vector<NestedRevision> nested;
};

// The branches below are functions of their own, kept out of line: nested changes are
// read recursively from inside them, and each level of nesting then carries only the
// locals of the branch it passes through, not those of every branch (the property
// records are kilobytes each).
#define TAVRO_REVISION_BRANCH [[gnu::noinline]]

TAVRO_REVISION_BRANCH void read_nested(std::string bytes, const WordPrefixScope& parent, size_t run_index,
                                       std::vector<NestedRevision>& nested) {
  auto r = read_revision_element(std::move(bytes), parent, true);
  if (r) nested.push_back(NestedRevision{run_index, std::move(r).value()});
}

TAVRO_REVISION_BRANCH Result<void, xml::OxmlError> capture_nested(xml::Reader& reader, const xml::Event& ev,
                                                                  const WordPrefixScope& parent, size_t run_index,
                                                                  std::vector<NestedRevision>& nested) {
  TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader, ev));
  read_nested(std::move(bytes), parent, run_index, nested);
  return Ok{};
}

TAVRO_REVISION_BRANCH Result<void, xml::OxmlError> read_content_run(xml::Reader& reader, const WordPrefixScope& child,
                                                                    std::vector<CT_R>& runs) {
  TAVRO_ASSIGN_OR_RETURN(CT_R run, read_run(reader, child));
  runs.push_back(std::move(run));
  return Ok{};
}

TAVRO_REVISION_BRANCH Result<RevisionContent, xml::OxmlError> read_prior_run_properties(
    xml::Reader& reader, const xml::Event& ev, const WordPrefixScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader, ev));
  auto rpr = parse_run_properties_fragment(bytes, scope, {});  // moved from the result: one record on the stack, not two
  if (!rpr) return Err(std::move(rpr).error());
  return RevisionContent(PriorRunProperties{Box<CT_RPr>(std::move(rpr).value())});
}

TAVRO_REVISION_BRANCH Result<RevisionContent, xml::OxmlError> read_prior_paragraph_properties(
    xml::Reader& reader, const xml::Event& ev, const WordPrefixScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader, ev));
  auto ppr = parse_paragraph_properties_fragment(bytes, scope);  // moved from the result: one record on the stack, not two
  if (!ppr) return Err(std::move(ppr).error());
  return RevisionContent(PriorParagraphProperties{Box<CT_PPr>(std::move(ppr).value())});
}

// Table and section properties are read in place, completed with the tag's own
// declarations only.
template <typename Prior, typename Record, typename Read>
TAVRO_REVISION_BRANCH Result<RevisionContent, xml::OxmlError> read_prior_in_place(
    xml::Reader& reader, const xml::Event& ev, const WordPrefixScope& scope, const WordPrefixScope& child, Read read) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> own, collect_word_namespace_declarations(ev.content, scope));
  auto record = read(reader, child, own);  // moved from the result: one record on the stack, not two
  if (!record) return Err(std::move(record).error());
  return RevisionContent(Prior{Box<Record>(std::move(record).value())});
}

TAVRO_REVISION_BRANCH Result<RevisionContent, xml::OxmlError> read_prior_table_properties(
    xml::Reader& reader, const xml::Event& ev, const WordPrefixScope& scope, const WordPrefixScope& child) {
  return read_prior_in_place<PriorTableProperties, CT_TblPr>(reader, ev, scope, child, read_table_properties);
}

TAVRO_REVISION_BRANCH Result<RevisionContent, xml::OxmlError> read_prior_section_properties(
    xml::Reader& reader, const xml::Event& ev, const WordPrefixScope& scope, const WordPrefixScope& child) {
  return read_prior_in_place<PriorSectionProperties, CT_SectPr>(reader, ev, scope, child, read_section_properties);
}

// The children of a revision element whose start tag the reader has just delivered, in
// `scope` (the element's own). Hyperlinks are entered rather than skipped: their runs
// and tracked changes count as the element's; `hyperlinks` holds the scopes of those
// open, innermost last, and since every other child is consumed whole, an end tag met
// inside a hyperlink is the hyperlink's own.
Result<ContentRead, xml::OxmlError> read_revision_content(xml::Reader& reader, RevisionKind kind,
                                                          const WordPrefixScope& scope) {
  std::vector<CT_R> runs;
  std::vector<NestedRevision> nested;
  std::vector<WordPrefixScope> hyperlinks;
  const auto finish = [&]() -> ContentRead {
    if (runs.empty()) return ContentRead{RevisionMarker{}, std::move(nested)};
    return ContentRead{RevisionRuns{Box<std::vector<CT_R>>(std::move(runs))}, std::move(nested)};
  };
  const auto prior = [&](Result<RevisionContent, xml::OxmlError> read) -> Result<ContentRead, xml::OxmlError> {
    if (!read) return Err(std::move(read).error());
    return ContentRead{std::move(read).value(), std::move(nested)};
  };
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    const WordPrefixScope& parent = hyperlinks.empty() ? scope : hyperlinks.back();
    switch (ev.kind) {
      case xml::EventKind::Eof: return finish();
      case xml::EventKind::End:
        if (hyperlinks.empty()) return finish();
        hyperlinks.pop_back();
        break;
      case xml::EventKind::Empty: {
        TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, parent));
        if (classify_revision_element(ev.name, child))
          read_nested(xml::serialize_empty_element(ev.content), parent, runs.size(), nested);
        break;  // other empty elements (an empty w:r, an empty w:rPr) hold nothing
      }
      case xml::EventKind::Start: {
        TAVRO_ASSIGN_OR_RETURN(WordPrefixScope child, extend_namespace_scope(ev.content, parent));
        const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, child); };
        const bool top = hyperlinks.empty();
        if (is("r")) {
          TAVRO_TRY(read_content_run(reader, child, runs));
        } else if (classify_revision_element(ev.name, child)) {
          TAVRO_TRY(capture_nested(reader, ev, parent, runs.size(), nested));
        } else if (is("hyperlink")) {
          hyperlinks.push_back(std::move(child));
        } else if (top && kind == RevisionKind::RunPropertyChange && is("rPr")) {
          return prior(read_prior_run_properties(reader, ev, scope));
        } else if (top && kind == RevisionKind::ParagraphPropertyChange && is("pPr")) {
          return prior(read_prior_paragraph_properties(reader, ev, scope));
        } else if (top && kind == RevisionKind::TablePropertyChange && is("tblPr")) {
          return prior(read_prior_table_properties(reader, ev, scope, child));
        } else if (top && kind == RevisionKind::SectionPropertyChange && is("sectPr")) {
          return prior(read_prior_section_properties(reader, ev, scope, child));
        } else {
          TAVRO_TRY(xml::skip_element(reader, ev.name));
        }
        break;
      }
      default:
        break;  // text, comments and the rest carry nothing the model shows
    }
  }
}

// The inner markup of an insertion (its start tag through its end tag, both left out)
// framed as "<w:p>...</w:p>" and read as one paragraph. The element's own declarations
// are not repeated: `scope` carries them.
TAVRO_REVISION_BRANCH Result<void, xml::OxmlError> read_insertion_paragraph(std::string_view bytes,
                                                                            const WordPrefixScope& scope,
                                                                            CT_Revision& revision) {
  xml::Reader reader(bytes);
  size_t inner_begin = 0;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Err(detail::missing_element("insertion element"));
    if (ev.is_start()) {
      inner_begin = ev.end;
      break;
    }
  }
  const size_t close = bytes.rfind('<');
  if (close == std::string_view::npos || close < inner_begin)
    return Err(detail::missing_element("insertion close tag"));
  const std::string_view inner = bytes.substr(inner_begin, close - inner_begin);
  TAVRO_TRY(charge(inner.size()));
  std::string framed;
  framed.reserve(inner.size() + 11);
  framed.append("<w:p>").append(inner).append("</w:p>");
  xml::Reader paragraph(framed);
  TAVRO_ASSIGN_OR_RETURN(xml::Event first, detail::next_event(paragraph));
  if (!first.is_start()) return Err(detail::missing_element("insertion content"));
  TAVRO_ASSIGN_OR_RETURN(CT_P p, read_paragraph(paragraph, scope));
  revision.content_paragraph = Box<CT_P>(std::move(p));
  return Ok{};
}

Result<CT_Revision, xml::OxmlError> read_revision(std::string bytes, const WordPrefixScope& scope,
                                                  bool require_author) {
  TAVRO_TRY(check_revision_nesting(bytes, scope));
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Err(detail::missing_element("revision element"));
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope inner, extend_namespace_scope(ev.content, scope));
    const std::optional<RevisionKind> kind = classify_revision_element(ev.name, inner);
    if (!kind) return Err(detail::invalid_value("unsupported revision element"));
    CT_Revision r;
    r.kind = *kind;
    TAVRO_ASSIGN_OR_RETURN(std::string id, require_word_attribute_value(ev.content, "id", inner));
    TAVRO_ASSIGN_OR_RETURN(r.id, parse_i32_value(id));
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> author, read_word_attribute_value(ev.content, "author", inner));
    if (!author && require_author) return Err(detail::missing_element("w:author attribute"));
    r.author = std::move(author).value_or(std::string());
    TAVRO_ASSIGN_OR_RETURN(r.timestamp, read_word_attribute_value(ev.content, "date", inner));
    if (ev.is_start()) {
      TAVRO_ASSIGN_OR_RETURN(ContentRead content, read_revision_content(reader, *kind, inner));
      r.content = std::move(content.content);
      r.nested_revisions = std::move(content.nested);
      if (*kind == RevisionKind::Insertion || *kind == RevisionKind::MoveTo)
        TAVRO_TRY(read_insertion_paragraph(bytes, inner, r));
    }
    r.raw_xml = std::move(bytes);
    return r;
  }
}

#undef TAVRO_REVISION_BRANCH

}  // namespace

std::optional<RevisionKind> classify_revision_element(std::string_view qname, const WordPrefixScope& scope) {
  for (size_t i = 0; i < kRevisionNames.size(); ++i)
    if (is_word_qname(qname, kRevisionNames[i], scope)) return static_cast<RevisionKind>(i);
  return std::nullopt;
}

Result<CT_Revision, xml::OxmlError> read_revision_element(std::string bytes, const WordPrefixScope& scope,
                                                         bool require_author) {
  const BudgetScope budget(bytes.size());
  auto r = read_revision(std::move(bytes), scope, require_author);
  if (budget.outermost() && t_budget.exhausted) return Err(detail::invalid_value(std::string(kBudgetMessage)));
  return r;
}

std::optional<CT_Revision> read_revision_element_lenient(std::string bytes, const WordPrefixScope& scope) {
  auto r = read_revision_element(std::move(bytes), scope, true);
  if (!r) return std::nullopt;
  return std::move(r).value();
}

bool revision_xml_is_readable(std::string_view bytes, const WordPrefixScope& scope) {
  return read_revision_element(std::string(bytes), scope, true).ok();
}

Result<std::optional<std::string>, xml::OxmlError> read_word_attribute_value(std::string_view tag,
                                                                             std::string_view local,
                                                                             const WordPrefixScope& scope) {
  return detail::read_first_word_attribute(tag, local, scope);
}

Result<std::string, xml::OxmlError> require_word_attribute_value(std::string_view tag, std::string_view local,
                                                                const WordPrefixScope& scope) {
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> v, read_word_attribute_value(tag, local, scope));
  if (!v) return Err(detail::missing_element(str_cat({"w:", local, " attribute"})));
  return std::move(*v);
}

std::string take_read_value(CT_Revision revision) { return std::move(revision.raw_xml); }

}  // namespace tavro::oxml
