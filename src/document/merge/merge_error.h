// The error of the namespace-owner analysis and the retained-namespace merge of the
// main document part. Tested by tests/cpp/document/merge/retained_merge_test.cpp.
//
// Two kinds: an XML error of the namespace-declaration readers (an attribute that
// cannot be parsed, a declaration name that is not UTF-8, a value that cannot be
// unescaped), carried as the OxmlError, and every other failure as a message text.
// Callers get it as it is: there is no document-level error type above it yet.
#ifndef TAVRO_DOCUMENT_MERGE_MERGE_ERROR_H_
#define TAVRO_DOCUMENT_MERGE_MERGE_ERROR_H_

#include <string>
#include <utility>
#include <variant>

#include "xml/oxml_error.h"

namespace tavro::document {

class MergeError {
 public:
  enum class Kind { Oxml, Other };

  MergeError(xml::OxmlError e) : v_(std::move(e)) {}  // NOLINT(google-explicit-constructor)
  MergeError(xml::Error e) : v_(xml::OxmlError(std::move(e))) {}  // NOLINT
  MergeError(Utf8Error e) : v_(xml::OxmlError(e)) {}              // NOLINT
  static MergeError other(std::string message) { return MergeError(std::move(message), 0); }

  Kind kind() const { return v_.index() == 0 ? Kind::Oxml : Kind::Other; }
  const xml::OxmlError& oxml() const { return std::get<0>(v_); }   // kind() == Oxml
  const std::string& message() const { return std::get<1>(v_); }  // kind() == Other

  friend bool operator==(const MergeError&, const MergeError&) = default;

 private:
  MergeError(std::string message, int) : v_(std::in_place_index<1>, std::move(message)) {}
  std::variant<xml::OxmlError, std::string> v_;
};

// Oxml: the OxmlError's own text ("XML attribute error: ..."); Other: the message.
std::string error_text(const MergeError& e);

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_MERGE_MERGE_ERROR_H_
