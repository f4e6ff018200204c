// The structured results of TOC, TC and barcode fields, as field evaluation hands them
// on. The switch readers and encoders that fill them are built in their own files;
// until they join the dispatch these types carry nothing, and the dispatch gives those
// fields the "is unsupported" diagnostic (detail/pending_field_evaluators.h).
// Tested by tests/cpp/document/field/field_evaluation_test.cpp.
#ifndef TAVRO_DOCUMENT_FIELD_FIELD_RESULT_PAYLOADS_H_
#define TAVRO_DOCUMENT_FIELD_FIELD_RESULT_PAYLOADS_H_

namespace tavro::document {

// The options of a TOC field.
struct TocOptions {
  friend bool operator==(const TocOptions&, const TocOptions&) = default;
};

// The entry a TC field asks for.
struct TcFieldResult {
  friend bool operator==(const TcFieldResult&, const TcFieldResult&) = default;
};

// The symbol a MERGEBARCODE or DISPLAYBARCODE field draws.
struct BarcodeFieldResult {
  friend bool operator==(const BarcodeFieldResult&, const BarcodeFieldResult&) = default;
};

}  // namespace tavro::document

#endif  // TAVRO_DOCUMENT_FIELD_FIELD_RESULT_PAYLOADS_H_
