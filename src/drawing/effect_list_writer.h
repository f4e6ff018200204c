// Writing an EffectList (drawing/effect_list.h) back as a:effectLst.
// Tested by tests/cpp/drawing/effect_list_test.cpp.
//
//   TAVRO_TRY(write_effect_list(shape.effects, writer));
#ifndef TAVRO_DRAWING_EFFECT_LIST_WRITER_H_
#define TAVRO_DRAWING_EFFECT_LIST_WRITER_H_

#include "core/result.h"
#include "drawing/effect_list.h"
#include "xml/writer.h"

namespace tavro::drawing {

// An empty a:effectLst when there is nothing in it; the outer shadow is never an
// empty-element tag.
// Errors: InvalidAttribute as check_outer_shadow_ranges; OuterShadowWithoutColour for
// a shadow with neither colour nor retained child. The output is then unusable.
[[nodiscard]] Result<void, EffectError> write_effect_list(const EffectList& list, xml::Writer& writer);

}  // namespace tavro::drawing

#endif  // TAVRO_DRAWING_EFFECT_LIST_WRITER_H_
