// Tested by tests/cpp/oxml/table/table_properties_test.cpp.
//
// One pull loop over the children of w:tblPr. Each child gets its slot from the running
// slot (table_property_child.h); a child that no rule takes is kept with that slot. Of
// several w:tblPrChange only the last readable one is modelled: when a later one reads,
// the earlier model goes back into `revision_xml` at the index it had when it was read,
// so `revision_xml` stays in document order.
#include "oxml/table/table_properties.h"

#include <utility>

#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/table/detail/table_property_scheme.h"
#include "oxml/common/property_reading.h"
#include "oxml/properties/detail/property_fragment.h"
#include "oxml/table/table_attribute_reading.h"
#include "xml/attributes.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

// Fills one CT_TblPr from the child events of a w:tblPr. run() gives each child its slot, then
// hands it to empty_child() or start_child() by the form of its tag. Those two store a modelled
// value, pass a w:tblPrChange to change(), or keep the whole child as a fragment. The running slot
// and the change index start at 0 and carry over from child to child, so an object serves for one
// run over one fresh record.
class TablePropertiesReader {
 public:
  TablePropertiesReader(xml::Reader& reader, const WordPrefixScope& scope,
                        const std::vector<NamespaceBinding>& bindings, CT_TblPr& rec)
      : reader_(reader), scope_(scope), bindings_(bindings), rec_(rec) {}

  Result<void, xml::OxmlError> run() {
    TAVRO_TRY(detail::walk_children(reader_, detail::any_end_tag, detail::extended_scope_of(scope_),
                                    [&](const xml::Event& ev, const WordPrefixScope& child) {
                                      // Every child is classified, modelled or not, because the
                                      // modelled ones move the running slot too. After w:tblW
                                      // (slot 6) the running slot is 7, so an unknown child that
                                      // follows is kept with slot 7 and is written back just
                                      // before w:jc.
                                      const ChildSlot c = classify_table_property_child(ev.name, running_, child);
                                      running_ = c.running;
                                      // The form of the tag decides what can be modelled: borders
                                      // and cell margins only from a start tag, the other
                                      // properties only from an empty one. A w:jc with separate
                                      // start and end tags is therefore kept whole at slot 7 and
                                      // leaves `jc` unset.
                                      return ev.is_empty() ? empty_child(ev, child, c.slot)
                                                           : start_child(ev, child, c.slot);
                                    }));
    return Ok{};
  }

 private:
  void retain(std::string fragment, size_t slot) { rec_.extra_xml.push_back({slot, std::move(fragment)}); }

