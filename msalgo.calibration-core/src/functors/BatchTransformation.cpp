/*
 * Decides how a batch of n items is spread over threads and raises the errors of batch and range
 * transformations.
 */
#include "qorv/calibration/Functors/BatchTransformation.hpp"

#include <omp.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "qorv/diag/Raise.hpp"
#include "qorv/sys/ThreadCount.hpp"

namespace qorv::calibration::Functors::detail {

// False inside a running parallel region, whatever the size of n, and false for a batch below the
// threshold.
bool catchesFailures(std::int64_t n, std::int64_t threshold) noexcept {
    return n >= threshold && omp_in_parallel() == 0;
}

int workerCount(std::int64_t n, std::int64_t grain) noexcept {
    const std::int64_t threads = sys::threadCount();
    // One worker per full grain, capped by the thread count: n = 1000 with grain 300 gives 3
    // workers, or 2 if only 2 threads exist. A grain below 1 counts as 1, which avoids a division
    // by zero, and a batch smaller than one grain still gets one worker.
    const std::int64_t byWork = std::max<std::int64_t>(1, n / std::max<std::int64_t>(1, grain));
    return static_cast<int>(std::max<std::int64_t>(1, std::min(threads, byWork)));
}

void raiseBatchFailure() {
    QORV_RAISE_TRACED(
        std::runtime_error("Transformation failed, most likely due to bad calibration constants."));
}

void raiseInvalidRange(std::int32_t first, std::int32_t last) {
    QORV_RAISE_TRACED(std::invalid_argument(
        "Qorv::DLM::Functors::RangeTransformation(TTransformationFunctor transFunctor, "
        "boost::int32_t first, boost::int32_t last, TDest & dest): "
        "invalid transformation: range invalid: last < first with last = " +
        std::to_string(last) + " and first = " + std::to_string(first)));
}

void raiseRangeTooLarge(std::int64_t n) {
    QORV_RAISE_TRACED(std::length_error("RangeTransformation: cannot hold the masses of " +
                                        std::to_string(n) + " indices"));
}

}  // namespace qorv::calibration::Functors::detail
