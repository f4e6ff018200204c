// Tested by tests/cpp/media/jpeg_codec_test.cpp.
#include "media/detail/jpeg_error.h"

namespace tavro::media::detail {

namespace {

[[noreturn]] void on_error_exit(j_common_ptr info) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
  std::longjmp(manager->jump, 1);
}

// Warnings come with level -1; trace messages with higher levels are ignored. A file
// that ends early is decoded by the library as grey padding: we treat it as broken.
void on_emit_message(j_common_ptr info, int level) {
  auto* manager = reinterpret_cast<JpegErrorManager*>(info->err);
  if (level >= 0) return;
  manager->base.num_warnings++;
  const int code = manager->base.msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) manager->data_ended = true;
}

void on_output_message(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* install_jpeg_error_manager(JpegErrorManager& manager) {
  jpeg_error_mgr* base = jpeg_std_error(&manager.base);
  base->error_exit = on_error_exit;
  base->emit_message = on_emit_message;
  base->output_message = on_output_message;
  manager.data_ended = false;
  return base;
}

}  // namespace tavro::media::detail
