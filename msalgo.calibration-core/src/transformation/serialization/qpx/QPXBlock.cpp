/*
 * Reads and writes the QPX text block, with QPXBlock as the plain holder of its values in both
 * directions. The opening and closing words are checked on reading, while everything between them
 * is found by position alone, so reader and writer must keep the same field order.
 */
#include "transformation/serialization/qpx/QPXBlock.hpp"

#include <cstdint>
#include <stdexcept>
#include <string>

#include "qorv/calibration/ICalibrationPolynomialQPX.hpp"
#include "qorv/calibration/VectorSerialization.hpp"
#include "qorv/diag/Raise.hpp"
#include "serialization/TextForm.hpp"

namespace qorv::calibration::detail {

namespace {
const char* const kErrorPrefix =
    "qorv::calibration::CalibrationTransformatorFactorySerialization::DeserializeFromStringQPX: "
    "Qpx Deserialization failed: ";
}  // namespace

QPXBlock readQPXBlock(std::istringstream& in, bool& useQpx) {
    std::string word;
    in >> word;
    if (word != "V1.0CQPXData") {
        // The flag gets a defined value before the exception leaves.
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
    // A number that cannot be parsed puts the stream in a failed state, and later reads then leave
    // their targets alone. Clearing the word makes the check below fail in that case, and keeps
    // the message from quoting the opening word.
    word.clear();
    in >> word;
    if (word != "endCQPXData") {
        QORV_RAISE_TRACED(std::runtime_error(std::string(kErrorPrefix) +
                                             "suffix ID. Expected 'endCQPXData', but read '" +
                                             word + "'."));
    }
    return block;
}

void writeQPXBlock(std::ostream& out, const ICalibrationPolynomialQPX* polynomial, bool useQpx) {
    QPXBlock block;
    if (polynomial != nullptr) {
        block.coefficients = polynomial->GetCoefficients();
        block.c2 = polynomial->GetC2();
        block.c0 = polynomial->GetC0();
        block.minMass = polynomial->GetMinMass();
        block.maxMass = polynomial->GetMaxMass();
    }
    // Not the count minus one wrapped around: the reader takes an int.
    const std::uint64_t order = block.coefficients.empty() ? 0 : block.coefficients.size() - 1;
    out << " V1.0CQPXData ";
    // Set before the first double is written; 17 significant digits are enough to restore a double
    // exactly.
    out.precision(kSerializationDigits);
    out << " Order " << order << " vCoeff ";
    SerializeVector(block.coefficients, out);
    out << " c2 " << block.c2 << " c0 " << block.c0 << " minMass " << block.minMass << " maxMass "
        << block.maxMass << " bUse " << (useQpx ? 1 : 0) << " endCQPXData ";
}

}  // namespace qorv::calibration::detail
