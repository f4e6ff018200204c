// Tested by tests/cpp/oxml/table/row_properties_test.cpp.
//
// One pull loop over the children of w:trPr, the slots given by the running slot
// (table_property_child.h). Rules that match by local name only read their value from
// any attribute of that local name, so the attributes they keep are filtered the same way.
#include "oxml/table/row_properties.h"

#include <utility>

#include "core/token_table.h"
#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/decoded_attributes.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/common/measurement.h"
#include "oxml/table/detail/table_property_scheme.h"
#include "oxml/common/property_reading.h"
#include "oxml/table/table_attribute_reading.h"
#include "xml/attributes.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

// Reads the children of a row's property element in one walk and sorts each into a typed field, a
// revision list or a list of retained fragments. Each child first moves the running slot, which
// records where retained XML belongs in schema order. A child with a start tag is captured whole
// and never reaches the typed rules; an empty one is tried as a revision mark, then against those
// rules, and is serialized if no rule takes it. Results gather in one record that is moved out at
// the end, so an instance serves a single run.
class RowPropertiesReader {
 public:
  // The scope and bindings are held by reference, so they must outlive the reader object.
  RowPropertiesReader(xml::Reader& reader, const WordPrefixScope& scope, const std::vector<NamespaceBinding>& bindings)
      : reader_(reader), scope_(scope), bindings_(bindings) {}

