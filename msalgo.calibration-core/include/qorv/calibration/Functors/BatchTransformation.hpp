#pragma once

// The vector forms of the one-value conversions, for every batch of the library: serial for
// short batches and inside parallel regions, an OpenMP loop otherwise. How a batch forks and
// fails is a BatchPolicy; the models use kModelBatch. Instantiating these needs OpenMP
// (qorv::calibration-core passes it on).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <vector>

// Starts the loops of a function on a 64-byte boundary. A conversion loop of a few instructions
// that straddles two lines of the instruction cache takes up to a third longer per element on
// some x86-64 cores (measured: the same instructions on one line in 0.75 times the time), and
// where a loop falls is otherwise the chance of the code around it. What the loop computes does
// not change.
#if defined(__GNUC__) && !defined(__clang__)
#define QORV_LINE_ALIGNED_LOOPS __attribute__((optimize("align-loops=64")))
#else
#define QORV_LINE_ALIGNED_LOOPS
#endif

namespace qorv::calibration::Functors {

// What a batch that catches its failures does with the elements after a failed one.
enum class FailurePolicy {
    // The worker that met the failure skips the rest of its elements.
    StopWorker,
    // Every element is tried; a failed one is left as it was (in place) or 0 (into a second
    // vector).
    TryEvery,
};

// How a batch forks and fails.
struct BatchPolicy {
    // Batches from this length, outside a parallel region, catch their failures and report them
    // through raiseFailure; shorter ones (and every batch inside a parallel region) run serially
    // and let the element's own error pass.
    std::int64_t catchFrom;
    // Elements each worker must get: waking and joining a worker costs about as much as
    // converting this many values, so a batch forks only into workers that each have a grain
    // (a batch under two grains never forks).
    std::int64_t grain;
    FailurePolicy failure;
    // Raises the batch's error after a caught failure; must not return.
    void (*raiseFailure)();
};

// The one grain of every parallel conversion of the library: a worker converts at least this
// many elements, so batches of the library's conversions fork only from twice this length.
inline constexpr std::int64_t kBatchGrain = 16384;

namespace detail {

// std::runtime_error "Transformation failed, most likely due to bad calibration constants.",
// located and traced.
[[noreturn]] void raiseBatchFailure();

// std::invalid_argument of a range with last < first, located and traced.
[[noreturn]] void raiseInvalidRange(std::int32_t first, std::int32_t last);

// std::length_error for a range of n masses that cannot be held, located and traced.
[[noreturn]] void raiseRangeTooLarge(std::int64_t n);

// True when a batch of n elements catches its failures: n reaches the threshold and the caller
// is not inside an active OpenMP parallel region.
bool catchesFailures(std::int64_t n, std::int64_t threshold) noexcept;

// Workers for a batch of n elements: the process-wide thread count (qorv::sys::threadCount),
// reduced so that every worker gets at least `grain` elements; at least 1.
int workerCount(std::int64_t n, std::int64_t grain) noexcept;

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

template <class F, class In, class = void>
struct ReportsFailures : std::false_type {};
template <class F, class In>
struct ReportsFailures<F, In,
                       std::void_t<decltype(std::declval<const F&>().tryConvert(
                           std::declval<In>(), std::declval<typename F::result_type&>()))>>
    : std::true_type {};

// Converts elements from `begin` on until the first that fails, on a copy of the functor of its
// own (whose coefficients no store to `out` can alias); returns the index of the failed element,
// or `end`. A functor with `bool tryConvert(In, Out&)` reports failures through it (no error
// object per failed element; its result is stored only on success); for the others the loop is
// the plain loop of the formula. Nothing but the return follows a failure, so the coefficients
// need not outlive the calls that raise and catch an error: they stay in registers for the whole
// loop (a loop resumed after its own catch keeps them on the stack and reloads them per element).
template <class F, class Element, class Out>
QORV_LINE_ALIGNED_LOOPS std::int64_t convertUntilFailure(const F& functor, const Element& element,
                                                         Out* out, std::int64_t begin,
                                                         std::int64_t end) noexcept {
    const F local(functor);
    std::int64_t i = begin;
    try {
        if constexpr (ReportsFailures<F, decltype(element(i))>::value) {
            for (; i < end; ++i) {
                typename F::result_type result{};
                if (!local.tryConvert(element(i), result)) {
                    break;
                }
                out[i] = result;
            }
        } else {
            for (; i < end; ++i) {
                out[i] = local(element(i));
            }
        }
    } catch (...) {
    }
    return i;
}

// Elements [begin, end) of a batch that catches failures, on the calling thread. A failed element
// is left as it was, or set to Out{} with `zeroFailed`; StopWorker ends the range at the first
// failure. Returns whether an element failed.
template <class F, class Element, class Out>
bool convertRange(const F& functor, const Element& element, Out* out, std::int64_t begin,
                  std::int64_t end, FailurePolicy failure, bool zeroFailed) noexcept {
    bool failed = false;
    std::int64_t i = begin;
    while (true) {
        i = convertUntilFailure(functor, element, out, i, end);
        if (i == end) {
            break;
        }
        failed = true;
        if (zeroFailed) {
            out[i] = Out{};
        }
        if (failure == FailurePolicy::StopWorker) {
            break;
        }
        ++i;
    }
    return failed;
}

// Elements a worker takes at a time: small enough for idle workers to take over the work of
// one that the machine does not run, large enough to make taking them cost nothing.
inline constexpr std::int64_t kChunk = 1024;

// Sets out[i] = functor(element(i)) for 0 <= i < n, catching every failure, on the workers the
// policy's grain allows (the calling thread alone, without forking, for one). Returns whether
// an element failed.
template <class F, class Element, class Out>
bool convertCatchingFailures(const F& functor, const Element& element, Out* out, std::int64_t n,
                             const BatchPolicy& policy, bool zeroFailed) {
    const int workers = workerCount(n, policy.grain);
    if (workers <= 1) {
        return convertRange(functor, element, out, 0, n, policy.failure, zeroFailed);
    }
    const bool stopWorker = policy.failure == FailurePolicy::StopWorker;
    const std::int64_t chunks = (n + kChunk - 1) / kChunk;
    bool failed = false;
#pragma omp parallel num_threads(workers) reduction(|| : failed)
    {
#pragma omp for schedule(dynamic) nowait
        for (std::int64_t chunk = 0; chunk < chunks; ++chunk) {
            // A worker that met a failure skips the chunks it still receives.
            if (!(failed && stopWorker)) {
                const std::int64_t begin = chunk * kChunk;
                failed = convertRange(functor, element, out, begin, std::min(n, begin + kChunk),
                                      policy.failure, zeroFailed) ||
                         failed;
            }
        }
    }
    return failed;
}

// Sets out[i] = functor(element(i)) for 0 <= i < n in order; the functor's error passes out,
// with `done` the number of elements converted before it.
template <class F, class Element, class Out>
QORV_LINE_ALIGNED_LOOPS void convertSerially(const F& functor, const Element& element, Out* out,
                                             std::int64_t n, std::int64_t& done) {
    // A copy of our own, whose coefficients no store to `out` can alias.
    const F local(functor);
    std::int64_t i = 0;
    try {
        for (; i < n; ++i) {
            out[i] = local(element(i));
        }
    } catch (...) {
        done = i;
        throw;
    }
    done = n;
}

template <class T>
auto elementsOf(const T* data) {
    return [data](std::int64_t i) { return data[i]; };
}

}  // namespace detail

// The batches of the models: from 100 elements failures are caught, a worker stops at its first
// and the batch raises "Transformation failed, most likely due to bad calibration constants.".
inline constexpr BatchPolicy kModelBatch{100, kBatchGrain, FailurePolicy::StopWorker,
                                         &detail::raiseBatchFailure};

// Converts every element of `values` in place. Serially an error of the functor passes out
// unchanged (earlier elements converted, the rest untouched); when the batch catches failures
// any error becomes the policy's error and the vector's contents are then those the failure
// policy gives (unspecified for StopWorker).
template <class F, class T>
void BatchTransformation(const F& functor, std::vector<T>& values,
                         const BatchPolicy& policy = kModelBatch) {
    const auto n = static_cast<std::int64_t>(values.size());
    if (n == 0) {
        return;
    }
    if (!detail::catchesFailures(n, policy.catchFrom)) {
        std::int64_t done = 0;
        detail::convertSerially(functor, detail::elementsOf(values.data()), values.data(), n, done);
        return;
    }
    if (detail::convertCatchingFailures(functor, detail::elementsOf(values.data()), values.data(),
                                        n, policy, false)) {
        policy.raiseFailure();
    }
}

// Sets `out` to the converted elements of `in` (same length and order; after a serial error the
// elements not converted are 0; after a caught failure all of them with StopWorker, the failed
// ones with TryEvery). Errors as for the in-place form. When `in` and `out` are the same
// vector, it is converted in place.
template <class F, class In, class Out>
void BatchTransformation(const F& functor, const std::vector<In>& in, std::vector<Out>& out,
                         const BatchPolicy& policy = kModelBatch) {
    if constexpr (std::is_same_v<In, Out>) {
        if (&in == &out) {
            BatchTransformation(functor, out, policy);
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
    if (!detail::catchesFailures(n, policy.catchFrom)) {
        std::int64_t done = 0;
        try {
            detail::convertSerially(functor, detail::elementsOf(in.data()), out.data(), n, done);
        } catch (...) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), Out{});
            throw;
        }
        return;
    }
    if (detail::convertCatchingFailures(functor, detail::elementsOf(in.data()), out.data(), n,
                                        policy, policy.failure == FailurePolicy::TryEvery)) {
        if (policy.failure == FailurePolicy::StopWorker) {
            std::fill(out.begin(), out.end(), Out{});
        }
        policy.raiseFailure();
    }
}

