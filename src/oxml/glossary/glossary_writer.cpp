// Tested by tests/cpp/oxml/glossary/glossary_writer_test.cpp.
//
// Retained bytes are sliced by reader offsets, never re-serialized, so what is not
// rewritten keeps its quoting, spacing and order.
#include "oxml/glossary/glossary_writer.h"

#include <algorithm>
#include <array>

#include "oxml/body/document_part_writer.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/section/page_setup.h"
#include "core/str_cat.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {


// The text of write_glossary_val_element appended to a buffer, for the rewrites that
// splice text rather than drive a writer.
void append_glossary_val_element(std::string& out, std::string_view prefix, std::string_view local,
                                 std::string_view value) {
  xml::Writer w(out);
  write_glossary_val_element(w, prefix, local, value);
}

// The result begins with a space so that it can be inserted directly before the end of a start
// tag.
std::string declaration_of(std::string_view prefix) {
  std::string d = " xmlns:";
  d.append(prefix).append("=\"");
  xml::append_escaped(d, kWordMainNamespace);
  d.append("\"");
  return d;
}

// Matches the whole entry. The scope list also carries binding records beside the plain prefixes,
// which is why code that walks it has to filter them with is_binding_record.
bool has_word_prefix_entry(const WordPrefixScope& scope, std::string_view prefix) {
  return std::find(scope.begin(), scope.end(), prefix) != scope.end();
}

// The prefix for a val or child added to a tag: the preferred one when it is a Word
// prefix there, else the tag's first non-empty Word prefix, else "w", "w1", ... not
// declared on the tag, whose declaration `declare` receives.
Result<std::string, xml::OxmlError> choose_glossary_prefix(std::string_view tag, const WordPrefixScope& scope,
                                                           std::string_view preferred, std::string& declare) {
  // An empty prefix never qualifies: an unprefixed attribute is in no namespace, so the default
  // namespace cannot serve for a val attribute.
  if (!preferred.empty() && has_word_prefix_entry(scope, preferred)) return std::string(preferred);
  for (const std::string& e : scope)
    if (!e.empty() && !is_binding_record(e)) return e;
  // Only the tag's own declarations matter here, because declaring the same prefix twice on one
  // tag would be a duplicate attribute. A tag that binds "w" to some other namespace gets "w1".
  TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> own, collect_tag_namespace_declarations(tag));
  for (size_t n = 0;; ++n) {
    std::string candidate = "w";
    if (n > 0) candidate.append(std::to_string(n));
    bool taken = false;
    for (const NamespaceBinding& b : own) taken = taken || b.prefix == candidate;
    if (!taken) {
      declare = declaration_of(candidate);
      return candidate;
    }
  }
}

// The first tag of a fragment: its event, its scope, where its bytes end, and whether
// it closes itself.
struct TagAt {
  xml::Event event;
  WordPrefixScope scope;
  size_t start = 0;
  size_t end = 0;
};

// Skips comments and other non-tag events, and yields nothing when the input ends first. The
// reader is left just behind the tag, so a caller can go on to walk the children with it. The
// returned scope is the parent's extended by the tag's own declarations.
Result<std::optional<TagAt>, xml::OxmlError> first_tag(xml::Reader& r, const WordPrefixScope& parent) {
  for (;;) {
    // Taken before the event is read, so that it marks the '<' of the tag.
    const size_t start = r.offset();
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) return std::optional<TagAt>();
    if (!ev.is_tag()) continue;
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, parent));
    return std::optional<TagAt>(TagAt{ev, std::move(scope), start, r.offset()});
  }
}

