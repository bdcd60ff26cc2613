// A property an entry checks on every input: when it does not hold, the
// process stops with the message, which libFuzzer and the replaying test
// both report as a failure.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzz {

[[noreturn]] inline void Fail(const char *what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

inline void Check(bool holds, const char *what) {
    if (!holds) Fail(what);
}

}  // namespace fuzz
