// Which body blocks the output engine may keep laid out between layouts, and the cheap
// fingerprint that is compared before two paragraphs are compared in full.
// Tested by tests/cpp/layout/cache/block_cache_safety_test.cpp.
//
// A block is cache-safe when its layout depends on nothing but its own model, the
// text width, its source id and structure node, and the document-wide inputs that the
// snapshot compares (layout_snapshot.h): no fields, note references, drawings, comment
// marks, bookmarks, hyperlinks, content controls, tracked changes, retained XML or
// section properties, and (checked on the laid-out form) no list number and no floating
// objects. Anything else reads or writes state that other blocks share, and is laid
// out afresh on every layout.
#ifndef TAVRO_LAYOUT_CACHE_BLOCK_CACHE_SAFETY_H_
#define TAVRO_LAYOUT_CACHE_BLOCK_CACHE_SAFETY_H_

#include <cstdint>

#include "layout/paragraph/laid_out_paragraph.h"
#include "oxml/body/paragraph.h"

namespace tavro::layout {

// The paragraph's model allows keeping its layout (see above). Linear in its runs.
bool paragraph_is_cache_safe(const oxml::CT_P& paragraph);

// Its laid-out form allows it too: no list number, no floating objects, no markup of
// tracked changes.
bool laid_out_paragraph_is_cache_safe(const LaidOutParagraph& laid);

// FNV-1a over the run count, whether there are paragraph properties, and per run
// whether it has properties and its content (texts with their space flag, tabs,
// breaks with their type, one byte for anything else). Property values do not enter
// it: equal fingerprints only say that a full comparison is worth making.
std::uint64_t paragraph_content_fingerprint(const oxml::CT_P& paragraph);

}  // namespace tavro::layout

#endif  // TAVRO_LAYOUT_CACHE_BLOCK_CACHE_SAFETY_H_
