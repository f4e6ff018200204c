// The structured results of TOC, TC and barcode fields, as field evaluation hands them
// on; each is declared beside the evaluator that fills it.
// Tested by tests/cpp/document/field/field_evaluation_test.cpp.
#ifndef TAVRO_DOCUMENT_FIELD_FIELD_RESULT_PAYLOADS_H_
#define TAVRO_DOCUMENT_FIELD_FIELD_RESULT_PAYLOADS_H_

#include "document/field/barcode_field.h"
#include "document/field/tc_field.h"
#include "document/field/toc_switches.h"

#endif  // TAVRO_DOCUMENT_FIELD_FIELD_RESULT_PAYLOADS_H_
