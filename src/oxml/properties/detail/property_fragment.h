// Reading a captured property container (w:rPr, w:pPr) from its bytes, shared by
// parse_run_properties_fragment and parse_paragraph_properties_fragment, and reading one
// as its captured copy reads without the copy; each into a record it is given, which
// may stand where the caller keeps it. Internal to src/oxml; tested through
// their tests and tests/cpp/oxml/properties/property_as_captured_test.cpp.
#ifndef TAVRO_OXML_PROPERTIES_DETAIL_PROPERTY_FRAGMENT_H_
#define TAVRO_OXML_PROPERTIES_DETAIL_PROPERTY_FRAGMENT_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "oxml/common/detail/next_event.h"
#include "oxml/common/detail/plain_scalar_tag.h"
#include "oxml/common/detail/thread_scope.h"
#include "oxml/common/property_reading.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/capture.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// A record read in place by `read_into(record)` (a Result<void, xml::OxmlError>) and
// handed back as a result: the record is the result's own, so nothing moves it out of a
// reader's record or from one result into the next (a property set is kilobytes, and
// each such move cost about a twentieth of reading it).
template <typename Record, typename ReadInto>
[[nodiscard]] Result<Record, xml::OxmlError> read_record_in_place(ReadInto&& read_into) {
  Result<Record, xml::OxmlError> out = Record{};
  if (Result<void, xml::OxmlError> read = read_into(*out); !read) out = Err(std::move(read).error());
  return out;  // the one object returned: built where the caller takes it
}

// The scope of a container's child as detail::word_prefixes_of gives it, with no
// reading of a child that is its name alone (w:b, w:keepNext, about a quarter of a run's
// properties): it declares nothing, so its list is the parent's.
inline auto property_child_prefixes_of(const WordPrefixScope& parent) {
  return [&parent](std::string_view tag) -> Result<WordPrefixScope, xml::OxmlError> {
    if (names_no_attribute_at_a_glance(tag)) return parent;
    return collect_word_namespace_prefixes(tag, parent);
  };
}

// What `read_children(record, reader, scope, bindings)` reads into a fresh record, the
// record handed back (the children readers' own value forms).
template <typename Record, typename ReadChildren>
[[nodiscard]] Result<Record, xml::OxmlError> read_children_in_place(ReadChildren&& read_children, xml::Reader& reader,
                                                                   const WordPrefixScope& scope,
                                                                   const std::vector<NamespaceBinding>& bindings) {
  return read_record_in_place<Record>([&](Record& record) { return read_children(record, reader, scope, bindings); });
}

// The container whose start or empty-element tag `tag` the reader has just delivered,
// read with its declarations applied over `scope` into `record`, a fresh one: an
// empty-element tag leaves it as it is, a start tag has its children read by
// `read_children(record, reader, scope, bindings)` (a Result<void, xml::OxmlError>).
// Either way the record keeps the container's own attributes, which are not modelled.
// Fails with the declarations' and `read_children`'s errors, the record then partly
// read.
template <typename Record, typename ReadChildren>
[[nodiscard]] Result<void, xml::OxmlError> read_property_container_into(Record& record, xml::Reader& reader,
                                                                      const xml::Event& tag,
                                                                      const WordPrefixScope& scope,
                                                                      const std::vector<NamespaceBinding>& bindings,
                                                                      ReadChildren&& read_children) {
  // Nearly every container is its name alone: it declares nothing, keeps no attribute,
  // and its children read in the scope and bindings it was given, with no copy of them.
  if (names_no_attribute(tag.content)) {
    if (!tag.is_start()) return Ok{};
    TAVRO_TRY(read_children(record, reader, scope, bindings));
    record.attributes.clear();
    return Ok{};
  }
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope root, extend_namespace_scope(tag.content, scope));
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> decls, collect_word_namespace_declarations(tag.content, scope));
  const std::vector<NamespaceBinding> inside = apply_namespace_declarations(bindings, decls);
  TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> own, collect_all_attributes(tag.content, root, inside));
  if (tag.is_start()) TAVRO_TRY(read_children(record, reader, root, inside));
  record.attributes = std::move(own);
  return Ok{};
}

// The same, the record handed back: an empty-element tag gives the default record.
template <typename Record, typename ReadChildren>
[[nodiscard]] Result<Record, xml::OxmlError> read_property_container(xml::Reader& reader, const xml::Event& tag,
                                                                    const WordPrefixScope& scope,
                                                                    const std::vector<NamespaceBinding>& bindings,
                                                                    ReadChildren&& read_children) {
  return read_record_in_place<Record>([&](Record& record) {
    return read_property_container_into<Record>(record, reader, tag, scope, bindings, read_children);
  });
}