  // Keeps the attributes of a modelled child that no field holds, `named` being those that have
  // one. They are filed by slot, which is how the writer finds them again; the slots here end at
  // 18, so the narrowing to uint8_t loses nothing.
  Result<void, xml::OxmlError> keep_extras(std::string_view tag, const WordPrefixScope& child, size_t slot,
                                           std::initializer_list<std::string_view> named) {
    TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, collect_extra_attributes(tag, child, bindings_, named));
    merge_modelled_child_attributes(rec_.extra_attributes, static_cast<uint8_t>(slot), extra);
    return Ok{};
  }

  // A w:tblPrChange: the last one that reads is the model.
  void change(std::string fragment) {
    // The fragment is only moved from after this attempt, so one that does not read is stored
    // unchanged.
    auto r = read_revision_element(fragment, scope_, true);
    if (!r) {
      rec_.revision_xml.push_back(std::move(fragment));
      return;
    }
    // With a readable A, an unreadable B and a readable C, A is the model with index 0 and B goes
    // into the list. When C reads, A is inserted at 0, which gives A, B, and C becomes the model
    // with index 2.
    if (rec_.change) {
      insert_retained_fragment(rec_.revision_xml, change_index_, take_read_value(std::move(*rec_.change)));
    }
    rec_.change = std::move(r).value();
    // Taken after the insertion above, so that the index counts the model that has just gone back
    // into the list.
    change_index_ = rec_.revision_xml.size();
  }

  Result<void, xml::OxmlError> start_child(const xml::Event& ev, const WordPrefixScope& child, size_t slot) {
    const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, child); };
    // emplace() discards the set of an earlier w:tblBorders, so a repeated element replaces it
    // whole and no edges are merged.
    if (is("tblBorders")) {
      // An error ends the whole read, so the half-read set in place is never seen.
      TAVRO_TRY(detail::read_border_set_into(reader_, ev.content, scope_, child, bindings_, rec_.borders.emplace()));
      return Ok{};
    }
    if (is("tblCellMar")) {
      TAVRO_ASSIGN_OR_RETURN(rec_.cell_margin, detail::read_margin_set(reader_, ev.content, scope_, child, bindings_));
      return Ok{};
    }
    const bool word_change = is("tblPrChange");
    // A tblPrChange under another prefix is never modelled, but it joins the revision list and not
    // `extra_xml`, so its slot goes unused.
    const bool foreign_change = !word_change && xml::local_name(ev.name) == "tblPrChange";
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::capture_completed(reader_, ev, bindings_));
    if (word_change) {
      change(std::move(fragment));
    } else if (foreign_change) {
      rec_.revision_xml.push_back(std::move(fragment));
    } else {
      retain(std::move(fragment), slot);
    }
    return Ok{};
  }

  // Works from the tag text alone and does not touch the reader, since an empty element has no
  // content to consume.
  Result<void, xml::OxmlError> empty_child(const xml::Event& ev, const WordPrefixScope& child, size_t slot) {
    const std::string_view tag = ev.content;
    const auto is = [&](std::string_view local) { return is_word_qname(ev.name, local, child); };
    if (is("tblStyle")) {
      TAVRO_ASSIGN_OR_RETURN(rec_.style_id, read_word_val_attribute(tag, child));
      return keep_extras(tag, child, slot, {"val"});
    }
    // No keep_extras() here: a CT_TblWidth carries its own extra attributes, as does the
    // CT_TblLook read below. Filing them by slot as well would keep them twice.
    if (is("tblW") || is("tblInd")) {
      TAVRO_ASSIGN_OR_RETURN(CT_TblWidth w, read_table_width(tag, child, bindings_));
      (is("tblW") ? rec_.width : rec_.indent) = std::move(w);
      return Ok{};
    }
    if (is("jc")) {
      TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_word_val_attribute(tag, child));
      // Splits the value between `jc` and `jc_token`, the token holding a spelling that writing
      // `jc` would not give back.
      detail::apply_jc_value(std::move(val), rec_.jc, rec_.jc_token);
      return keep_extras(tag, child, slot, {"val"});
    }
    if (is("tblLayout")) {
      TAVRO_TRY(layout(tag, child));
      return keep_extras(tag, child, slot, {"type"});
    }
    if (is("shd")) {
      TAVRO_ASSIGN_OR_RETURN(rec_.shading, read_shading_attributes(tag, child, bindings_));
      return Ok{};
    }
    if (is("tblLook")) {
      TAVRO_ASSIGN_OR_RETURN(rec_.look, read_table_look(tag, child, bindings_));
      return Ok{};
    }
    const bool word_change = is("tblPrChange");
    const bool foreign_change = !word_change && xml::local_name(ev.name) == "tblPrChange";
    TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::serialize_completed(ev, bindings_));
    if (word_change) {
      change(std::move(fragment));
    } else if (foreign_change) {
      rec_.revision_xml.push_back(std::move(fragment));
    } else {
      retain(std::move(fragment), slot);  // an empty w:tblBorders or w:tblCellMar included
    }
    return Ok{};
  }

  // The first Word-prefixed type sets the layout; none leaves it.
  Result<void, xml::OxmlError> layout(std::string_view tag, const WordPrefixScope& child) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> type, detail::read_first_word_attribute(tag, "type", child));
    if (type) rec_.layout = std::move(type);
    return Ok{};
  }

  // The references are borrowed from the caller and must outlive the run.
  xml::Reader& reader_;
  const WordPrefixScope& scope_;
  const std::vector<NamespaceBinding>& bindings_;
  CT_TblPr& rec_;
  size_t running_ = 0;       // the running slot
  size_t change_index_ = 0;  // where a superseded w:tblPrChange goes back
};

}  // namespace

Result<CT_TblPr, xml::OxmlError> read_table_properties(xml::Reader& reader, const WordPrefixScope& scope,
                                                      const std::vector<NamespaceBinding>& bindings) {
  // The record is built by the function below; this form only adds the storage, and an error comes
  // back without the partial record.
  return detail::read_record_in_place<CT_TblPr>(
      [&](CT_TblPr& rec) { return read_table_properties_into(rec, reader, scope, bindings); });
}

// `properties` must be fresh. The lists are appended to, and a `change` already present would be
// put back at index 0 whatever its real place, because the reader's index starts there.
Result<void, xml::OxmlError> read_table_properties_into(CT_TblPr& properties, xml::Reader& reader,
                                                        const WordPrefixScope& scope,
                                                        const std::vector<NamespaceBinding>& bindings) {
  return TablePropertiesReader(reader, scope, bindings, properties).run();
}

}  // namespace tavro::oxml
