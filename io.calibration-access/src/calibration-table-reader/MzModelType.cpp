#include "qorv/io/calibration/MzModelType.hpp"

#include <stdexcept>
#include <string>

namespace qorv::io::calibration {

MzModelType toMzModelType(std::int64_t modelType) {
    switch (modelType) {
        case static_cast<std::int64_t>(MzModelType::Tof):
        case static_cast<std::int64_t>(MzModelType::TofQpx):
        case static_cast<std::int64_t>(MzModelType::Travine):
        case static_cast<std::int64_t>(MzModelType::Ftms04):
        case static_cast<std::int64_t>(MzModelType::Ftms1356):
            return static_cast<MzModelType>(modelType);
        default:
            // Plain: the readers turn it into their own error with the same text.
            throw std::invalid_argument("Unknown m / z calibration model " +
                                        std::to_string(modelType));
    }
}

}  // namespace qorv::io::calibration
