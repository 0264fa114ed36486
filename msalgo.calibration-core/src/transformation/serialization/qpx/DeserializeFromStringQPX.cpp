/*
 * Rebuilds a QPX polynomial from its text block. readQPXBlock consumes the block and sets the use
 * flag, and the order read decides whether a polynomial is created or an empty pointer returned.
 */
#include "qorv/calibration/DeserializeFromStringQPX.hpp"

#include <boost/make_shared.hpp>

#include "qorv/calibration/Transformation/CalibrationPolynomialQPX.hpp"
#include "transformation/serialization/qpx/QPXBlock.hpp"

namespace qorv::calibration {

ICalibrationPolynomialQPXPtr deserializeFromStringQPX(std::istringstream& in, bool& useQpx) {
    detail::QPXBlock block = detail::readQPXBlock(in, useQpx);
    if (block.order == 0) {
        return {};  // order 0 marks a block without polynomial, whatever the vector holds
    }
    return boost::make_shared<Transformation::CalibrationPolynomialQPX>(
        block.coefficients, block.c0, block.c2, block.minMass, block.maxMass);
}

}  // namespace qorv::calibration
