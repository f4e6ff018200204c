// Whether a part as the package stores it still reads as a model: the save's test of
// "changed" for every modelled part.
#ifndef TAVRO_DOCUMENT_SAVE_DETAIL_STORED_PART_H_
#define TAVRO_DOCUMENT_SAVE_DETAIL_STORED_PART_H_

#include <optional>
#include <string_view>

#include "opc/package.h"

namespace tavro::document::detail {

// True when the package holds bytes for `name` and `read` turns them into a model equal
// to `model`; false when the part is missing or does not read. One read of the part.
template <class Model, class Reader>
bool stored_part_reads_as(const opc::Package& package, std::string_view name, const Model& model, Reader read) {
  const std::optional<std::string_view> bytes = opc::part_data(package, name);
  if (!bytes) return false;
  auto stored = read(*bytes);
  return stored.ok() && *stored == model;
}

}  // namespace tavro::document::detail

#endif  // TAVRO_DOCUMENT_SAVE_DETAIL_STORED_PART_H_
