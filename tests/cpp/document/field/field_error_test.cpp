// Tests of src/document/field/field_error.cpp.
#include "document/field/field_error.h"

#include <gtest/gtest.h>

namespace tavro::document {
namespace field_error_test {

// Builds errors with and without a field name or detail and compares their complete messages.
TEST(FieldError, TextsCarryTheirDetail) {
  // An empty detail still keeps its place in the sentence, hence the two spaces.
  EXPECT_EQ(error_text(FieldError::with(FieldErrorKind::GeneralFormatUnsupported, "")),
            "general format  is unsupported");
  EXPECT_EQ(error_text(FieldError::of_field(FieldErrorKind::OperatorUnsupported, "IF", "=>")),
            "IF operator => is unsupported");
  EXPECT_EQ(error_text(FieldError::of_field(FieldErrorKind::MergeRecordOverflow, "NEXTIF")),
            "NEXTIF record number overflowed");
  // The diagnostic form is the error's text plus the stored-display suffix, which the plain form
  // above lacks.
  EXPECT_EQ(field_diagnostic_text(FieldError::with(FieldErrorKind::MergeFieldNotSupplied, "Name")),
            "MERGEFIELD input Name was not supplied, stored display retained");
  EXPECT_EQ(field_diagnostic_text(FieldError::of(FieldErrorKind::FormulaDivideByZero)),
            "formula divides by zero, stored display retained");
}

}  // namespace field_error_test
}  // namespace tavro::document