// The same over captured bytes, into `record`, a fresh one: no element leaves it as it
// is; the first tag is the container, of any name. Fails also with the reader's errors.
template <typename Record, typename ReadChildren>
[[nodiscard]] Result<void, xml::OxmlError> parse_property_fragment_into(Record& record, std::string_view bytes,
                                                                      const WordPrefixScope& scope,
                                                                      const std::vector<NamespaceBinding>& bindings,
                                                                      ReadChildren&& read_children) {
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, next_event(reader));
    if (ev.is_eof()) return Ok{};
    if (!ev.is_tag()) continue;
    return read_property_container_into<Record>(record, reader, ev, scope, bindings, read_children);
  }
}

// The same, the record handed back: no element gives the default record.
template <typename Record, typename ReadChildren>
[[nodiscard]] Result<Record, xml::OxmlError> parse_property_fragment(std::string_view bytes,
                                                                    const WordPrefixScope& scope,
                                                                    const std::vector<NamespaceBinding>& bindings,
                                                                    ReadChildren&& read_children) {
  return read_record_in_place<Record>([&](Record& record) {
    return parse_property_fragment_into<Record>(record, bytes, scope, bindings, read_children);
  });
}

// Names the switch of the readings straight from a part's reader that stand for a
// captured copy's reading; holds nothing. While a ReadAsCapturedOff lives on the thread,
// those elements are captured and their copies read, as the checks that compare the two
// readings need; readers never turn it off.
struct ReadAsCaptured {};
using ReadAsCapturedOff = ThreadScopeOff<ReadAsCaptured>;

// Whether an element read straight from a reader with `settings` reads as its captured
// copy does: the copy is read with the default settings, and the capture hands on each
// event the reader delivers in a form that reads back as that event, so both readings
// meet the same events when the settings are the copy's. (skip_bom matters only at the
// start of an input, never at an element.)
inline bool reads_as_captured_copy(const xml::ReaderSettings& settings) {
  xml::ReaderSettings copy;
  copy.skip_bom = settings.skip_bom;
  return settings == copy && !ThreadScopeSlot<ReadAsCaptured>::state().off;
}

// Whether `tag`, just delivered by the reader, begins at its '<' in the reader's input,
// where a reading straight from the reader takes the element's source from.
inline bool starts_tag_at(const xml::Reader& reader, const xml::Event& tag) {
  const std::string_view input = reader.input();
  return tag.begin < input.size() && input[tag.begin] == '<';
}

// After a reading straight from the reader failed inside the element open at `depth`,
// reads the rest of it as its capture would have read it before any of it was read, so
// that a fault of the reader there is the one reported, as the capture reports it. The
// reader stands past the element's end tag, or at the end of input, as after a capture.
[[nodiscard]] inline Result<void, xml::OxmlError> read_through_as_captured(xml::Reader& reader, size_t depth) {
  while (reader.depth() >= depth) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, next_event(reader));
    if (ev.is_eof()) break;
  }
  return Ok{};
}

// The container whose start tag `tag` the reader has just delivered, read into
// `record` (a fresh one) as capturing it and reading the copy with
// parse_property_fragment_into would: straight from the reader where its settings allow
// (reads_as_captured_copy), else through that copy. Either way the record, the first
// fault and where the reader stands after are the capture's. `read_children` is called
// once or, where the copy is read after all (into the record made fresh again), twice.
template <typename Record, typename ReadChildren>
[[nodiscard]] Result<void, xml::OxmlError> read_property_as_captured_into(Record& record, xml::Reader& reader,
                                                                        const xml::Event& tag,
                                                                        const WordPrefixScope& scope,
                                                                        const std::vector<NamespaceBinding>& bindings,
                                                                        ReadChildren&& read_children) {
  if (!reads_as_captured_copy(reader.settings()) || !starts_tag_at(reader, tag)) {
    TAVRO_ASSIGN_OR_RETURN(std::string bytes, xml::capture_element_as_raw_xml(reader, tag));
    return parse_property_fragment_into<Record>(record, bytes, scope, bindings, read_children);
  }
  const size_t depth = reader.depth();  // the container is open at it
  const xml::ReaderSettings settings = reader.settings();
  Result<void, xml::OxmlError> read =
      read_property_container_into<Record>(record, reader, tag, scope, bindings, read_children);
  reader.settings() = settings;  // what the copy's reading changed stayed with the copy
  if (!read) {
    TAVRO_TRY(read_through_as_captured(reader, depth));
  }
  // Some readings keep pieces of the source as they stand (tab stops' children do),
  // which the capture may have changed: then the copy is read after all.
  const std::string_view bytes = reader.input().substr(tag.begin, reader.offset() - tag.begin);
  if (xml::capture_copies_verbatim(bytes)) return read;
  TAVRO_ASSIGN_OR_RETURN(std::string copy, xml::capture_element_again(bytes, settings));
  record = Record{};
  return parse_property_fragment_into<Record>(record, copy, scope, bindings, read_children);
}

}  // namespace tavro::oxml::detail

#endif  // TAVRO_OXML_PROPERTIES_DETAIL_PROPERTY_FRAGMENT_H_
