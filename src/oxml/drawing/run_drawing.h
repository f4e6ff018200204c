// The drawings among a run's children: `w:drawing` becomes a Drawing item of the run,
// `mc:AlternateContent` and `w:pict` stay retained fragments (the first adding the
// drawing of its choice to alt_drawings, the second flagged when it is a horizontal
// rule). Called by the run reader for each child start tag.
// Tested by tests/cpp/oxml/drawing/drawing_test.cpp.
//
//   TAVRO_ASSIGN_OR_RETURN(bool taken, read_run_drawing_child(reader, ev, child, scope, run, count));
#ifndef TAVRO_OXML_DRAWING_RUN_DRAWING_H_
#define TAVRO_OXML_DRAWING_RUN_DRAWING_H_

#include <cstdint>

#include "core/result.h"
#include "oxml/body/run.h"
#include "oxml/common/word_prefix_scope.h"
#include "xml/event.h"
#include "xml/oxml_error.h"
#include "xml/reader.h"

namespace tavro::oxml {

// Takes the child whose start tag `start` the reader has just delivered when it is a
// Word-prefixed drawing or pict, or an AlternateContent whose prefix a recorded binding
// of `child_scope` gives the markup-compatibility namespace; false (nothing read) for
// any other child. `modelled` is the run's count of modelled children: a Drawing item
// raises it, a fragment is positioned at it.
// Errors: those of read_drawing and of capturing.
[[nodiscard]] Result<bool, xml::OxmlError> read_run_drawing_child(xml::Reader& reader, const xml::Event& start,
                                                                  const WordPrefixScope& child_scope,
                                                                  const WordPrefixScope& run_scope, CT_R& run,
                                                                  uint64_t& modelled);

}  // namespace tavro::oxml

#endif  // TAVRO_OXML_DRAWING_RUN_DRAWING_H_
