// Tested by tests/cpp/oxml/numbering/property_container_writer_test.cpp.
//
// The merge works on fragments only. The record and its snapshot as read are
// serialised and split into children; the source is split by the vocabulary; children
// are paired by schema index, first come first served. A walk over the schema
// positions then interleaves the source's unmodelled children, the residuals of
// removed children and the generated children. Composites merge their children the
// same way one level down, tabs pair their stops by source occurrence. Recursion
// follows the property nesting and stops at kMaxPropertyDepth.
#include "oxml/numbering/property_container_writer.h"

#include <algorithm>

#include "core/str_cat.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/next_event.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/property_reading.h"
#include "oxml/properties/paragraph_properties_writer.h"
#include "oxml/properties/run_properties_writer.h"
#include "xml/capture.h"
#include "xml/reader.h"

namespace tavro::oxml {
namespace {

using TabOccurrences = std::optional<std::vector<std::optional<size_t>>>;

// For each generated child, the index of the source modelled child it pairs with.
std::vector<std::optional<size_t>> pair_generated_children(
    const std::vector<GeneratedChild>& generated, const std::vector<std::pair<uint64_t, std::string>>& source) {
  // The result runs parallel to `generated`, and a source child is given out at most once. With
  // source indices {2, 5, 5} and three generated children at 5, the pairing is 1, 2, none; source
  // child 0 stays unpaired and is later treated as removed.
  std::vector<std::optional<size_t>> out;
  std::vector<bool> taken(source.size(), false);
  for (const GeneratedChild& g : generated) {
    std::optional<size_t> match;
    for (size_t j = 0; j < source.size() && !match; ++j)
      if (!taken[j] && source[j].first == g.index) match = j;
    if (match) taken[*match] = true;
    out.push_back(match);
  }
  return out;
}

// The attributes of a tag (raw content, name included) as (name, unescaped value).
Result<std::vector<PropertyAttribute>, xml::OxmlError> tag_attributes(std::string_view tag) {
  // Namespace declarations are included, as declare_preserved_namespace needs them to resolve
  // prefixes.
  std::vector<PropertyAttribute> out;
  TAVRO_TRY(detail::for_each_decoded_attribute(
      tag, [&](const xml::Attribute& a, std::string value) -> Result<void, xml::OxmlError> {
        out.emplace_back(std::string(a.name), std::move(value));
        return Ok{};
      }));
  return out;
}

// A start tag: `name` with `attributes`, through declare_preserved_namespace when the
// element receives residuals.
void write_merged_start(xml::Writer& w, std::string_view name, std::vector<PropertyAttribute> attributes,
                        bool residuals, const WordPrefixScope& scope, const PreserveContext& context) {
  // `scope` is the one outside the element. The element's own declarations are already among
  // `attributes` and are consulted first.
  if (residuals)
    attributes = declare_preserved_namespace(std::move(attributes), context, collect_recorded_bindings(scope));
  w.begin_tag(name);
  for (const PropertyAttribute& a : attributes) w.attribute(a.first, a.second);
  w.finish_start();
}

// Declared ahead because merge_tabs_element calls it for each paired stop, while it calls
// merge_tabs_element for a tabs element.
Result<std::string, xml::OxmlError> merge_property_element(std::string_view source, std::string_view generated,
                                                           const WordPrefixScope& scope, PropertyContainerKind kind,
                                                           size_t depth, const TabOccurrences& tabs,
                                                           const PreserveContext& context);

// The walk over schema positions shared by containers and composites: before each
// generated child, the unmodelled children and residuals up to its index; `emit`
// writes the child itself.
struct MergePieces {
  // Both pointers borrow lists held by the merging function, which therefore have to outlive the
  // walk.
  const std::vector<std::pair<uint64_t, std::string>>* unmodelled;
  const std::vector<std::pair<uint64_t, std::string>>* residuals;
  // True for the outer container, which writes to the caller's writer; false for composites, which
  // build a string of their own.
  bool residuals_as_events;  // re-emitted through the writer, or appended as bytes
};

// Both ends are included, and from > to writes nothing. Callers must not pass a position twice, or
// its children would be written twice.
Result<void, xml::OxmlError> write_positions(xml::Writer& w, const MergePieces& pieces, uint64_t from, uint64_t to) {
  for (uint64_t p = from; p <= to; ++p) {
    // Unmodelled children precede residuals at the same position, since the split gave foreign
    // children the index of the known child that followed them.
    for (const auto& u : *pieces.unmodelled)
      if (u.first == p) w.append_raw(u.second);
    for (const auto& r : *pieces.residuals)
      if (r.first == p) {
        if (pieces.residuals_as_events) {
          TAVRO_TRY(copy_fragment_events(w, r.second));
        } else {
          w.append_raw(r.second);
        }
      }
  }
  return Ok{};
}

// A modelled source child without a generated partner is a property the record no longer has. What
// the record could not carry of it is kept at the child's schema index; a child with nothing to
// keep leaves no entry.
Result<std::vector<std::pair<uint64_t, std::string>>, xml::OxmlError> unpaired_residuals(
    const PropertyElementSplit& split, const std::vector<std::optional<size_t>>& pairing,
    const WordPrefixScope& scope, PropertyContainerKind kind, std::string_view prefix, size_t depth,
    const PreserveContext& context) {
  std::vector<bool> paired(split.modelled_children.size(), false);
  for (const std::optional<size_t>& p : pairing)
    if (p) paired[*p] = true;
  std::vector<std::pair<uint64_t, std::string>> out;
  for (size_t j = 0; j < split.modelled_children.size(); ++j) {
    if (paired[j]) continue;
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> r, build_property_residual(split.modelled_children[j].second,
                                                                                 scope, kind, prefix, depth, context));
    if (r) out.emplace_back(split.modelled_children[j].first, std::move(*r));
  }
  return out;
}

// Starts from the generated stops and places the source's foreign children around them. Stops are
// paired by the source occurrence recorded on each, not by schema index, because they share one
// name and can be reordered, added or removed.
Result<std::string, xml::OxmlError> merge_tabs_element(std::string_view source, std::string_view generated,
                                                       const WordPrefixScope& scope, PropertyContainerKind kind,
                                                       size_t depth, const TabOccurrences& occurrences,
                                                       const PreserveContext& context) {
  TAVRO_ASSIGN_OR_RETURN(TabsSplit split, split_tabs_element(source, scope));
  // Used for its start tag alone: the generated name and attributes plus the source's kept ones.
  // The stops are written separately below.
  TAVRO_ASSIGN_OR_RETURN(std::string merged_tag_bytes, merge_leaf_property_element(source, generated, scope, kind));
  TAVRO_ASSIGN_OR_RETURN(ElementStart merged, read_first_element_start(merged_tag_bytes));
  static constexpr std::array<std::string_view, 1> kTab = {"tab"};
  // With "tab" as both schema and modelled list, the result holds the generated stops in order, so
  // position i lines up with occurrences[i].
  TAVRO_ASSIGN_OR_RETURN(std::vector<GeneratedChild> tabs, split_generated_container(generated, kTab, kTab));
  std::vector<std::optional<size_t>> pairing(tabs.size());
  std::vector<bool> taken(split.tabs.size(), false);
  for (size_t i = 0; i < tabs.size(); ++i) {
    // A stop without a recorded occurrence is new and is written as generated.
    if (!occurrences || i >= occurrences->size() || !(*occurrences)[i]) continue;
    const size_t j = *(*occurrences)[i];
    // An occurrence that is out of range or already used also makes the stop new. With two source
    // stops and occurrences {1, none, 1}, the pairing is 1, none, none, so a duplicated stop does
    // not repeat the source's extra attributes.
    if (j < split.tabs.size() && !taken[j]) {
      taken[j] = true;
      pairing[i] = j;
    }
  }
  std::string out;
  xml::Writer w(out);
  w.start_raw(merged.tag);
  // The other children stand in slot order, so one index hands them out.
  size_t slot = 0, next = 0;
  // Advances `slot` past `last` and never back, so each foreign child is written once even when
  // stops have been reordered.
  auto others_through = [&](size_t last) {
    for (; slot <= last; ++slot)
      for (; next < split.other_children.size() && split.other_children[next].first == slot; ++next)
        w.append_raw(split.other_children[next].second);
  };
  for (size_t i = 0; i < tabs.size(); ++i) {
    if (pairing[i]) {
      // Foreign children up to the slot of the paired source stop go before it. For the pairing
      // {1, 0}, slots 0 and 1 are emptied before the first stop and the second finds nothing left
      // to write.
      if (slot <= *pairing[i]) others_through(*pairing[i]);
      // The stop is read in split.scope, which includes the declarations of the tabs element.
      TAVRO_ASSIGN_OR_RETURN(std::string tab, merge_property_element(split.tabs[*pairing[i]], tabs[i].bytes,
                                                                     split.scope, kind, depth + 1, std::nullopt,
                                                                     context));
      TAVRO_TRY(copy_fragment_events(w, tab));
    } else {
      TAVRO_TRY(copy_fragment_events(w, tabs[i].bytes));
    }
  }
  // The slot after the last source stop is included, and so are slots of stops that were not
  // paired.
  others_through(split.tabs.size());
  w.end(merged.name);
  return out;
}

// Merges one property that exists in both source and record. The name in `source` picks the path:
// tabs, leaf when there is no child schema, otherwise a composite merged child by child.
// `generated` is expected to be the same property, which the callers ensure by pairing on schema
// index or tab occurrence.
Result<std::string, xml::OxmlError> merge_property_element(std::string_view source, std::string_view generated,
                                                           const WordPrefixScope& scope, PropertyContainerKind kind,
                                                           size_t depth, const TabOccurrences& tabs,
                                                           const PreserveContext& context) {
  if (depth >= kMaxPropertyDepth) return Err(property_depth_exceeded());
  TAVRO_ASSIGN_OR_RETURN(ElementStart start, read_first_element_start(source));
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope own, extend_namespace_scope(start.tag, scope));
  const std::string local(xml::local_name(start.name));
  // Gets the outer `scope`, not `own`, because split_tabs_element adds the element's declarations
  // itself.
  if (local == "tabs") return merge_tabs_element(source, generated, scope, kind, depth, tabs, context);
  const std::span<const std::string_view> schema = property_child_schema_order(local);
  if (schema.empty()) return merge_leaf_property_element(source, generated, scope, kind);
  // From here on attributes and children are judged by the run vocabulary, even if the container
  // is a paragraph's.
  if (local == "rPr") kind = PropertyContainerKind::Run;
  const std::span<const std::string_view> modelled = modelled_property_children(local);
  TAVRO_ASSIGN_OR_RETURN(PropertyElementSplit split, split_property_element(source, local, schema, modelled, scope));
  TAVRO_ASSIGN_OR_RETURN(std::string merged_tag_bytes, merge_leaf_property_element(source, generated, scope, kind));
  TAVRO_ASSIGN_OR_RETURN(ElementStart merged, read_first_element_start(merged_tag_bytes));
  const std::optional<std::string_view> merged_prefix = qualified_name_prefix(merged);
  // The prefix of the generated name is the word prefix in use, and residuals of composites need
  // it for their names; without one the merge stops.
  if (!merged_prefix) return Err(detail::invalid_value("generated property QName has no prefix"));
  const std::string prefix(*merged_prefix);
  // Split by the same schema as the source, so indices on both sides can be compared directly.
  TAVRO_ASSIGN_OR_RETURN(std::vector<GeneratedChild> children, split_generated_container(generated, schema, modelled));
  const std::vector<std::optional<size_t>> pairing = pair_generated_children(children, split.modelled_children);
  // Computed before the start tag is written, since that tag must declare the preserve namespace
  // if there is any residual.
  TAVRO_ASSIGN_OR_RETURN(auto residuals, unpaired_residuals(split, pairing, own, kind, prefix, depth + 1, context));
  TAVRO_ASSIGN_OR_RETURN(std::vector<PropertyAttribute> attributes,
                         tag_attributes(merged.tag));
  std::string out;
  xml::Writer w(out);
  write_merged_start(w, merged.name, std::move(attributes), !residuals.empty(), scope, context);
  const MergePieces pieces{&split.unmodelled_children, &residuals, false};
  // First schema position not yet written.
  uint64_t c = 0;
  for (size_t i = 0; i < children.size(); ++i) {
    // Skipped when a child repeats an earlier index or falls behind it. For children at 2, 2 and 6
    // in a schema of nine, the ranges written are 0 to 2, none, 3 to 6, and 7 to 9 after the loop.
    if (children[i].index >= c) TAVRO_TRY(write_positions(w, pieces, c, children[i].index));
    if (pairing[i]) {
      TAVRO_ASSIGN_OR_RETURN(std::string m, merge_property_element(split.modelled_children[*pairing[i]].second,
                                                                   children[i].bytes, own, kind, depth + 1, tabs,
                                                                   context));
      TAVRO_TRY(copy_fragment_events(w, m));
    } else {
      TAVRO_TRY(copy_fragment_events(w, children[i].bytes));
    }
    // Taking the maximum keeps a child that is out of schema order from moving the walk back and
    // writing positions again.
    c = std::max(c, children[i].index + 1);
  }
  // Runs through schema.size(), where the split puts children that followed the last schema entry.
  TAVRO_TRY(write_positions(w, pieces, c, schema.size()));
  w.end(merged.name);
  return out;
}

