// Test helpers of the numbering model tests: model comparison up to the order of the
// scope entries that retained sources record.
#ifndef TAVRO_TESTS_OXML_NUMBERING_NUMBERING_TEST_UTIL_H_
#define TAVRO_TESTS_OXML_NUMBERING_NUMBERING_TEST_UTIL_H_

#include "oxml/numbering/numbering.h"

namespace tavro::oxml {

// `numbering` with every recorded scope sorted and without the records of the root's
// canonical xmlns:w and xmlns:r (and the flags that say the root declared them). A written part declares those two first and always,
// so the scopes read back from it list the same bindings in another order, plus those
// two; a scope holds each prefix once, so the order carries no meaning.
CT_Numbering with_sorted_scopes(CT_Numbering numbering);

// Equality of two models up to that order.
bool same_numbering_model(const CT_Numbering& a, const CT_Numbering& b);

// The scope of a w:lvl that binds w to the main namespace and x to "urn:x".
WordPrefixScope level_scope_with_x();

}  // namespace tavro::oxml

#endif  // TAVRO_TESTS_OXML_NUMBERING_NUMBERING_TEST_UTIL_H_
