#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/Fwd.hpp"

namespace qorv::calibration {

// Builds m/z calibrations: the model that fits a pair of constants objects, a calibration with a
// correction polynomial on top, or a model straight from numbers. Every result is a new object
// holding clones of the constants it was given. The factory keeps no state: any thread, any
// number at once. Errors are std::invalid_argument or std::runtime_error (located, traced) for
// constants or modes that no model takes; the created models' own errors pass through.
class ICalibrationTransformatorFactory {
  public:
    virtual ~ICalibrationTransformatorFactory() = default;

    // createTransformator, then the correction of the polynomial's kind on top.
    virtual ICalibrationTransformatorPtr createDecoratedTransformator(
        ICalibrationConstantsFunctionalPtr functional, ICalibrationConstantsPhysicalPtr physical,
        ICalibrationPolynomialPtr polynomial) const = 0;
    // The model that the functional constants' family selects; the physical constants must be
    // of the same family.
    virtual ICalibrationTransformatorPtr createTransformator(
        ICalibrationConstantsFunctionalPtr functional,
        ICalibrationConstantsPhysicalPtr physical) const = 0;
    // A linear Travine model with physical constants (beginRawMass, measurementsPerRawMass) and
    // functional constants c0 = 0, c1 = 1.
    virtual ICalibrationTransformatorPtr createTransformatorTrap(
        double beginRawMass, double measurementsPerRawMass) const = 0;
    // A linear model with default (identity) physical constants.
    virtual ICalibrationTransformatorPtr createTransformatorLinear(double c0, double c1) const = 0;
    // An FTMS model of calib mode 0, 1, 4 or 5.
    virtual ICalibrationTransformatorPtr createTransformatorIcr(int size, int calibMode,
                                                                int ftmsRawMode, bool modeFlag,
                                                                double freqLow, double freqWidth,
                                                                double alpha, double beta,
                                                                double freqHigh) const = 0;
    // The linear time-of-flight model when c2 is exactly 0.0, else the quadratic one.
    virtual ICalibrationTransformatorPtr createTransformatorTof(
        ICalibrationConstantsFunctionalPtr functional,
        ICalibrationConstantsPhysicalPtr physical) const = 0;
    virtual ICalibrationTransformatorPtr createTransformatorTof(double timeDelay, double timeBase,
                                                                double c0, double c1,
                                                                double c2) const = 0;
    // The cubic TOF2 model when c4 or c3 is not 0.0, else quadratic when c2 is not 0.0, else
    // linear.
    virtual ICalibrationTransformatorPtr createTransformatorTof2(
        ICalibrationConstantsFunctionalPtr functional,
        ICalibrationConstantsPhysicalPtr physical) const = 0;
    // A PSD decorator with a fast polynomial over the time-of-flight model of the five values.
    virtual ICalibrationTransformatorPtr createTransformatorPsd(
        double timeDelay, double timeBase, double c0, double c1, double c2, double uRefFull,
        double uSegment, double parentMass, double calibrationMass, int minArgument,
        int maxArgument, const std::vector<double>& spcCoefficients,
        const std::vector<double>& ocpCoefficients) const = 0;
    // A VOLB calibration over the time-of-flight model of the five values; the polynomial's
    // correction time is volbTime and its ignore flag is cleared.
    virtual ICalibrationTransformatorPtr createTransformatorVolb(
        double timeDelay, double timeBase, double c0, double c1, double c2, double parentMass,
        double volbTime, std::vector<double> volbCoefficients, double calibrationParentMass,
        double minCalibTime, double maxCalibTime, int minIndex, int maxIndex) const = 0;
};

using ICalibrationTransformatorFactoryPtr = boost::shared_ptr<ICalibrationTransformatorFactory>;

}  // namespace qorv::calibration
