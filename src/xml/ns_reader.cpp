// The namespace-resolving reader.
// Tested by tests/cpp/xml/ns_reader_test.cpp.
//
// Declarations live on one stack (bindings_); frames_ remembers where each open
// element's declarations begin. While few are in force (a part's root declares some
// thirty), a prefix is found by searching the stack from its top, and pushing and
// popping touch nothing else: most parts never look up a prefix beyond the cached one,
// so building a hash map of a root's declarations cost more than every lookup it
// served. Past kUnindexedBindings in force, latest_ maps a prefix to its innermost
// binding, each binding remembering the one it shadows, so push, pop and lookup are
// O(1) however many a hostile part declares.
#include "xml/ns_reader.h"

#include "xml/attributes.h"
#include "xml/detail/spare_buffers.h"
#include "xml/unescape.h"

namespace tavro::xml {

bool is_namespace_declaration(std::string_view attr_name, std::string_view* prefix) {
  if (attr_name.size() < 5 || attr_name.compare(0, 5, "xmlns") != 0) return false;
  if (attr_name.size() == 5) {
    if (prefix) *prefix = {};
    return true;
  }
  if (attr_name[5] != ':' || attr_name.size() == 6) return false;
  if (prefix) *prefix = attr_name.substr(6);
  return true;
}

NsReader::NsReader(std::string_view input, ReaderSettings settings)
    : reader_(input, settings),
      bindings_(detail::SpareBuffers<Binding>::take(64)),
      frames_(detail::SpareBuffers<uint32_t>::take(32)) {}

NsReader::~NsReader() {
  detail::SpareBuffers<Binding>::give(bindings_);
  detail::SpareBuffers<uint32_t>::give(frames_);
}

void NsReader::pop_element() {
  if (frames_.empty()) return;
  const uint32_t keep = frames_.back();
  frames_.pop_back();
  if (bindings_.size() > keep) cache_valid_ = false;
  while (bindings_.size() > keep) {
    const Binding& b = bindings_.back();
    if (indexed_) {
      if (b.shadowed >= 0) latest_[b.prefix] = b.shadowed;
      else latest_.erase(b.prefix);
    }
    if (b.owned) owned_.pop_back();
    bindings_.pop_back();
  }
  if (indexed_ && bindings_.empty()) {
    latest_.clear();
    indexed_ = false;
  }
}

void NsReader::push_binding(Binding b) {
  if (!indexed_ && bindings_.size() >= kUnindexedBindings) {
    // From here on a lookup goes through the index: made of the bindings in force, in
    // order, so that each shadows the one before it of its prefix.
    for (size_t i = 0; i < bindings_.size(); ++i) {
      Binding& held = bindings_[i];
      const auto it = latest_.find(held.prefix);
      held.shadowed = it == latest_.end() ? -1 : it->second;
      latest_[held.prefix] = static_cast<int32_t>(i);
    }
    indexed_ = true;
  }
  if (indexed_) {
    const auto it = latest_.find(b.prefix);
    b.shadowed = it == latest_.end() ? -1 : it->second;
    latest_[b.prefix] = static_cast<int32_t>(bindings_.size());
  }
  bindings_.push_back(b);
  cache_valid_ = false;
}

const NsReader::Binding* NsReader::innermost_binding(std::string_view prefix) const {
  if (indexed_) {
    const auto it = latest_.find(prefix);
    return it == latest_.end() ? nullptr : &bindings_[static_cast<size_t>(it->second)];
  }
  for (size_t i = bindings_.size(); i > 0; --i)
    if (bindings_[i - 1].prefix == prefix) return &bindings_[i - 1];
  return nullptr;
}

// The reader's result is passed on as the same object (one return of one named
// result), so the event is written once, by the tokenizer, and never copied here.
Result<Event, Error> NsReader::next() {
  if (pop_pending_) {
    pop_pending_ = false;
    pop_element();
  }
  Result<Event, Error> ev = reader_.next();
  if (!ev) return ev;
  const EventKind kind = ev->kind;
  if (kind == EventKind::Start || kind == EventKind::Empty) {
    frames_.push_back(static_cast<uint32_t>(bindings_.size()));
    Result<void, Error> applied = apply_declarations(*ev);
    if (!applied) ev = Err(std::move(applied).error());
    else if (kind == EventKind::Empty) pop_pending_ = true;
  } else if (kind == EventKind::End) {
    pop_pending_ = true;
  }
  return ev;
}

Result<void, Error> NsReader::apply_declarations(const Event& tag) {
  const std::string_view raw = tag.raw_attributes();
  if (raw.find("xmlns") == std::string_view::npos) return Ok{};
  Attributes attrs(tag, /*check_duplicates=*/false);
  return for_each_attribute(attrs, [&](const Attribute& a) -> Result<void, Error> {
    std::string_view prefix;
    if (!is_namespace_declaration(a.name, &prefix)) return Ok{};
    auto decoded = unescape(a.value, scratch_);
    if (!decoded) {
      Error e = std::move(decoded).error();
      // The decoder counts from the start of the value; report an input offset.
      e.offset += a.offset + static_cast<size_t>(a.value.data() - a.name.data());
      return Err(std::move(e));
    }
    const std::string_view uri = *decoded;
    if (prefix == "xml") {
      if (uri != kXmlNamespace) return Err(Error(ErrorKind::NsXmlPrefixRebound, a.offset, uri));
      return Ok{};  // predefined; nothing to record
    }
    if (prefix == "xmlns") return Err(Error(ErrorKind::NsXmlnsPrefixDeclared, a.offset));
    // The default namespace bound to a reserved URI is left to the well-formedness
    // gate, which reports it in its own words; nothing here depends on it.
    if (!prefix.empty() && (uri == kXmlNamespace || uri == kXmlnsNamespace))
      return Err(Error(ErrorKind::NsReservedUri, a.offset, prefix, uri));
    Binding b;
    b.prefix = prefix;
    b.owned = uri.data() == scratch_.data();
    if (b.owned) {
      owned_.push_back(std::make_unique<std::string>(uri));
      b.uri = *owned_.back();
    } else {
      b.uri = uri;
    }
    push_binding(b);
    return Ok{};
  });
}

Namespace NsReader::lookup_and_cache(std::string_view prefix) const {
  const Namespace ns = lookup_uncached(prefix);
  cache_valid_ = true;
  cache_prefix_ = prefix;
  cache_ns_ = ns;
  return ns;
}

Namespace NsReader::lookup_uncached(std::string_view prefix) const {
  Namespace ns;
  if (prefix == "xml") {
    ns.state = Namespace::State::Bound;
    ns.uri = kXmlNamespace;
    return ns;
  }
  if (prefix == "xmlns") {
    ns.state = Namespace::State::Bound;
    ns.uri = kXmlnsNamespace;
    return ns;
  }
  const Binding* found = innermost_binding(prefix);
  if (found == nullptr) {
    ns.state = prefix.empty() ? Namespace::State::None : Namespace::State::Unknown;
    return ns;
  }
  const Binding& b = *found;
  if (b.uri.empty()) return ns;  // xmlns="" (or xmlns:p="") undeclares
  ns.state = Namespace::State::Bound;
  ns.uri = b.uri;
  return ns;
}

}  // namespace tavro::xml
