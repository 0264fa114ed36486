#include "qorv/io/ravo/detail/IntensityScale.hpp"

#include <stdexcept>

namespace qorv::io::ravo::detail {

namespace {
constexpr double kRoundingOffset = 0.5;
constexpr double kReferenceAccumulationTime = 100.0;  // milliseconds
}  // namespace

bool scalesIntensities(NormalizationType type) {
    switch (type) {
        case NormalizationType::None:
            return false;
        case NormalizationType::DutyCycle:
        case NormalizationType::DutyCycleRounded:
        case NormalizationType::AccumulationTime100ms:
            return true;
        default:
            throw std::runtime_error("decodeScanRange() : Unknown NormalizationType");
    }
}

IntensityScale IntensityScale::of(NormalizationType type, double accumulationTime,
                                  double rampTime) {
    IntensityScale scale{true};
    const bool byRampTime = type != NormalizationType::AccumulationTime100ms;
    if (accumulationTime != 0.0) {
        scale.factor = (byRampTime ? rampTime : kReferenceAccumulationTime) / accumulationTime;
    }
    scale.offset = type == NormalizationType::DutyCycle ? 0.0 : kRoundingOffset;
    return scale;
}

}  // namespace qorv::io::ravo::detail
