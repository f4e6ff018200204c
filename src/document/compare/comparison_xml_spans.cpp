// Tested by tests/cpp/document/compare/comparison_xml_spans_test.cpp.
#include "document/compare/comparison_xml_spans.h"

#include <cassert>
#include <utility>

#include "core/str_cat.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"

namespace tavro::document {

namespace {

DocumentError xml_spans_scan_failed(const xml::Error& e) {
  return DocumentError::other("comparison XML scan failed: " + xml::error_text(e));
}

DocumentError xml_spans_owner_error(std::string_view name, std::string_view what) {
  return DocumentError::other(str_cat({name, " source has no ", what}));
}

}  // namespace

// Walks a cursor through `text`, copying the bytes between spans and skipping those under them.
// With "abcdef", span 2 to 4 as "X" and span 4 to 4 as "Y", it appends "ab", "X", nothing, "Y" and
// "ef", giving "abXYef".
std::string splice_span_replacements(std::string_view text, const std::vector<SpanReplacement>& replacements) {
  // An upper bound, since the replaced bytes are counted too, so one reservation covers the whole
  // output.
  size_t grown = text.size();
  for (const SpanReplacement& r : replacements) grown += r.text.size();
  std::string out;
  out.reserve(grown);
  size_t cursor = 0;
  for (const SpanReplacement& r : replacements) {
    // A span beginning before the cursor would make the unsigned subtraction below wrap.
    assert(r.span.begin >= cursor && r.span.end >= r.span.begin && r.span.end <= text.size());
    out.append(text.substr(cursor, r.span.begin - cursor));
    out += r.text;
    cursor = r.span.end;
  }
  out.append(text.substr(cursor));
  return out;
}

std::string comparison_scan_root(std::string_view prefix) {
  if (prefix.empty()) {
    return str_cat({"<tavrocmp:root xmlns:tavrocmp=\"urn:tavro-compare\" xmlns=\"", oxml::kWordMainNamespace, "\">"});
  }
  return str_cat(
      {"<tavrocmp:root xmlns:tavrocmp=\"urn:tavro-compare\" xmlns:", prefix, "=\"", oxml::kWordMainNamespace, "\">"});
}

// Scans the wrapped text once with a stack of open elements. If the root's start tag were 100
// bytes long, an element at 100 to 120 in the wrapped text would be returned as 0 to 20.
Result<std::vector<XmlSpan>, DocumentError> top_level_element_spans(std::string_view fragment,
                                                                   std::string_view prefix) {
  const std::string head = comparison_scan_root(prefix);
  const std::string wrapped = str_cat({head, fragment, "</tavrocmp:root>"});
  xml::NsReader reader(wrapped);
  // Compares the resolved namespace, not the prefix, so a section is recognised under whatever
  // prefix is bound to the Word namespace.
  const auto is_section = [&](std::string_view qname) {
    const xml::ResolvedName n = reader.resolve_element(qname);
    return n.local == "sectPr" && n.ns.is(oxml::kWordMainNamespace);
  };
  size_t depth = 0;
  // The flag is settled at the start tag, where name and depth are at hand. The scan root is
  // pushed at depth 0 with false, so its end tag yields no span.
  std::vector<std::pair<bool, size_t>> open;  // (top-level, start offset)
  std::vector<XmlSpan> spans;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml_spans_scan_failed(ev.error()));
    if (ev->is_eof()) break;
    if (ev->is_start()) {
      open.emplace_back(depth == 1 && !is_section(ev->name), ev->begin);
      ++depth;
    } else if (ev->is_end()) {
      if (!open.empty()) {
        const std::pair<bool, size_t> top = open.back();
        open.pop_back();
        if (top.first) {
          spans.push_back({comparison_scan_unshift(top.second, head.size()), comparison_scan_unshift(ev->end, head.size())});
        }
      }
      if (depth > 0) --depth;
    } else if (ev->is_empty() && depth == 1 && !is_section(ev->name)) {
      // An empty-element tag has no separate end event, so it is recorded whole here and leaves
      // depth and stack alone.
      spans.push_back({comparison_scan_unshift(ev->begin, head.size()), comparison_scan_unshift(ev->end, head.size())});
    }
  }
  return spans;
}

// Searches the text without parsing it. If it opens with a w:document start tag and the name is
// "document", the colon is at 2 and the '<' at 0, so the one byte between them, "w", is returned.
Result<std::string, DocumentError> story_root_prefix(std::string_view xml, std::string_view root_name) {
  const size_t colon = xml.find(str_cat({":", root_name}));
  if (colon == std::string_view::npos) {
    return Err(DocumentError::other(str_cat({"comparison ", root_name, " root has no prefix"})));
  }
  // With the colon at 0, colon - 1 would wrap and the search would run over the whole text.
  const size_t lt = colon == 0 ? std::string_view::npos : xml.rfind('<', colon - 1);
  if (lt == std::string_view::npos) {
    return Err(DocumentError::other(str_cat({"comparison ", root_name, " root has no start"})));
  }
  return std::string(xml.substr(lt + 1, colon - lt - 1));
}

