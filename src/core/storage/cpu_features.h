// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The vector instructions beyond the x86-64 baseline (SSE2) that the scans use when the
// processor has them: the wider loops are compiled for them alone (`MEVRO_TARGET_AVX2`,
// `MEVRO_TARGET_SSSE3`) and chosen at run time, so the program still runs everywhere.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MEVRO_X86_DISPATCH 1
#include <immintrin.h>
#define MEVRO_TARGET_AVX2 __attribute__((target("avx2")))
#define MEVRO_TARGET_SSSE3 __attribute__((target("ssse3")))

namespace mevro {

inline bool cpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

inline bool cpuHasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

}  // namespace mevro
#endif
