#pragma once

// The vector forms of the one-value conversions: serial for short vectors and inside parallel
// regions, an OpenMP loop otherwise. Instantiating these needs OpenMP (qorv::calibration-core
// passes it on).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

namespace qorv::calibration::Functors {

namespace detail {

// Vectors from this length convert in parallel; ranges of indices from kParallelRangeLength.
inline constexpr std::int64_t kParallelBatchLength = 100;
inline constexpr std::int64_t kParallelRangeLength = 8;

// True when a loop over n elements takes the parallel path: n reaches the threshold and the
// caller is not inside an active OpenMP parallel region.
bool takesParallelPath(std::int64_t n, std::int64_t threshold) noexcept;

// Workers for a parallel loop over n elements: the process-wide thread count
// (qorv::sys::threadCount), reduced so that every worker has enough elements to repay waking it.
int workerCount(std::int64_t n) noexcept;

// std::runtime_error "Transformation failed, most likely due to bad calibration constants.",
// located and traced.
[[noreturn]] void raiseBatchFailure();

// std::invalid_argument of a range with last < first, located and traced.
[[noreturn]] void raiseInvalidRange(std::int32_t first, std::int32_t last);

// std::length_error for a range of n masses that cannot be held, located and traced.
[[noreturn]] void raiseRangeTooLarge(std::int64_t n);

// Gives `out` n elements (parallel path) or room for n (serial path, emptied first); a size that
// cannot be allocated raises the length error above and leaves `out` as it was.
template <class T>
void prepareRangeOutput(std::vector<T>& out, std::int64_t n, bool sized) {
    if (static_cast<std::uint64_t>(n) > out.max_size()) {
        raiseRangeTooLarge(n);
    }
    try {
        if (sized) {
            out.resize(static_cast<std::size_t>(n));
        } else {
            std::vector<T> room;
            room.reserve(static_cast<std::size_t>(n));
            out.swap(room);
        }
    } catch (const std::bad_alloc&) {
        raiseRangeTooLarge(n);
    }
}

// Sets out[i] = functor(element(i)) for 0 <= i < n on `workers` threads (the calling thread
// alone for one worker, without forking). Every exception of the functor is caught by its
// worker, which then skips its remaining elements; returns whether any element failed.
template <class F, class Element, class Out>
bool convertCatchingFailures(const F& functor, const Element& element, Out* out, std::int64_t n,
                             int workers) {
    if (workers <= 1) {
        for (std::int64_t i = 0; i < n; ++i) {
            try {
                out[i] = functor(element(i));
            } catch (...) {
                return true;
            }
        }
        return false;
    }
    bool failed = false;
#pragma omp parallel for schedule(guided) num_threads(workers) reduction(|| : failed)
    for (std::int64_t i = 0; i < n; ++i) {
        if (failed) {
            continue;
        }
        try {
            out[i] = functor(element(i));
        } catch (...) {
            failed = true;
        }
    }
    return failed;
}

template <class T>
auto elementsOf(const T* data) {
    return [data](std::int64_t i) { return data[i]; };
}

}  // namespace detail

// Converts every element of `values` in place. Serially an error of the functor passes out
// unchanged (earlier elements converted, the rest untouched); in parallel any error becomes the
// batch failure and the vector's contents are then unspecified.
template <class F, class T>
void BatchTransformation(const F& functor, std::vector<T>& values) {
    const auto n = static_cast<std::int64_t>(values.size());
    if (n == 0) {
        return;
    }
    if (!detail::takesParallelPath(n, detail::kParallelBatchLength)) {
        for (T& value : values) {
            value = functor(value);
        }
        return;
    }
    if (detail::convertCatchingFailures(functor, detail::elementsOf(values.data()), values.data(),
                                        n, detail::workerCount(n))) {
        detail::raiseBatchFailure();
    }
}

// Sets `out` to the converted elements of `in` (same length and order; after an error the
// elements not converted are 0, after a parallel failure all of them). Errors as for the in-place
// form. When `in` and `out` are the same vector, it is converted in place.
template <class F, class In, class Out>
void BatchTransformation(const F& functor, const std::vector<In>& in, std::vector<Out>& out) {
    if constexpr (std::is_same_v<In, Out>) {
        if (&in == &out) {
            BatchTransformation(functor, out);
            return;
        }
    }
    // Every element is written below, so only growth zero-fills; the zeros the contract
    // promises for elements not reached are written when a conversion fails.
    out.resize(in.size());
    const auto n = static_cast<std::int64_t>(in.size());
    if (n == 0) {
        return;
    }
    if (!detail::takesParallelPath(n, detail::kParallelBatchLength)) {
        std::size_t i = 0;
        try {
            for (; i < in.size(); ++i) {
                out[i] = functor(in[i]);
            }
        } catch (...) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.end(), Out{});
            throw;
        }
        return;
    }
    if (detail::convertCatchingFailures(functor, detail::elementsOf(in.data()), out.data(), n,
                                        detail::workerCount(n))) {
        std::fill(out.begin(), out.end(), Out{});
        detail::raiseBatchFailure();
    }
}

// Sets `out` to the conversions of the indices first, first + 1, ..., last. last < first raises
// std::invalid_argument and leaves `out` untouched; a range too long to hold raises
// std::length_error. Errors of the functor as for BatchTransformation.
template <class F>
void RangeTransformation(const F& functor, std::int32_t first, std::int32_t last,
                         std::vector<double>& out) {
    if (last < first) {
        detail::raiseInvalidRange(first, last);
    }
    // 64 bits: the full 32-bit index range holds 2^32 indices.
    const std::int64_t n = static_cast<std::int64_t>(last) - first + 1;
    if (detail::takesParallelPath(n, detail::kParallelRangeLength)) {
        detail::prepareRangeOutput(out, n, true);
        const auto index = [first](std::int64_t i) { return static_cast<std::int32_t>(first + i); };
        if (detail::convertCatchingFailures(functor, index, out.data(), n,
                                            detail::workerCount(n))) {
            detail::raiseBatchFailure();
        }
        return;
    }
    detail::prepareRangeOutput(out, n, false);
    for (std::int64_t index = first; index <= last; ++index) {
        out.push_back(functor(static_cast<std::int32_t>(index)));
    }
}

}  // namespace qorv::calibration::Functors
