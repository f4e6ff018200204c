// RootBindings: the namespace bindings of a part's root start tag, as xml::NsReader
// resolves names under them once it has read that tag, kept by the bytes up to its end
// for the passes that cut the rest of the part without the reader.
// Tested by tests/cpp/document/ids/root_bindings_test.cpp.
//
// A main part's root declares a score of namespaces or more, and reading them is about
// a seventh of the identifier inventory's walk over the part; documents made alike begin
// alike up to the end of that tag, so the last few roots met are kept, process-wide, by
// those bytes. A hit compares the bytes (a memcmp of the tag) instead of reading them.
//
// Each declared prefix answers what the reader answered for it after the root's start
// tag (the last declaration of a prefix wins, "" undeclares); any other prefix what the
// reader answers for a prefix with nothing in force: xml and xmlns their fixed
// namespaces, the empty prefix no namespace, any other Unknown.
//
//   std::shared_ptr<const KeptRoot> root = kept_root_of(bytes);
//   if (root && root->bindings.resolve_element("w:p").ns.is(kWordMainNamespace)) ...
#ifndef TAVRO_DOCUMENT_IDS_DETAIL_ROOT_BINDINGS_H_
#define TAVRO_DOCUMENT_IDS_DETAIL_ROOT_BINDINGS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xml/ns_reader.h"

namespace tavro::document::detail {

class RootBindings {
 public:
  // The bindings `root` holds after reading the root start tag `tag` of `input`; nothing
  // when the tag's declarations do not read (the reader would have failed on them
  // already). Keeps a copy of the input up to the tag's end, which its names view.
  [[nodiscard]] static std::optional<RootBindings> of(std::string_view input, const xml::NsReader& root,
                                                      const xml::Event& tag);

  // As xml::NsReader::lookup, resolve_element and resolve_attribute answer right after
  // the root's start tag. Namespaces are views into this object, valid while it lives.
  // Logarithmic in the declared prefixes (a crafted root may declare thousands).
  xml::Namespace lookup(std::string_view prefix) const;
  xml::ResolvedName resolve_element(std::string_view qname) const {
    xml::ResolvedName r = split(qname);
    r.ns = lookup(r.prefix);
    return r;
  }
  xml::ResolvedName resolve_attribute(std::string_view qname) const {
    xml::ResolvedName r = split(qname);
    if (r.local.size() != qname.size()) r.ns = lookup(r.prefix);  // it has a colon
    return r;
  }

  // Whether every declared prefix is made of letters, digits, '.', '-' and '_'.
  bool prefixes_plain() const { return prefixes_plain_; }
  // The input up to the end of the root's start tag.
  std::string_view text() const { return text_; }
  // What the object holds beyond its size.
  size_t held_bytes() const { return text_.capacity() + owned_.capacity() + declared_.capacity() * sizeof(Declared); }

 private:
  // Offsets rather than views, so that the object may move: a prefix is in text_, a
  // namespace there too unless its declaration held references (then in owned_).
  struct Declared {
    uint32_t prefix_at;
    uint32_t prefix_size;
    uint32_t uri_at;
    uint32_t uri_size;
    xml::Namespace::State state;
    bool uri_owned;
  };
  static xml::ResolvedName split(std::string_view qname);
  std::string_view prefix_of(const Declared& d) const { return std::string_view(text_).substr(d.prefix_at, d.prefix_size); }

  std::string text_;
  std::string owned_;               // the namespaces that held references, one after the other
  std::vector<Declared> declared_;  // each prefix once, shorter first, then in byte order
  bool prefixes_plain_ = true;
};

// A root start tag as kept.
struct KeptRoot {
  size_t begin = 0;  // where that tag begins
  size_t end = 0;    // and where it ends
  RootBindings bindings;
};

// The root of `bytes` as xml::NsReader reads it: its first tag, read with the reader's
// default settings; nothing when the reader fails before or on it, there is none, or
// the tag ends 4 GiB or more in.
// Shared with the last parts met that begin with the same bytes up to the end of that
// tag (a root of more than 32 KiB is not kept). Thread-safe.
[[nodiscard]] std::shared_ptr<const KeptRoot> kept_root_of(std::string_view bytes);

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_IDS_DETAIL_ROOT_BINDINGS_H_
