/*
 * Finds the text interface of a constants object by dynamic cast. A null pointer stays null in the
 * cast, so a single check covers both a missing object and one without that interface.
 */
#include "transformation/ModelText.hpp"

#include <stdexcept>

#include "qorv/diag/Raise.hpp"

namespace qorv::calibration::Transformation::detail {

const ICalibrationSerializationConstants& textFormOf(const ICloneable* constants) {
    const auto* serializable = dynamic_cast<const ICalibrationSerializationConstants*>(constants);
    if (serializable == nullptr) {
        QORV_RAISE_TRACED(std::invalid_argument(
            "calibration constants missing or without text form: cannot write the data text"));
    }
    return *serializable;
}

}  // namespace qorv::calibration::Transformation::detail
