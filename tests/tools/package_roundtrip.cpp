// package_roundtrip IN OUT: reads the package in IN, writes it to OUT, and checks
// that the output reads back into an equal package whose second write gives the
// same bytes. Prints the first problem and exits 1; exits 2 on bad usage.
// Driven over the corpus by tests/python/test_package_roundtrip.py.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "opc/opc_error.h"
#include "opc/package.h"
#include "opc/package_reader.h"
#include "opc/package_writer.h"

namespace {

int fail(const std::string& what) {
  std::fprintf(stderr, "package_roundtrip: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavro::opc;
  if (argc != 3) {
    std::fprintf(stderr, "usage: package_roundtrip IN OUT\n");
    return 2;
  }
  auto package = read_package_from_path(argv[1]);
  if (!package) return fail(std::string("reading ") + argv[1] + ": " + error_text(package.error()));
  std::string first;
  if (auto w = write_package_to_zip_bytes(*package, first); !w) return fail("writing: " + error_text(w.error()));
  {
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(first.data(), static_cast<std::streamsize>(first.size()));
    if (!out) return fail(std::string("cannot write ") + argv[2]);
  }
  auto again = read_package_from_path(argv[2]);
  if (!again) return fail("reading the output: " + error_text(again.error()));
  if (!package_content_equals(*package, *again)) return fail("the output reads into another package");
  if (package->content_types_as_read->bytes != again->content_types_as_read->bytes)
    return fail("[Content_Types].xml changed");
  std::string second;
  if (auto w = write_package_to_zip_bytes(*again, second); !w) return fail("writing again: " + error_text(w.error()));
  if (second != first) return fail("the second write gives other bytes");
  return 0;
}
