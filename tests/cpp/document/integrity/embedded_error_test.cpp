/*
 * Checks the text that error_text builds for an EmbeddedError: a phrase for the operation, then
 * "failed:", then the message. The message is m in every row, so rows differ only in the phrase
 * their operation gives.
 */
#include "document/integrity/embedded_error.h"

#include <gtest/gtest.h>

namespace tavro::document {
namespace embedded_error_test {

TEST(EmbeddedError, TextNamesOperationThenMessage) {
  const struct { EmbeddedOperation op; const char* text; } cases[] = {
      {EmbeddedOperation::kInventoryEmbeddedContent, "inventory embedded content failed: m"},
      {EmbeddedOperation::kResolveEmbeddedContent, "resolve embedded content failed: m"},
      {EmbeddedOperation::kScanEmbeddedXml, "scan embedded XML failed: m"},
      {EmbeddedOperation::kInspectPackageSignature, "inspect package signature failed: m"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_text(EmbeddedError{c.op, "m"}), c.text);
}

}  // namespace embedded_error_test
}  // namespace tavro::document