// The container merge of write_property_container with a source.
template <class Record>
Result<void, xml::OxmlError> write_container_over_source(xml::Writer& writer, PropertyContainerKind kind,
                                                         const Record& typed, const RetainedSource<Record>& source,
                                                         const TabOccurrences& typed_tabs, bool tabs_unchanged,
                                                         std::string_view word_prefix, const PreserveContext& context) {
  // Decides for each generated child between three outcomes: new ones are written as generated,
  // unchanged ones keep the source bytes, and changed ones are merged. Modelled source children
  // without a partner leave at most a residual.
  const std::span<const std::string_view> schema = container_schema_order(kind);
  const std::span<const std::string_view> modelled = container_modelled_children(kind);
  // Only names the container when source.raw holds no element; otherwise the name as read is used.
  const std::string_view local = kind == PropertyContainerKind::Paragraph ? "pPr" : "rPr";
  TAVRO_ASSIGN_OR_RETURN(PropertyElementSplit split,
                         split_property_element(source.raw, local, schema, modelled, source.bindings));
  TAVRO_ASSIGN_OR_RETURN(std::string generated_bytes, serialize_typed_properties(typed));
  TAVRO_ASSIGN_OR_RETURN(generated_bytes, apply_word_prefix(generated_bytes, word_prefix));
  TAVRO_ASSIGN_OR_RETURN(std::vector<GeneratedChild> generated,
                         split_generated_container(generated_bytes, schema, modelled));
  // The record as it was read goes through the same serialisation and renaming as the current one,
  // so equal bytes mean that the property was not changed as far as the record can express it.
  TAVRO_ASSIGN_OR_RETURN(std::string snapshot_bytes, serialize_typed_properties(source.as_read));
  TAVRO_ASSIGN_OR_RETURN(snapshot_bytes, apply_word_prefix(snapshot_bytes, word_prefix));
  TAVRO_ASSIGN_OR_RETURN(std::vector<GeneratedChild> snapshot,
                         split_generated_container(snapshot_bytes, schema, modelled));
  const std::vector<std::optional<size_t>> pairing = pair_generated_children(generated, split.modelled_children);
  TAVRO_ASSIGN_OR_RETURN(auto residuals,
                         unpaired_residuals(split, pairing, source.bindings, kind, word_prefix, 0, context));
  // Without residuals the start tag needs no new declaration and goes out as read. Otherwise it is
  // rebuilt from its decoded attributes.
  if (residuals.empty()) {
    writer.start_raw(split.start_tag);
  } else {
    TAVRO_ASSIGN_OR_RETURN(std::vector<PropertyAttribute> attributes,
                           tag_attributes(split.start_tag));
    write_merged_start(writer, split.name, std::move(attributes), true, source.bindings, context);
  }
  const MergePieces pieces{&split.unmodelled_children, &residuals, true};
  uint64_t c = 0;
  for (size_t i = 0; i < generated.size(); ++i) {
    const GeneratedChild& g = generated[i];
    if (g.index >= c) TAVRO_TRY(write_positions(writer, pieces, c, g.index));
    if (!pairing[i]) {
      TAVRO_TRY(copy_fragment_events(writer, g.bytes));
    } else {
      const auto& s = split.modelled_children[*pairing[i]];
      // Finds the first snapshot child at this index, so with repeated properties each one is
      // compared with that first one.
      const auto snap = std::find_if(snapshot.begin(), snapshot.end(),
                                     [&](const GeneratedChild& x) { return x.index == g.index; });
      // The substr skips the opening '<' of the child.
      const bool is_tabs = start_tag_local_name(std::string_view(g.bytes).substr(1)) == "tabs";
      // Equal bytes are not enough for tabs: the source occurrences must match too, because they
      // decide which source stop each one is merged with.
      if (snap != snapshot.end() && snap->bytes == g.bytes && (!is_tabs || tabs_unchanged)) {
        writer.append_raw(s.second);
      } else {
        // Depth starts at 0 here and grows by one per nested property, the same count
        // unpaired_residuals starts with above.
        TAVRO_ASSIGN_OR_RETURN(std::string m, merge_property_element(s.second, g.bytes, source.bindings, kind, 0,
                                                                     typed_tabs, context));
        TAVRO_TRY(copy_fragment_events(writer, m));
      }
    }
    c = std::max(c, g.index + 1);
  }
  TAVRO_TRY(write_positions(writer, pieces, c, schema.size()));
  // Closes with the name from the source, as both ways of writing the start tag use it.
  writer.end(split.name);
  return Ok{};
}

