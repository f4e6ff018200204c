// The 64-bit FNV-1a hash: from the standard offset basis, each byte is xor-ed in and
// the hash multiplied by the FNV prime. Fingerprints of stored XML use it, so its
// values are part of what callers compare across calls; never change it.
// Tested by tests/cpp/core/fnv1a_test.cpp.
//
//   fnv1a_64("a") == 0xaf63dc4c8601ec8c
#ifndef TAVRO_CORE_FNV1A_H_
#define TAVRO_CORE_FNV1A_H_

#include <cstdint>
#include <string_view>

namespace tavro {

inline constexpr uint64_t kFnv1a64OffsetBasis = 0xcbf29ce484222325ULL;
inline constexpr uint64_t kFnv1a64Prime = 0x100000001b3ULL;

// Linear in the bytes.
constexpr uint64_t fnv1a_64(std::string_view bytes) {
  uint64_t hash = kFnv1a64OffsetBasis;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= kFnv1a64Prime;
  }
  return hash;
}

}  // namespace tavro

#endif  // TAVRO_CORE_FNV1A_H_
