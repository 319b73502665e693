#pragma once

// With BRAMBLEWICK_BENCH_BRIEF set (CI does), every benchmark runs once with
// the least work that still goes through all of it, so that one that breaks
// fails the build; its figures then mean nothing. Read when the benchmarks
// are registered, before main.
#include <algorithm>
#include <cstdlib>

namespace Bench {

inline bool Brief() {
    static const bool brief = std::getenv("BRAMBLEWICK_BENCH_BRIEF") != nullptr;
    return brief;
}

// `full` for a measurement, at most `brief` for the brief run.
inline int Count(int full, int brief = 2) {
    return Brief() ? std::min(full, brief) : full;
}

}  // namespace Bench
