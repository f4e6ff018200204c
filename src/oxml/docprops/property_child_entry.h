// The place of one root child in a document-property part whose known children are
// fields of an enum: the readers record the source order of the root's children as a
// list of these, so that writing again keeps fields and retained fragments in place.
// Used by oxml/docprops/app_properties.h and oxml/docprops/core_properties.h; tested through their tests.
#ifndef TAVRO_OXML_DOCPROPS_PROPERTY_CHILD_ENTRY_H_
#define TAVRO_OXML_DOCPROPS_PROPERTY_CHILD_ENTRY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace tavro::oxml {

// A known field, or the index of a retained fragment in the model's
// `retained_children`. `FieldEnum` is an enum whose first field has the value 0.
template <typename FieldEnum>
struct PropertyChildEntry {
  enum class Kind : uint8_t { Field, Retained };
  Kind kind = Kind::Field;
  FieldEnum field{};          // when kind == Field
  size_t retained_index = 0;  // when kind == Retained

  static PropertyChildEntry of_field(FieldEnum f) { return {Kind::Field, f, 0}; }
  static PropertyChildEntry of_retained(size_t i) { return {Kind::Retained, FieldEnum{}, i}; }
  friend bool operator==(const PropertyChildEntry&, const PropertyChildEntry&) = default;
};

// Appends `fragment` to the `retained_children` of a property model and its place to
// its `child_order`, as the readers do for each root child they do not model.
template <typename Props>
void append_retained_child(Props& props, std::string fragment) {
  using Entry = typename decltype(props.child_order)::value_type;
  props.retained_children.push_back(std::move(fragment));
  props.child_order.push_back(Entry::of_retained(props.retained_children.size() - 1));
}

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_DOCPROPS_PROPERTY_CHILD_ENTRY_H_
