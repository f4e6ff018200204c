// Tested by tests/cpp/document/revision/story_roots_test.cpp.
#include "document/compare/story_roots.h"

#include <algorithm>
#include <optional>

#include "core/str_cat.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"

namespace tavro::document {

namespace {

// Finds stories inside serialized part XML as byte ranges, by pulling reader events and counting
// open elements. find_story_root gives the range of a root's content, and story_root_start_tag
// goes back from that range to the tag before it, whose namespace declarations
// story_scope_declarations can collect. find_owner_ranges gives ranges that blank_owner_ranges can
// replace in the same text. Each scan has its own reader and stops at the first reader error,
// which is returned with one common prefix.
DocumentError story_roots_scan_failed(const xml::Error& e) {
  return DocumentError::other("comparison XML scan failed: " + xml::error_text(e));
}

// The prefix resolves by the declarations in scope at the reader's current event, so call this
// before the next event is pulled.
bool story_roots_is_word(const xml::NsReader& reader, std::string_view qname, std::string_view local) {
  const xml::ResolvedName n = reader.resolve_element(qname);
  return n.local == local && n.ns.is(oxml::kWordMainNamespace);
}

}  // namespace

Result<StoryRootRange, DocumentError> find_story_root(std::string_view xml, std::string_view root_name) {
  xml::NsReader reader(xml);
  size_t depth = 0;
  std::optional<size_t> content_begin;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(story_roots_scan_failed(ev.error()));
    if (ev->is_eof()) break;
    if (!content_begin) {
      if (!ev->is_tag()) continue;
      if (!story_roots_is_word(reader, ev->name, root_name)) {
        return Err(DocumentError::other(str_cat({"comparison expected a Word ", root_name, " root"})));
      }
      if (ev->is_empty()) return StoryRootRange{ev->end, ev->end};
      content_begin = ev->end;
      depth = 1;
      continue;
    }
    if (ev->is_start()) {
      ++depth;
    } else if (ev->is_end()) {
      // The root itself counts as one: a child raises the depth to 2 and its end lowers it to 1,
      // so only the root's own end reaches 0. Empty elements leave the depth alone, and whatever
      // follows the root is not read.
      if (--depth == 0) return StoryRootRange{*content_begin, ev->begin};
    }
  }
  if (!content_begin) return Err(DocumentError::other(str_cat({"comparison expected a Word ", root_name, " root"})));
  return Err(DocumentError::other(str_cat({"comparison XML has no closed ", root_name, " root"})));
}

Result<std::vector<OwnerRange>, DocumentError> find_owner_ranges(std::string_view xml, std::string_view owner_name) {
  xml::NsReader reader(xml);
  std::vector<OwnerRange> owners;
  // Depth of open elements, and where the owner open at depth one began, if any.
  constexpr size_t kNoOwner = static_cast<size_t>(-1);
  size_t depth = 0;
  size_t open_owner = kNoOwner;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(story_roots_scan_failed(ev.error()));
    if (ev->is_eof()) break;
    if (ev->is_start()) {
      // The depth is tested before it is raised, so 1 means a direct child of the root; an element
      // of the same name deeper down is passed over.
      if (depth == 1 && story_roots_is_word(reader, ev->name, owner_name)) open_owner = ev->begin;
      ++depth;
    } else if (ev->is_empty()) {
      if (depth == 1 && story_roots_is_word(reader, ev->name, owner_name)) owners.push_back({ev->begin, ev->end});
    } else if (ev->is_end()) {
      if (depth > 0) --depth;
      if (depth == 1 && open_owner != kNoOwner) {
        owners.push_back({open_owner, ev->end});
        open_owner = kNoOwner;
      }
    }
  }
  return owners;
}

Result<bool, DocumentError> is_regular_note(std::string_view owner_xml, std::string_view enclosing_start) {
  // The owner is read after the root's start tag, so that a prefix declared only on the
  // root resolves at the owner as it does in the part.
  const std::string whole = str_cat({enclosing_start, owner_xml});
  xml::NsReader reader(whole);
  bool inside_root = enclosing_start.empty();
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(story_roots_scan_failed(ev.error()));
    // The owner was appended straight after enclosing_start, so the first event at or past that
    // length is the owner's: after 200 bytes of prolog and root tag, the one at offset 200. The
    // function returns there, so the root's absent end tag is never reached.
    if (ev->is_eof() || ev->begin >= enclosing_start.size()) {
      if (ev->is_eof() || !ev->is_tag() || !inside_root) {
        return Err(DocumentError::other("comparison note has no owner element"));
      }
      xml::Attributes attributes(*ev);
      bool special = false;
      auto walked = xml::for_each_attribute(attributes, [&](const xml::Attribute& a) {
        const xml::ResolvedName n = reader.resolve_attribute(a.name);
        if (n.local == "type" && n.ns.is(oxml::kWordMainNamespace) && !a.value.empty()) special = true;
      });
      if (!walked) return Err(DocumentError::other(xml::error_text(walked.error())));
      return !special;
    }
    if (ev->is_start()) inside_root = true;
  }
}

std::string_view story_root_start_tag(std::string_view xml, const StoryRootRange& root) {
  const std::string_view before = xml.substr(0, std::min(root.begin, xml.size()));
  const size_t lt = before.rfind('<');
  return lt == std::string_view::npos ? std::string_view() : before.substr(lt);
}

Result<std::vector<StoryNamespaceDeclaration>, DocumentError> story_scope_declarations(
    std::string_view start_tag, std::vector<StoryNamespaceDeclaration> inherited) {
  xml::Reader reader(start_tag);
  auto ev = reader.next();
  if (!ev) return Err(story_roots_scan_failed(ev.error()));
  if (!ev->is_tag()) return inherited;
  xml::Attributes attributes(*ev);
  auto walked = xml::for_each_attribute(attributes, [&](const xml::Attribute& a) {
    if (a.name != "xmlns" && !a.name.starts_with("xmlns:")) return;
    // An inner declaration overrides the outer one in place: with w and r inherited, an owner that
    // declares r again still yields two entries, r with the new value and quote.
    for (StoryNamespaceDeclaration& d : inherited) {
      if (d.name == a.name) {
        d.value = std::string(a.value);
        d.quote = a.quote;
        return;
      }
    }
    inherited.push_back({std::string(a.name), std::string(a.value), a.quote});
  });
  if (!walked) return Err(DocumentError::other(xml::error_text(walked.error())));
  return inherited;
}

Result<std::string_view, DocumentError> owner_start_tag(std::string_view owner_xml) {
  const size_t gt = owner_xml.find('>');
  if (gt == std::string_view::npos) return Err(DocumentError::other("comparison owner has no start tag"));
  return owner_xml.substr(0, gt + 1);
}

std::string blank_owner_ranges(std::string_view xml, const std::vector<OwnerRange>& ranges) {
  std::string out(xml);
  // Going from the last range to the first keeps the earlier offsets valid. With ranges 10 to 30
  // and 40 to 60, starting at the front would shift the second to 28, as 20 bytes become 8.
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) out.replace(it->begin, it->end - it->begin, "<owner/>");
  return out;
}

}  // namespace tavro::document
