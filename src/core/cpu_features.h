// Whether this machine has AVX2, asked once, for the scans that have a form for it.
// TAVRO_AVX2_TARGET is defined where such a form can be built (x86-64 with GCC or
// Clang, which compile one function for a wider target): only there is have_avx2()
// declared, and a scan without it keeps to its SSE2 or plain form.
//
//   #if defined(TAVRO_AVX2_TARGET)
//     if (have_avx2()) return scan_avx2(d, n);
//   #endif
#ifndef TAVRO_CORE_CPU_FEATURES_H_
#define TAVRO_CORE_CPU_FEATURES_H_

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TAVRO_AVX2_TARGET 1
#endif

namespace tavro {

#if defined(TAVRO_AVX2_TARGET)
inline bool have_avx2() {
  static const bool kHave = __builtin_cpu_supports("avx2");
  return kHave;
}
#endif

}  // namespace tavro

#endif  // TAVRO_CORE_CPU_FEATURES_H_
