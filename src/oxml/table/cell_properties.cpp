// Tested by tests/cpp/oxml/table/cell_properties_test.cpp.
//
// One pull loop over the children of w:tcPr, the slots given by the running slot
// (table_property_child.h). A start tag other than w:tcBorders and w:tcMar is captured
// first; when nothing stands between its tags it is applied like an empty-element tag,
// else it is kept whole.
#include "oxml/table/cell_properties.h"

#include <utility>

#include "oxml/common/detail/child_walk.h"
#include "oxml/common/detail/oxml_errors.h"
#include "oxml/common/detail/property_xml.h"
#include "oxml/table/detail/table_property_scheme.h"
#include "oxml/common/property_reading.h"
#include "oxml/properties/detail/property_fragment.h"
#include "oxml/table/table_attribute_reading.h"
#include "xml/attributes.h"
#include "xml/capture.h"
#include "xml/event.h"

namespace tavro::oxml {
namespace {

// Files the attributes of a modelled child that no field holds under the child's schema slot in
// `cell.extra_attributes`. `named` lists the local names already modelled, which are left out of
// the collection; a name missing from it would be held twice, in its field and among the extras.
Result<void, xml::OxmlError> keep_extras(CT_TcPr& cell, std::string_view tag, const WordPrefixScope& scope,
                                         const std::vector<NamespaceBinding>& bindings, size_t slot,
                                         std::initializer_list<std::string_view> named) {
  TAVRO_ASSIGN_OR_RETURN(std::vector<ExtraAttribute> extra, collect_extra_attributes(tag, scope, bindings, named));
  merge_modelled_child_attributes(cell.extra_attributes, static_cast<uint8_t>(slot), extra);
  return Ok{};
}

// The qualified name runs to the first XML white space: a tag of w:gridSpan followed by its w:val
// gives "w:gridSpan". A tag without white space is returned whole, and an empty one gives an empty
// name. The result is a view into `tag` and lives no longer than its text.
std::string_view cell_tag_name(std::string_view tag) {
  size_t n = 0;
  while (n < tag.size() && !xml::is_xml_space(tag[n])) ++n;
  return tag.substr(0, n);
}

}  // namespace

ST_VerticalJc parse_vertical_alignment(std::string_view text) {
  if (text == "center") return ST_VerticalJc::Center;
  if (text == "bottom") return ST_VerticalJc::Bottom;
  return ST_VerticalJc::Top;
}

std::string_view st_vertical_jc_token(ST_VerticalJc v) {
  switch (v) {
    case ST_VerticalJc::Top: return "top";
    case ST_VerticalJc::Center: return "center";
    case ST_VerticalJc::Bottom: return "bottom";
  }
  return "top";  // unreachable: the switch names every value
}

Result<bool, xml::OxmlError> apply_cell_property_child(std::string_view tag, CT_TcPr& cell,
                                                       const WordPrefixScope& scope,
                                                       const std::vector<NamespaceBinding>& bindings) {
  const std::string_view name = cell_tag_name(tag);
  // The name's prefix is looked up once, where each name asked of it looked it up again.
  const std::string_view own_local = xml::local_name(name);
  // A name outside the Word scope makes each later `is` test false, so the function ends at the
  // `return false` below and the caller keeps the child.
  const bool word = is_word_qname(name, own_local, scope);
  const auto is = [&](std::string_view local) { return word && own_local == local; };
  // Dereferences the lookup unchecked, so it may be called only once a modelled name has matched.
  // A name newly modelled here has to be in `kTcPrChildNames` too.
  const auto slot_of = [&]() { return *table_child_schema_slot(name, kTcPrChildNames, scope); };
  if (is("tcW")) {
    TAVRO_ASSIGN_OR_RETURN(cell.width, read_table_width(tag, scope, bindings));
    return true;
  }
  if (is("shd")) {
    TAVRO_ASSIGN_OR_RETURN(cell.shading, read_shading_attributes(tag, scope, bindings));
    return true;
  }
  if (is("noWrap")) {
    TAVRO_ASSIGN_OR_RETURN(cell.no_wrap, read_on_off_val(tag, scope));
    TAVRO_TRY(keep_extras(cell, tag, scope, bindings, slot_of(), {"val"}));
    return true;
  }
  if (is("textDirection")) {
    TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_word_val_attribute(tag, scope));
    // Returns before `cell` is touched: an earlier direction stays, and the caller keeps this tag
    // as a fragment.
    if (!val) return false;
    cell.text_direction = std::move(*val);
    TAVRO_TRY(keep_extras(cell, tag, scope, bindings, slot_of(), {"val"}));
    return true;
  }
  const bool span = is("gridSpan"), h_merge = is("hMerge"), v_merge = is("vMerge"), v_align = is("vAlign"),
             cnf = is("cnfStyle");
  if (!(span || h_merge || v_merge || v_align || cnf)) return false;
  TAVRO_ASSIGN_OR_RETURN(std::optional<std::string> val, read_word_val_attribute(tag, scope));
  // A w:gridSpan or w:vAlign without a w:val matches no branch of this chain. Its field keeps any
  // earlier value, yet the child still counts as taken and its other attributes are kept.
  if (span && val) {
    TAVRO_ASSIGN_OR_RETURN(uint32_t n, parse_u32_value(*val));
    if (n == 0) return Err(detail::invalid_value("w:gridSpan must be positive"));
    cell.grid_span = n;
  } else if (h_merge) {
    // The empty string records an element without w:val, as distinct from an unset field, which
    // means no w:hMerge was read.
    cell.h_merge = val ? std::move(*val) : std::string();
  } else if (v_merge) {
    // A missing w:val and "continue" both end as `Continue`; the model does not tell them apart.
    if (!val || *val == "continue") {
      cell.v_merge = ST_Merge::Continue;
    } else if (*val == "restart") {
      cell.v_merge = ST_Merge::Restart;
    } else {
      return Err(detail::invalid_value("invalid w:vMerge value " + *val));
    }
  } else if (v_align && val) {
    cell.v_align = parse_vertical_alignment(*val);
    // Parsing folds unknown tokens into `Top`, so the token is compared with what would be written
    // back. "both" parses to `Top`, whose token is "top", so "both" is kept; "center" matches, and
    // the reset drops a token left by an earlier w:vAlign.
    if (*val == st_vertical_jc_token(*cell.v_align)) {
      cell.v_align_token.reset();
    } else {
      cell.v_align_token = std::move(*val);
    }
  } else if (cnf) {
    // Assigned even when absent, so a later w:cnfStyle without w:val clears an earlier value.
    cell.cnf_style = std::move(val);
  }
  TAVRO_TRY(keep_extras(cell, tag, scope, bindings, slot_of(), {"val"}));
  return true;
}

