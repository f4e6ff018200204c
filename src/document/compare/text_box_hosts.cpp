// Tested by tests/cpp/document/revision/text_box_hosts_test.cpp.
#include "document/compare/text_box_hosts.h"

#include <string>
#include <utility>

#include "core/str_cat.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"

namespace tavro::document {

namespace {

DocumentError text_box_scan_failed(const xml::Error& e) {
  return DocumentError::other("comparison XML scan failed: " + xml::error_text(e));
}

// The private wrapper's start tag: the story's prefix bound to the Word namespace.
std::string text_box_scan_root(std::string_view prefix) {
  if (prefix.empty()) {
    return str_cat({"<tavrocmp:root xmlns:tavrocmp=\"urn:tavro-compare\" xmlns=\"", oxml::kWordMainNamespace, "\">"});
  }
  return str_cat(
      {"<tavrocmp:root xmlns:tavrocmp=\"urn:tavro-compare\" xmlns:", prefix, "=\"", oxml::kWordMainNamespace, "\">"});
}

size_t text_box_unshift(size_t offset, size_t shift) { return offset > shift ? offset - shift : 0; }

}  // namespace

Result<std::vector<XmlSpan>, DocumentError> text_box_content_spans(std::string_view fragment, std::string_view prefix) {
  const std::string head = text_box_scan_root(prefix);
  const std::string wrapped = str_cat({head, fragment, "</tavrocmp:root>"});
  xml::NsReader reader(wrapped);
  std::vector<std::pair<bool, size_t>> open;
  std::vector<XmlSpan> spans;
  const auto is_content = [&](std::string_view qname) {
    const xml::ResolvedName n = reader.resolve_element(qname);
    return n.local == "txbxContent" && n.ns.is(oxml::kWordMainNamespace);
  };
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(text_box_scan_failed(ev.error()));
    if (ev->is_eof()) break;
    if (ev->is_start()) {
      open.emplace_back(is_content(ev->name), ev->begin);
    } else if (ev->is_empty()) {
      if (is_content(ev->name)) spans.push_back({text_box_unshift(ev->begin, head.size()), text_box_unshift(ev->end, head.size())});
    } else if (ev->is_end() && !open.empty()) {
      const auto [flag, start] = open.back();
      open.pop_back();
      if (flag) spans.push_back({text_box_unshift(start, head.size()), text_box_unshift(ev->end, head.size())});
    }
  }
  return spans;
}

Result<XmlSpan, DocumentError> enclosing_run_span(std::string_view fragment, size_t offset) {
  xml::ReaderSettings settings;
  settings.check_end_names = false;
  xml::Reader reader(fragment, settings);
  std::vector<std::pair<size_t, bool>> open;
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(text_box_scan_failed(ev.error()));
    if (ev->is_eof()) break;
    if (ev->is_start()) {
      open.emplace_back(ev->begin, xml::local_name(ev->name) == "r");
    } else if (ev->is_end()) {
      if (open.empty()) return Err(DocumentError::other("complex field XML is unbalanced"));
      const auto [start, is_run] = open.back();
      open.pop_back();
      if (is_run && start <= offset && offset < ev->end) return XmlSpan{start, ev->end};
    }
  }
  return Err(DocumentError::other("complex field boundary has no owning run"));
}

Result<std::vector<XmlSpan>, DocumentError> text_box_host_spans(std::string_view fragment,
                                                               const std::vector<XmlSpan>& content_spans) {
  std::vector<XmlSpan> hosts;
  for (const XmlSpan& content : content_spans) {
    TAVRO_ASSIGN_OR_RETURN(XmlSpan run, enclosing_run_span(fragment, content.begin));
    const std::string_view run_text = fragment.substr(run.begin, run.end - run.begin);
    xml::ReaderSettings settings;
    settings.check_end_names = false;
    xml::Reader reader(run_text, settings);
    size_t depth = 0;
    size_t child_start = 0;
    std::optional<XmlSpan> host;
    const size_t relative = content.begin - run.begin;
    for (;;) {
      auto ev = reader.next();
      if (!ev) return Err(text_box_scan_failed(ev.error()));
      if (ev->is_eof()) break;
      std::optional<XmlSpan> child;
      if (ev->is_start()) {
        if (depth == 1) child_start = ev->begin;
        ++depth;
      } else if (ev->is_empty()) {
        if (depth == 1) child = XmlSpan{ev->begin, ev->end};
      } else if (ev->is_end()) {
        if (depth > 0) --depth;
        if (depth == 1) child = XmlSpan{child_start, ev->end};
      }
      if (child && child->begin <= relative && relative < child->end) {
        host = child;
        break;
      }
    }
    if (!host) return Err(DocumentError::other("text-box subtree has no run-child host"));
    const XmlSpan absolute{host->begin + run.begin, host->end + run.begin};
    if (hosts.empty() || hosts.back() != absolute) hosts.push_back(absolute);
  }
  return hosts;
}

}  // namespace tavro::document