// A retained child with a new w:val: the value text replaced in place, or a val
// attribute added before the tag's end. An absent value drops the child.
Result<std::string, xml::OxmlError> rewrite_glossary_val_element(std::string_view captured,
                                                                 const WordPrefixScope& parent,
                                                                 const std::optional<std::string>& value,
                                                                 std::string_view preferred) {
  if (!value) return std::string();
  xml::Reader r(captured);
  TAVRO_ASSIGN_OR_RETURN(std::optional<TagAt> tag, first_tag(r, parent));
  // A fragment without any tag has nothing to change and is returned as it was.
  if (!tag) return std::string(captured);
  std::string out;
  xml::Attributes attrs(tag->event.content);
  for (;;) {
    auto a = attrs.next();
    if (!a) return Err(detail::from_xml_error(std::move(a).error()));
    if (!a->has_value()) break;
    // The attribute is recognised by namespace through the tag's scope, so a val under any Word
    // prefix is found. The first match is the one rewritten.
    if (!is_word_attribute((*a)->name, "val", tag->scope)) continue;
    // The attribute value is a view into `captured`, so the pointer difference is its offset. In
    // <w:name w:val="A"/> it is 15, and only the A is exchanged; the quotes and spacing around it
    // stay.
    const size_t at = static_cast<size_t>((*a)->value.data() - captured.data());
    out.append(captured.substr(0, at));
    xml::append_escaped(out, *value);
    out.append(captured.substr(at + (*a)->value.size()));
    return out;
  }
  std::string declare;
  TAVRO_ASSIGN_OR_RETURN(std::string prefix, choose_glossary_prefix(tag->event.content, tag->scope, preferred, declare));
  // Steps back over "/>" or ">". For <w:name/> the end is 9 and the cut is at 7, behind the name,
  // which gives <w:name w:val="B"/>.
  const size_t close = tag->end - (tag->event.is_empty() ? 2 : 1);
  out.append(captured.substr(0, close)).append(declare).append(" ").append(prefix).append(":val=\"");
  xml::append_escaped(out, *value);
  out.append("\"").append(captured.substr(close));
  return out;
}

// The children of a retained w:category, w:types or w:behaviors rewritten with the
// model's values: each `items` entry is a child name with its values in order. A
// matching child takes the next value (or is dropped when none is left); values left
// over are added before the end tag, and before a later-named child.
struct ListItem {
  std::string_view local;
  std::vector<std::string> values;
  // Counts the values already written. For a `single` item it is also set to 1 when its child is
  // dropped.
  size_t used = 0;
  bool single = false;  // at most one child of this name (w:category's two)
};

// Walks the retained children once and pairs them with the values by position. With types A, B, C
// over two retained w:type children, the first takes A, the second takes B, and C is added before
// the end tag. Comments, white space and unmodelled children are copied at their place.
Result<std::string, xml::OxmlError> rewrite_list_container(std::string_view captured, const WordPrefixScope& parent,
                                                           std::vector<ListItem> items, std::string_view preferred) {
  xml::Reader r(captured);
  TAVRO_ASSIGN_OR_RETURN(std::optional<TagAt> tag, first_tag(r, parent));
  if (!tag) return Err(detail::missing_element("glossary property container"));
  std::string out, declare;
  // One prefix serves every child generated here. If it has to be declared, the declaration goes
  // on the container's start tag, where it covers them all.
  TAVRO_ASSIGN_OR_RETURN(std::string prefix, choose_glossary_prefix(tag->event.content, tag->scope, preferred, declare));
  std::string open(captured.substr(tag->start, tag->end - tag->start));
  // The slash is the second last character. Opening the tag lets new children follow, and the end
  // tag is then generated at the bottom.
  if (tag->event.is_empty()) open.erase(open.size() - 2, 1);  // "/>" becomes ">"
  open.insert(open.size() - 1, declare);
  out.append(open);
  // Writes the unused values of the items before `limit`, advancing `used` so that no value is
  // written twice. If a w:category holds only a gallery and a name is set, the call with limit 1
  // at the gallery child puts the name in front of it.
  auto fresh_up_to = [&](size_t limit) {
    for (size_t j = 0; j < limit && j < items.size(); ++j)
      for (; items[j].used < items[j].values.size(); ++items[j].used)
        append_glossary_val_element(out, prefix, items[j].local, items[j].values[items[j].used]);
  };
  if (!tag->event.is_empty()) {
    for (;;) {
      const size_t start = r.offset();
      TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
      if (ev.is_eof()) break;
      if (ev.is_end()) {  // the container's own end tag: children are walked whole
        fresh_up_to(items.size());
        out.append(captured.substr(start));
        return out;
      }
      // White space, comments and similar content between children pass through byte for byte.
      if (!ev.is_tag()) {
        out.append(captured.substr(start, r.offset() - start));
        continue;
      }
      // The child may declare its own prefix, so its name is matched in its own scope. The rewrite
      // below receives the container's scope instead, because first_tag applies the child's
      // declarations itself.
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope inner, extend_namespace_scope(ev.content, tag->scope));
      // Moves the reader past the child's end tag, so that `child` covers the whole element and
      // nested tags are not taken for children of the container.
      if (ev.is_start()) TAVRO_TRY(xml::skip_element(r, ev.name));
      const std::string_view child = captured.substr(start, r.offset() - start);
      size_t i = 0;
      while (i < items.size() && !is_word_qname(ev.name, items[i].local, inner)) ++i;
      if (i == items.size()) {
        out.append(child);
        continue;
      }
      ListItem& item = items[i];
      // With a value present, a matching child that comes after the value was used is an error.
      // With no value, each matching child is dropped and repeats do no harm.
      if (item.single && item.used > 0 && item.values.size() == 1)
        return Err(detail::invalid_value("duplicate direct w:" + std::string(item.local) + " child"));
      fresh_up_to(i);
      // A list child that finds no value left matches neither branch and is not copied: types A
      // over retained A and B leaves out B.
      if (item.used < item.values.size()) {
        TAVRO_ASSIGN_OR_RETURN(std::string rewritten,
                               rewrite_glossary_val_element(child, tag->scope, item.values[item.used], prefix));
        out.append(rewritten);
        ++item.used;
      } else if (item.single) {
        item.used = 1;  // an absent value drops the child and marks it written
      }
    }
  }
  // Reached for a container that was empty. The end tag repeats the qualified name of the start
  // tag, prefix included.
  fresh_up_to(items.size());
  out.append("</").append(tag->event.name).append(">");
  return out;
}

