// Property elements written alike, read once: within one story part, a property element
// (w:pPr, w:rPr of a run, w:tblPr, w:trPr, w:tcPr) whose bytes and reading context equal
// those of one read before shares the box read then, and its bytes are skipped unread.
// Tested by tests/cpp/oxml/body/property_interning_test.cpp.
//
// Documents repeat their properties: most runs of a document share a handful of w:rPr,
// and a table's cells often carry one identical w:tcPr. Read one by one, each repeat
// parses its bytes again and holds a copy of kilobytes of properties. Shared, the repeats
// cost one reference each (BoxedOptional is copy-on-write, so an edit of one paragraph's
// properties still changes that paragraph only).
//
// Exactness. What a property reader makes of an element is a function of the element's
// bytes (its start tag to its end tag), the scope and bindings it is read in, and the
// reader's settings; the reader ends just after the end tag with the element closed. A
// repeat is taken only when all of these are equal and its bytes are byte for byte those
// of the element read before, verified by memcmp over the whole element, so it reads
// exactly as before. Elements whose reading did not end at their own end tag (the end of
// input came first) or failed are never remembered. The nesting limit is respected: an
// element is reused deeper than it was read only where it cannot reach the limit.
//
// A table is active only inside a PropertyInterningScope (one per part read, on the
// reading thread); without one every element is read as usual. Nested scopes use the
// outermost table.
//
// Cost: per property element, one scan for its first end tag and a hash of the bytes up
// to it; a repeat adds a memcmp of its bytes and no parse, allocation or copy. A repeat
// of the element of its type found or remembered last costs only that memcmp: it is
// tried before the scan and the hash. The table
// keeps one copy of the bytes of each distinct element while the part is read, up to
// kMaxInternedBytes with its bookkeeping: a part whose properties hardly repeat stops
// adding entries there, so the table never costs more than about that.
//
//   detail::PropertyInterningScope interning;  // while the part is read
//   TAVRO_ASSIGN_OR_RETURN(p.properties, detail::read_interned<CT_PPr>(reader, ev, scope, {}, [&] { ... }));
#ifndef TAVRO_OXML_BODY_DETAIL_PROPERTY_INTERNING_H_
#define TAVRO_OXML_BODY_DETAIL_PROPERTY_INTERNING_H_

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/boxed_optional.h"
#include "core/result.h"
#include "oxml/common/detail/thread_scope.h"
#include "oxml/common/word_prefix_scope.h"
#include "oxml/properties/paragraph_properties.h"
#include "oxml/properties/run_properties.h"
#include "oxml/table/cell_properties.h"
#include "oxml/table/row_properties.h"
#include "oxml/table/table_properties.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// What a table holds at most, counting the elements' bytes and each entry's own size;
// elements met after it is full are read as usual (those repeating an element it holds
// still share it).
inline constexpr size_t kMaxInternedBytes = size_t{4} << 20;

// What a remembered element was read as. Each type has one reader: the type names it.
using InternedBox = std::variant<BoxedOptional<CT_PPr>, BoxedOptional<CT_RPr>, BoxedOptional<CT_TblPr>,
                                 BoxedOptional<CT_TrPr>, BoxedOptional<CT_TcPr>>;

// The element at a reader's start tag, as the table sees it before reading it.
struct InternProbe {
  bool usable = false;   // the table may remember or reuse this element
  size_t begin = 0;      // offset of its '<' in the reader's input
  size_t key_size = 0;   // bytes up to and including the first end tag with its name
  size_t hash = 0;       // of those bytes and the type
  size_t depth = 0;      // the reader's depth at the start tag
  xml::ReaderSettings settings;  // the reader's settings at the start tag
  const InternedBox* found = nullptr;  // a remembered element it repeats
  size_t found_size = 0;               // that element's size in bytes
  xml::ReaderSettings found_after;     // the settings its reading left
};

class InternTable {
 public:
  // Looks the element whose start tag `start` the reader has just delivered up among
  // those read as the type `type` (an InternedBox index) in `scope` and `bindings`.
  InternProbe probe(const xml::Reader& reader, const xml::Event& start, size_t type, const WordPrefixScope& scope,
                    const std::vector<NamespaceBinding>& bindings) const;

  // Remembers what the element of `probe` was read as, now that the reader stands
  // after it; nothing when its reading did not end at its own end tag.
  void remember(const InternProbe& probe, const xml::Reader& reader, const WordPrefixScope& scope,
                const std::vector<NamespaceBinding>& bindings, InternedBox value);

 private:
  struct Entry {
    std::string_view bytes;  // the element, whole, as in the input: held in the table's blocks
    size_t key_size = 0;
    size_t type = 0;
    size_t depth = 0;   // the reader's depth at its start tag
    size_t markup = 0;  // its '<' bytes: more than the elements it opens
    WordPrefixScope scope;
    std::shared_ptr<const std::vector<NamespaceBinding>> bindings;
    xml::ReaderSettings before;
    xml::ReaderSettings after;
    InternedBox value;
    size_t next = 0;  // the next entry of the same bucket, plus one; 0 ends the chain
    size_t hash = 0;  // its key's, as probe computes it
  };

  // Whether `e` is what the element whose bytes begin `rest` reads as, in this context.
  static bool matches(const Entry& e, std::string_view rest, size_t depth, const xml::ReaderSettings& settings,
                      const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings);

