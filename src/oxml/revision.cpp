// Tested by tests/cpp/oxml/revision_test.cpp.
//
// Two passes over the bytes, each with a fresh reader: the first bounds the nesting of
// tracked-change elements, the second reads the root's identity attributes.
#include "oxml/revision.h"

#include <array>
#include <utility>
#include <vector>

#include "oxml/detail/oxml_errors.h"
#include "oxml/detail/property_xml.h"
#include "oxml/property_reading.h"
#include "xml/attributes.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

// Recognises tracked-change elements by name and turns the bytes of one into a record of its
// identity plus the bytes themselves. The nesting check runs over the whole input first, so a
// depth or XML error deep inside fails the read before the root is looked at. After that only the
// first tag matters. Both passes resolve names against the Word prefixes in force, extended by the
// declarations on the tag itself.
constexpr std::array<std::string_view, 8> kRevisionNames = {
    "ins", "del", "moveFrom", "moveTo", "rPrChange", "pPrChange", "tblPrChange", "sectPrChange",
};

// Each open element gets a stack entry, revision or not, so that end tags pair up and prefixes
// declared on an element lapse with it. Only revisions count towards the limit.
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
      // This may refer into the stack, so it must not be used after the push_back below, which can
      // reallocate.
      const WordPrefixScope& top = stack.empty() ? scope : stack.back().scope;
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope inner, extend_namespace_scope(ev.content, top));
      const bool revision = classify_revision_element(ev.name, inner).has_value();
      if (ev.is_start()) {
        // The count is raised before the test: the 32nd nested start tag passes, the 33rd fails.
        if (revision && ++open_revisions > kMaxRevisionNesting)
          return Err(detail::invalid_value("revision nesting depth exceeds reader limit"));
        stack.push_back(Open{std::move(inner), revision});
      } else if (revision && open_revisions >= kMaxRevisionNesting) {
        // An empty element is never pushed, so it is tested as one level more: allowed with 31
        // revisions open, refused with 32.
        return Err(detail::invalid_value("revision nesting depth exceeds reader limit"));
      }
    } else if (ev.is_end() && !stack.empty()) {
      // The flag stored at the start tag decides, which keeps the count balanced without
      // classifying the end tag's name.
      if (stack.back().is_revision) --open_revisions;
      stack.pop_back();
    }
  }
}

// The decoded value of the first Word attribute with this local name, or nothing.
Result<std::optional<std::string>, xml::OxmlError> word_attribute(std::string_view tag, std::string_view local,
                                                                 const WordPrefixScope& scope) {
  xml::Attributes attrs(tag);
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(detail::from_xml_error(std::move(a).error()));
    // An empty optional inside a successful result marks the end of the attributes, not an error.
    if (!a->has_value()) return std::optional<std::string>();
    if (is_word_attribute((*a)->name, local, scope)) {
      TAVRO_ASSIGN_OR_RETURN(std::string v, decode_attribute_value((*a)->value));
      return std::optional<std::string>(std::move(v));
    }
  }
}

}  // namespace

std::optional<RevisionKind> classify_revision_element(std::string_view qname, const WordPrefixScope& scope) {
  // The index is cast straight to RevisionKind, so the names must keep the enum's order: rPrChange
  // at index 4 gives RunPropertyChange.
  for (size_t i = 0; i < kRevisionNames.size(); ++i)
    if (is_word_qname(qname, kRevisionNames[i], scope)) return static_cast<RevisionKind>(i);
  return std::nullopt;
}

Result<CT_Revision, xml::OxmlError> read_revision_element(std::string bytes, const WordPrefixScope& scope,
                                                         bool require_author) {
  TAVRO_TRY(check_revision_nesting(bytes, scope));
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return Err(detail::missing_element("revision element"));
    // Whatever precedes the root, such as a comment, is skipped.
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope inner, extend_namespace_scope(ev.content, scope));
    const std::optional<RevisionKind> kind = classify_revision_element(ev.name, inner);
    if (!kind) return Err(detail::invalid_value("unsupported revision element"));
    CT_Revision r;
    r.kind = *kind;
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> id, word_attribute(ev.content, "id", inner));
    if (!id) return Err(detail::missing_element("w:id attribute"));
    TAVRO_ASSIGN_OR_RETURN(r.id, parse_i32_value(*id));
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> author, word_attribute(ev.content, "author", inner));
    // Only absence is refused; an author that is present but empty passes.
    if (!author && require_author) return Err(detail::missing_element("w:author attribute"));
    r.author = author.value_or(std::string());
    TAVRO_ASSIGN_OR_RETURN(r.timestamp, word_attribute(ev.content, "date", inner));
    // Moved last: the reader was built on these bytes, and the fields above already hold their own
    // decoded strings.
    r.raw_xml = std::move(bytes);
    return r;
  }
}

std::optional<CT_Revision> read_revision_element_lenient(std::string bytes, const WordPrefixScope& scope) {
  // The bytes are given up even when the read fails, so a caller that wants to retain the element
  // then needs its own copy.
  auto r = read_revision_element(std::move(bytes), scope, true);
  if (!r) return std::nullopt;
  return std::move(r).value();
}

std::string take_read_value(CT_Revision revision) { return std::move(revision.raw_xml); }

}  // namespace tavro::oxml