// Slot numbers follow kDocPartPrSlotNames. Name and gallery of the category count as one slot, so
// a change to either has the whole w:category rewritten.
bool slot_unchanged(const DocPartPropertyValues& now, const DocPartPropertyValues& then, size_t slot) {
  switch (slot) {
    case 0: return now.name == then.name;
    case 1: return now.style == then.style;
    case 2: return now.category_name == then.category_name && now.category_gallery == then.category_gallery;
    case 3: return now.types == then.types;
    case 4: return now.behaviors == then.behaviors;
    case 5: return now.description == then.description;
    default: return now.guid == then.guid;
  }
}

// Valid for the single-value slots 0, 1, 5 and 6 only; any other number would yield the guid.
const std::optional<std::string>& val_slot(const DocPartPropertyValues& v, size_t slot) {
  return slot == 0 ? v.name : slot == 1 ? v.style : slot == 5 ? v.description : v.guid;
}

// A fresh child of a slot under `prefix`; nothing for an absent value or empty list.
void append_fresh_slot(std::string& out, const DocPartPropertyValues& v, size_t slot, std::string_view prefix) {
  auto wrap = [&](std::string_view outer, std::string_view inner, const std::vector<std::string>& tokens) {
    if (tokens.empty()) return;
    out.append("<").append(prefix).append(":").append(outer).append(">");
    for (const std::string& t : tokens) append_glossary_val_element(out, prefix, inner, t);
    out.append("</").append(prefix).append(":").append(outer).append(">");
  };
  switch (slot) {
    // write_doc_part refuses a category with only one of its two values before this runs, so here
    // both are present or both absent.
    case 2:
      if (v.category_name && v.category_gallery) {
        out.append("<").append(prefix).append(":category>");
        append_glossary_val_element(out, prefix, "name", *v.category_name);
        append_glossary_val_element(out, prefix, "gallery", *v.category_gallery);
        out.append("</").append(prefix).append(":category>");
      }
      break;
    case 3: wrap("types", "type", v.types); break;
    case 4: wrap("behaviors", "behavior", v.behaviors); break;
    default:
      if (const auto& value = val_slot(v, slot)) append_glossary_val_element(out, prefix, kDocPartPrSlotNames[slot], *value);
      break;
  }
}

