// Tested through tests/cpp/oxml/properties/run_properties_writer_test.cpp and
// tests/cpp/oxml/body/run_writer_test.cpp.
#include "oxml/common/detail/body_writing.h"

#include <utility>

#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/detail/written_scope.h"
#include "oxml/common/namespaces.h"
#include "xml/unescape.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/attributes.h"
#include "xml/event.h"
#include "xml/reader.h"

namespace tavro::oxml::detail {

// Writes the small elements and attribute groups that larger writers are assembled from. The
// element writers open a tag, add the modelled attributes, then the kept ones, and close it as
// empty. The attribute functions only add to a tag that is already open, so they must be called
// after begin_tag and before the tag is finished. Kept attributes for a slot are looked up first
// and then go through write_extra_attributes like those held directly by an element.
void write_extra_attributes(xml::Writer& w, const std::vector<ExtraAttribute>& extras) {
  // The output binds the Word namespace to w, so a Word attribute read as "x:val" is written as
  // "w:val"; its source prefix might not be declared here.
  for (const ExtraAttribute& a : extras)
    w.attribute(a.is_word ? "w:" + std::string(xml::local_name(a.name)) : a.name, a.value);
}

void write_slot_extra_attributes(xml::Writer& w, const std::vector<ModelledChildAttributes>& list,
                                 uint8_t slot) {
  if (const std::vector<ExtraAttribute>* extras = find_modelled_child_attributes(list, slot))
    write_extra_attributes(w, *extras);
}

void write_on_off(xml::Writer& w, std::string_view name, const std::optional<bool>& value,
                  const std::vector<ModelledChildAttributes>& extras, uint8_t slot) {
  if (!value) return;
  w.begin_tag(name);
  if (!*value) w.attribute("w:val", "false");
  write_slot_extra_attributes(w, extras, slot);
  w.finish_empty();
}

void write_val_element(xml::Writer& w, std::string_view name, std::string_view value,
                       const std::vector<ModelledChildAttributes>& extras, uint8_t slot) {
  w.begin_tag(name);
  w.attribute("w:val", value);
  write_slot_extra_attributes(w, extras, slot);
  w.finish_empty();
}

void write_shading(xml::Writer& w, const CT_Shd& shd) {
  w.begin_tag("w:shd");
  // w:val is left out only when val_absent is set and val is still "clear". If val has since
  // become "solid", it is written in spite of the flag, so the change is not lost.
  if (!shd.val_absent || shd.val != "clear") w.attribute("w:val", shd.val);
  if (shd.color) w.attribute("w:color", *shd.color);
  if (shd.fill) w.attribute("w:fill", *shd.fill);
  write_extra_attributes(w, shd.extra_attributes);
  w.finish_empty();
}

void write_border_edge(xml::Writer& w, std::string_view name, const std::optional<CT_BorderEdge>& edge) {
  if (!edge) return;
  w.begin_tag(name);
  write_border_edge_attributes(*edge, w);
  w.finish_empty();
}

Result<void, xml::OxmlError> append_source_copy_attributes(xml::Writer& w, const std::vector<std::string>& fragments,
                                                           const std::vector<RetainedChildPosition>& positions,
                                                           uint8_t slot) {
  // Positions and fragments are matched by index, and the walk stops at the end of the shorter
  // list.
  for (size_t i = 0; i < positions.size() && i < fragments.size(); ++i) {
    if (positions[i].slot != slot || (positions[i].key & kLiveCopyBit) == 0) continue;
    xml::Reader reader(fragments[i]);
    for (;;) {
      auto ev = reader.next();
      if (!ev) return Err(xml::OxmlError::xml(std::move(ev).error()));
      if (ev->is_eof()) return Ok{};
      if (!ev->is_tag()) continue;
      // The fragment is read apart from its document, so w may have no declaration in it. The
      // scope starts with w as a Word prefix, and the tag's own declarations can still rebind it.
      TAVRO_ASSIGN_OR_RETURN(WordPrefixScope scope, extend_namespace_scope(ev->content, WordPrefixScope{"w"}));
      // Returns after the first tag of the first matching copy; nested tags and later copies for
      // the slot are not read.
      return detail::for_each_attribute(ev->raw_attributes(), [&](const xml::Attribute& attr) -> AttributeStep {
        // The modelled element supplies its own w:val, and a second one would repeat the name. An
        // unprefixed val belongs to no namespace and is therefore copied.
        if (is_word_qname(attr.name, "val", scope) && attr.name.find(':') != std::string_view::npos) return Ok{};
        // References resolved, bytes otherwise as read: a value the reader took is
        // not refused here, or the document could not be saved.
        auto value = xml::unescape(attr.value);
        if (!value) return Err(xml::OxmlError::xml(std::move(value).error()));
        w.attribute(attr.name, *value);
        return Ok{};
      });
    }
  }
  return Ok{};
}

Result<void, xml::OxmlError> write_retained_fragment(xml::Writer& w, std::string_view fragment,
                                                     const std::optional<std::string>& word_namespace) {
  if (!word_namespace) {
    w.append_raw(fragment);
    return Ok{};
  }
  TAVRO_ASSIGN_OR_RETURN(std::string completed,
                         complete_fragment(std::string(fragment), {NamespaceBinding{"w", *word_namespace}}));
  w.append_raw(completed);
  return Ok{};
}

void begin_word_part_root(xml::Writer& w, std::string_view root) {
  w.declaration();
  w.begin_tag(root);
  // Callers that add kept root attributes must leave out xmlns:w and xmlns:r, or the tag would
  // carry the same name twice.
  w.attribute("xmlns:w", kWordMainNamespace);
  w.attribute("xmlns:r", kRelationshipsNamespace);
}

}  // namespace tavro::oxml::detail
