#pragma once

// What the time-of-flight models (TOF, TOF2) share beyond the template and the model texts: their
// constants data text, their block-type choice and their time polynomials.

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include <vigra/polynomial.hxx>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctional.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysical.hpp"
#include "qorv/calibration/IMeasurementModeInfo.hpp"
#include "qorv/calibration/Transformation/TimeOfFlightTransformator.hpp"
#include "transformation/ModelText.hpp"

namespace qorv::calibration::Transformation::detail {

// Appends the texts of the physical and then the functional constants (their Serialize).
// Raises std::invalid_argument (located, traced) when either is missing or offers no text form.
void appendConstantsText(std::string& text, const ICalibrationConstantsPhysicalPtr& physical,
                         const ICalibrationConstantsFunctionalPtr& functional);

// Appends tag, blank, physical and functional texts, all of it twice, and a closing blank.
void appendTimeOfFlightData(std::string& text, const std::string& tag,
                            const ICalibrationConstantsPhysicalPtr& physical,
                            const ICalibrationConstantsFunctionalPtr& functional);

// The block type by whether the functional constants are temperature-compensated and whether
// measurement-mode information is stored.
std::uint16_t blobTypeOf(const ICalibrationConstantsFunctionalPtr& functional,
                         const IMeasurementModeInfoPtr& modeInfo, const BlobTypes& types);

// A flight-time polynomial in ascending coefficients, with the root-finding precision of the
// mass ranges.
vigra::Polynomial<double> timePolynomial(std::initializer_list<double> ascending);

// sqrt(1e12 / c1): the first-order coefficient of the flight time in the square root of the mass.
double firstOrderTimeCoefficient(double c1);

// The monotonic mass range around m0 of the flight-time polynomial of order 1 (c0,
// sqrt(1e12 / c1)), 2 (and c2) or 3 (and c3) in sqrt(m + c4), from TOF2 constants or from TOF1
// constants (no c3, no shift). Other constants raise std::invalid_argument (located, traced);
// the errors of monotonicPolyShiftedSqrtRange pass through.
std::pair<double, double> monotonicTimeOfFlightRange(
    const ICalibrationConstantsFunctionalPtr& functional, unsigned order, double m0);

}  // namespace qorv::calibration::Transformation::detail
