// The names of the two entries a package reads and writes by name.
// Tested through tests/cpp/opc/package_reader_test.cpp and tests/cpp/opc/package_writer_test.cpp.
#ifndef TAVRO_OPC_DETAIL_PACKAGE_NAMES_H_
#define TAVRO_OPC_DETAIL_PACKAGE_NAMES_H_

#include <string_view>

namespace tavro::opc::detail {

inline constexpr std::string_view kContentTypesName = "[Content_Types].xml";
inline constexpr std::string_view kPackageRelationshipsName = "_rels/.rels";

}  // namespace tavro::opc::detail

#endif  // TAVRO_OPC_DETAIL_PACKAGE_NAMES_H_
