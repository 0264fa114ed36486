/*
 * Builds the functional and physical constants of the time-of-flight, Travine and FTMS
 * calibrations and hands them out behind interface pointers, so callers need not know the concrete
 * classes. Each factory passes its arguments on unchanged and in the same order to one
 * constructor. Checks and sign conventions therefore belong to the constructors, and an exception
 * raised there passes through to the caller. Every call creates a separate object.
 */
#include "qorv/calibration/Constants/CreateConstants.hpp"

#include <boost/make_shared.hpp>

#include "qorv/calibration/Constants/CalibrationConstantsFunctionalFTMS04.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalFTMS1356.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF1.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF1TemperatureCompensation.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTOF2TemperatureCompensation.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsFunctionalTravine.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalTOF.hpp"
#include "qorv/calibration/Constants/CalibrationConstantsPhysicalTravine.hpp"

namespace qorv::calibration::Constants {

// c1 is the stored coefficient. A value in the a1 form has to be converted by 1e12 / a1 first.
ICalibrationConstantsFunctionalTOF1Ptr createConstantsFunctionalTof1(double c0, double c1,
                                                                     double c2) {
    // make_shared puts the object and its reference count into one allocation, and the pointer
    // converts to the interface pointer on return.
    return boost::make_shared<CalibrationConstantsFunctionalTOF1>(c0, c1, c2);
}

ICalibrationConstantsPhysicalTOFPtr createConstantsPhysicalTof(double timeDelay, double timeBase) {
    return boost::make_shared<CalibrationConstantsPhysicalTOF>(timeDelay, timeBase);
}

// Returned through the temperature compensation interface, which the TOF2 variant below shares, so
// callers can treat both alike.
ICalibrationConstantsFunctionalTemperatureCompensationPtr
createConstantsFunctionalTof1TemperatureCompensation(double c0, double c1, double c2,
                                                     const std::vector<double>& temperatures,
                                                     const std::vector<double>& correctionFactors,
                                                     int compensationMode) {
    return boost::make_shared<CalibrationConstantsFunctionalTOF1TemperatureCompensation>(
        c0, c1, c2, temperatures, correctionFactors, compensationMode);
}

// c4 is the mass shift of the model: RMShift converts m + c4 and subtracts c4 from the masses it
// returns, so c4 = 0 leaves masses unshifted.
ICalibrationConstantsFunctionalTOF2Ptr createConstantsFunctionalTof2(double c0, double c1,
                                                                     double c2, double c3,
                                                                     double c4) {
    return boost::make_shared<CalibrationConstantsFunctionalTOF2>(c0, c1, c2, c3, c4);
}

ICalibrationConstantsFunctionalTemperatureCompensationPtr
createConstantsFunctionalTof2TemperatureCompensation(double c0, double c1, double c2, double c3,
                                                     double c4,
                                                     const std::vector<double>& temperatures,
                                                     const std::vector<double>& correctionFactors,
                                                     int compensationMode) {
    return boost::make_shared<CalibrationConstantsFunctionalTOF2TemperatureCompensation>(
        c0, c1, c2, c3, c4, temperatures, correctionFactors, compensationMode);
}

// Here the polynomial gives the mass of a raw value, the reverse of the time-of-flight and FTMS
// models, which is why RMInverse swaps the two directions for it.
ICalibrationConstantsFunctionalTravinePtr createConstantsFunctionalTrap(double c0, double c1,
                                                                        double c2) {
    return boost::make_shared<CalibrationConstantsFunctionalTravine>(c0, c1, c2);
}

ICalibrationConstantsPhysicalTravinePtr createConstantsPhysicalTrap(double beginRawMass,
                                                                    double measurementsPerRawMass) {
    return boost::make_shared<CalibrationConstantsPhysicalTravine>(beginRawMass,
                                                                   measurementsPerRawMass);
}

// Pass beta with its ordinary sign, since the constructor does the negation for its linear base.
// The two modes are neighbouring ints, so swapping them compiles without complaint.
ICalibrationConstantsFunctionalFTMS04Ptr createConstantsFunctionalFtms04(double beta,
                                                                         double freqHigh,
                                                                         int calibMode,
                                                                         int ftmsRawMode) {
    return boost::make_shared<CalibrationConstantsFunctionalFTMS04>(beta, freqHigh, calibMode,
                                                                    ftmsRawMode);
}

// Raises std::invalid_argument for a calib mode other than 1, 3, 5 or 6, in which case no object
// is created. The mode also decides the initial quadratic flag: 3 and 6 set it, 1 and 5 clear it.
ICalibrationConstantsFunctionalFTMS1356Ptr createConstantsFunctionalFtms1356(
    double alpha, double beta, double freqHigh, int calibMode, int ftmsRawMode) {
    return boost::make_shared<CalibrationConstantsFunctionalFTMS1356>(alpha, beta, freqHigh,
                                                                      calibMode, ftmsRawMode);
}

// Neither the calib mode nor the ftms raw mode is an argument here, although GetA0 and GetA1 of
// the result depend on both or on the first. They must agree with the functional constants used
// alongside.
ICalibrationConstantsPhysicalFTMSPtr createConstantsPhysicalFtms(double freqLow, double freqWidth,
                                                                 int size) {
    return boost::make_shared<CalibrationConstantsPhysicalFTMS>(freqLow, freqWidth, size);
}

}  // namespace qorv::calibration::Constants
