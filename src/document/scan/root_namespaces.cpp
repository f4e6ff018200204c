// Tested by tests/cpp/document/scan/root_namespaces_test.cpp.
//
// The scope stack holds indices into a table of scopes: an element that declares
// nothing shares its parent's entry, so a deep prefix before the body costs one index
// per level rather than a copy of the scope; and the scope a tag's declarations make
// from nothing (the root's, as a rule) is the very list of its declarations, shared.
//
// A producer begins every main part it writes with the same bytes up to the body (the
// declaration, then a root declaring thirty or so namespaces), and the scan is a
// function of those bytes alone: the reader looks no further than the tag it returns.
// So the process keeps the last few scans with the bytes each read, and a part that
// begins with one of them, byte for byte, takes its lists by a share instead of
// unescaping and copying every declaration again. A scan that read the whole part (no
// body) is taken only for an equal part; a failure is not kept.
#include "document/scan/root_namespaces.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/recent_memo.h"
#include "xml/event.h"
#include "xml/ns_reader.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

// The scan, with the length of the bytes it read (`read`): up to the end of the body's
// start tag, or the whole part.
Result<MainPartRootNamespaces, MergeError> scan_roots(std::string_view part, size_t& read) {
  MainPartRootNamespaces out;
  std::vector<SharedNamespaceScope> scopes(1);  // scopes[0]: nothing in force
  std::vector<size_t> open;                     // scope index of each open element
  bool seen_root = false;

  xml::Reader reader(part);
  for (;;) {
    auto next = reader.next();
    if (!next) return Err(MergeError(std::move(next.error())));
    const xml::Event& ev = *next;
    if (ev.is_eof()) break;
    if (ev.is_end()) {
      if (!open.empty()) open.pop_back();
      continue;
    }
    if (!ev.is_tag()) continue;

    TAVRO_ASSIGN_OR_RETURN(NamespaceScope declared, namespace_declarations_of_start_tag(ev.content));
    const SharedNamespaceScope own(std::move(declared));
    const size_t parent = open.empty() ? 0 : open.back();
    size_t index = parent;
    if (!own.empty()) {
      if (scopes[parent].empty()) {
        scopes.push_back(own);  // what collecting the tag into nothing gives
      } else {
        NamespaceScope scope = scopes[parent].get();
        TAVRO_TRY(collect_namespace_declarations(ev.content, scope));
        scopes.emplace_back(std::move(scope));
      }
      index = scopes.size() - 1;
    }
    const auto uri = find_declared_namespace(scopes[index].get(), xml::name_prefix(ev.name));
    const bool body = uri && *uri == kWordMainNamespace && xml::local_name(ev.name) == "body";
    if (!seen_root) {
      out.root_declarations = own;
      seen_root = true;
    }
    if (body) {
      out.body_declarations = own;
      out.body_scope = scopes[index];
      read = ev.end;
      return out;
    }
    if (ev.is_start()) open.push_back(index);
  }
  read = part.size();
  return out;
}

struct KeptScan {
  std::string bytes;  // what the scan read
  bool whole = false;  // of the whole part: only an equal part matches
  MainPartRootNamespaces scopes;

  bool matches(std::string_view part) const {
    return whole ? part == bytes : part.starts_with(bytes);
  }
};

constexpr size_t kKeptScans = 8;
constexpr size_t kKeptScanMaxBytes = size_t{64} << 10;
constexpr size_t kKeptScansMaxHeld = size_t{1} << 20;

// Never destroyed, so that a scan still running on a helper at exit finds it whole.
RecentMemo<KeptScan>& kept_scans() {
  static auto* const memo = new RecentMemo<KeptScan>(kKeptScans, kKeptScansMaxHeld);
  return *memo;
}

size_t held_by(const NamespaceScope& scope) {
  size_t held = scope.capacity() * sizeof(NamespaceDeclaration);
  for (const NamespaceDeclaration& d : scope) held += d.name.capacity() + d.value.capacity();
  return held;
}

}  // namespace

Result<MainPartRootNamespaces, MergeError> scan_main_part_root_namespaces(std::string_view part) {
  RecentMemo<KeptScan>& memo = kept_scans();
  const auto same = [part](const KeptScan& kept) { return kept.matches(part); };
  if (const std::shared_ptr<const KeptScan> hit = memo.find(same)) return hit->scopes;
  size_t read = 0;
  TAVRO_ASSIGN_OR_RETURN(MainPartRootNamespaces scopes, scan_roots(part, read));
  if (read <= kKeptScanMaxBytes) {
    auto kept = std::make_shared<KeptScan>(KeptScan{std::string(part.substr(0, read)), read == part.size(), scopes});
    // The lists the three share are counted once each.
    size_t held = sizeof(KeptScan) + kept->bytes.capacity() + held_by(scopes.root_declarations);
    if (!scopes.body_declarations.shares_list_with(scopes.root_declarations)) held += held_by(scopes.body_declarations);
    if (!scopes.body_scope.shares_list_with(scopes.root_declarations)) held += held_by(scopes.body_scope);
    const std::string_view key = kept->bytes;  // held by the entry for as long as the insert
    const bool whole = kept->whole;
    memo.insert(std::move(kept), held,
                [key, whole](const KeptScan& other) { return other.whole == whole && other.bytes == key; });
  }
  return scopes;
}

bool xml_reads_to_end(std::string_view xml) {
  xml::NsReader reader(xml);
  for (;;) {
    auto next = reader.next();
    if (!next) return false;
    if (next->is_eof()) return true;
  }
}

}  // namespace tavro::document