Result<CT_TcPr, xml::OxmlError> read_table_cell_properties(xml::Reader& reader, const WordPrefixScope& scope,
                                                          const std::vector<NamespaceBinding>& bindings) {
  return detail::read_record_in_place<CT_TcPr>(
      [&](CT_TcPr& cell) { return read_table_cell_properties_into(cell, reader, scope, bindings); });
}

Result<void, xml::OxmlError> read_table_cell_properties_into(CT_TcPr& cell, xml::Reader& reader,
                                                            const WordPrefixScope& scope,
                                                            const std::vector<NamespaceBinding>& bindings) {
  size_t running = 0;
  TAVRO_TRY(detail::walk_children(
      reader, detail::any_end_tag, detail::extended_scope_of(scope),
      [&](const xml::Event& ev, const WordPrefixScope& child) -> Result<void, xml::OxmlError> {
        // Classified ahead of the branches, so that borders, margins and modelled children move
        // `running` on as well. The slot of a later retained child can depend on it.
        const ChildSlot c = classify_cell_property_child(ev.name, running, child);
        running = c.running;
        // `emplace` starts a fresh set, so a second w:tcBorders replaces the first rather than
        // merging with it.
        if (ev.is_start() && is_word_qname(ev.name, "tcBorders", child)) {
          // An error ends the whole read, so the half-read set in place is never seen.
          return detail::read_border_set_into(reader, ev.content, scope, child, bindings, cell.borders.emplace());
        }
        if (ev.is_start() && is_word_qname(ev.name, "tcMar", child)) {
          // Unlike the borders, the margins are read apart and assigned on success, so a failed
          // read leaves an earlier `cell_margin` as it was.
          TAVRO_ASSIGN_OR_RETURN(cell.cell_margin, detail::read_margin_set(reader, ev.content, scope, child, bindings));
          return Ok{};
        }
        // An empty-element child is written back for keeping only when it is not
        // modelled, where nothing can be bound in it: with no bindings to complete it
        // with, the writing cannot fail, so the modelling may come first.
        const bool write_when_kept = ev.is_empty() && bindings.empty();
        std::string fragment;
        bool try_model = true;
        if (ev.is_empty()) {
          // With bindings present the completion can fail, so it runs before
          // `apply_cell_property_child` has changed `cell`.
          if (!write_when_kept) {
            TAVRO_ASSIGN_OR_RETURN(fragment, detail::serialize_completed(ev, bindings));
          }
        } else {
          // Capturing moves the reader past the child's end tag, whether or not the child is then
          // modelled. `ev.content` is still read after this, so it has to outlast the capture.
          TAVRO_ASSIGN_OR_RETURN(fragment, detail::capture_completed(reader, ev, bindings));
          TAVRO_ASSIGN_OR_RETURN(try_model, fragment_has_no_content(fragment));
        }
        // A child with content skips the model and goes whole to `extra_xml`; a w:noWrap with
        // nothing between its tags is tried like the empty-element form.
        if (try_model) {
          TAVRO_ASSIGN_OR_RETURN(bool taken, apply_cell_property_child(ev.content, cell, child, bindings));
          if (taken) return Ok{};
        }
        if (write_when_kept) fragment = xml::serialize_empty_element(ev.content);  // serialize_completed without bindings
        // Reached by children with content and those the model refused. Appending keeps document
        // order, and the slot records the place among the schema's children.
        cell.extra_xml.push_back({c.slot, std::move(fragment)});
        return Ok{};
      }));
  return Ok{};
}

}  // namespace tavro::oxml
