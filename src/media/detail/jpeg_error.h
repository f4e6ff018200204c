// JpegErrorManager: how we run libjpeg-turbo so that a bad file is an error value and
// never ends the process. The library reports a fatal error through `error_exit`, which
// by default prints and calls exit(); ours jumps back to the setjmp of the caller, and
// its warnings are kept quiet but recorded.
// Tested by tests/cpp/media/jpeg_codec_test.cpp.
//
// A function that sets the jump point may hold only trivially destructible locals
// across the library calls (a longjmp skips destructors): each caller keeps its state
// in a plain struct and does the work with C++ objects outside the guarded calls.
#ifndef TAVRO_MEDIA_DETAIL_JPEG_ERROR_H_
#define TAVRO_MEDIA_DETAIL_JPEG_ERROR_H_

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

namespace tavro::media::detail {

struct JpegErrorManager {
  jpeg_error_mgr base;      // first, so the library's pointer is ours
  std::jmp_buf jump;
  bool data_ended = false;  // the data stopped inside the image (a truncated file)
};

// Sets up `manager` and returns the library's view of it, for `cinfo.err`.
jpeg_error_mgr* install_jpeg_error_manager(JpegErrorManager& manager);

}  // namespace tavro::media::detail

#endif  // TAVRO_MEDIA_DETAIL_JPEG_ERROR_H_
