#pragma once

// An invariant of a fuzz target: a broken one aborts, so that the fuzzer (or the bounded
// driver) stops on the input and keeps it.

#include <cstdlib>

namespace qorv::fuzz {

inline void check(bool invariant) {
    if (!invariant) {
        std::abort();
    }
}

}  // namespace qorv::fuzz
