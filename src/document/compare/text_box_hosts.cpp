// Tested by tests/cpp/document/revision/text_box_hosts_test.cpp.
#include "document/compare/text_box_hosts.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "core/str_cat.h"
#include "document/compare/story_roots.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"

namespace tavro::document {

namespace {

// Finds text-box contents in an XML fragment and swaps the run children that carry them, here
// called hosts, for numbered empty markers, then puts the hosts back. A content span is widened to
// the enclosing run and then narrowed to the run child around it; marking, labelling and
// rebuilding build on these steps. A marker name unused in both fragments is needed first, or an
// element already there could be taken for a marker. Spans are byte offsets into the fragment as
// passed, so text is replaced from the back. Marking and restoring must use the same marker name
// and host order.
DocumentError text_box_scan_failed(const xml::Error& e) {
  return DocumentError::other("comparison XML scan failed: " + xml::error_text(e));
}

}  // namespace

// The fragment is wrapped in a root of its own so that it parses and its prefix resolves; the
// length of that head is taken off the offsets, giving positions in the fragment.
Result<std::vector<XmlSpan>, DocumentError> text_box_content_spans(std::string_view fragment, std::string_view prefix) {
  const std::string head = comparison_scan_root(prefix);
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
      // The name is resolved while the element's namespaces are in scope, and the answer waits on
      // the stack for the end tag.
      open.emplace_back(is_content(ev->name), ev->begin);
    } else if (ev->is_empty()) {
      if (is_content(ev->name)) spans.push_back({comparison_scan_unshift(ev->begin, head.size()), comparison_scan_unshift(ev->end, head.size())});
    } else if (ev->is_end() && !open.empty()) {
      const auto [flag, start] = open.back();
      open.pop_back();
      // Spans are recorded at closing tags, so a nested box precedes the one around it: with one
      // at 10 to 90 and another at 30 to 50, the list holds 30 to 50 first.
      if (flag) spans.push_back({comparison_scan_unshift(start, head.size()), comparison_scan_unshift(ev->end, head.size())});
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
      // End tags of inner runs come first, so this yields the innermost run around the offset.
      // With runs at 0 to 100 and 20 to 60, offset 30 gives 20 to 60 and offset 70 gives 0 to 100.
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
    // Depth 1 means directly inside the run. In a run with an empty property element and then a
    // picture, the run's tag moves depth from 0 to 1, the empty element is a child at once, and
    // the picture starts at depth 1 and is complete when its end tag brings depth back from 2 to
    // 1.
    size_t depth = 0;
    size_t child_start = 0;
    std::optional<XmlSpan> host;
    // The reader starts over at the run, so the offset is made relative to it and the host found
    // is shifted back afterwards.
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
    // Contents that share a host, such as the two forms under one mc:AlternateContent, give one
    // entry. The comparison is with the last host alone, so they have to follow one another.
    if (hosts.empty() || hosts.back() != absolute) hosts.push_back(absolute);
  }
  return hosts;
}

std::string text_box_index_marker(std::string_view marker_name, size_t index) {
  return str_cat({"<tavrocmp:", marker_name, " xmlns:tavrocmp=\"", kTextBoxMarkerNamespace, "\" tavrocmp:index=\"",
                  std::to_string(index), "\"/>"});
}

Result<IndexMarkedFragment, DocumentError> comparison_index_marker(std::string_view fragment, std::string_view prefix,
                                                                   std::string_view marker_name) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> contents, text_box_content_spans(fragment, prefix));
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> hosts, text_box_host_spans(fragment, contents));
  IndexMarkedFragment out{std::string(fragment), {}};
  for (const XmlSpan& h : hosts) out.hosts.emplace_back(fragment.substr(h.begin, h.end - h.begin));
  // Replacing from the last keeps earlier offsets valid; marker i stands for out.hosts[i].
  for (size_t i = hosts.size(); i-- > 0;)
    out.marked.replace(hosts[i].begin, hosts[i].end - hosts[i].begin, text_box_index_marker(marker_name, i));
  return out;
}

Result<std::vector<std::string>, DocumentError> text_box_host_shells(std::string_view fragment,
                                                                    const std::vector<XmlSpan>& content_spans) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> hosts, text_box_host_spans(fragment, content_spans));
  std::vector<std::string> shells;
  for (const XmlSpan& h : hosts) {
    const std::string_view host = fragment.substr(h.begin, h.end - h.begin);
    // Searched again within the host, since content_spans are offsets in the whole fragment.
    TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> inner, text_box_content_spans(host, "w"));
    std::vector<OwnerRange> ranges;
    for (const XmlSpan& s : inner) ranges.push_back({s.begin, s.end});
    shells.push_back(blank_owner_ranges(host, ranges));
  }
  return shells;
}

Result<bool, DocumentError> private_marker_present(std::string_view fragment, std::string_view prefix,
                                                   std::string_view local_name) {
  const std::string wrapped = str_cat({comparison_scan_root(prefix), fragment, "</tavrocmp:root>"});
  xml::NsReader reader(wrapped);
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(text_box_scan_failed(ev.error()));
    if (ev->is_eof()) return false;
    if (!ev->is_tag()) continue;
    const xml::ResolvedName n = reader.resolve_element(ev->name);
    // The namespace must match too, so an element with the same local name in another namespace
    // isn't taken for a marker.
    if (n.ns.is(kTextBoxMarkerNamespace) && n.local == local_name) return true;
  }
}