  Result<CT_TrPr, xml::OxmlError> run() {
    TAVRO_TRY(detail::walk_children(
        reader_, detail::any_end_tag, detail::extended_scope_of(scope_),
        [&](const xml::Event& ev, const WordPrefixScope& child) -> Result<void, xml::OxmlError> {
          const ChildSlot c = classify_row_property_child(ev.name, running_, child);
          // Updated before any branch, so retained and revision children advance the slot as well
          // as modelled ones.
          running_ = c.running;
          // Unlike the local-name rules in empty_child, this test needs Word's namespace: an ins
          // under another prefix is an ordinary child.
          const bool revision = is_word_qname(ev.name, "ins", child) || is_word_qname(ev.name, "del", child);
          if (ev.is_start()) {
            // Capturing consumes everything up to the child's end tag. Without it the walk, which
            // stops at any end tag, would take the child's end for the container's.
            TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::capture_completed(reader_, ev, bindings_));
            if (revision) {
              // The read has to come before the next line, which moves the fragment away.
              auto r = read_revision_element(fragment, scope_, true);  // reads a copy
              mark(std::move(r), std::move(fragment), c.slot);
            } else {
              rec_.extra_xml.push_back({c.slot, std::move(fragment)});
            }
            return Ok{};
          }
          if (revision) {
            TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::serialize_completed(ev, bindings_));
            // No result here means the mark did not read; it is then kept as XML and the walk goes
            // on.
            std::optional<CT_Revision> r = read_revision_element_lenient(fragment, scope_);
            if (r) {
              rec_.revision_markers.push_back(std::move(*r));
            } else {
              rec_.revision_xml.push_back(std::move(fragment));
              rec_.revision_xml_positions.push_back(c.slot);
            }
            return Ok{};
          }
          TAVRO_ASSIGN_OR_RETURN(bool taken, empty_child(ev, child, c.slot));
          if (!taken) {
            TAVRO_ASSIGN_OR_RETURN(std::string fragment, detail::serialize_completed(ev, bindings_));
            rec_.extra_xml.push_back({c.slot, std::move(fragment)});
          }
          return Ok{};
        }));
    // Leaves rec_ moved from, so run must not be called twice.
    return std::move(rec_);
  }

 private:
  // Drops the error of a mark that did not read: the fragment takes its place, and the row's other
  // properties are still read.
  void mark(Result<CT_Revision, xml::OxmlError> r, std::string fragment, size_t slot) {
    if (r) {
      rec_.revision_markers.push_back(std::move(r).value());
    } else {
      rec_.revision_xml.push_back(std::move(fragment));
      // Pushed together with the fragment, since entry i here gives the slot of entry i in
      // revision_xml.
      rec_.revision_xml_positions.push_back(slot);
    }
  }

  void keep(size_t slot, const std::vector<ExtraAttribute>& extra) {
    // The slot is narrowed to eight bits, so slots must stay below 256.
    merge_modelled_child_attributes(rec_.extra_attributes, static_cast<uint8_t>(slot), extra);
  }

  // The attributes in `named` are those a field already holds, so they are left out of the extras.
  Result<void, xml::OxmlError> keep_extras(std::string_view tag, const WordPrefixScope& child, size_t slot,
                                           std::initializer_list<std::string_view> named) {
    TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, collect_extra_attributes(tag, child, bindings_, named));
    keep(slot, extra);
    return Ok{};
  }

  Result<void, xml::OxmlError> keep_beyond_any_val(std::string_view tag, const WordPrefixScope& child, size_t slot) {
    TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, collect_attributes_beyond_any_val(tag, child, bindings_));
    keep(slot, extra);
    return Ok{};
  }

  // The slot a local-name-only rule keeps extras under: its own slot when the name is
  // Word-prefixed, else that of the schema name it stands for.
  static size_t named_slot(std::string_view local) {
    // Looks up the local name alone, so a trHeight under a foreign prefix gets the slot of
    // w:trHeight. A name not in the table gets one past the last index.
    if (std::optional<size_t> i = token_index(kTrPrChildNames, local)) return *i;
    return kTrPrChildNames.size();
  }

  // Sets each field only when its attribute is present, so a second trHeight holding just hRule
  // keeps the earlier height. For w:val="400" w:hRule="exact" x:note="a", height becomes 400,
  // height_rule "exact", and x:note goes to the extras.
  Result<void, xml::OxmlError> height(std::string_view tag, const WordPrefixScope& child, size_t slot) {
    std::vector<ExtraAttribute> extra;
    // Collected with no names left out, because the loop below does its own filtering by local
    // name under whatever prefix.
    TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> all, collect_extra_attributes(tag, child, bindings_, {}));
    TAVRO_TRY(detail::for_each_decoded_attribute(tag, [&](const xml::Attribute& attr, std::string value) -> detail::AttributeStep {
      // A declaration such as xmlns:val has the local name val and would otherwise be parsed as a
      // height.
      if (is_namespace_declaration(attr.name)) return Ok{};
      const std::string_view local = xml::local_name(attr.name);
      if (local == "val") {
        TAVRO_ASSIGN_OR_RETURN(int32_t n, read_twips_measure(value, rec_.written_measures, 0u));
        rec_.height = Twips{n};
      } else if (local == "hRule") {
        rec_.height_rule = std::move(value);
      }
      return Ok{};
    }));
    for (ExtraAttribute& e : all) {
      const std::string_view local = xml::local_name(e.name);
      // Mirrors the tests of the loop above: what was read into a field is dropped, and
      // declarations stay even when their local part is val or hRule.
      if (is_namespace_declaration(e.name) || (local != "val" && local != "hRule")) extra.push_back(std::move(e));
    }
    keep(slot, extra);
    return Ok{};
  }

  // Returns false only when no rule matched, with the record untouched, so the caller can retain
  // the child whole. The rules matching by local name file extras under by_name, and the grid
  // rules, which require Word's namespace, use the running slot.
  Result<bool, xml::OxmlError> empty_child(const xml::Event& ev, const WordPrefixScope& child, size_t slot) {
    const std::string_view tag = ev.content;
    const std::string_view local = xml::local_name(ev.name);
    const size_t by_name = named_slot(local);
    if (local == "trHeight") {
      TAVRO_TRY(height(tag, child, by_name));
      return true;
    }
    if (local == "tblHeader" || local == "cantSplit") {
      // The conditional names the field itself, so one assignment serves both elements.
      TAVRO_ASSIGN_OR_RETURN((local == "tblHeader" ? rec_.header : rec_.cant_split), read_on_off_val(tag, child));
      TAVRO_TRY(keep_extras(tag, child, by_name, {"val"}));
      return true;
    }
    if (local == "jc") {
      TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_any_val_attribute(tag));
      detail::apply_jc_value(std::move(val), rec_.jc, rec_.jc_token);
      TAVRO_TRY(keep_beyond_any_val(tag, child, by_name));
      return true;
    }
    if (local == "cnfStyle") {
      // Assigned even when the value is absent, so a later cnfStyle without val clears an earlier
      // one; w:jc above keeps it.
      TAVRO_ASSIGN_OR_RETURN(rec_.cnf_style, read_any_val_attribute(tag));
      TAVRO_TRY(keep_beyond_any_val(tag, child, by_name));
      return true;
    }
    const bool before = is_word_qname(ev.name, "gridBefore", child);
    if (before || is_word_qname(ev.name, "gridAfter", child)) {
      std::optional<uint32_t>& field = before ? rec_.grid_before : rec_.grid_after;
      TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_word_val_attribute(tag, child));
      if (val) {
        // A value such as "-1" is not an unsigned number and fails the whole read.
        TAVRO_ASSIGN_OR_RETURN(field, parse_u32_value(*val));
      } else {
        // The last element decides: w:gridBefore with 2, then another without w:val, ends with no
        // value.
        field.reset();
      }
      TAVRO_TRY(keep_extras(tag, child, slot, {"val"}));
      return true;
    }
    return false;
  }

  xml::Reader& reader_;
  const WordPrefixScope& scope_;
  const std::vector<NamespaceBinding>& bindings_;
  CT_TrPr rec_;
  size_t running_ = 0;  // the running slot
};

}  // namespace

Result<CT_TrPr, xml::OxmlError> read_row_properties(xml::Reader& reader, const WordPrefixScope& scope,
                                                    const std::vector<NamespaceBinding>& bindings) {
  // A new reader object for each call starts the running slot at 0 and the record empty.
  return RowPropertiesReader(reader, scope, bindings).run();
}

}  // namespace tavro::oxml
