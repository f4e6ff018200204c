// Tested by tests/cpp/oxml/drawing/drawing_test.cpp.
#include "oxml/drawing/run_drawing.h"
#include "oxml/common/namespaces.h"

#include "oxml/drawing/drawing.h"
#include "xml/capture.h"

namespace tavro::oxml {
namespace {


// Sorts out the children of a run that carry graphics. A w:drawing is parsed into a content item
// and raises the modelled count; alternate content and w:pict are captured whole, with a position
// taken from that count. Any other child is refused before the reader moves, so the caller can
// still handle it.
bool is_markup_compatibility(std::string_view qname, const WordPrefixScope& scope) {
  const std::string_view prefix = xml::name_prefix(qname);
  // The scope's first record of the prefix, read in place: no copy of every record.
  for (const std::string& entry : scope) {
    const std::optional<BindingRecordParts> record = split_binding_record(entry);
    // The first record of the prefix decides, even when its namespace is another one.
    if (record && record->prefix == prefix) return record->uri == kMarkupCompatibilityNamespace;
  }
  return false;
}

}  // namespace

Result<bool, xml::OxmlError> read_run_drawing_child(xml::Reader& reader, const xml::Event& start,
                                                    const WordPrefixScope& child_scope,
                                                    const WordPrefixScope& run_scope, CT_R& run, uint64_t& modelled) {
  if (is_word_qname(start.name, "drawing", child_scope)) {
    TAVRO_ASSIGN_OR_RETURN(CT_Drawing d, read_drawing(reader, child_scope));
    run.content.push_back(Drawing{Box<CT_Drawing>(std::move(d))});
    ++modelled;
    return true;
  }
  const bool alternate = xml::local_name(start.name) == "AlternateContent" &&
                         is_markup_compatibility(start.name, child_scope);
  const bool pict = is_word_qname(start.name, "pict", child_scope);
  if (!alternate && !pict) return false;
  TAVRO_ASSIGN_OR_RETURN(std::string raw, xml::capture_element_as_raw_xml(reader, start));
  uint64_t position = modelled;
  if (alternate) {
    // The parsed drawing is an addition: the raw fragment is retained below whether or not this
    // read gives one.
    if (std::optional<CT_Drawing> d = read_alternate_content_drawing(raw, child_scope))
      run.alt_drawings.push_back(std::move(*d));
  } else if (is_horizontal_rule_pict(raw, run_scope)) {
    // The flag shares the integer with the position, so a reader of positions must mask this bit
    // off to get the count.
    position |= kHorizontalRuleBit;
  }
  // The two vectors run in parallel, so each fragment needs its position pushed with it.
  run.extra_xml.push_back(std::move(raw));
  run.extra_xml_positions.push_back(position);
  return true;
}

}  // namespace tavro::oxml
