#pragma once

#include <vector>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationTransformatorFactory.hpp"

namespace qorv::calibration::Transformation {

// The factory of the library's m/z calibration models. createTransformator tries the functional
// constants' family in the order TOF2, TOF1, FTMS, Travine, linear; physical constants of
// another family raise std::invalid_argument "...: types differ", functional constants of none
// "...: type unknown".
class CalibrationTransformatorFactory final : public virtual ICalibrationTransformatorFactory {
  public:
    CalibrationTransformatorFactory() = default;
    CalibrationTransformatorFactory(const CalibrationTransformatorFactory&) = delete;
    CalibrationTransformatorFactory& operator=(const CalibrationTransformatorFactory&) = delete;

    ICalibrationTransformatorPtr createDecoratedTransformator(
        ICalibrationConstantsFunctionalPtr functional, ICalibrationConstantsPhysicalPtr physical,
        ICalibrationPolynomialPtr polynomial) const override;
    ICalibrationTransformatorPtr createTransformator(
        ICalibrationConstantsFunctionalPtr functional,
        ICalibrationConstantsPhysicalPtr physical) const override;
    ICalibrationTransformatorPtr createTransformatorTrap(
        double beginRawMass, double measurementsPerRawMass) const override;
    ICalibrationTransformatorPtr createTransformatorLinear(double c0, double c1) const override;
    ICalibrationTransformatorPtr createTransformatorIcr(int size, int calibMode, int ftmsRawMode,
                                                        bool modeFlag, double freqLow,
                                                        double freqWidth, double alpha, double beta,
                                                        double freqHigh) const override;
    ICalibrationTransformatorPtr createTransformatorTof(
        ICalibrationConstantsFunctionalPtr functional,
        ICalibrationConstantsPhysicalPtr physical) const override;
    ICalibrationTransformatorPtr createTransformatorTof(double timeDelay, double timeBase,
                                                        double c0, double c1,
                                                        double c2) const override;
    ICalibrationTransformatorPtr createTransformatorTof2(
        ICalibrationConstantsFunctionalPtr functional,
        ICalibrationConstantsPhysicalPtr physical) const override;
    ICalibrationTransformatorPtr createTransformatorPsd(
        double timeDelay, double timeBase, double c0, double c1, double c2, double uRefFull,
        double uSegment, double parentMass, double calibrationMass, int minArgument,
        int maxArgument, const std::vector<double>& spcCoefficients,
        const std::vector<double>& ocpCoefficients) const override;
    ICalibrationTransformatorPtr createTransformatorVolb(
        double timeDelay, double timeBase, double c0, double c1, double c2, double parentMass,
        double volbTime, std::vector<double> volbCoefficients, double calibrationParentMass,
        double minCalibTime, double maxCalibTime, int minIndex, int maxIndex) const override;

    // A QPX decorator over a clone of base when the polynomial is a QPX polynomial, a PSD
    // decorator sharing base and polynomial when it is a PSD polynomial; other kinds raise
    // std::invalid_argument "...: type unknown".
    ICalibrationTransformatorPtr createDecoratedTransformator(
        ICalibrationTransformatorPtr base, ICalibrationPolynomialPtr polynomial) const;
    // Linear Travine model when c1 * 1e-9 >= |c2|, else quadratic.
    ICalibrationTransformatorPtr createTransformatorTrap(
        ICalibrationConstantsFunctionalPtr functional,
        ICalibrationConstantsPhysicalPtr physical) const;
    // By the functional constants' calib mode: 0, 4 FTMS04; 1, 5 FTMS15; 2, 3 and 6 are not
    // supported (std::invalid_argument); others std::runtime_error "unknown ftms mode". The
    // physical constants must be FTMS ones ("types differ").
    ICalibrationTransformatorPtr createTransformatorIcr(
        ICalibrationConstantsFunctionalPtr functional,
        ICalibrationConstantsPhysicalPtr physical) const;
    ICalibrationTransformatorPtr createTransformatorLinear(
        ICalibrationConstantsFunctionalPtr functional,
        ICalibrationConstantsPhysicalPtr physical) const;
    // FTMS04 constants for modes 0 and 4, FTMS1356 constants with the mode flag for 1, 3, 5 and
    // 6; size and ftmsRawMode are not used. Mode 2: std::invalid_argument; above 6 or negative:
    // std::runtime_error "unknown icr mode in serialization".
    ICalibrationConstantsFunctionalPtr createConstantsFunctionalIcr(int size, int calibMode,
                                                                    int ftmsRawMode, bool modeFlag,
                                                                    double alpha, double beta,
                                                                    double freqHigh) const;
};

}  // namespace qorv::calibration::Transformation
