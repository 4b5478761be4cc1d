#pragma once

#include <cstdio>
#include <cstdlib>

// A property that does not hold is a finding: libFuzzer keeps the input.
#define FUZZ_CHECK(condition, what)                                                         \
    do {                                                                                    \
        if (!(condition)) {                                                                 \
            std::fprintf(stderr, "property failed: %s (%s:%d: %s)\n", what, __FILE__, __LINE__, \
                         #condition);                                                       \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)