  // Entry `i` (from 0). Entries live in chunks of 16, 32, 64, ... that never move, so
  // that remembering one moves none of those before it (a list that doubled moved each
  // entry about twice).
  static constexpr size_t kFirstChunk = 16;
  static void chunk_of(size_t i, size_t& chunk, size_t& at) {
    chunk = static_cast<size_t>(std::bit_width(i / kFirstChunk + 1)) - 1;
    at = i - kFirstChunk * ((size_t{1} << chunk) - 1);
  }
  const Entry& entry(size_t i) const {
    size_t chunk, at;
    chunk_of(i, chunk, at);
    return chunks_[chunk][at];
  }
  Entry& entry(size_t i) { return const_cast<Entry&>(std::as_const(*this).entry(i)); }
  Entry& add_entry();
  // A copy of `bytes` in the table's blocks, which live as long as the table.
  std::string_view keep_bytes(std::string_view bytes);
  // The chain of `hash`: its first entry, plus one.
  size_t& bucket(size_t hash) { return buckets_[hash & (buckets_.size() - 1)]; }
  size_t bucket(size_t hash) const { return buckets_.empty() ? 0 : buckets_[hash & (buckets_.size() - 1)]; }

  std::vector<std::unique_ptr<Entry[]>> chunks_;
  size_t count_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;  // the entries' bytes
  char* block_at_ = nullptr;                     // the free room of the last block
  size_t block_left_ = 0;
  size_t bytes_ = 0;  // held so far, as kMaxInternedBytes counts them
  // By hash, the chains of entries: as many buckets as entries or more, a power of two;
  // each holds its first entry plus one (0: none).
  std::vector<size_t> buckets_;
  std::shared_ptr<const std::vector<NamespaceBinding>> last_bindings_;  // shared by entries alike
  // Per type, the entry found or remembered last, plus one (0: none yet).
  mutable std::array<size_t, std::variant_size_v<InternedBox>> last_{};
};

// Makes a table current on this thread for its lifetime, unless one already is (or a
// PropertyInterningOff is in force); while a PropertyInterningOff lives, nothing is
// interned on this thread: every element is read as if no table existed.
using PropertyInterningScope = ThreadScope<InternTable>;
using PropertyInterningOff = ThreadScopeOff<InternTable>;

// The table of the thread's outermost PropertyInterningScope, or null.
inline InternTable* current_intern_table() { return PropertyInterningScope::current(); }

template <class T, size_t I = 0>
constexpr size_t interned_index() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, InternedBox>, BoxedOptional<T>>) {
    return I;
  } else {
    return interned_index<T, I + 1>();
  }
}

// The element whose start tag `start` the reader has just delivered, boxed by
// `read_box` (a callable giving Result<BoxedOptional<T>, xml::OxmlError> that reads the
// element from the reader) unless it repeats one read before in the same `scope` and
// `bindings`: then the reader skips it and the earlier box is shared. `scope` and
// `bindings` must be all of the context the reading depends on besides the element's
// own bytes. Errors: those of the reading.
template <class T, class ReadBox>
[[nodiscard]] Result<BoxedOptional<T>, xml::OxmlError> read_interned_box(xml::Reader& reader, const xml::Event& start,
                                                                       const WordPrefixScope& scope,
                                                                       const std::vector<NamespaceBinding>& bindings,
                                                                       ReadBox&& read_box) {
  constexpr size_t kType = interned_index<T>();
  InternTable* table = current_intern_table();
  if (table == nullptr) return read_box();
  const InternProbe probe = table->probe(reader, start, kType, scope, bindings);
  if (probe.found != nullptr) {
    reader.skip_open_element_unchecked(probe.begin + probe.found_size);
    reader.settings() = probe.found_after;
    return std::get<kType>(*probe.found);
  }
  Result<BoxedOptional<T>, xml::OxmlError> box = read_box();
  if (box && probe.usable) table->remember(probe, reader, scope, bindings, InternedBox(std::in_place_index<kType>, *box));
  return box;
}

// read_interned_box with the element read by `read` (a callable giving
// Result<T, xml::OxmlError>). The set read is boxed straight from the result: a property
// set is kilobytes, and a move of it out of the result first cost as much again as the
// boxing.
template <class T, class Read>
[[nodiscard]] Result<BoxedOptional<T>, xml::OxmlError> read_interned(xml::Reader& reader, const xml::Event& start,
                                                                   const WordPrefixScope& scope,
                                                                   const std::vector<NamespaceBinding>& bindings,
                                                                   Read&& read) {
  return read_interned_box<T>(reader, start, scope, bindings, [&]() -> Result<BoxedOptional<T>, xml::OxmlError> {
    Result<T, xml::OxmlError> value = read();
    if (!value) return Err(std::move(value).error());
    return BoxedOptional<T>(std::move(*value));
  });
}

// The same with the element read by `read_into(T&)` (a Result<void, xml::OxmlError>)
// into the box itself, a fresh T: the set is not moved at all.
template <class T, class ReadInto>
[[nodiscard]] Result<BoxedOptional<T>, xml::OxmlError> read_interned_into(xml::Reader& reader,
                                                                        const xml::Event& start,
                                                                        const WordPrefixScope& scope,
                                                                        const std::vector<NamespaceBinding>& bindings,
                                                                        ReadInto&& read_into) {
  return read_interned_box<T>(reader, start, scope, bindings, [&]() -> Result<BoxedOptional<T>, xml::OxmlError> {
    BoxedOptional<T> box;
    TAVRO_TRY(read_into(box.emplace()));
    return box;
  });
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_BODY_DETAIL_PROPERTY_INTERNING_H_
