// Writing a package as a ZIP archive, in one fixed order and form, so that the same
// package always gives the same bytes.
// Tested by tests/cpp/opc/package_writer_test.cpp.
//
// Order: [Content_Types].xml, _rels/.rels, the other relationship parts by source
// name, then the parts by name (byte-wise throughout). [Content_Types].xml keeps its
// bytes as read while both maps still equal the maps as read; every relationship
// part is written anew from its set (or taken from a head start that wrote it from an
// equal list: its XML depends on the list alone). Every check runs before the first byte is
// written. Memory: the regenerated XML plus the compressed blocks in flight (see
// zip_writer.h).
//
//   std::string zip;
//   TAVRO_TRY(write_package_to_zip_bytes(pkg, zip));
#ifndef TAVRO_OPC_PACKAGE_WRITER_H_
#define TAVRO_OPC_PACKAGE_WRITER_H_

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"
#include "core/shared_bytes.h"
#include "opc/opc_error.h"
#include "opc/package.h"
#include "opc/zip_writer.h"

namespace tavro::opc {

struct SerializedPackage {
  SharedBytes content_types;          // the bytes of [Content_Types].xml: those as read when kept
  std::string package_relationships;  // the bytes of _rels/.rels
  std::vector<std::pair<std::string, std::string>> relationship_parts;  // archive name, XML
  // Part name and bytes, views into the package, which must outlive this list.
  std::vector<std::pair<std::string_view, std::string_view>> parts;
};

// Decides what is stored, without changing the package. Errors:
//   DuplicatePartName: two part names, or two source names, with one key (the later
//        in byte-wise order); a part or relationship part whose archive name has the
//        key of [Content_Types].xml, _rels/.rels or an earlier archive name;
//   InvalidContentTypes: two content-type keys of one map equal ignoring ASCII case;
//   InvalidRelationship: two relationships of one set with the same id.
[[nodiscard]] Result<SerializedPackage, OpcError> serialize_package_parts(const Package& package);

// serialize_package_parts, then every entry into `sink`. Beyond its errors: Zip when
// the archive writer refuses an entry or the finish (an entry or the archive too
// large for 32-bit fields, a failed write of the directory), Io when writing an
// entry's bytes fails. On failure the sink holds no usable archive. `threads` is the
// archive writer's (0: as many as the CPUs the process may use); the bytes do not
// depend on it.
// What deflate_parts_ahead started: the compression, and the relationship parts it
// wrote with the lists they were written from, so that a list still equal is not
// written again (its XML depends on the list alone).
class PackageAhead {
 public:
  PackageAhead(const PackageAhead&) = delete;
  PackageAhead& operator=(const PackageAhead&) = delete;
  ~PackageAhead();

  // The XML written ahead from a list equal to `set`'s, for the relationship part of
  // `source` (empty: _rels/.rels), or null.
  const SharedBytes* written(std::string_view source, const RelationshipSet& set) const;

  // Starts compressing `bytes` on a helper now, for a part the caller is about to put
  // into the package with those bytes (a guess only: the archive is the same either
  // way). Does nothing when there is no memory for it.
  void deflate_also(SharedBytes bytes);

 private:
  friend std::unique_ptr<PackageAhead> deflate_parts_ahead(const Package&, std::span<const std::string_view>, unsigned);
  friend Result<void, OpcError> write_package(const Package&, ZipSink&, unsigned, PackageAhead*);
  struct Written {
    std::string source;  // the source part's name; empty for _rels/.rels
    std::vector<Relationship> relationships;
    SharedBytes xml;
  };
  PackageAhead() = default;

  std::vector<Written> written_;  // _rels/.rels first, then by source as in the map
  std::unique_ptr<DeflateAhead> deflate_;  // reads the XML above: declared after it
  unsigned threads_ = 0;
};

// With `ahead`, parts whose bytes it holds take the pieces it made (the archive is the
// same).
[[nodiscard]] Result<void, OpcError> write_package(const Package& package, ZipSink& sink, unsigned threads = 0,
                                                   PackageAhead* ahead = nullptr);

// write_package into `out`, which the caller passes empty.
[[nodiscard]] Result<void, OpcError> write_package_to_zip_bytes(const Package& package, std::string& out,
                                                                unsigned threads = 0, PackageAhead* ahead = nullptr);

// Starts compressing what write_package would store for the package as it is now (its
// parts, [Content_Types].xml as read, its relationship parts), for a later write_package
// of a package derived from it (a copy being prepared for saving), leaving out the parts
// named in `skip` (exact stored names), whose bytes the caller expects to replace. Null
// when there is no memory for it.
std::unique_ptr<PackageAhead> deflate_parts_ahead(const Package& package, std::span<const std::string_view> skip = {},
                                                  unsigned threads = 0);

}  // namespace tavro::opc

#endif  // TAVRO_OPC_PACKAGE_WRITER_H_