Result<std::string, DocumentError> fresh_text_box_marker_name(std::string_view first, std::string_view second,
                                                              std::string_view prefix) {
  // The name must be free in both fragments. If the first uses textBoxHost0 and the second
  // textBoxHost1, the result is textBoxHost2. A fragment holds finitely many names, so the loop
  // ends.
  for (size_t n = 0;; ++n) {
    std::string name = "textBoxHost" + std::to_string(n);
    TAVRO_ASSIGN_OR_RETURN(bool in_first, private_marker_present(first, prefix, name));
    if (in_first) continue;
    TAVRO_ASSIGN_OR_RETURN(bool in_second, private_marker_present(second, prefix, name));
    if (!in_second) return name;
  }
}

// Gives a content a pair: the number of its run and its place within that run. Contents in runs A,
// A and B get (0, 0), (0, 1) and (1, 0). A run is compared with the one before it, so contents of
// one run must be neighbours to share a number.
Result<std::vector<std::pair<size_t, size_t>>, DocumentError> text_box_labels(std::string_view fragment,
                                                                             const std::vector<XmlSpan>& content_spans) {
  std::vector<std::pair<size_t, size_t>> labels;
  XmlSpan previous_run;
  for (const XmlSpan& content : content_spans) {
    TAVRO_ASSIGN_OR_RETURN(XmlSpan run, enclosing_run_span(fragment, content.begin));
    if (labels.empty()) {
      labels.emplace_back(0, 0);
    } else if (run == previous_run) {
      labels.emplace_back(labels.back().first, labels.back().second + 1);
    } else {
      labels.emplace_back(labels.back().first + 1, 0);
    }
    previous_run = run;
  }
  return labels;
}

Result<std::vector<std::string>, DocumentError> rebuild_text_box_hosts(std::string_view fragment,
                                                                      const std::vector<XmlSpan>& content_spans,
                                                                      const std::vector<std::string>& replacements,
                                                                      std::string_view prefix) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> hosts, text_box_host_spans(fragment, content_spans));
  std::vector<std::string> rebuilt;
  // Counts replacements already spent. With hosts holding two contents and one, the first takes
  // replacements 0 and 1 and the second takes 2, so the list must follow the order in which the
  // contents are found.
  size_t used = 0;
  for (const XmlSpan& h : hosts) {
    std::string host(fragment.substr(h.begin, h.end - h.begin));
    TAVRO_ASSIGN_OR_RETURN(std::vector<XmlSpan> inner, text_box_content_spans(host, prefix));
    if (used + inner.size() > replacements.size()) {
      return Err(DocumentError::other("comparison could not correlate nested text-box owners"));
    }
    for (size_t i = inner.size(); i-- > 0;)
      host.replace(inner[i].begin, inner[i].end - inner[i].begin, replacements[used + i]);
    used += inner.size();
    rebuilt.push_back(std::move(host));
  }
  if (used != replacements.size()) return Err(DocumentError::other("comparison could not correlate nested text-box owners"));
  return rebuilt;
}

// Edits compared in place. The error returns come before the first replacement, so a failed call
// leaves the text as it was.
Result<void, DocumentError> restore_text_box_hosts(std::string& compared, const std::vector<std::string>& hosts,
                                                   std::string_view prefix, std::string_view marker_name,
                                                   std::string_view location) {
  const std::string head = comparison_scan_root(prefix);
  const std::string wrapped = str_cat({head, compared, "</tavrocmp:root>"});
  xml::NsReader reader(wrapped);
  std::vector<std::pair<bool, size_t>> open;
  std::vector<XmlSpan> markers;
  const auto is_marker = [&](std::string_view qname) {
    const xml::ResolvedName n = reader.resolve_element(qname);
    return n.ns.is(kTextBoxMarkerNamespace) && n.local == marker_name;
  };
  for (;;) {
    auto ev = reader.next();
    if (!ev) return Err(text_box_scan_failed(ev.error()));
    if (ev->is_eof()) break;
    if (ev->is_start()) {
      // A marker is accepted as a start and end pair as well as in the empty form it was written
      // in.
      open.emplace_back(is_marker(ev->name), ev->begin);
    } else if (ev->is_empty()) {
      if (is_marker(ev->name)) markers.push_back({comparison_scan_unshift(ev->begin, head.size()), comparison_scan_unshift(ev->end, head.size())});
    } else if (ev->is_end() && !open.empty()) {
      const std::pair<bool, size_t> top = open.back();
      open.pop_back();
      if (top.first) markers.push_back({comparison_scan_unshift(top.second, head.size()), comparison_scan_unshift(ev->end, head.size())});
    }
  }
  // Hosts go back by order, so a missing or repeated marker would shift the rest.
  if (markers.size() != hosts.size()) {
    return Err(DocumentError::other(str_cat({"comparison lost an ignored text-box subtree at ", location})));
  }
  // Recorded at their ends: sort into document order before replacing from the last.
  std::sort(markers.begin(), markers.end(), [](const XmlSpan& a, const XmlSpan& b) { return a.begin < b.begin; });
  // Marker i in document order takes hosts[i]; the index attribute isn't read here.
  for (size_t i = markers.size(); i-- > 0;)
    compared.replace(markers[i].begin, markers[i].end - markers[i].begin, hosts[i]);
  return Ok{};
}

}  // namespace tavro::document
