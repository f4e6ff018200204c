// Tested by tests/cpp/oxml/glossary/glossary_test.cpp.
//
// Two levels of reading. The structural pass walks the part with a stack of open
// elements (explicit, so hostile nesting costs no native stack) and captures each
// w:docPart with its span; each entry is then read from its own copy, which fixes the
// spans of its w:docPartPr and w:docPartBody, and those two are read from their own
// copies in turn.
#include "oxml/glossary/glossary.h"

#include <array>

#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/property_reading.h"
#include "oxml/glossary/glossary_gate.h"
#include "oxml/properties/numbering_reference.h"
#include "xml/capture.h"
#include "xml/reader.h"
#include "xml/writer.h"

namespace tavro::oxml {
namespace {


// The local name of a Word element: one colon at most, its prefix (or, unprefixed,
// the default namespace) bound to the main namespace in `scope`.
std::optional<std::string_view> word_local_name(std::string_view qname, const WordPrefixScope& scope) {
  const size_t colon = qname.find(':');
  // A second colon, as in "w:a:b", is no valid qualified name, so it is refused before the prefix
  // is looked up.
  if (colon != std::string_view::npos && qname.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
  const std::string_view local = colon == std::string_view::npos ? qname : qname.substr(colon + 1);
  if (!is_word_qname(qname, local, scope)) return std::nullopt;
  return local;
}

// The Word val of a tag; none when absent or given twice.
Result<std::optional<std::string>, xml::OxmlError> read_glossary_val_attribute(std::string_view tag,
                                                                              const WordPrefixScope& scope) {
  return read_val_attribute_in_scope(tag, scope);
}

// The val of the first tag of a captured child, with that tag's scope.
Result<std::optional<std::string>, xml::OxmlError> child_val(std::string_view captured, const WordPrefixScope& scope) {
  xml::Reader r(captured);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    // A capture without a tag reads the same as a tag without a val.
    if (ev.is_eof()) return std::optional<std::string>();
    if (!ev.is_tag()) continue;
    // The child may declare the Word prefix on its own tag, so its declarations must be in scope
    // before the attribute is looked up.
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope inner, extend_namespace_scope(ev.content, scope));
    return read_glossary_val_attribute(ev.content, inner);
  }
}

// Calls `take(local, tag, scope)` for every direct child tag of a captured element.
template <typename Take>
Result<void, xml::OxmlError> for_each_direct_child(std::string_view captured, const WordPrefixScope& scope, Take take) {
  xml::Reader r(captured);
  WordPrefixScope root;
  bool in_root = false;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) return Ok{};
    if (!ev.is_tag()) continue;
    // The first tag is the captured element itself. It supplies the scope for its children and is
    // not passed to `take`; if it is an empty tag there are no children to visit.
    if (!in_root) {
      if (ev.is_empty()) return Ok{};
      TAVRO_ASSIGN_OR_RETURN(root, extend_namespace_scope(ev.content, scope));
      in_root = true;
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope inner, extend_namespace_scope(ev.content, root));
    // A child outside the Word namespace is passed too, with no local name, so `take` has to
    // compare `local` before it uses the tag.
    TAVRO_TRY(take(word_local_name(ev.name, inner), ev.content, inner));
    // Jumps over the child's subtree. Otherwise its descendants would be reported as direct
    // children.
    if (ev.is_start()) TAVRO_TRY(xml::skip_element(r, ev.name));
  }
}

