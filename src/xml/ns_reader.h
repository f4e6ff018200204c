// The namespace-resolving layer over the pull reader.
// Tested by tests/cpp/xml/ns_reader_test.cpp.
//
// NsReader reads events like Reader and applies the xmlns declarations of each start
// or empty-element tag while it is read: they are in force for that tag (so its own
// name and attributes resolve with them), for its content and for its end tag, and
// are dropped at the next read after the end tag (after the tag itself when empty).
// The prefixes xml and xmlns are predefined and may not be misused. A prefix with no
// declaration in force resolves to Namespace::Unknown rather than failing, because
// fragments captured from a document are read again without their ancestors; callers
// that need a bound prefix (the well-formedness gate) test for it.
//
// Lifetime: event views as for Reader. A namespace URI is a view into the input, or,
// when its declaration holds references, into storage of this reader that lives as
// long as the declaration is in force.
// Cost: per tag, one scan for "xmlns" in its attributes; declarations are kept on a
// stack, searched from its top while at most 64 are in force and through a prefix index
// beyond, so a lookup is O(1) whatever the number in force.
//
//   NsReader r(bytes);
//   TAVRO_ASSIGN_OR_RETURN(Event ev, r.next());
//   if (ev.is_tag()) {
//     ResolvedName n = r.resolve_element(ev.name);
//     if (n.ns.is(kRelationshipsNs) && n.local == "Relationship") ...
//   }
#ifndef TAVRO_XML_NS_READER_H_
#define TAVRO_XML_NS_READER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/result.h"
#include "xml/error.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::xml {

inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

struct Namespace {
  enum class State : uint8_t {
    None,     // no namespace: unprefixed with no default, or a declaration with ""
    Bound,    // bound to `uri`
    Unknown,  // a prefix with no declaration in force (treated as no namespace)
  };
  State state = State::None;
  std::string_view uri;  // Bound only

  bool is_bound() const { return state == State::Bound; }
  // Bound to exactly `u`.
  bool is(std::string_view u) const { return state == State::Bound && uri == u; }
  // The URI, empty for None and Unknown.
  std::string_view uri_or_empty() const { return state == State::Bound ? uri : std::string_view(); }
  friend bool operator==(const Namespace&, const Namespace&) = default;
};

struct ResolvedName {
  Namespace ns;
  std::string_view prefix;  // before the first colon; empty when there is none
  std::string_view local;   // after the first colon, or the whole name
};

// Whether an attribute name is a namespace declaration ("xmlns" or "xmlns:p"); the
// declared prefix (empty for the default) goes to `prefix`.
bool is_namespace_declaration(std::string_view attr_name, std::string_view* prefix = nullptr);

class NsReader {
 public:
  explicit NsReader(std::string_view input, ReaderSettings settings = {});
  template <class S, std::enable_if_t<std::is_same_v<S, std::string>, int> = 0>
  explicit NsReader(S&& input, ReaderSettings settings = {}) = delete;
  // The stacks go back to the thread's spares (detail/spare_buffers.h).
  ~NsReader();
  NsReader(NsReader&&) = default;
  NsReader& operator=(NsReader&&) = default;

  // The next event, with the declarations of a Start or Empty tag applied.
  // Errors: those of Reader::next; the attribute errors of xml/attributes.h for a
  // malformed attribute of a tag whose attributes contain "xmlns" (other tags are not
  // parsed here, and duplicates are not checked); escape errors of
  // a declaration's value; NsXmlPrefixRebound (xml bound to another URI),
  // NsXmlnsPrefixDeclared (a declaration of xmlns), NsReservedUri (another prefix
  // bound to the xml or xmlns URI; the default namespace is not checked for this).
  [[nodiscard]] Result<Event, Error> next();

  // An element name: unprefixed names take the default namespace.
  ResolvedName resolve_element(std::string_view qname) const {
    ResolvedName r = split_name(qname);
    r.ns = lookup(r.prefix);
    return r;
  }
  // An attribute name: unprefixed names have no namespace.
  ResolvedName resolve_attribute(std::string_view qname) const {
    ResolvedName r = split_name(qname);
    if (r.local.size() != qname.size()) r.ns = lookup(r.prefix);  // it has a colon
    return r;
  }
  // The binding of `prefix` in force (empty prefix: the default namespace). Inline for
  // the common case: the same prefix as the last lookup, with no binding changed since.
  Namespace lookup(std::string_view prefix) const {
    if (cache_valid_ && cache_prefix_ == prefix) return cache_ns_;
    return lookup_and_cache(prefix);
  }

  Reader& reader() { return reader_; }
  ReaderSettings& settings() { return reader_.settings(); }
  size_t offset() const { return reader_.offset(); }

 private:
  struct Binding {
    std::string_view prefix;
    std::string_view uri;
    int32_t shadowed = -1;  // when indexed: the binding of the same prefix it hides, or -1
    bool owned;        // uri points into owned_
  };

  Result<void, Error> apply_declarations(const Event& tag);
  void push_binding(Binding b);
  void pop_element();
  const Binding* innermost_binding(std::string_view prefix) const;
  Namespace lookup_uncached(std::string_view prefix) const;
  Namespace lookup_and_cache(std::string_view prefix) const;
  // Prefix and local part of a qualified name, found with one search for the colon.
  static ResolvedName split_name(std::string_view qname) {
    ResolvedName r;
    const size_t colon = qname.find(':');
    if (colon == std::string_view::npos) {
      r.local = qname;
    } else {
      r.prefix = qname.substr(0, colon);
      r.local = qname.substr(colon + 1);
    }
    return r;
  }

  Reader reader_;
  std::vector<Binding> bindings_;
  std::vector<uint32_t> frames_;  // bindings_ size before each open element's declarations
  // Bindings in force up to which a lookup searches the stack instead of an index.
  static constexpr size_t kUnindexedBindings = 64;
  bool indexed_ = false;  // latest_ and each binding's `shadowed` are kept
  std::unordered_map<std::string_view, int32_t> latest_;  // when indexed_: prefix -> index in bindings_
  // Decoded URIs of declarations that held references, each boxed so that a view into
  // it outlives the growth of the list. A vector, not a deque: a deque allocates as it
  // is made, and nearly every reader meets no such declaration.
  std::vector<std::unique_ptr<std::string>> owned_;
  bool pop_pending_ = false;       // the last event was Empty or End
  // The last lookup, reused while no binding changes: nearly every name of a part
  // carries the same prefix.
  mutable bool cache_valid_ = false;
  mutable std::string_view cache_prefix_;
  mutable Namespace cache_ns_;
  std::string scratch_;
};

}  // namespace tavro::xml

#endif  // TAVRO_XML_NS_READER_H_
