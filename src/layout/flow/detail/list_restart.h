// Whether a list starts again after a section break: its abstract numbering carries
// the Word 2012 attribute restartNumberingAfterBreak ("1", "on" or "true") under a
// prefix that the abstract numbering or the numbering part's root binds to that
// namespace.
// Tested by tests/cpp/layout/flow/list_restart_test.cpp.
#ifndef TAVRO_LAYOUT_FLOW_DETAIL_LIST_RESTART_H_
#define TAVRO_LAYOUT_FLOW_DETAIL_LIST_RESTART_H_

#include <cstdint>

#include "oxml/numbering/numbering.h"

namespace tavro::layout::detail {

// For the first numbering instance `num_id` and the first abstract numbering it names.
bool restarts_after_section_break(const oxml::CT_Numbering& numbering, std::uint32_t num_id);

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_FLOW_DETAIL_LIST_RESTART_H_