// Stores one modelled child; false when it cannot be read as one and stays unmodelled.
Result<bool, xml::OxmlError> read_doc_part_property(size_t slot, std::string_view captured,
                                                    const WordPrefixScope& scope, DocPartPropertyValues& p) {
  // Slots 0, 1, 5 and 6 carry a single val. Slot 2 is a name and gallery pair, and slots 3 and 4
  // are lists of types and behaviors.
  if (slot == 0 || slot == 1 || slot == 5 || slot == 6) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, child_val(captured, scope));
    if (!val) return false;
    (slot == 0 ? p.name : slot == 1 ? p.style : slot == 5 ? p.description : p.guid) = std::move(val);
    return true;
  }
  bool usable = true;
  if (slot == 2) {
    std::optional<std::string> name, gallery;
    TAVRO_TRY(for_each_direct_child(captured, scope, [&](std::optional<std::string_view> local, std::string_view tag,
                                                         const WordPrefixScope& inner) -> Result<void, xml::OxmlError> {
      if (local != "name" && local != "gallery") return Ok{};
      auto& field = local == "name" ? name : gallery;
      // Needs one name followed by one gallery. With the gallery first, `gallery` is already set
      // when the name arrives, and the category is marked unusable.
      if (field || (local == "name" && gallery)) usable = false;  // repeated, or out of order
      TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_glossary_val_attribute(tag, inner));
      if (!val) usable = false;
      field = std::move(val);
      return Ok{};
    }));
    // The fields of `p` are assigned after this check, so a rejected category leaves no half-read
    // values behind.
    if (!usable || !name || !gallery) return false;
    p.category_name = std::move(name);
    p.category_gallery = std::move(gallery);
    return true;
  }
  const std::string_view item = slot == 3 ? "type" : "behavior";
  std::vector<std::string> tokens;
  TAVRO_TRY(for_each_direct_child(captured, scope, [&](std::optional<std::string_view> local, std::string_view tag,
                                                       const WordPrefixScope& inner) -> Result<void, xml::OxmlError> {
    // Other children are passed over here without making the list unusable; they remain in the raw
    // text that the caller stores for the slot.
    if (local != item) return Ok{};
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_glossary_val_attribute(tag, inner));
    if (!val) {
      // One item without a val rejects the complete list, since typing the remaining ones would
      // silently lose that item.
      usable = false;
    } else {
      tokens.push_back(std::move(*val));
    }
    return Ok{};
  }));
  if (!usable || tokens.empty()) return false;
  (slot == 3 ? p.types : p.behaviors) = std::move(tokens);
  return true;
}

// Splits a captured w:docPartPr into typed values in `props`, the raw text of each typed child in
// its slot, and unmodelled pieces tagged with the slot before which they stood. It also records
// the tags and a Word prefix for the container.
Result<void, xml::OxmlError> read_property_container(std::string_view captured, const WordPrefixScope& entry_scope,
                                                     CT_DocPartPr& props) {
  GlossaryPropertyContainer c;
  c.source = std::string(captured);
  xml::Reader r(captured);
  size_t next_slot = 0;
  std::array<bool, kDocPartPrSlots> read{};
  bool in_root = false;
  WordPrefixScope scope;
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) break;
    if (!in_root) {
      if (!ev.is_tag()) continue;
      in_root = true;
      TAVRO_ASSIGN_OR_RETURN(scope, extend_namespace_scope(ev.content, entry_scope));
      // The start tag is stored in its open form even when the container was an empty tag, so it
      // always pairs with close_tag.
      c.start_tag.append("<").append(ev.content).append(">");
      c.close_tag.append("</").append(ev.name).append(">");
      for (const std::string& e : scope)
        if (!is_binding_record(e)) c.word_prefixes.push_back(e);
      // Takes the first non-empty Word prefix. The default namespace does not apply to attributes,
      // so an empty prefix could not qualify a val.
      for (const std::string& e : c.word_prefixes)
        if (!e.empty()) {
          c.prefix = e;
          break;
        }
      if (c.prefix.empty()) {
        TAVRO_ASSIGN_OR_RETURN(std::vector<NamespaceBinding> own, collect_tag_namespace_declarations(ev.content));
        c.declare_prefix = true;
        // Tries w, w1, w2 and so on until one is not declared on this tag, since a tag may not
        // declare a prefix twice. If the tag declares w and w1, the result is w2. The loop ends
        // because the tag has finitely many declarations.
        for (size_t n = 0; c.prefix.empty(); ++n) {
          std::string candidate = "w";
          if (n > 0) candidate.append(std::to_string(n));
          bool taken = false;
          for (const NamespaceBinding& b : own) taken = taken || b.prefix == candidate;
          if (!taken) c.prefix = std::move(candidate);
        }
      }
      // An empty container is still stored below, with its tags and prefix but no slots.
      if (ev.is_empty()) break;
      continue;
    }
    if (ev.is_end()) break;  // children are captured whole: this is the container's end
    if (!ev.is_tag()) {
      std::string bytes = xml::event_bytes(ev);
      // Text and comments between children are kept at the current slot but do not set
      // has_unmodeled, which marks child elements alone.
      if (!bytes.empty()) c.unmodeled.emplace_back(next_slot, std::move(bytes));
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope inner, extend_namespace_scope(ev.content, scope));
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element(r, ev));
    std::optional<size_t> slot = classify_doc_part_property(ev.name, inner);
    bool modelled = false;
    // A repeated or out-of-order child is kept, not typed; so is one that does not read.
    if (slot && !read[*slot] && *slot >= next_slot) {
      // Passes the container's scope and not `inner`, because the readers apply the child's own
      // declarations themselves.
      TAVRO_ASSIGN_OR_RETURN(modelled, read_doc_part_property(*slot, raw, scope, props));
    }
    if (modelled) {
      read[*slot] = true;
      c.slots[*slot] = std::move(raw);
      // Moves past the slot just filled, which enforces schema order. After slot 3 next_slot is 4,
      // so a later style (slot 1) is kept as an unmodelled piece at position 4.
      next_slot = *slot + 1;
    } else {
      c.has_unmodeled = true;
      c.unmodeled.emplace_back(next_slot, std::move(raw));
    }
  }
  props.container = std::move(c);
  return Ok{};
}