// An empty record is the bare container; any other goes through its writer.
template <class Record, class Write>
Result<std::string, xml::OxmlError> serialize_record(const Record& typed, std::string_view empty_name, Write write) {
  std::string out;
  xml::Writer w(out);
  if (typed == Record{}) {
    w.empty(empty_name);
  } else {
    TAVRO_TRY(write(w));
  }
  // Runs after either branch, so the text is not returned when the check fails.
  TAVRO_TRY(detail::refuse_forbidden_character(w));
  return out;
}

template <class Record>
Result<void, xml::OxmlError> write_container_alone(xml::Writer& writer, const Record& typed,
                                                   std::string_view word_prefix) {
  TAVRO_ASSIGN_OR_RETURN(std::string bytes, serialize_typed_properties(typed));
  TAVRO_ASSIGN_OR_RETURN(bytes, apply_word_prefix(bytes, word_prefix));
  return copy_fragment_events(writer, bytes);
}

}  // namespace

// Written with the fixed "w" prefix; callers that need another one pass the result to
// apply_word_prefix.
Result<std::string, xml::OxmlError> serialize_typed_properties(const CT_PPr& typed) {
  return serialize_record(typed, "w:pPr", [&](xml::Writer& w) { return write_paragraph_properties(w, typed); });
}

