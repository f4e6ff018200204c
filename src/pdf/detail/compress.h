// compress_stream_data: bytes in the zlib format (a two-byte header, DEFLATE data at
// level 6, an Adler-32 trailer) for the streams written with /FlateDecode.
// Tested by tests/cpp/pdf/object_writer_test.cpp.
#ifndef TAVRO_PDF_DETAIL_COMPRESS_H_
#define TAVRO_PDF_DETAIL_COMPRESS_H_

#include <string>
#include <string_view>

namespace tavro::pdf::detail {

std::string compress_stream_data(std::string_view data);

}  // namespace tavro::pdf::detail

#endif  // TAVRO_PDF_DETAIL_COMPRESS_H_