Result<CT_Body, xml::OxmlError> read_entry_body(std::string_view body_xml, const WordPrefixScope& entry_scope) {
  xml::Reader r(body_xml);
  for (;;) {
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) return Err(detail::missing_element("w:docPartBody"));
    if (!ev.is_tag()) continue;
    // An empty tag has no end event for the block reader to stop at, so it returns an empty body
    // directly.
    if (ev.is_empty()) return CT_Body{};
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, entry_scope));
    // The reader stands just past the start tag here, and the block reader continues from that
    // point up to the end of docPartBody.
    return read_body_blocks(r, scope, collect_recorded_bindings(entry_scope), "docPartBody");
  }
}

// Reads one entry from its own copy. `start` and `end` are offsets in the whole part, whereas
// properties_span and body_span are offsets in part.source; the two must not be mixed.
Result<CT_DocPart, xml::OxmlError> read_doc_part(std::string source, const WordPrefixScope& parent, size_t start,
                                                 size_t end) {
  CT_DocPart part;
  part.source = std::move(source);
  part.source_span = {start, end};
  // The reader views part.source, so that string must not change while the loop runs. The spans
  // are plain offsets and stay valid when the entry is moved later.
  xml::Reader r(part.source);
  bool in_root = false, has_body = false;
  WordPrefixScope scope;
  std::string properties_xml;
  for (;;) {
    // Taken before the event is read, so that a span begins at the opening bracket of its tag.
    const size_t at = r.offset();
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(r));
    if (ev.is_eof()) break;
    if (!ev.is_tag()) continue;
    if (!in_root) {
      in_root = true;
      TAVRO_ASSIGN_OR_RETURN(scope, extend_namespace_scope(ev.content, parent));
      if (ev.is_empty()) break;
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(WordPrefixScope inner, extend_namespace_scope(ev.content, scope));
    const std::optional<std::string_view> local = word_local_name(ev.name, inner);
    if (local != "docPartPr" && local != "docPartBody") {
      // Other children are skipped whole, so a docPartBody nested in one of them is not taken for
      // the entry's own. Their text survives in part.source.
      if (ev.is_start()) TAVRO_TRY(xml::skip_element(r, ev.name));
      continue;
    }
    TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element(r, ev));
    const GlossarySpan span{at, r.offset()};
    if (local == "docPartPr") {
      if (part.has_properties) return Err(detail::invalid_value("multiple direct w:docPartPr children"));
      // The schema puts the properties first. This check and the two for repeats make the entry
      // fail, unlike an odd child inside w:docPartPr, which is merely kept.
      if (has_body) return Err(detail::invalid_value("w:docPartPr must precede w:docPartBody"));
      part.has_properties = true;
      part.properties_span = span;
      properties_xml = std::move(raw);
    } else {
      if (has_body) return Err(detail::invalid_value("multiple direct w:docPartBody children"));
      has_body = true;
      part.body_span = span;
      part.body_xml = std::move(raw);
    }
  }
  // Checked before the captured pieces are read, so a missing body is reported ahead of errors
  // inside the properties.
  if (!has_body) return Err(detail::missing_element("w:docPartBody"));
  part.word_prefixes = scope;
  if (part.has_properties) TAVRO_TRY(read_property_container(properties_xml, scope, part.properties));
  TAVRO_ASSIGN_OR_RETURN(part.body, read_entry_body(part.body_xml, scope));
  // Copies of the values as read, to compare with after an edit. The cast copies the value fields
  // and leaves out the container with its raw text.
  part.as_read_properties = static_cast<const DocPartPropertyValues&>(part.properties);
  part.as_read_body = part.body;
  return part;
}

// One open element of the structural pass. Each holds its own scope, so popping it at the end tag
// restores the bindings of its parent.
struct OpenElement {
  std::optional<std::string_view> local;  // Word local name, if any
  WordPrefixScope scope;
};

// Directly in the root, or directly in the root's w:docParts.
bool is_glossary_container_position(const std::vector<OpenElement>& open) {
  if (open.empty() || open[0].local != "glossaryDocument") return false;
  return open.size() == 1 || (open.size() == 2 && open[1].local == "docParts");
}

}  // namespace