// Rebuilds the element as start tag, slots in schema order, end tag. The unmodelled bytes recorded
// for position k go out just before slot k, so a foreign element that stood between w:name and
// w:style has position 1 and returns to that place.
Result<std::string, xml::OxmlError> rewrite_container(const CT_DocPart& part) {
  const GlossaryPropertyContainer& c = *part.properties.container;
  const DocPartPropertyValues& now = part.properties;
  std::string out = c.start_tag;
  if (c.declare_prefix) {
    // The last '>' is the end of the tag; an earlier one may belong to an attribute value.
    const size_t close = out.rfind('>');
    if (close == std::string::npos) return Err(detail::missing_element("w:docPartPr start tag"));
    out.insert(close, declaration_of(c.prefix));
  }
  // The retained children were written inside the w:docPartPr, so their prefixes are resolved with
  // its own declarations added to those of the entry.
  WordPrefixScope scope;
  {
    xml::Reader r(c.source);
    TAVRO_ASSIGN_OR_RETURN(std::optional<TagAt> tag, first_tag(r, part.word_prefixes));
    if (tag) scope = std::move(tag->scope);
  }
  auto unmodeled_at = [&](size_t position) {
    for (const auto& [at, bytes] : c.unmodeled)
      if (at == position) out.append(bytes);
  };
  for (size_t k = 0; k < kDocPartPrSlots; ++k) {
    unmodeled_at(k);
    // An unchanged slot returns its bytes as captured. If it had no child it still has none.
    if (slot_unchanged(now, part.as_read_properties, k)) {
      if (c.slots[k]) out.append(*c.slots[k]);
      continue;
    }
    // A value set where no child existed gets a generated one at its schema position.
    if (!c.slots[k]) {
      append_fresh_slot(out, now, k, c.prefix);
      continue;
    }
    const std::string& kept = *c.slots[k];
    // Stays empty when the model no longer has a value for the slot, which removes the retained
    // child.
    std::string rewritten;
    if (k == 2) {
      if (now.category_name || now.category_gallery) {
        std::vector<ListItem> items;
        // The order of the two items matters: rewrite_list_container adds a missing name before
        // the gallery because the name comes first here.
        items.push_back({"name", {}, 0, true});
        items.push_back({"gallery", {}, 0, true});
        if (now.category_name) items[0].values.push_back(*now.category_name);
        if (now.category_gallery) items[1].values.push_back(*now.category_gallery);
        TAVRO_ASSIGN_OR_RETURN(rewritten, rewrite_list_container(kept, scope, std::move(items), c.prefix));
      }
    } else if (k == 3 || k == 4) {
      const std::vector<std::string>& tokens = k == 3 ? now.types : now.behaviors;
      if (!tokens.empty()) {
        std::vector<ListItem> items;
        items.push_back({k == 3 ? "type" : "behavior", tokens, 0, false});
        TAVRO_ASSIGN_OR_RETURN(rewritten, rewrite_list_container(kept, scope, std::move(items), c.prefix));
      }
    } else {
      TAVRO_ASSIGN_OR_RETURN(rewritten, rewrite_glossary_val_element(kept, scope, val_slot(now, k), c.prefix));
    }
    out.append(rewritten);
  }
  // Position 7 holds what stood behind the last slot.
  unmodeled_at(kDocPartPrSlots);
  out.append(c.close_tag);
  return out;
}

// Declares w on the element itself, so the result does not depend on what the entry's scope binds.
// With no values set it is an empty pair of tags.
std::string fresh_container(const DocPartPropertyValues& v) {
  std::string out = "<w:docPartPr" + declaration_of("w") + ">";
  for (size_t k = 0; k < kDocPartPrSlots; ++k) append_fresh_slot(out, v, k, "w");
  out.append("</w:docPartPr>");
  return out;
}

