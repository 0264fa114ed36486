/*
 * Gives callers constants objects through interface pointers alone, so code that includes this
 * header does not depend on the concrete classes. A calibration takes a functional half (the
 * coefficients) and a physical half (the raw axis), and each half comes from its own call, with
 * nothing here tying the two together. Most parameters are neighbouring doubles or ints, so
 * swapped arguments compile without complaint; keep the order of each signature when editing a
 * call.
 */
#pragma once

#include <vector>

// The family interfaces, complete, so that the results convert to their base interfaces.
#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS04.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS1356.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTemperatureCompensation.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTravine.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalTravine.hpp"

// Create functions of the constants classes. Each builds one object with the given constructor
// arguments and returns it as its family interface (convertible to ICalibrationConstantsFunctional
// or ICalibrationConstantsPhysical). They raise only what the constructor raises (FTMS1356: an
// unaccepted calib mode).
namespace qorv::calibration::Constants {

// GetC1 on the returned interface reads the stored c1, while the linear computation view of the
// same object reads 1e12 / c1, so a stored c1 of 0 has no finite counterpart there.
ICalibrationConstantsFunctionalTOF1Ptr createConstantsFunctionalTof1(double c0, double c1,
                                                                     double c2);

ICalibrationConstantsPhysicalTOFPtr createConstantsPhysicalTof(double timeDelay, double timeBase);

// The shared base copies both vectors, so the caller's may be changed or destroyed afterwards. Its
// constructor does not compare their lengths, yet the reference factor pairs them by index: the
// caller must pass one correction factor per temperature.
ICalibrationConstantsFunctionalTemperatureCompensationPtr
createConstantsFunctionalTof1TemperatureCompensation(double c0, double c1, double c2,
                                                     const std::vector<double>& temperatures,
                                                     const std::vector<double>& correctionFactors,
                                                     int compensationMode);

ICalibrationConstantsFunctionalTOF2Ptr createConstantsFunctionalTof2(double c0, double c1,
                                                                     double c2, double c3,
                                                                     double c4);

ICalibrationConstantsFunctionalTemperatureCompensationPtr
createConstantsFunctionalTof2TemperatureCompensation(double c0, double c1, double c2, double c3,
                                                     double c4,
                                                     const std::vector<double>& temperatures,
                                                     const std::vector<double>& correctionFactors,
                                                     int compensationMode);

// The quadratic storage behind these constants starts with its quadratic flag set; no argument
// here controls it.
ICalibrationConstantsFunctionalTravinePtr createConstantsFunctionalTrap(double c0, double c1,
                                                                        double c2);

ICalibrationConstantsPhysicalTravinePtr createConstantsPhysicalTrap(double beginRawMass,
                                                                    double measurementsPerRawMass);

ICalibrationConstantsFunctionalFTMS04Ptr createConstantsFunctionalFtms04(double beta,
                                                                         double freqHigh,
                                                                         int calibMode,
                                                                         int ftmsRawMode);

// alpha comes first here, which moves beta to second place compared with the FTMS04 function. An
// unaccepted calibMode raises during construction, so the caller then gets no object at all.
ICalibrationConstantsFunctionalFTMS1356Ptr createConstantsFunctionalFtms1356(
    double alpha, double beta, double freqHigh, int calibMode, int ftmsRawMode);

ICalibrationConstantsPhysicalFTMSPtr createConstantsPhysicalFtms(double freqLow, double freqWidth,
                                                                 int size);

}  // namespace qorv::calibration::Constants