// The returned slot is the index of the local name in kDocPartPrSlotNames, so the order of that
// table fixes the slot numbers used when reading properties.
std::optional<size_t> classify_doc_part_property(std::string_view qname, const WordPrefixScope& scope) {
  const std::optional<std::string_view> local = word_local_name(qname, scope);
  if (!local) return std::nullopt;
  for (size_t i = 0; i < kDocPartPrSlotNames.size(); ++i)
    if (kDocPartPrSlotNames[i] == *local) return i;
  return std::nullopt;
}

// Runs the gate first, then a single structural pass. Entries are captured and read on the way,
// and the source is copied once the end of input confirms that the structure is complete.
Result<GlossaryDocument, xml::OxmlError> read_glossary_document_part(std::string_view bytes) {
  TAVRO_TRY(check_glossary_xml(bytes));
  GlossaryDocument out;
  xml::Reader reader(bytes);
  std::vector<OpenElement> open;
  bool root_seen = false, root_closed = false, container_seen = false, first = true;
  // `first` is cleared in the loop header so that the `continue` after an entry clears it too.
  for (;; first = false) {
    const size_t at = reader.offset();
    TAVRO_ASSIGN_OR_RETURN(xml::Event ev, detail::next_event(reader));
    // Computed before the switch changes the stack, so it describes the element that holds this
    // event.
    const bool restricted = open.empty() || is_glossary_container_position(open);
    switch (ev.kind) {
      case xml::EventKind::Eof:
        // One check covers several failures: no root, input ending inside the root, no w:docParts,
        // and a w:docParts without entries. An empty list is an error, not an empty glossary.
        if (!root_seen || !root_closed || !container_seen || out.doc_parts.empty())
          return Err(detail::missing_element("w:glossaryDocument root with one direct w:docParts"));
        out.source = std::string(bytes);
        return out;
      case xml::EventKind::Start:
      case xml::EventKind::Empty: {
        if (root_closed) return Err(detail::invalid_value("multiple top-level glossary roots"));
        if (!root_seen && ev.is_empty()) return Err(detail::missing_element("nonempty w:glossaryDocument root"));
        // Mixing a temporary with an element's scope makes the conditional yield a copy, whose
        // life the reference extends. It therefore stays valid when `open` grows below.
        const WordPrefixScope& parent = open.empty() ? WordPrefixScope{} : open.back().scope;
        TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev.content, parent));
        const std::optional<std::string_view> local = word_local_name(ev.name, scope);
        if (!root_seen) {
          if (local != "glossaryDocument") return Err(detail::missing_element("w:glossaryDocument root"));
          root_seen = true;
        } else if (open.size() == 1 && local == "docParts") {
          // Counts containers directly in the root. A docParts deeper down does not reach this
          // branch and is walked like any other element.
          if (container_seen) return Err(detail::invalid_value("multiple direct w:docParts containers"));
          container_seen = true;
        } else if (open.size() == 2 && open[1].local == "docParts" && local == "docPart") {
          // Capturing consumes the entry up to its end tag, so a docPart in this place is not
          // pushed on the stack. The reader's offset afterwards is the end of its span.
          TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element(reader, ev));
          TAVRO_ASSIGN_OR_RETURN(CT_DocPart part, read_doc_part(std::move(raw), parent, at, reader.offset()));
          out.doc_parts.push_back(std::move(part));
          continue;
        }
        // An empty tag brings no end event, so pushing it would leave the stack one level too
        // deep.
        if (ev.is_start()) open.push_back({local, std::move(scope)});
        break;
      }
      case xml::EventKind::End:
        if (!open.empty()) open.pop_back();
        // Once the stack is empty again the root is closed, and a further top-level element is
        // refused.
        if (open.empty() && root_seen) root_closed = true;
        break;
      case xml::EventKind::Text:
      case xml::EventKind::CData:
      case xml::EventKind::Reference:
        TAVRO_TRY(check_glossary_character_content(ev, restricted, open.empty()));
        break;
      case xml::EventKind::Decl:
        // A declaration is accepted as the very first event, so even a comment or text before it
        // makes it misplaced.
        if (!first) return Err(detail::invalid_value("misplaced or duplicate glossary XML declaration"));
        break;
      case xml::EventKind::DocType:
        return Err(detail::invalid_value("glossary XML cannot contain a document type"));
      case xml::EventKind::Comment:
      case xml::EventKind::Pi:
        break;
    }
  }
}

}  // namespace tavro::oxml