// The body's blocks between the retained w:docPartBody tags. The body writer names
// the Word and relationships namespaces w and r; the start tag binds them when the
// entry's scope does not.
Result<std::string, xml::OxmlError> rewrite_body(const CT_DocPart& part) {
  // The body writer produces a complete w:body. Its wrapper is cut off and the content is placed
  // inside the retained start tag, so the attributes of the w:docPartBody survive.
  std::string written;
  xml::Writer w(written);
  TAVRO_TRY(write_body_element(w, part.body));
  TAVRO_TRY(detail::refuse_forbidden_character(w));
  constexpr std::string_view kOpen = "<w:body>", kClose = "</w:body>";
  // The length is tested first so that the two tags cannot overlap and the subtraction below
  // cannot wrap. The opening tag has 8 characters and the closing one 9, so an 18-character result
  // leaves 1 character of content.
  if (written.size() < kOpen.size() + kClose.size() || written.compare(0, kOpen.size(), kOpen) != 0 ||
      written.compare(written.size() - kClose.size(), kClose.size(), kClose) != 0)
    return Err(detail::missing_element("serialized w:body wrapper"));
  xml::Reader r(part.body_xml);
  TAVRO_ASSIGN_OR_RETURN(std::optional<TagAt> tag, first_tag(r, part.word_prefixes));
  if (!tag) return Err(detail::missing_element("root element"));
  std::string open = part.body_xml.substr(tag->start, tag->end - tag->start);
  if (tag->event.is_empty()) {
    // Searched from the end because attribute values, namespace URIs above all, contain slashes as
    // well.
    const size_t slash = open.rfind('/');
    if (slash == std::string::npos) return Err(detail::missing_element("empty root close"));
    open.erase(slash, 1);
  }
  std::string declare;
  bool w_bound = false, r_bound = false;
  for (const NamespaceBinding& b : collect_recorded_bindings(tag->scope)) {
    // Assigned rather than or-ed, so when a prefix is recorded more than once the last record
    // decides.
    if (b.prefix == "w") w_bound = b.namespace_uri == kWordMainNamespace;
    if (b.prefix == "r") r_bound = b.namespace_uri == kRelationshipsNamespace;
  }
  if (!w_bound) declare += declaration_of("w");
  if (!r_bound) {
    declare.append(" xmlns:r=\"");
    xml::append_escaped(declare, kRelationshipsNamespace);
    declare.append("\"");
  }
  open.insert(open.size() - 1, declare);
  std::string out = std::move(open);
  // Copies only what lies between the two wrapper tags.
  out.append(written, kOpen.size(), written.size() - kOpen.size() - kClose.size());
  // Closes with the name as read, which may carry a prefix other than w.
  out.append("</").append(tag->event.name).append(">");
  return out;
}

// The values are spliced in with the plain escaping helpers, which would drop a
// character XML 1.0 forbids; such a value is refused instead.
Result<void, xml::OxmlError> refuse_forbidden_values(const DocPartPropertyValues& v) {
  // Checks every value, not just the changed ones, and runs before any bytes of the entry are
  // built.
  for (const std::optional<std::string>* text : {&v.name, &v.style, &v.category_name, &v.category_gallery,
                                                 &v.description, &v.guid})
    if (*text) TAVRO_TRY(detail::refuse_forbidden_text(**text));
  for (const std::vector<std::string>* list : {&v.types, &v.behaviors})
    for (const std::string& text : *list) TAVRO_TRY(detail::refuse_forbidden_text(text));
  return Ok{};
}

