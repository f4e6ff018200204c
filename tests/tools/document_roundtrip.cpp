// document_roundtrip IN OUT: opens a Word document the way the library does and saves
// it, unedited, through the save pipeline to OUT. A document that does not open or
// save prints the error text and exits 1; OUT is then not written.
#include <cstdio>
#include <fstream>
#include <string>

#include "document/document_error.h"
#include "document/open/load_document.h"
#include "document/save/serialize_document.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: document_roundtrip IN OUT\n");
    return 2;
  }
  auto opened = tavro::document::open_document_from_path(argv[1]);
  if (!opened) {
    std::printf("error: %s\n", tavro::document::error_text(opened.error()).c_str());
    return 1;
  }
  auto bytes = tavro::document::serialize_document_to_bytes(*opened);
  if (!bytes) {
    std::printf("error: %s\n", tavro::document::error_text(bytes.error()).c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
