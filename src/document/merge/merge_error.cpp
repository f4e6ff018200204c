// Tested by tests/cpp/document/merge/retained_merge_test.cpp.
#include "document/merge/merge_error.h"

namespace tavro::document {

std::string error_text(const MergeError& e) {
  switch (e.kind()) {
    case MergeError::Kind::Oxml: return e.oxml().to_string();
    case MergeError::Kind::Other: return e.message();
  }
  // Both kinds return inside the switch, so this empty string only gives the path after it a
  // value.
  return {};
}

}  // namespace tavro::document
