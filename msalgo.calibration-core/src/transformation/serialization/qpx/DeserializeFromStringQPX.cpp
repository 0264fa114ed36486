#include "qorv/calibration/DeserializeFromStringQPX.hpp"

#include <stdexcept>
#include <string>

#include <boost/make_shared.hpp>

#include "qorv/calibration/Transformation/CalibrationPolynomialQPX.hpp"
#include "qorv/calibration/VectorSerialization.hpp"
#include "qorv/diag/Raise.hpp"
#include "transformation/serialization/qpx/QPXBlock.hpp"

namespace qorv::calibration {

namespace {
const char* const kErrorPrefix =
    "qorv::calibration::CalibrationTransformatorFactorySerialization::DeserializeFromStringQPX: "
    "Qpx Deserialization failed: ";
}  // namespace

detail::QPXBlock detail::readQPXBlock(std::istringstream& in, bool& useQpx) {
    std::string word;
    in >> word;
    if (word != "V1.0CQPXData") {
        useQpx = false;
        QORV_RAISE_TRACED(std::runtime_error(std::string(kErrorPrefix) +
                                             "wrong version number. Should be 'V1.0CQPXData', "
                                             "but is " +
                                             word));
    }
    // Labels are read and not compared.
    QPXBlock block;
    std::string label;
    in >> label >> block.order >> label;
    DeserializeVector(block.coefficients, in);
    in >> label >> block.c2 >> label >> block.c0 >> label >> block.minMass >> label >>
        block.maxMass >> label >> useQpx;
    word.clear();
    in >> word;
    if (word != "endCQPXData") {
        QORV_RAISE_TRACED(std::runtime_error(std::string(kErrorPrefix) +
                                             "suffix ID. Expected 'endCQPXData', but read '" +
                                             word + "'."));
    }
    return block;
}

ICalibrationPolynomialQPXPtr deserializeFromStringQPX(std::istringstream& in, bool& useQpx) {
    detail::QPXBlock block = detail::readQPXBlock(in, useQpx);
    if (block.order == 0) {
        return {};  // order 0 marks a block without polynomial, whatever the vector holds
    }
    return boost::make_shared<Transformation::CalibrationPolynomialQPX>(
        block.coefficients, block.c0, block.c2, block.minMass, block.maxMass);
}

}  // namespace qorv::calibration
