// What the processor's vector instructions are, as the C library read them at its own start,
// before any of the program's code ran: asked of the library, not of the processor again. Every
// question to the processor (cpuid) traps to a virtual machine's host, and the compiler's own
// reading of the features (__builtin_cpu_init) asks about ten more at every start of a program.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define KUDLEN_X86_FEATURES 1
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif

namespace kudlen {

enum class Vectors { kSsse3, kAvx2, kAvx512f };

inline bool ProcessorHas(Vectors v) {
#if __has_include(<sys/platform/x86.h>)
  switch (v) {
    case Vectors::kSsse3:
      return CPU_FEATURE_ACTIVE(SSSE3);
    case Vectors::kAvx2:
      return CPU_FEATURE_ACTIVE(AVX2);
    case Vectors::kAvx512f:
      return CPU_FEATURE_ACTIVE(AVX512F);
  }
  return false;
#else
  __builtin_cpu_init();
  switch (v) {
    case Vectors::kSsse3:
      return __builtin_cpu_supports("ssse3");
    case Vectors::kAvx2:
      return __builtin_cpu_supports("avx2");
    case Vectors::kAvx512f:
      return __builtin_cpu_supports("avx512f");
  }
  return false;
#endif
}

}  // namespace kudlen
#endif
