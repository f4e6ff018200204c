// The content type layout gives an image part: that of the format its bytes show,
// else its name's extension, else PNG.
// Tested by tests/cpp/layout/input/layout_input_test.cpp.
#ifndef TAVRO_LAYOUT_INPUT_DETAIL_IMAGE_CONTENT_TYPE_H_
#define TAVRO_LAYOUT_INPUT_DETAIL_IMAGE_CONTENT_TYPE_H_

#include <string>
#include <string_view>

namespace tavro::layout::detail {

std::string image_content_type(std::string_view bytes, std::string_view part_name);

}  // namespace tavro::layout::detail

#endif  // TAVRO_LAYOUT_INPUT_DETAIL_IMAGE_CONTENT_TYPE_H_