// Works in two coordinate systems: the inner replacements are offsets into the entry's own
// `source`, while the one returned is an offset range in the whole part. Mixing the spans would
// cut at the wrong bytes.
Result<GlossaryReplacement, xml::OxmlError> write_doc_part(const CT_DocPart& part, bool properties_changed,
                                                           bool body_changed) {
  std::vector<GlossaryReplacement> inner;
  if (properties_changed) {
    // A category is written with both values or not at all, so half of one is an error even if a
    // retained w:category exists.
    if (part.properties.category_name.has_value() != part.properties.category_gallery.has_value())
      return Err(detail::missing_element("w:category requires both name and gallery values"));
    if (part.properties.container) {
      TAVRO_ASSIGN_OR_RETURN(std::string bytes, rewrite_container(part));
      inner.push_back({part.properties_span.start, part.properties_span.end, std::move(bytes)});
    } else {
      // An empty range at the start of the body inserts without removing anything. That puts the
      // new w:docPartPr ahead of the w:docPartBody, the order the reader demands.
      inner.push_back({part.body_span.start, part.body_span.start, fresh_container(part.properties)});
    }
  }
  if (body_changed) {
    TAVRO_ASSIGN_OR_RETURN(std::string bytes, rewrite_body(part));
    inner.push_back({part.body_span.start, part.body_span.end, std::move(bytes)});
  }
  TAVRO_ASSIGN_OR_RETURN(std::string bytes, splice_glossary_spans(part.source, std::move(inner)));
  return GlossaryReplacement{part.source_span.start, part.source_span.end, std::move(bytes)};
}

}  // namespace

Result<std::string, xml::OxmlError> splice_glossary_spans(std::string_view source,
                                                          std::vector<GlossaryReplacement> replacements) {
  // Ties on the start are broken by the end, so an insertion precedes a replacement at the same
  // place. New properties at (40, 40) and a body at (40, 90) come out in that order, and both pass
  // the cursor test.
  std::stable_sort(replacements.begin(), replacements.end(), [](const GlossaryReplacement& a, const GlossaryReplacement& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  size_t size = source.size();
  // An upper bound, since replaced bytes are not subtracted; the output is built without
  // reallocation.
  for (const GlossaryReplacement& r : replacements) size += r.bytes.size();
  std::string out;
  out.reserve(size);
  size_t cursor = 0;
  for (const GlossaryReplacement& r : replacements) {
    // Ranges may touch but not overlap: (10, 20) followed by (20, 25) is accepted, while (15, 30)
    // after (10, 20) starts before the cursor and fails.
    if (r.start < cursor || r.end < r.start || r.end > source.size())
      return Err(detail::invalid_value("overlapping or invalid retained glossary source spans"));
    out.append(source.substr(cursor, r.start - cursor)).append(r.bytes);
    cursor = r.end;
  }
  // Copies the rest behind the last replacement. With no replacements this is the whole source,
  // unchanged.
  out.append(source.substr(cursor));
  return out;
}

void write_glossary_val_element(xml::Writer& writer, std::string_view prefix, std::string_view local,
                                std::string_view value) {
  // The element and its attribute share the prefix, so w, name and A give <w:name w:val="A"/>.
  writer.empty(str_cat({prefix, ":", local}), {{str_cat({prefix, ":val"}), value}});
}

Result<std::vector<GlossaryReplacement>, xml::OxmlError> collect_glossary_replacements(
    const std::vector<CT_DocPart>& entries) {
  std::vector<GlossaryReplacement> replacements;
  for (const CT_DocPart& part : entries) {
    // The cast limits the comparison to the modelled values. The retained container is not
    // compared, so an edit made only there does not mark the entry as changed.
    const bool properties_changed =
        static_cast<const DocPartPropertyValues&>(part.properties) != part.as_read_properties;
    const bool body_changed = part.body != part.as_read_body;
    // An untouched entry adds no replacement, and the splice copies its bytes from the source.
    if (!properties_changed && !body_changed) continue;
    // Needed for the properties only; rewrite_body has its own check on the writer.
    if (properties_changed) TAVRO_TRY(refuse_forbidden_values(part.properties));
    TAVRO_ASSIGN_OR_RETURN(GlossaryReplacement r, write_doc_part(part, properties_changed, body_changed));
    replacements.push_back(std::move(r));
  }
  return replacements;
}

// Entries are placed by the spans recorded at reading time, so `source` and the spans must stay as
// read while the values and bodies are edited. The first failing entry ends the write and no
// partial output is returned.
Result<std::string, xml::OxmlError> write_glossary_document_part(const GlossaryDocument& glossary) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<GlossaryReplacement> replacements,
                         collect_glossary_replacements(glossary.doc_parts));
  return splice_glossary_spans(glossary.source, std::move(replacements));
}

}  // namespace tavro::oxml
