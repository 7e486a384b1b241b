#pragma once
// Minimal checks for the test programs that run under Wine (GoogleTest has
// no mingw-w64 build here). A failed check prints its place and makes the
// program exit non-zero.
#include <cstdio>

inline int check_failures = 0;

#define CHECK(condition)                                                               \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            ++check_failures;                                                          \
        }                                                                              \
    } while (0)

inline int check_result(const char* name) {
    std::printf("%s: %s\n", name, check_failures == 0 ? "passed" : "FAILED");
    return check_failures == 0 ? 0 : 1;
}