Result<std::string, xml::OxmlError> serialize_typed_properties(const CT_RPr& typed) {
  return serialize_record(typed, "w:rPr", [&](xml::Writer& w) { return write_run_properties(w, typed, std::nullopt); });
}

// Renames elements and attributes whose name begins with "w:"; with prefix "ns", w:ind becomes
// ns:ind. A declaration xmlns:w does not begin that way and stays as it is, and attribute values
// are not rewritten.
Result<std::string, xml::OxmlError> apply_word_prefix(std::string_view bytes, std::string_view word_prefix) {
  if (word_prefix == "w") return std::string(bytes);
  const std::string replacement = str_cat({word_prefix, ":"});
  auto renamed = [&](std::string_view name) {
    return name.starts_with("w:") ? replacement + std::string(name.substr(2)) : std::string(name);
  };
  std::string out;
  xml::Writer w(out);
  xml::Reader reader(bytes);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return out;
    if (ev.is_end()) {
      w.end(renamed(ev.name));
      continue;
    }
    if (!ev.is_tag()) {
      w.write(ev);
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(std::vector<PropertyAttribute> attributes, tag_attributes(ev.content));
    w.begin_tag(renamed(ev.name));
    for (const PropertyAttribute& a : attributes) w.attribute(renamed(a.first), a.second);
    if (ev.is_empty()) {
      w.finish_empty();
    } else {
      w.finish_start();
    }
  }
}

