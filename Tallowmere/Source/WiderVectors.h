#pragma once

/** Marks a function to be compiled twice on x86-64, for the baseline and for AVX2, with the
    loader picking the one the processor runs. AVX2 here does not bring fused multiply-adds, so
    each operation rounds as on the baseline and both give the very same values; loops that
    vectorise take twice the samples per step. */
#if defined(__x86_64__) && defined(__GNUC__) && ! defined(__clang__) && defined(__linux__)
  #define TALLOWMERE_WIDER_VECTORS __attribute__ ((target_clones ("avx2", "default")))
#else
  #define TALLOWMERE_WIDER_VECTORS
#endif
