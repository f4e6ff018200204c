// Tested by tests/cpp/document/merge/owner_event_strings_test.cpp.
//
// One pull pass with a stack of scopes; each tag's canonical attribute names and
// name=value texts are sorted byte-wise so attribute order does not count either. An
// element that declares nothing reads in its parent's scope, so a scope is copied only
// for the elements that declare something, and dropped again at their end.
#include "document/merge/owner_event_strings.h"

#include <algorithm>
#include <utility>

#include "core/utf8.h"
#include "document/merge/detail/merge_events.h"
#include "xml/attributes.h"
#include "xml/unescape.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::document {
namespace {

bool holds_non_blank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return true;
  return false;
}

void append_lossy(std::string& out, std::string_view bytes) {
  if (is_valid_utf8(bytes))
    out.append(bytes);
  else
    out += utf8_lossy(bytes);
}

// Texts of one tag held one after another in a single buffer, sorted as views: a tag
// costs no allocation once the buffers have grown to the longest tag met.
struct SortedTexts {
  std::string bytes;
  std::vector<std::pair<size_t, size_t>> at;  // offset, size
  std::vector<std::string_view> views;

  void clear() {
    bytes.clear();
    at.clear();
  }
  void close_last(size_t from) { at.emplace_back(from, bytes.size() - from); }
  // "," between the texts in byte-wise order.
  void append_sorted_joined(std::string& out) {
    views.clear();
    for (const auto& [offset, size] : at) views.emplace_back(bytes.data() + offset, size);
    std::sort(views.begin(), views.end());
    for (size_t i = 0; i < views.size(); ++i) {
      if (i != 0) out += ',';
      out += views[i];
    }
  }
};

// The buffers of one reading, kept per thread from one reading to the next: the owner
// comparisons read many small spans, where growing fresh buffers for each cost more
// than the reading itself.
struct EventScratch {
  std::vector<NamespaceScope> scopes;
  std::vector<bool> declared;
  std::string shape;
  std::string content;
  std::string element;
  std::string unescaped;
  SortedTexts names;
  SortedTexts pairs;

  void clear() {
    scopes.clear();
    declared.clear();
  }
  // A thread keeps no more than small buffers once a reading of a long span is over.
  void trim() {
    constexpr size_t kKept = size_t{64} << 10;
    for (std::string* b : {&shape, &content, &element, &unescaped, &names.bytes, &pairs.bytes})
      if (b->capacity() > kKept) std::string().swap(*b);
    scopes = {};
  }
};

