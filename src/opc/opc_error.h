// OpcError: the error of the package layer, shared by every component that reads,
// edits or writes packages. Each variant has one text form, produced by error_text().
// Tested by tests/cpp/opc/opc_error_test.cpp.
//
//   OpcError e = OpcError::part_not_found("[Content_Types].xml");
//   error_text(e) == "part not found: [Content_Types].xml"
#ifndef TAVRO_OPC_OPC_ERROR_H_
#define TAVRO_OPC_OPC_ERROR_H_

#include <cstdint>
#include <string>
#include <variant>

#include "core/utf8.h"
#include "opc/io_error.h"
#include "opc/zip_error.h"
#include "xml/error.h"

namespace tavro::opc {

// The variants in declaration order; `OpcError::kind()` names the one held.
enum class OpcErrorKind {
  Zip,                   // "ZIP error: {}"
  Io,                    // "I/O error: {}"
  Xml,                   // "XML error: {}"
  XmlAttr,               // "XML attribute error: {}"
  PartNotFound,          // "part not found: {}"
  DuplicatePartName,     // "duplicate OPC part name: {}"
  PackageLimitExceeded,  // "OPC package exceeds {} limit of {}"
  InvalidContentTypes,   // "invalid content types XML"
  InvalidRelationship,   // "invalid relationship XML"
  Utf8,                  // "UTF-8 error: {}"
};

struct OpcError {
  struct Xml {
    tavro::xml::Error error;
    friend bool operator==(const Xml&, const Xml&) = default;
  };
  struct XmlAttr {
    tavro::xml::Error error;  // a malformed or repeated attribute
    friend bool operator==(const XmlAttr&, const XmlAttr&) = default;
  };
  struct PartNotFound {
    std::string name;
    friend bool operator==(const PartNotFound&, const PartNotFound&) = default;
  };
  struct DuplicatePartName {
    std::string name;
    friend bool operator==(const DuplicatePartName&, const DuplicatePartName&) = default;
  };
  struct PackageLimitExceeded {
    std::string kind;  // which limit, such as "total uncompressed size"
    uint64_t limit;
    friend bool operator==(const PackageLimitExceeded&, const PackageLimitExceeded&) = default;
  };
  struct InvalidContentTypes {
    friend bool operator==(const InvalidContentTypes&, const InvalidContentTypes&) = default;
  };
  struct InvalidRelationship {
    friend bool operator==(const InvalidRelationship&, const InvalidRelationship&) = default;
  };

  // Alternatives in the order of OpcErrorKind.
  std::variant<ZipError, IoError, Xml, XmlAttr, PartNotFound, DuplicatePartName, PackageLimitExceeded,
               InvalidContentTypes, InvalidRelationship, Utf8Error>
      value;

  OpcError(ZipError e) : value(std::move(e)) {}  // NOLINT: wrapping is the point
  OpcError(IoError e) : value(std::move(e)) {}   // NOLINT
  OpcError(Utf8Error e) : value(e) {}            // NOLINT
  // A reader error: XmlAttr for a malformed or repeated attribute, else Xml.
  OpcError(tavro::xml::Error e)  // NOLINT
      : value(tavro::xml::is_attribute_error(e.kind) ? decltype(value)(XmlAttr{std::move(e)})
                                              : decltype(value)(Xml{std::move(e)})) {}

  static OpcError xml(tavro::xml::Error e) { return OpcError(Xml{std::move(e)}); }
  static OpcError xml_attr(tavro::xml::Error e) { return OpcError(XmlAttr{std::move(e)}); }

  static OpcError part_not_found(std::string name) { return OpcError(PartNotFound{std::move(name)}); }
  static OpcError duplicate_part_name(std::string name) {
    return OpcError(DuplicatePartName{std::move(name)});
  }
  static OpcError package_limit_exceeded(std::string kind, uint64_t limit) {
    return OpcError(PackageLimitExceeded{std::move(kind), limit});
  }
  static OpcError invalid_content_types() { return OpcError(InvalidContentTypes{}); }
  static OpcError invalid_relationship() { return OpcError(InvalidRelationship{}); }

  OpcErrorKind kind() const { return static_cast<OpcErrorKind>(value.index()); }

  friend bool operator==(const OpcError&, const OpcError&) = default;

 private:
  template <class V>
  explicit OpcError(V v) : value(std::move(v)) {}
};

// The display text of the error, as in the table of OpcErrorKind.
std::string error_text(const OpcError& e);

}  // namespace tavro::opc

#endif  // TAVRO_OPC_OPC_ERROR_H_