// Takes the first tag as the container and returns its direct children in generated order, each
// with its schema index. Lookup is by local name alone, so the word prefix in use does not matter.
Result<std::vector<GeneratedChild>, xml::OxmlError> split_generated_container(
    std::string_view bytes, std::span<const std::string_view> schema, std::span<const std::string_view> modelled) {
  std::vector<GeneratedChild> out;
  xml::Reader reader(bytes);
  bool in_container = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return out;
    if (!in_container) {
      if (!ev.is_tag()) continue;
      // An empty container has no end event to wait for.
      if (ev.is_empty()) return out;
      in_container = true;
      continue;
    }
    // Children are captured through their own end tags, so this end is the container's.
    if (ev.is_end()) return out;
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element(reader, ev));
    const std::string_view local = xml::local_name(ev.name);
    const std::optional<uint64_t> index = property_schema_index(schema, local);
    // A child missing from either list is left out of the result, and the merge will not write it.
    if (!index || !property_names_contain(modelled, local)) continue;
    out.push_back(GeneratedChild{*index, std::move(raw)});
  }
}

// nullopt means the record has no tabs at all, while an empty entry inside the vector means a stop
// without a source. Entries follow the order of the stops, which merge_tabs_element relies on.
std::optional<std::vector<std::optional<size_t>>> tab_source_occurrences(const CT_PPr& typed) {
  if (!typed.tabs) return std::nullopt;
  std::vector<std::optional<size_t>> out;
  for (const CT_TabStop& t : typed.tabs->tabs) out.push_back(t.source_occurrence);
  return out;
}