// The thread's buffers, emptied, or buffers of its own for a reading begun while they
// are in use.
class ScratchLease {
 public:
  ScratchLease() : shared_(!held_) {
    if (shared_) held_ = true;
    scratch().clear();
  }
  ~ScratchLease() {
    if (!shared_) return;
    shared_scratch_.trim();
    held_ = false;
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  EventScratch& scratch() { return shared_ ? shared_scratch_ : own_; }

 private:
  static thread_local bool held_;
  static thread_local EventScratch shared_scratch_;
  bool shared_;
  EventScratch own_;
};

thread_local bool ScratchLease::held_ = false;
thread_local EventScratch ScratchLease::shared_scratch_;

// Both lists, as logical_owner_event_strings gives them.
struct BothLists {
  static constexpr bool kShapes = true;
  OwnerEventStrings out;
  void add(std::string_view shape, std::string_view content) {
    out.shape.emplace_back(shape);
    out.content.emplace_back(content);
  }
  OwnerEventStrings take() { return std::move(out); }
};

// The content list alone, joined as logical_owner_content_marker gives it: no shape
// string is built.
struct ContentMarker {
  static constexpr bool kShapes = false;
  std::string out;
  void add(std::string_view, std::string_view content) {
    out += std::to_string(content.size());
    out += ':';
    out += content;
  }
  std::string take() { return std::move(out); }
};

// The digests of both lists, no entry kept.
struct Digests {
  static constexpr bool kShapes = true;
  OwnerEventDigests out{kEmptyEventListHash, kEmptyEventListHash};
  void add(std::string_view shape, std::string_view content) {
    out.shape_hash = fold_event_hash(out.shape_hash, shape);
    out.content_hash = fold_event_hash(out.content_hash, content);
  }
  OwnerEventDigests take() { return out; }
};

// One pass over `xml` handing each significant event's strings to `sink` (the shape
// left empty where the sink keeps none). The entries are built in buffers reused from
// event to event, so the pass allocates only for the scopes of declaring elements and
// for buffers still growing.
template <class Sink>
Result<decltype(std::declval<Sink&>().take()), MergeError> read_owner_events(std::string_view xml,
                                                                             const NamespaceScope& scope,
                                                                             const NamespaceScope& extra,
                                                                             Sink& sink) {
  constexpr bool kShapes = Sink::kShapes;
  // The scopes of the open elements that declare something, outermost first, above the
  // starting scope (`scope` with `extra` appended, never copied unless an element
  // declares something); each open element notes whether it added one.
  static const NamespaceScope kNone;
  ScratchLease lease;
  EventScratch& scratch = lease.scratch();
  std::vector<NamespaceScope>& scopes = scratch.scopes;
  const auto in_force = [&]() -> JoinedScope {
    return scopes.empty() ? JoinedScope{scope, extra} : JoinedScope{scopes.back(), kNone};
  };
  std::vector<bool>& declared = scratch.declared;
  declared.push_back(false);
  std::string& shape = scratch.shape;
  std::string& content = scratch.content;
  std::string& element = scratch.element;
  std::string& unescaped = scratch.unescaped;
  SortedTexts& names = scratch.names;
  SortedTexts& pairs = scratch.pairs;
  const auto add_other = [&](std::string_view kind, std::string_view text) {
    if constexpr (kShapes) shape.assign(kind);
    content.assign(kind);
    content += ':';
    append_lossy(content, text);
    sink.add(shape, content);
  };

  xml::Reader reader(xml);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(const xml::Event ev,
                           detail::next_merge_event(reader, "invalid logical owner XML"));
    switch (ev.kind) {
      case xml::EventKind::Eof:
        return sink.take();
      case xml::EventKind::Start:
      case xml::EventKind::Empty: {
        // The tag's declarations applied to a copy of the scope, as
        // collect_namespace_declarations applies them (a repeated name fails the tag).
        TAVRO_ASSIGN_OR_RETURN(const NamespaceScope own, namespace_declarations_of_start_tag(ev.content));
        if (!own.empty()) {
          NamespaceScope with_own;
          if (scopes.empty()) {
            with_own.reserve(scope.size() + extra.size() + own.size());
            with_own = scope;
            with_own.insert(with_own.end(), extra.begin(), extra.end());
          } else {
            with_own = scopes.back();
          }
          for (const NamespaceDeclaration& d : own) {
            std::erase_if(with_own, [&](const NamespaceDeclaration& e) { return e.name == d.name; });
            with_own.push_back(d);
          }
          scopes.push_back(std::move(with_own));
        }
        const JoinedScope element_scope = in_force();
        element.clear();
        TAVRO_TRY(append_canonical_xml_name(element, ev.name, element_scope, /*is_element=*/true));
        names.clear();
        pairs.clear();
        const auto attribute_error = [](const xml::Error& e) {
          return MergeError::other("invalid logical owner attribute: " + e.to_string());
        };
        xml::Attributes attrs(ev, /*check_duplicates=*/false);
        TAVRO_TRY(xml::for_each_attribute(
            attrs,
            [&](const xml::Attribute& attr) -> Result<void, MergeError> {
              if (is_namespace_declaration_name(attr.name)) return Ok{};
              const size_t from = pairs.bytes.size();
              TAVRO_TRY(append_canonical_xml_name(pairs.bytes, attr.name, element_scope, /*is_element=*/false));
              const size_t name_size = pairs.bytes.size() - from;
              auto value = xml::unescape(attr.value, unescaped);
              if (!value) return Err(attribute_error(value.error()));
              if constexpr (kShapes) {
                const size_t name_from = names.bytes.size();
                names.bytes.append(pairs.bytes, from, name_size);
                names.close_last(name_from);
              }
              pairs.bytes += '=';
              pairs.bytes += *value;
              pairs.close_last(from);
              return Ok{};
            },
            attribute_error));
        if constexpr (kShapes) {
          shape.assign("start:");
          shape += element;
          shape += ":[";
          names.append_sorted_joined(shape);
          shape += ']';
        }
        content.assign("start:");
        content += element;
        content += ":[";
        pairs.append_sorted_joined(content);
        content += ']';
        sink.add(shape, content);
        if (ev.is_empty()) {
          content.assign("end:");
          content += element;
          if constexpr (kShapes) shape.assign(content);
          sink.add(shape, content);
          if (!own.empty()) scopes.pop_back();
        } else {
          declared.push_back(!own.empty());
        }
        break;
      }
      case xml::EventKind::End: {
        content.assign("end:");
        TAVRO_TRY(append_canonical_xml_name(content, ev.name, in_force(), /*is_element=*/true));
        if constexpr (kShapes) shape.assign(content);
        sink.add(shape, content);
        if (declared.size() > 1) {
          if (declared.back()) scopes.pop_back();
          declared.pop_back();
        }
        break;
      }
      case xml::EventKind::Text:
        if (holds_non_blank(ev.content)) add_other("text", ev.content);
        break;
      case xml::EventKind::CData:
        add_other("cdata", ev.content);
        break;
      case xml::EventKind::Comment:
        add_other("comment", ev.content);
        break;
      case xml::EventKind::Decl:
        break;
      case xml::EventKind::Pi:
        add_other("processing-instruction", ev.content);
        break;
      case xml::EventKind::DocType:
        break;
      case xml::EventKind::Reference:
        add_other("reference", ev.content);
        break;
    }
  }
}

}  // namespace

Result<OwnerEventStrings, MergeError> logical_owner_event_strings(std::string_view xml,
                                                                  const NamespaceScope& scope,
                                                                  const NamespaceScope& extra) {
  BothLists sink;
  return read_owner_events(xml, scope, extra, sink);
}

Result<std::string, MergeError> logical_owner_content_marker(std::string_view xml, const NamespaceScope& scope) {
  ContentMarker sink;
  return read_owner_events(xml, scope, {}, sink);
}

Result<OwnerEventDigests, MergeError> logical_owner_event_digests(std::string_view xml, const NamespaceScope& scope,
                                                                  const NamespaceScope& extra) {
  Digests sink;
  return read_owner_events(xml, scope, extra, sink);
}

uint64_t hash_event_list(const std::vector<std::string>& list) {
  uint64_t h = kEmptyEventListHash;
  for (const std::string& s : list) h = fold_event_hash(h, s);
  return h;
}

}  // namespace tavro::document
