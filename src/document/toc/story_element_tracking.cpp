// Tested by tests/cpp/document/toc/story_element_tracking_test.cpp.
#include "document/toc/story_element_tracking.h"

#include <array>
#include "core/str_cat.h"
#include <set>
#include <variant>

#include "document/edit/block_navigation.h"
#include "oxml/body/document_part.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/reader.h"
#include "xml/unescape.h"
#include "xml/writer.h"

namespace tavro::document {
namespace {

using Kind = StoryBlockKind;

// Null for the root element. The pointer goes into the vector, so it must not be kept across a
// push or pop.
const OpenStoryElement* parent_of(const OpenStoryStack& stack) { return stack.empty() ? nullptr : &stack.back(); }

// The prefix a namespace declaration binds, or nothing for another attribute.
std::optional<std::string_view> declaration_prefix(std::string_view name) {
  // The empty prefix stands for the default namespace, which differs from nullopt, the answer for
  // an ordinary attribute. "xmlns:w" gives "w".
  if (name == "xmlns") return std::string_view();
  if (name.starts_with("xmlns:")) return name.substr(6);
  return std::nullopt;
}

// The element starting at `offset`, up to the end of its end tag.
Result<std::string_view, DocumentError> cut_out_element(std::string_view xml, size_t offset) {
  // The reader starts at the element, so its event offsets are relative to rest and can be used
  // directly as lengths of the cut.
  const std::string_view rest = xml.substr(offset);
  xml::Reader reader(rest);
  size_t depth = 0;
  for (;;) {
    auto event = reader.next();
    if (!event)
      return Err(DocumentError::other(
          str_cat({"invalid table of contents XML element: ", event.error().to_string()})));
    const xml::Event& ev = *event;
    if (ev.is_eof()) return Err(DocumentError::other("table of contents XML element is unclosed"));
    if (ev.is_start()) {
      ++depth;
    } else if (ev.is_end()) {
      if (depth == 0) return Err(DocumentError::other("table of contents XML element has an unmatched end"));
      // Depth returns to zero only at the end tag of the first element. In <w:sdt><w:p/></w:sdt>
      // it goes to 1, the empty tag leaves it alone, and the end tag closes the cut.
      if (--depth == 0) return rest.substr(0, ev.end);
    } else if (ev.is_empty() && depth == 0) {
      // An empty tag at depth 0 is the whole element; deeper ones are just content.
      return rest.substr(0, ev.end);
    }
  }
}

// The cut-out with every binding in force that its start tag does not declare itself
// written into that tag, so that it reads alone.
Result<std::string, DocumentError> standalone_element(std::string_view element, const StoryNamespaceScope& scope) {
  xml::Reader reader(element);
  auto first = reader.next();
  if (!first)
    return Err(DocumentError::other(
        str_cat({"invalid table of contents content control: ", first.error().to_string()})));
  if (!first->is_tag()) return Err(DocumentError::other("table of contents content control has no start tag"));
  std::set<std::string, std::less<>> own;
  xml::Attributes attributes(*first, false);
  for (;;) {
    auto a = attributes.next();
    if (!a || !*a) break;  // a malformed list is the body reader's to reject
    // Prefixes the tag declares itself are collected so that they are skipped below: repeating one
    // would be a duplicate attribute, and the element's own binding has to win.
    if (const auto prefix = declaration_prefix((*a)->name)) own.emplace(*prefix);
  }
  std::string declarations;
  append_namespace_declarations(declarations, scope, own);
  // The declarations go in just before the tag's closing characters. <w:sdt> ends at 7 and is
  // split at 6, before '>'; <w:sdt/> ends at 8 and is also split at 6, before "/>".
  const size_t close = first->end - (first->is_empty() ? 2 : 1);
  std::string out;
  out.reserve(element.size() + declarations.size());
  out.append(element.substr(0, close)).append(declarations).append(element.substr(close));
  return out;
}

bool holds_control(const oxml::CellItem& item) { return std::holds_alternative<Box<oxml::CT_Sdt>>(item); }

// Whether the wrapper document read back holds the content control where the level
// puts it.
bool control_modelled(const oxml::DocumentBody& document, uint8_t level) {
  // Each branch looks in the place where wrapper_of puts the control for that level, so the two
  // functions have to change together.
  const auto& items = document.body.items;
  if (level == kInlineControlLevel) {
    const auto paragraphs = collect_block_paragraphs(items);
    return !paragraphs.empty() && paragraphs.front()->content_controls.size() == 1;
  }
  if (level == kBodyControlLevel) return !items.empty() && oxml::is_body_item_control(items.front());
  const auto tables = collect_block_tables(items);
  if (tables.empty()) return false;
  const oxml::CT_Tbl& table = *tables.front();
  // A row control is recorded on the table, a cell control on the first row, and a control among a
  // cell's blocks is that cell's first content item.
  if (level == kRowControlLevel) return table.content_controls.size() == 1;
  if (table.rows.empty()) return false;
  const oxml::CT_Row& row = table.rows[0];
  if (level == kCellControlLevel) return row.content_controls.size() == 1;
  return !row.cells.empty() && !row.cells[0].content.empty() && holds_control(row.cells[0].content[0]);
}

// Both views point at string literals, so they stay valid after wrapper_of returns.
struct ControlWrapper {
  std::string_view prefix;
  std::string_view suffix;
};

// The prefix opens the parents the level needs, and the suffix closes them. For the table levels
// the suffix also adds an ordinary row, cell or paragraph after the control. A body control needs
// nothing, since the document built around it already opens w:body.
ControlWrapper wrapper_of(uint8_t level) {
  switch (level) {
    case kInlineControlLevel: return {"<w:p>", "</w:p>"};
    case kRowControlLevel: return {"<w:tbl>", "<w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>"};
    case kCellControlLevel: return {"<w:tbl><w:tr>", "<w:tc><w:p/></w:tc></w:tr></w:tbl>"};
    case kCellBlockControlLevel: return {"<w:tbl><w:tr><w:tc>", "<w:p/></w:tc></w:tr></w:tbl>"};
    default: return {"", ""};
  }
}

// Whether the parent is the numbered paragraph `paragraph` itself.
bool tracking_is_the_paragraph(const OpenStoryElement& parent, uint64_t paragraph) {
  return parent.is_numbered_paragraph && parent.in_paragraph != 0 && parent.paragraph == paragraph;
}

// Whether the parent is an inline container of that paragraph named one of `names`.
template <size_t N>
bool is_counted(const OpenStoryElement& parent, uint64_t paragraph, const std::array<std::string_view, N>& names) {
  // The parent's flag was worked out by the same rules when it was opened, so checking one level
  // is enough to know that the chain of containers up to the paragraph counts.
  if (!parent.inline_container || parent.in_paragraph == 0 || parent.paragraph != paragraph) return false;
  for (const std::string_view n : names)
    if (parent.local_name == n) return true;
  return false;
}

}  // namespace

std::string_view story_local_name(std::string_view qualified_name) {
  const size_t colon = qualified_name.rfind(':');
  return colon == std::string_view::npos ? qualified_name : qualified_name.substr(colon + 1);
}

bool story_name_in_w_namespace(std::string_view qualified_name, const StoryNamespaceScope& scope) {
  const size_t colon = qualified_name.rfind(':');
  // An unprefixed name looks up the empty key, the default namespace. A prefix with no binding
  // gives false instead of an error.
  const std::string_view prefix = colon == std::string_view::npos ? std::string_view() : qualified_name.substr(0, colon);
  const auto bound = scope.find(prefix);
  return bound != scope.end() && bound->second == oxml::kWordMainNamespace;
}

Result<std::pair<SharedStoryScope, SharedStoryScope>, DocumentError> element_namespace_scopes(
    const xml::Event& tag, const OpenStoryStack& stack) {
  static const SharedStoryScope kEmpty = std::make_shared<const StoryNamespaceScope>();
  // The shared empty scope stands in for the root's surroundings, so the returned pointers are not
  // null.
  const SharedStoryScope parent = stack.empty() ? kEmpty : stack.back().scope;
  std::shared_ptr<StoryNamespaceScope> own;
  xml::Attributes attributes(tag, false);
  for (;;) {
    auto a = attributes.next();
    if (!a)
      return Err(DocumentError::other(str_cat({"invalid XML namespace attribute: ", a.error().to_string()})));
    if (!*a) break;
    const auto prefix = declaration_prefix((*a)->name);
    if (!prefix) continue;
    auto uri = xml::unescape((*a)->value);
    if (!uri)
      return Err(DocumentError::other(str_cat({"invalid XML namespace attribute: ", uri.error().to_string()})));
    // The parent's map is copied at the first declaration only. Records that share the parent
    // scope are untouched by the change, and an inner declaration replaces an outer one with the
    // same prefix.
    if (!own) own = std::make_shared<StoryNamespaceScope>(*parent);
    own->insert_or_assign(std::string(*prefix), std::move(*uri));
  }
  // Without declarations both halves are the same shared map.
  if (!own) return std::pair(parent, parent);
  return std::pair(SharedStoryScope(std::move(own)), parent);
}

// Only the direct parent decides. A w:p whose parent is not a body, a cell or suitable control
// content is None and takes no number, so a paragraph nested in a run's content stays part of the
// outer paragraph.
std::pair<StoryBlockKind, uint8_t> classify_block_element(bool in_w_namespace, std::string_view local,
                                                          const OpenStoryStack& stack) {
  constexpr std::pair kNone{Kind::None, kBodyControlLevel};
  if (!in_w_namespace) return kNone;
  const OpenStoryElement* parent = parent_of(stack);
  const Kind p = parent ? parent->block_kind : Kind::None;
  const bool content = p == Kind::ContentControlContent;
  // The level passes from a control to its content and from there to what the content may hold. A
  // w:sdt under w:tbl gets the row level, so its w:sdtContent accepts w:tr but not w:p.
  const uint8_t l = parent ? parent->control_level : kBodyControlLevel;
  if (local == "document") return parent ? kNone : std::pair{Kind::Document, kBodyControlLevel};
  if (local == "body") return p == Kind::Document ? std::pair{Kind::Body, kBodyControlLevel} : kNone;
  const bool block_place =
      p == Kind::Body || p == Kind::Cell || (content && (l == kBodyControlLevel || l == kCellBlockControlLevel));
  if (local == "p") return block_place ? std::pair{Kind::Paragraph, kBodyControlLevel} : kNone;
  if (local == "tbl") return block_place ? std::pair{Kind::Table, kBodyControlLevel} : kNone;
  if (local == "tr")
    return p == Kind::Table || (content && l == kRowControlLevel) ? std::pair{Kind::Row, kBodyControlLevel} : kNone;
  if (local == "tc")
    return p == Kind::Row || (content && l == kCellControlLevel) ? std::pair{Kind::Cell, kBodyControlLevel} : kNone;
  if (local == "sdt") {
    if (p == Kind::Body) return {Kind::ContentControl, kBodyControlLevel};
    if (p == Kind::Table) return {Kind::ContentControl, kRowControlLevel};
    if (p == Kind::Row) return {Kind::ContentControl, kCellControlLevel};
    if (p == Kind::Cell) return {Kind::ContentControl, kCellBlockControlLevel};
    // A control nested directly in another's content keeps the outer level, because the same kind
    // of child is allowed there.
    if (content) return {Kind::ContentControl, l};
    return kNone;
  }
  // The parent can be dereferenced because p is ContentControl only when one exists. Only the
  // first w:sdtContent of a control is accepted; note_sdt_content sets the flag.
  if (local == "sdtContent" && p == Kind::ContentControl && !parent->sdt_content_seen)
    return {Kind::ContentControlContent, l};
  return kNone;
}

// The block kind must already be set. With the counter at 4, a numbered w:p takes 4 and leaves 5,
// and the elements inside it copy 4 from their parents.
void enter_paragraph_context(OpenStoryElement& record, const OpenStoryStack& stack, uint64_t& paragraph_counter) {
  if (record.block_kind == Kind::Paragraph) {
    record.in_paragraph = 1;
    record.paragraph = paragraph_counter++;
    record.is_numbered_paragraph = true;
    return;
  }
  record.is_numbered_paragraph = false;
  const OpenStoryElement* parent = parent_of(stack);
  // The root has no parent to copy and lies in no paragraph; its paragraph index 0 means nothing
  // while in_paragraph is 0.
  record.in_paragraph = parent ? parent->in_paragraph : 0;
  record.paragraph = parent ? parent->paragraph : 0;
}

Result<void, DocumentError> verify_content_control_element(std::string_view xml, size_t start_tag_offset,
                                                           bool in_w_namespace, std::string_view local,
                                                           const StoryNamespaceScope& scope,
                                                           StoryBlockKind& block_kind, uint8_t control_level,
                                                           bool& inline_container) {
  // Elements that are not controls, or that already failed classification, leave before the costly
  // parse.
  if (!in_w_namespace || local != "sdt") return {};
  if (block_kind != Kind::ContentControl && !inline_container) return {};
  const uint8_t level = block_kind == Kind::ContentControl ? control_level : kInlineControlLevel;
  // The element is cut from the whole input because the start tag event does not include its
  // content.
  TAVRO_ASSIGN_OR_RETURN(const std::string_view element, cut_out_element(xml, start_tag_offset));
  TAVRO_ASSIGN_OR_RETURN(const std::string rewritten, standalone_element(element, scope));
  const ControlWrapper wrapper = wrapper_of(level);
  // The wrapper tags need their own binding of w. The control carries the bindings of its place in
  // its start tag, so a different meaning of w there does not clash.
  std::string document = str_cat({"<w:document xmlns:w=\"", oxml::kWordMainNamespace, "\"><w:body>"});
  document.append(wrapper.prefix).append(rewritten).append(wrapper.suffix).append("</w:body></w:document>");
  const auto read = oxml::read_document_part(document);
  // A document the reader rejects is treated like one without the control: the flags drop and the
  // scan goes on. With kind None, the w:sdtContent below classifies as None too, and paragraphs
  // directly in it take no numbers. For an inline control, the runs in its content stop counting
  // in the same way.
  if (!read || !control_modelled(*read, level)) {
    block_kind = Kind::None;
    inline_container = false;
  }
  return {};
}

Result<bool, DocumentError> is_inline_container(const xml::Event& tag, const StoryNamespaceScope& scope,
                                                bool in_w_namespace, std::string_view local,
                                                const OpenStoryStack& stack, bool in_paragraph, uint64_t paragraph) {
  const OpenStoryElement* parent = parent_of(stack);
  if (!in_w_namespace || !in_paragraph || !parent) return false;
  const bool insertion = local == "ins" || local == "moveTo";
  bool attributes_ok = true;
  if (insertion) {
    // Both attributes are read before the element's place is looked at, so a malformed one fails
    // the scan even where the insertion would not have counted.
    TAVRO_ASSIGN_OR_RETURN(const auto id, read_story_element_attribute(tag, scope, "id", StoryAttributeNamespace::Main));
    TAVRO_ASSIGN_OR_RETURN(const auto author,
                           read_story_element_attribute(tag, scope, "author", StoryAttributeNamespace::Main));
    // The id must parse as a 32-bit integer, so "7" passes and "x7" does not. The author only has
    // to be present.
    attributes_ok = id && attribute_is_int32(id->value) && author;
  }
  const bool paragraph_parent = tracking_is_the_paragraph(*parent, paragraph);
  // The lists differ by element. A run counts in a hyperlink, but a control there does not, and a
  // hyperlink does not count in control content; runs inside such an element do not count either.
  if (local == "r")
    return paragraph_parent ||
           is_counted(*parent, paragraph, std::array<std::string_view, 4>{"ins", "moveTo", "hyperlink", "sdtContent"});
  if (local == "sdt")
    return paragraph_parent || is_counted(*parent, paragraph, std::array<std::string_view, 3>{"ins", "moveTo", "sdtContent"});
  if (local == "hyperlink")
    return paragraph_parent || is_counted(*parent, paragraph, std::array<std::string_view, 2>{"moveTo", "ins"});
  // There is no paragraph_parent case: content counts only inside a counted w:sdt, and only the
  // first one does.
  if (local == "sdtContent")
    return is_counted(*parent, paragraph, std::array<std::string_view, 1>{"sdt"}) && !parent->sdt_content_seen;
  if (insertion)
    return attributes_ok && parent->insertion_depth < kMaxInsertionDepth &&
           (paragraph_parent ||
            is_counted(*parent, paragraph, std::array<std::string_view, 4>{"ins", "moveTo", "hyperlink", "sdtContent"}));
  return false;
}

Result<OpenStoryElement, DocumentError> open_story_element(const xml::Event& tag, std::string_view xml,
                                                         OpenStoryStack& stack, uint64_t& paragraph_counter,
                                                         bool inline_containers) {
  OpenStoryElement record;
  // Scopes come first because the tag's own declarations may bind the prefix of its own name.
  TAVRO_ASSIGN_OR_RETURN(auto scopes, element_namespace_scopes(tag, stack));
  record.scope = std::move(scopes.first);
  record.parent_scope = std::move(scopes.second);
  record.qualified_name = std::string(tag.name);
  record.local_name = std::string(story_local_name(tag.name));
  record.in_w_namespace = story_name_in_w_namespace(tag.name, *record.scope);
  record.start_tag_offset = tag.begin;
  record.content_offset = tag.end;
  // The kind has to be known before the paragraph context is entered, because it decides whether
  // the counter advances.
  std::tie(record.block_kind, record.control_level) =
      classify_block_element(record.in_w_namespace, record.local_name, stack);
  enter_paragraph_context(record, stack, paragraph_counter);
  if (inline_containers) {
    TAVRO_ASSIGN_OR_RETURN(record.inline_container,
                           is_inline_container(tag, *record.scope, record.in_w_namespace, record.local_name, stack,
                                               record.in_paragraph != 0, record.paragraph));
  }
  // This may clear the kind and the inline flag, so it runs after both are set and before the
  // insertion depth and the parent's content mark are derived from them.
  TAVRO_TRY(verify_content_control_element(xml, tag.begin, record.in_w_namespace, record.local_name, *record.scope,
                                           record.block_kind, record.control_level, record.inline_container));
  record.insertion_depth = story_insertion_depth(record.local_name, record.inline_container, stack);
  // The record is not on the stack yet, so the top is the parent whose mark may be set.
  note_sdt_content(record.in_w_namespace, record.local_name, record.block_kind, record.inline_container, stack);
  return record;
}

// The leading space lets the text follow a tag name or another attribute directly. The URI is
// escaped again because the scopes hold decoded values.
void append_namespace_declaration(std::string& out, std::string_view prefix, std::string_view uri) {
  out += prefix.empty() ? std::string(" xmlns=\"") : str_cat({" xmlns:", prefix, "=\""});
  xml::append_escaped_attribute(out, uri);
  out += '"';
}

// A w:ins directly in a paragraph has depth 1 and a w:moveTo inside it depth 2; a run there copies
// 2. An element that does not count gets 0 whatever surrounds it.
uint64_t story_insertion_depth(std::string_view local, bool inline_container, const OpenStoryStack& stack) {
  if (!inline_container) return 0;
  const uint64_t outer = stack.empty() ? 0 : stack.back().insertion_depth;
  return local == "ins" || local == "moveTo" ? outer + 1 : outer;
}

// Must run after the element itself is classified and checked as inline. Both tests refuse content
// once the mark is set, so setting it earlier would make the first w:sdtContent refuse itself.
void note_sdt_content(bool in_w_namespace, std::string_view local, StoryBlockKind block_kind, bool inline_container,
                      OpenStoryStack& stack) {
  if (!in_w_namespace || local != "sdtContent" || stack.empty()) return;
  if (block_kind == Kind::ContentControlContent || inline_container) stack.back().sdt_content_seen = true;
}

std::optional<uint64_t> apply_revision_nesting_limit(bool in_w_namespace, std::string_view local,
                                                     OpenStoryStack& stack) {
  if (!in_w_namespace || !is_revision_element_name(local) || stack.empty()) return std::nullopt;
  size_t open = 0;
  // Open revision elements are counted by name, whether or not they count as containers, so a
  // w:del adds to the total as well.
  for (const OpenStoryElement& e : stack)
    if (e.in_w_namespace && is_revision_element_name(e.local_name)) ++open;
  // The new tag is not on the stack yet: with 31 open it becomes the 32nd and passes, with 32 open
  // it would be the 33rd.
  if (open < kMaxOpenRevisionElements) return std::nullopt;
  // The search runs from the root, so the first hit is the outermost counted insertion.
  for (size_t i = 0; i < stack.size(); ++i) {
    const OpenStoryElement& e = stack[i];
    if (!e.inline_container || (e.local_name != "ins" && e.local_name != "moveTo")) continue;
    // With document, body, p, ins and r open, ins and r are cleared and p is kept. Their stored
    // insertion depths remain, but children test the parent's flag, so nothing opened inside this
    // insertion later counts again.
    for (size_t j = i; j < stack.size(); ++j) stack[j].inline_container = false;
    return e.start_tag_offset;
  }
  // Reached when the revisions are deep but no insertion among them counts, such as 32 nested
  // w:del; nothing has to be forgotten.
  return std::nullopt;
}

bool is_revision_element_name(std::string_view local) {
  static constexpr std::array<std::string_view, 8> kNames = {"del",       "ins",       "moveTo",      "moveFrom",
                                                              "pPrChange", "rPrChange", "tblPrChange", "sectPrChange"};
  for (const std::string_view n : kNames)
    if (local == n) return true;
  return false;
}

// Gives nullopt for an empty value, a sign alone, a second sign, spaces or other characters.
// Leading zeros are accepted, so "007" is 7.
std::optional<int32_t> parse_attribute_int32(std::string_view value) {
  if (value.empty()) return std::nullopt;
  bool negative = false;
  if (value.front() == '+' || value.front() == '-') {
    negative = value.front() == '-';
    value.remove_prefix(1);
  }
  if (value.empty()) return std::nullopt;
  int64_t magnitude = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + (c - '0');
    // Checking after each digit keeps the 64-bit value from overflowing on long input. The bound
    // is 2147483648, one above INT32_MAX, because the negative limit has that magnitude.
    if (magnitude > int64_t{1} << 31) return std::nullopt;
  }
  const int64_t signed_value = negative ? -magnitude : magnitude;
  // The sign settles the last case: "-2147483648" passes, while "2147483648" is refused here.
  if (signed_value > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(signed_value);
}

bool attribute_is_int32(std::string_view value) { return parse_attribute_int32(value).has_value(); }

}  // namespace tavro::document
