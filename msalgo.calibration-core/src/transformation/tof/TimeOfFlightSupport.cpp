/*
 * Builds the pieces that the time-of-flight models have in common: the doubled text of their
 * constants, the block type and the flight-time polynomial. monotonicTimeOfFlightRange reads the
 * coefficients from TOF1 or TOF2 constants, turns c1 into the first-order coefficient and has the
 * resulting polynomial examined around a mass. The functions keep no state between calls.
 */
#include "transformation/tof/TimeOfFlightSupport.hpp"

#include <cmath>
#include <stdexcept>

#include <boost/pointer_cast.hpp>

#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"
#include "qorv/calibration/MassRanges.hpp"
#include "qorv/diag/Raise.hpp"
#include "transformation/serialization/TransformatorSerialization.hpp"

namespace qorv::calibration::Transformation::detail {

namespace {

constexpr double kRootPrecision = 1e-14;
constexpr double kTimeScale = 1e12;

}  // namespace

void appendConstantsText(std::string& text, const ICalibrationConstantsPhysicalPtr& physical,
                         const ICalibrationConstantsFunctionalPtr& functional) {
    // Both text forms are looked up before anything is appended, so missing constants raise with
    // the text unchanged.
    const auto& physicalText = textFormOf(physical.get());
    const auto& functionalText = textFormOf(functional.get());
    physicalText.Serialize(text);
    functionalText.Serialize(text);
}

void appendTimeOfFlightData(std::string& text, const std::string& tag,
                            const ICalibrationConstantsPhysicalPtr& physical,
                            const ICalibrationConstantsFunctionalPtr& functional) {
    // Collected apart, so an error leaves text as it was. With tag T and constants texts P and F
    // the result is "T PFT PF ": no blank is added between the two copies.
    std::string data;
    for (int copy = 0; copy < 2; ++copy) {
        data += tag;
        data += ' ';
        appendConstantsText(data, physical, functional);
    }
    data += ' ';
    text += data;
}

void TOF1Family::writeBlob(const ICalibrationTransformator& transformator,
                           std::vector<unsigned char>& blob) {
    SerializeTOFTransformatorToBlob(transformator, blob);
}

void TOF2Family::writeBlob(const ICalibrationTransformator& transformator,
                           std::vector<unsigned char>& blob) {
    SerializeTOF2TransformatorToBlob(transformator, blob);
}

std::uint16_t blobTypeOf(const ICalibrationConstantsFunctionalPtr& functional,
                         const IMeasurementModeInfoPtr& modeInfo, const BlobTypes& types) {
    // A null functional pointer casts to null and counts as uncompensated.
    const bool compensated =
        boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTemperatureCompensation>(
            functional) != nullptr;
    const bool withMode = modeInfo != nullptr;
    if (compensated) {
        return withMode ? types.temperatureAndMode : types.temperatureOnly;
    }
    return withMode ? types.modeOnly : types.plain;
}

// The order is one less than the number of coefficients, so {c0, b, c2} gives order 2. The list
// must not be empty, or the subtraction wraps around.
vigra::Polynomial<double> timePolynomial(std::initializer_list<double> ascending) {
    return vigra::Polynomial<double>(ascending.begin(), static_cast<unsigned>(ascending.size() - 1),
                                     kRootPrecision);
}

// c1 must be positive: zero gives infinity and a negative value NaN. For example, c1 = 1e6 gives
// sqrt(1e6) = 1000.
double firstOrderTimeCoefficient(double c1) {
    return std::sqrt(kTimeScale / c1);
}

std::pair<double, double> monotonicTimeOfFlightRange(
    const ICalibrationConstantsFunctionalPtr& functional, unsigned order, double m0) {
    struct {
        double c0, c1, c2, c3, shift;
    } c{};
    // Constants that offer both interfaces are read as TOF2, which keeps c3 and the shift c4.
    if (const auto tof2 =
            boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF2>(functional)) {
        c = {tof2->GetC0(), tof2->GetC1(), tof2->GetC2(), tof2->GetC3(), tof2->GetC4()};
    } else if (const auto tof1 =
                   boost::dynamic_pointer_cast<ICalibrationConstantsFunctionalTOF1>(functional)) {
        c = {tof1->GetC0(), tof1->GetC1(), tof1->GetC2(), 0.0, 0.0};
    } else {
        QORV_RAISE_TRACED(std::invalid_argument(
            "monotonicMassRange(): the functional constants are not time-of-flight constants"));
    }
    const double b = firstOrderTimeCoefficient(c.c1);
    // Orders other than 1 and 2 take the cubic form; with TOF1 constants its c3 is 0.
    const auto polynomial = order == 1   ? timePolynomial({c.c0, b})
                            : order == 2 ? timePolynomial({c.c0, b, c.c2})
                                         : timePolynomial({c.c0, b, c.c2, c.c3});
    return monotonicPolyShiftedSqrtRange(polynomial, m0, c.shift);
}

}  // namespace qorv::calibration::Transformation::detail