// Sets `out` to the conversions of the indices first, first + 1, ..., last. last < first raises
// std::invalid_argument and leaves `out` untouched; a range too long to hold raises
// std::length_error. From 8 indices failures are caught as in kModelBatch.
template <class F>
QORV_LINE_ALIGNED_LOOPS void RangeTransformation(const F& functor, std::int32_t first,
                                                 std::int32_t last, std::vector<double>& out) {
    constexpr BatchPolicy kRangeBatch{8, kBatchGrain, FailurePolicy::StopWorker,
                                      &detail::raiseBatchFailure};
    if (last < first) {
        detail::raiseInvalidRange(first, last);
    }
    // 64 bits: the full 32-bit index range holds 2^32 indices.
    const std::int64_t n = static_cast<std::int64_t>(last) - first + 1;
    const auto index = [first](std::int64_t i) { return static_cast<std::int32_t>(first + i); };
    if (detail::catchesFailures(n, kRangeBatch.catchFrom)) {
        detail::prepareRangeOutput(out, n, true);
        if (detail::convertCatchingFailures(functor, index, out.data(), n, kRangeBatch, false)) {
            kRangeBatch.raiseFailure();
        }
        return;
    }
    detail::prepareRangeOutput(out, n, false);
    const F local(functor);  // see convertSerially
    for (std::int64_t i = 0; i < n; ++i) {
        out.push_back(local(index(i)));
    }
}

}  // namespace qorv::calibration::Functors
