#pragma once

// Marks a function whose loops the compiler vectorises: it is compiled once
// for the x86-64 baseline and once for AVX2, and the processor it runs on
// picks one when the module is loaded. AVX2 comes without FMA here, so both
// compute exactly the same results; only the vector width differs. The
// sanitizer builds keep the baseline only: their runtimes are not yet up when
// the load-time choice is made.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
 #define TAMSIO_VECTOR_CLONES
#elif defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
 #define TAMSIO_VECTOR_CLONES __attribute__ ((target_clones ("avx2", "default")))
#else
 #define TAMSIO_VECTOR_CLONES
#endif
