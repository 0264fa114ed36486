/*
 * Gives the two mass-range queries of the transformator interface a default body that raises
 * std::runtime_error whatever the arguments, so a model without its own version reports the gap
 * instead of returning a made-up range.
 */
#include <stdexcept>

#include "qorv/calibration/ICalibrationTransformator.hpp"
#include "qorv/diag/Raise.hpp"

namespace qorv::calibration {

ICalibrationTransformator::MassRange ICalibrationTransformator::monotonicMassRange(double) const {
    QORV_RAISE_TRACED(std::runtime_error(
        "monotonicMassRange() not yet implemented for this particular transformator."));
}

ICalibrationTransformator::MassRange ICalibrationTransformator::usableMassRange(double,
                                                                                double) const {
    QORV_RAISE_TRACED(std::runtime_error(
        "usableMassRange() not yet implemented for this particular transformator."));
}

}  // namespace qorv::calibration
