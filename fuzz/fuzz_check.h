/* fuzz_check.h - the fuzz targets' check.

   A failed check prints what broke and aborts, so libFuzzer keeps the input
   as a crash and the replay program fails its test. */
#pragma once

#include <cstdio>
#include <cstdlib>

/* Does nothing when `condition` holds; else prints `what` with the file and
   line to standard error and aborts. */
#define FUZZ_CHECK(condition, what)                                                        \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, what); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)
