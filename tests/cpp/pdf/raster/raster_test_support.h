// Helpers of the raster tests that compare our pages with pdftoppm's: reading the
// binary PPM files it writes, and the mean absolute difference of two RGB buffers.
#ifndef TAVRO_TESTS_CPP_PDF_RASTER_RASTER_TEST_SUPPORT_H_
#define TAVRO_TESTS_CPP_PDF_RASTER_RASTER_TEST_SUPPORT_H_

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace raster_test_support {

struct Ppm {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;
};

// A P6 file of 8-bit samples, or nothing.
inline std::optional<Ppm> read_ppm(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max = 0;
  Ppm ppm;
  in >> magic >> ppm.width >> ppm.height >> max;
  if (!in || magic != "P6" || max != 255) return std::nullopt;
  in.get();
  ppm.rgb.assign(std::istreambuf_iterator<char>(in), {});
  if (ppm.rgb.size() != std::size_t{ppm.width} * ppm.height * 3) return std::nullopt;
  return ppm;
}

// The mean of |a[i] − b[i]| over the bytes of two buffers of one size.
inline double mean_difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double total = 0;
  for (std::size_t i = 0; i < a.size(); ++i) total += std::abs(int{a[i]} - int{b[i]});
  return a.empty() ? 0 : total / static_cast<double>(a.size());
}

}  // namespace raster_test_support

#endif  // TAVRO_TESTS_CPP_PDF_RASTER_RASTER_TEST_SUPPORT_H_