// For a 14-byte w:sdtContent start tag, a 6-byte child and the end tag, the first '>' is at 13 and
// the end tag starts at 20, so the range is 14 to 20.
Result<XmlSpan, DocumentError> owner_inner_range(std::string_view xml, std::string_view name) {
  const size_t gt = xml.find('>');
  if (gt == std::string_view::npos) return Err(xml_spans_owner_error(name, "start tag"));
  // The search stops at the first '>', so a child or text that holds the same name cannot match.
  const size_t occurrence = xml.substr(0, gt + 1).find(name);
  if (occurrence == std::string_view::npos) return Err(xml_spans_owner_error(name, "owner name"));
  const size_t name_end = occurrence + name.size();
  const size_t lt = xml.substr(0, name_end).rfind('<');
  if (lt == std::string_view::npos) return Err(xml_spans_owner_error(name, "owner start"));
  const std::string_view qualified = xml.substr(lt + 1, name_end - lt - 1);
  // Taking the last end tag keeps a nested owner of the same name inside the range.
  const size_t close = xml.rfind(str_cat({"</", qualified, ">"}));
  // An end tag that begins inside the start tag is the start tag's own text, not an end.
  if (close == std::string_view::npos || close < gt + 1) return Err(xml_spans_owner_error(name, "end tag"));
  return XmlSpan{gt + 1, close};
}

Result<std::vector<XmlSpan>, DocumentError> find_child_element_spans(std::string_view xml,
                                                                    std::string_view local_name) {
  const std::string wanted = str_cat({"w:", local_name});
  xml::Reader reader(xml);
  size_t depth = 0;
  size_t child_start = 0;
  bool child_wanted = false;
  std::vector<XmlSpan> spans;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml_spans_scan_failed(ev.error()));
    if (ev->is_eof()) break;
    if (ev->is_start()) {
      if (depth == 1) {
        child_start = ev->begin;
        child_wanted = ev->name == wanted;
      }
      ++depth;
    } else if (ev->is_end()) {
      if (depth > 0) --depth;
      // The depth is lowered first, so a child's end tag is seen at depth 1 and the root's at 0.
      // Deeper elements of the same name leave child_start alone, as it is set at depth 1 only.
      if (depth == 1 && child_wanted) spans.push_back({child_start, ev->end});
      if (depth == 1) child_wanted = false;
    } else if (ev->is_empty() && depth == 1 && ev->name == wanted) {
      spans.push_back({ev->begin, ev->end});
    }
  }
  return spans;
}

Result<std::vector<NamedXmlSpan>, DocumentError> direct_child_element_spans(std::string_view xml) {
  xml::ReaderSettings settings;
  // With the reader's name check off, nesting is followed by counting start and end tags alone.
  settings.check_end_names = false;
  xml::Reader reader(xml, settings);
  size_t depth = 0;
  std::vector<NamedXmlSpan> children;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(xml_spans_scan_failed(ev.error()));
    if (ev->is_eof()) break;
    if (ev->is_start()) {
      // The end is provisional and equals the begin until the child's end tag is reached.
      if (depth == 1) children.push_back({{ev->begin, ev->begin}, std::string(ev->name)});
      ++depth;
    } else if (ev->is_end()) {
      if (depth > 0) --depth;
      // Deeper elements are not stored, so the last entry is the child now closing. The root's end
      // tag arrives at depth 0 and changes nothing.
      if (depth == 1 && !children.empty()) children.back().span.end = ev->end;
    } else if (ev->is_empty() && depth == 1) {
      children.push_back({{ev->begin, ev->end}, std::string(ev->name)});
    }
  }
  return children;
}

Result<std::string, DocumentError> replace_content_control_content(std::string_view control_xml,
                                                                  std::string_view content) {
  constexpr std::string_view kStart = "<w:sdtContent";
  constexpr std::string_view kEnd = "</w:sdtContent>";
  const size_t open = control_xml.find(kStart);
  const size_t gt = open == std::string_view::npos ? open : control_xml.find('>', open);
  if (gt == std::string_view::npos) return Err(DocumentError::other("serialized XML has no w:sdtContent start"));
  const size_t close = control_xml.rfind(kEnd);
  // An empty-element w:sdtContent has no end tag to find, which is why mark_content_control
  // expands one before coming here.
  if (close == std::string_view::npos || close < gt + 1) {
    return Err(DocumentError::other("serialized XML has no w:sdtContent end"));
  }
  return str_cat({control_xml.substr(0, gt + 1), content, control_xml.substr(close)});
}

}  // namespace tavro::document
