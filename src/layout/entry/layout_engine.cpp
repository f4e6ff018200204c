// Tested by tests/cpp/layout/entry/layout_document_test.cpp.
#include "layout/entry/layout_engine.h"

namespace tavro::layout {

// Makes an engine around the given font context, with every other member at its default.
std::unique_ptr<LayoutEngine> new_layout_engine(text::FontContext context) {
  return std::make_unique<LayoutEngine>(std::move(context));
}

}  // namespace tavro::layout
