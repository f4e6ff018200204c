// Tested by tests/cpp/document/ids/root_bindings_test.cpp.
#include "document/ids/detail/root_bindings.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/recent_memo.h"
#include "xml/attributes.h"
#include "xml/event.h"

namespace tavro::document::detail {
namespace {

bool is_plain_prefix_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_';
}

// Prefixes ordered by length first: most prefixes are a letter or three, told apart by
// their length alone.
bool shorter_or_before(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

std::optional<RootBindings> RootBindings::of(std::string_view input, const xml::NsReader& root,
                                             const xml::Event& tag) {
  // Offsets of 32 bits: a root longer than that is left to the reader.
  if (tag.end > UINT32_MAX) return std::nullopt;
  RootBindings out;
  out.text_.assign(input.substr(0, tag.end));
  const char* const base = input.data();
  const auto at = [base](std::string_view v) { return v.empty() ? uint32_t{0} : static_cast<uint32_t>(v.data() - base); };
  const bool declares = tag.raw_attributes().find("xmlns") != std::string_view::npos;
  if (declares) {
    size_t count = 0;
    const std::string_view raw = tag.raw_attributes();
    for (size_t p = raw.find("xmlns"); p != std::string_view::npos; p = raw.find("xmlns", p + 5)) ++count;
    out.declared_.reserve(count);
  }
  xml::Attributes attributes(tag, /*check_duplicates=*/false);
  for (;;) {
    auto next = attributes.next();
    if (!next) {
      // The reader read the declarations of a tag that holds "xmlns" with this same
      // parse, so only a tag that declares nothing gets here.
      if (declares) return std::nullopt;
      out.prefixes_plain_ = false;
      break;
    }
    if (!*next) break;
    std::string_view prefix;
    if (!xml::is_namespace_declaration((*next)->name, &prefix)) continue;
    for (const char c : prefix)
      if (!is_plain_prefix_byte(c)) out.prefixes_plain_ = false;
    // A prefix declared twice answers as the reader does for both, so either copy may stay.
    const xml::Namespace ns = root.lookup(prefix);
    Declared d{at(prefix), static_cast<uint32_t>(prefix.size()), 0, static_cast<uint32_t>(ns.uri.size()), ns.state,
               false};
    const std::string_view uri = ns.uri;
    if (!uri.empty() && uri.data() >= base && uri.data() + uri.size() <= base + tag.end) {
      d.uri_at = at(uri);
    } else if (!uri.empty()) {
      d.uri_at = static_cast<uint32_t>(out.owned_.size());
      d.uri_owned = true;
      out.owned_.append(uri);
    }
    out.declared_.push_back(d);
  }
  const auto before = [&out](const Declared& a, const Declared& b) {
    return shorter_or_before(out.prefix_of(a), out.prefix_of(b));
  };
  std::sort(out.declared_.begin(), out.declared_.end(), before);
  const auto same = [&out](const Declared& a, const Declared& b) { return out.prefix_of(a) == out.prefix_of(b); };
  out.declared_.erase(std::unique(out.declared_.begin(), out.declared_.end(), same), out.declared_.end());
  return out;
}

xml::Namespace RootBindings::lookup(std::string_view prefix) const {
  const auto at = std::lower_bound(declared_.begin(), declared_.end(), prefix,
                                   [this](const Declared& d, std::string_view p) { return shorter_or_before(prefix_of(d), p); });
  if (at != declared_.end() && prefix_of(*at) == prefix) {
    xml::Namespace ns;
    ns.state = at->state;
    if (at->state == xml::Namespace::State::Bound)
      ns.uri = std::string_view(at->uri_owned ? owned_ : text_).substr(at->uri_at, at->uri_size);
    return ns;
  }
  xml::Namespace ns;
  if (prefix == "xml" || prefix == "xmlns") {
    ns.state = xml::Namespace::State::Bound;
    ns.uri = prefix == "xml" ? xml::kXmlNamespace : xml::kXmlnsNamespace;
  } else if (!prefix.empty()) {
    ns.state = xml::Namespace::State::Unknown;
  }
  return ns;
}

xml::ResolvedName RootBindings::split(std::string_view qname) {
  xml::ResolvedName r;
  r.prefix = xml::name_prefix(qname);
  r.local = xml::local_name(qname);
  return r;
}

namespace {

// The corpus loop's main parts begin in sixteen ways and its numbering parts in twelve:
// the roots of one producer's documents repeat, and a user's documents come from a few
// producers.
constexpr size_t kKeptRoots = 32;
constexpr size_t kKeptRootMaxBytes = size_t{32} << 10;
constexpr size_t kKeptRootsMaxHeldBytes = size_t{512} << 10;

// Never destroyed, so that a pass still running on a helper at exit finds it whole.
RecentMemo<KeptRoot>& kept_roots() {
  static auto* const memo = new RecentMemo<KeptRoot>(kKeptRoots, kKeptRootsMaxHeldBytes);
  return *memo;
}

}  // namespace

std::shared_ptr<const KeptRoot> kept_root_of(std::string_view bytes) {
  RecentMemo<KeptRoot>& memo = kept_roots();
  if (auto hit = memo.find([bytes](const KeptRoot& kept) { return bytes.starts_with(kept.bindings.text()); }))
    return hit;
  xml::NsReader reader(bytes);
  for (;;) {
    auto event = reader.next();
    if (!event || event->is_eof()) return nullptr;
    if (!event->is_tag()) continue;
    std::optional<RootBindings> bindings = RootBindings::of(bytes, reader, *event);
    if (!bindings) return nullptr;
    auto kept = std::make_shared<KeptRoot>(KeptRoot{event->begin, event->end, std::move(*bindings)});
    if (event->end <= kKeptRootMaxBytes) {
      const std::string_view key = kept->bindings.text();
      memo.insert(kept, sizeof(KeptRoot) + kept->bindings.held_bytes(),
                  [key](const KeptRoot& other) { return other.bindings.text() == key; });
    }
    return kept;
  }
}

}  // namespace tavro::document::detail