// Produces the generated element with the source's unmodelled attributes added to its first tag. A
// source with a modelled w:left of 720 and a foreign x:a, merged with a generated w:left of 360,
// gives 360 and x:a.
Result<std::string, xml::OxmlError> merge_leaf_property_element(std::string_view source, std::string_view generated,
                                                                const WordPrefixScope& scope,
                                                                PropertyContainerKind kind) {
  xml::Reader source_reader(source);
  xml::Event s;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(s, detail::next_event(source_reader));
    if (s.is_eof()) return std::string(generated);
    if (s.is_tag()) break;
  }
  TAVRO_ASSIGN_OR_RETURN(WordPrefixScope own, extend_namespace_scope(s.content, scope));
  const std::string_view element = xml::local_name(s.name);
  std::vector<PropertyAttribute> kept;
  TAVRO_TRY(detail::for_each_decoded_attribute(
      s.content, [&](const xml::Attribute& a, std::string value) -> Result<void, xml::OxmlError> {
        // Modelled attributes are dropped because the generated tag decides them, including their
        // absence. Declarations stay, as kept attributes may use their prefixes.
        if (!a.name.starts_with("xmlns") && is_modelled_property_attribute(a.name, element, own, kind)) return Ok{};
        kept.emplace_back(std::string(a.name), std::move(value));
        return Ok{};
      }));
  std::string out;
  xml::Writer w(out);
  xml::Reader reader(generated);
  bool first = true;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    if (ev.is_eof()) return out;
    // Just the first tag is changed; whatever follows it in the generated fragment is copied event
    // by event.
    if (!first || !ev.is_tag()) {
      w.write(ev);
      continue;
    }
    first = false;
    TAVRO_ASSIGN_OR_RETURN(std::vector<PropertyAttribute> own_attributes, tag_attributes(ev.content));
    w.begin_tag(ev.name);
    // Generated attributes go first and win over a kept one with the same qualified name.
    for (const PropertyAttribute& a : own_attributes) w.attribute(a.first, a.second);
    // The record may hold a copy of a kept attribute (the body models keep unnamed
    // ones); one of a name is all a tag may have.
    for (const PropertyAttribute& a : kept)
      if (std::none_of(own_attributes.begin(), own_attributes.end(),
                       [&](const PropertyAttribute& b) { return b.first == a.first; }))
        w.attribute(a.first, a.second);
    if (ev.is_empty()) {
      w.finish_empty();
    } else {
      w.finish_start();
    }
  }
}

Result<void, xml::OxmlError> write_property_container(xml::Writer& writer, PropertyContainerKind kind,
                                                    const CT_PPr& typed, const RetainedSource<CT_PPr>* source,
                                                    std::string_view word_prefix, const PreserveContext& context) {
  // Without a retained source there is nothing to merge, and the serialised record is written by
  // itself.
  if (source == nullptr) return write_container_alone(writer, typed, word_prefix);
  const TabOccurrences typed_tabs = tab_source_occurrences(typed);
  return write_container_over_source(writer, kind, typed, *source, typed_tabs,
                                     typed_tabs == tab_source_occurrences(source->as_read), word_prefix, context);
}

Result<void, xml::OxmlError> write_property_container(xml::Writer& writer, PropertyContainerKind kind,
                                                    const CT_RPr& typed, const RetainedSource<CT_RPr>* source,
                                                    std::string_view word_prefix, const PreserveContext& context) {
  if (source == nullptr) return write_container_alone(writer, typed, word_prefix);
  // This path has no tab occurrences to pass on; `true` makes the byte comparison alone decide
  // whether a source child is reused.
  return write_container_over_source(writer, kind, typed, *source, std::nullopt, true, word_prefix, context);
}

}  // namespace tavro::oxml
