// Tested by tests/cpp/oxml/content_control/content_control_writer_test.cpp.
//
// Nested controls are written by recursion: their depth is bounded by the reader
// (kMaxContentControlDepth), and a model built in memory nests only as deep as its
// builder made it.
#include "oxml/content_control/content_control_writer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <variant>

#include "core/overloaded.h"
#include "oxml/body/paragraph_writer.h"
#include "oxml/body/run_writer.h"
#include "oxml/table/table_writer.h"

namespace tavro::oxml {
namespace {

// The source copy when the value is what was read, else the modelled element.
void write_val_child(xml::Writer& writer, std::string_view name, const std::string& value,
                     const std::optional<SdtPrChildSource>& source) {
  // The source bytes stay in the model after an edit, so this comparison is what keeps stale bytes
  // out. An alias read as "Name" and then set to "Title" no longer equals its source value and is
  // written anew.
  if (source && source->value == value) {
    writer.append_raw(source->xml);
    return;
  }
  writer.empty(name, {{"w:val", value}});
}

// The type is told by the element's own name, not by a w:val, so the local name is what gets
// compared. A changed type is written as a bare element: nothing the source element held is
// carried over.
void write_type(xml::Writer& writer, SdtControlType type, const std::optional<SdtPrChildSource>& source) {
  if (source && source->value == sdt_control_type_local_name(type)) {
    writer.append_raw(source->xml);
    return;
  }
  writer.empty(sdt_control_type_element(type));
}

}  // namespace

// An absent optional writes no attribute, while one that holds an empty string still writes an
// empty attribute. Attributes must go between begin_tag and finish_empty, while the tag is open.
void write_data_binding(xml::Writer& writer, const CT_DataBinding& binding) {
  writer.begin_tag("w:dataBinding");
  if (binding.prefix_mappings) writer.attribute("w:prefixMappings", *binding.prefix_mappings);
  if (binding.xpath) writer.attribute("w:xpath", *binding.xpath);
  if (binding.store_item_id) writer.attribute("w:storeItemID", *binding.store_item_id);
  writer.attributes(binding.extra_attributes);
  writer.finish_empty();
}

// Replays the slots, then calls the five lambdas again to append what had no slot. With the slots
// Tag, Raw and an alias set later, the output is the tag, the raw child, then the alias.
void write_content_control_properties(xml::Writer& writer, const CT_SdtPr& p) {
  writer.begin_tag("w:sdtPr");
  writer.attributes(p.extra_attributes);
  writer.finish_start();
  // Each flag is set at the first call even when the value is absent, so a repeated slot adds no
  // second element.
  bool alias = false, tag = false, id = false, type = false, binding = false;  // written
  const auto write_alias = [&] {
    if (!alias && p.alias) write_val_child(writer, "w:alias", *p.alias, p.alias_source);
    alias = true;
  };
  const auto write_tag = [&] {
    if (!tag && p.tag) write_val_child(writer, "w:tag", *p.tag, p.tag_source);
    tag = true;
  };
  const auto write_id = [&] {
    // The number is compared as decimal text, in the form std::to_string gives it.
    if (!id && p.id) write_val_child(writer, "w:id", std::to_string(*p.id), p.id_source);
    id = true;
  };
  const auto write_control_type = [&] {
    if (!type && p.control_type) write_type(writer, *p.control_type, p.type_source);
    type = true;
  };
  const auto write_binding = [&] {
    if (!binding && p.data_binding) write_data_binding(writer, *p.data_binding);
    binding = true;
  };
  for (const SdtPrSlot& slot : p.slots) {
    switch (slot.kind) {
      case SdtPrSlot::Kind::Alias: write_alias(); break;
      case SdtPrSlot::Kind::Tag: write_tag(); break;
      case SdtPrSlot::Kind::Id: write_id(); break;
      case SdtPrSlot::Kind::Type: write_control_type(); break;
      case SdtPrSlot::Kind::DataBinding: write_binding(); break;
      // Raw children have no flag: each slot carries its own bytes and is written where it stands.
      case SdtPrSlot::Kind::Raw: writer.append_raw(slot.raw); break;
    }
  }
  // These calls do nothing for a property the loop has already handled. Their order is the order
  // in which properties without a slot appear.
  write_alias();
  write_tag();
  write_id();
  write_control_type();
  write_binding();
  writer.end("w:sdtPr");
}

// The element is written even when there are no items. A failing item returns at once, before the
// end tag, so the output is then incomplete.
Result<void, xml::OxmlError> write_content_control_content(xml::Writer& writer, const CT_Sdt& sdt) {
  writer.begin_tag("w:sdtContent");
  writer.attributes(sdt.content_attributes);
  writer.finish_start();
  for (size_t i = 0; i < sdt.content.size(); ++i) {
    // One overload per alternative and no catch-all: a new kind of item fails to compile
    // here rather than being dropped.
    TAVRO_TRY(std::visit(
        Overloaded{
            [&](const CT_P& p) { return write_paragraph(writer, p, std::nullopt); },
            [&](const CT_Tbl& t) { return write_table(writer, t); },
            [&](const CT_Row& r) { return write_table_row(writer, r); },
            [&](const CT_Tc& c) { return write_table_cell(writer, c); },
            [&](const CT_R& r) -> Result<void, xml::OxmlError> {
              // Both index and value must match. If an insertion moves a run from index 2 to 3,
              // its source no longer applies and the run is written from the model.
              for (const InlineRunSource& source : sdt.inline_run_sources) {
                if (source.content_index != i || !(source.original == r)) continue;
                writer.append_raw(source.raw_xml);
                return Ok{};
              }
              return write_run(writer, r, std::nullopt);
            },
            [&](const Box<CT_Sdt>& nested) { return write_content_control(writer, *nested); },
            [&](const RawXml& raw) -> Result<void, xml::OxmlError> {
              writer.append_raw(raw.xml);
              return Ok{};
            },
        },
        sdt.content[i]));
  }
  writer.end("w:sdtContent");
  return Ok{};
}

// Calls write_content_control_content, which calls back here for a nested control.
Result<void, xml::OxmlError> write_content_control(xml::Writer& writer, const CT_Sdt& sdt) {
  writer.begin_tag("w:sdt");
  writer.attributes(sdt.extra_attributes);
  writer.finish_start();
  bool properties = false, content = false;  // written
  // Checked before the loop because properties without a slot must still precede the content;
  // appending them afterwards would put them behind it.
  const bool placed = std::any_of(sdt.slots.begin(), sdt.slots.end(),
                                  [](const SdtSlot& s) { return s.kind == SdtSlot::Kind::Properties; });
  if (!placed && sdt.properties) {
    write_content_control_properties(writer, *sdt.properties);
    properties = true;
  }
  for (const SdtSlot& slot : sdt.slots) {
    switch (slot.kind) {
      case SdtSlot::Kind::Properties:
        if (!properties && sdt.properties) write_content_control_properties(writer, *sdt.properties);
        properties = true;
        break;
      case SdtSlot::Kind::Content:
        // A recorded slot writes w:sdtContent even with no items, so an empty element survives a
        // round trip. A second content slot is ignored.
        if (!content) TAVRO_TRY(write_content_control_content(writer, sdt));
        content = true;
        break;
      case SdtSlot::Kind::Raw:
        writer.append_raw(slot.raw);
        break;
    }
  }
  // Without a slot, the element is added only when there are items to hold.
  if (!content && !sdt.content.empty()) TAVRO_TRY(write_content_control_content(writer, sdt));
  writer.end("w:sdt");
  return Ok{};
}

}  // namespace tavro::oxml
