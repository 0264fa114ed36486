#pragma once

// The calibration structures of the legacy fixed-layout format, as values. Their byte images
// (little-endian, no padding) are produced field by field by LegacyBlockWriter, never by copying
// these structs; the layouts are documented there. Every field starts at zero, which is what a
// writer must leave in a field it does not set.

#include <cstdint>
#include <vector>

namespace qorv::zkmlegacy::CALIBRATION {

// Time-of-flight parameters.
struct _TOF_CAL_PARAM {
    double timeDelay = 0.0;
    double timeBase = 0.0;
    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
};

// TOF2 parameters; c4 is the mass shift.
struct _TOF2_CAL_PARAM {
    double timeDelay = 0.0;
    double timeBase = 0.0;
    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
    double c3 = 0.0;
    double c4 = 0.0;
};

// The measurement-mode bytes, in their stored order (255: not set).
struct MeasurementModeBytes {
    std::uint8_t polarity = 0;
    std::uint8_t acquisitionMode = 0;
    std::uint8_t msmsLevel = 0;
    std::uint8_t scanMode = 0;
};

// Temperature-compensated time-of-flight parameters without measurement mode.
struct _TOF_CAL_PARAM_CORR {
    _TOF_CAL_PARAM tof;
    std::int32_t compensationFlag = 0;
    double temperature = 0.0;
};

// Temperature-compensated time-of-flight parameters with measurement mode.
struct _TOF_CAL_PARAM_TEMP_REF {
    _TOF_CAL_PARAM tof;
    std::int32_t compensationFlag = 0;
    MeasurementModeBytes mode;
    double temperature = 0.0;
    double correctionFactor = 0.0;
};

struct _ION_TRAP_CAL_PARAM {
    double c0 = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
    double beginRawMass = 0.0;
    double measurementsPerRawMass = 0.0;
};

struct _LINEAR_CAL_PARAM {
    double c0 = 0.0;
    double c1 = 0.0;
};

struct _FTMS_CAL_PARAM {
    std::int32_t calibMode = 0;
    double alpha = 0.0;
    double beta = 0.0;
    double freqHigh = 0.0;
    std::int32_t quadraticFlag = 0;
    std::int32_t size = 0;
    std::int32_t ftmsRawMode = 0;
    double freqLow = 0.0;
    double freqWidth = 0.0;
};

// A plain block as it is read and written.
template <class T>
struct RWAdapter : T {};

// A block followed by the measurement-mode bytes.
template <class T>
struct GenericCalibRef : T {
    MeasurementModeBytes mode;
};

using TOFCalibrationRefBlock = GenericCalibRef<RWAdapter<_TOF_CAL_PARAM>>;
using TOFCORRCalibrationBlock = RWAdapter<_TOF_CAL_PARAM_CORR>;
using TOFCORRCalibrationRefBlock = RWAdapter<_TOF_CAL_PARAM_TEMP_REF>;
using TOF2CalibrationBlock = RWAdapter<_TOF2_CAL_PARAM>;
using TOF2CalibrationRefBlock = GenericCalibRef<RWAdapter<_TOF2_CAL_PARAM>>;
using FTMSCalibrationBlock = RWAdapter<_FTMS_CAL_PARAM>;
using LINEARCalibrationBlock = RWAdapter<_LINEAR_CAL_PARAM>;

// The blocks with arrays keep them as vectors; their count and offset fields are derived from
// the vectors when the block is written, so they cannot disagree with what follows.

// TOF2 parameters with temperatures and the compensation mode as stored.
struct Tof2TempCorrCalibrationBlock {
    _TOF2_CAL_PARAM tof2;
    std::int32_t compensationMode = 0;
    std::vector<double> temperatures;
};

// TOF2 parameters with measurement mode, compensation flag, temperatures and correction factors.
struct Tof2TempCorrCalibrationRefBlock {
    _TOF2_CAL_PARAM tof2;
    MeasurementModeBytes mode;
    std::int32_t compensationFlag = 0;
    std::vector<double> temperatures;
    std::vector<double> correctionFactors;
};

// The QPX correction that follows the block of the calibration it corrects.
struct QPXCalibrationBlock {
    double c0 = 0.0;
    double c2 = 0.0;
    double minMass = 0.0;
    double maxMass = 0.0;
    std::uint8_t useQpx = 0;
    std::vector<double> coefficients;
};

// The VOLB calibration: TOF parameters of the base's physical constants (c0 = 0, c1 = 1,
// c2 = 0), the polynomial's fields and its VOLB coefficients.
struct VOLBCalibrationBlock {
    _TOF_CAL_PARAM tof;
    double calibrationParentMass = 0.0;
    double minCalibTime = 0.0;
    double maxCalibTime = 0.0;
    double parentMass = 0.0;
    double volbTime = 0.0;
    double correctionTime = 0.0;
    std::int32_t minIndex = 0;
    std::int32_t maxIndex = 0;
    std::uint8_t ignoreIndexRange = 0;
    std::vector<double> coefficients;
};

// The PSD decoration: TOF parameters of the wrapped calibration, the fast polynomial's fields
// and three arrays, of which this library fills only the SPC and OCP coefficients.
struct PSDCalibrationBlock {
    _TOF_CAL_PARAM tof;
    double uRefFull = 0.0;
    double uSegment = 0.0;
    double parentMass = 0.0;
    double calibrationMass = 0.0;
    std::int32_t minArgument = 0;
    std::int32_t maxArgument = 0;
    std::int32_t psdMode = 0;
    std::vector<double> firstArray;
    std::vector<double> spcCoefficients;
    std::vector<double> ocpCoefficients;
};

}  // namespace qorv::zkmlegacy::CALIBRATION
