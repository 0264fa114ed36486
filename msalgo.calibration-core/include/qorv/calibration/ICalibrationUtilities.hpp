#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "qorv/calibration/Fwd.hpp"
#include "qorv/calibration/ICalibrationTransformatorIndexBoundsChecker.hpp"
#include "qorv/calibration/ICalibrationTransformatorRawBoundsChecker.hpp"

namespace qorv::calibration {

class ICalibrationTransformatorQPX;

// Operations over m/z calibrations that belong to no one model: quality figures against
// reference masses, the bounds checkers inside a chain of decorators, and the QPX decorator of a
// chain. A chain is walked from the given calibration through GetDecoratedTransformator down to
// the first calibration that is no decorator.
//
// The object holds no state. The statistics only read; the bounds setters and removers change
// the objects of the chain they are given, which must then not be in use elsewhere. Pointers
// returned into a chain share ownership of the whole chain that was passed in.
class ICalibrationUtilities {
  public:
    // Mass errors in ppm, (mass - reference) / reference * 1e6 (0 for a reference <= 0), of the
    // first min(sizes) pairs; conversion errors pass on.
    virtual void ComputeMassErrorsPPM(ICalibrationTransformatorPtr transformator,
                                      const std::vector<double>& raws,
                                      const std::vector<double>& referenceMasses,
                                      std::vector<double>& massErrors) const = 0;
    virtual double ComputeMassErrorPPM(ICalibrationTransformatorPtr transformator, double raw,
                                       double referenceMass) const = 0;

    // Standard deviations of the residuals reference - mass. The corrected forms divide by
    // n - parameters and by the bias factor c4(n); they give -1.0 when n <= parameters or the
    // gamma function fails. Every form gives -1.0 when the mass conversion raises.
    virtual double ComputeCorrectedStandardDeviation(ICalibrationTransformatorPtr transformator,
                                                     const std::vector<double>& raws,
                                                     const std::vector<double>& referenceMasses,
                                                     std::uint32_t parameters) const = 0;
    virtual double ComputeStandardDeviation(ICalibrationTransformatorPtr transformator,
                                            const std::vector<double>& raws,
                                            const std::vector<double>& referenceMasses) const = 0;
    virtual double ComputeCorrectedStandardDeviationPPM(ICalibrationTransformatorPtr transformator,
                                                        const std::vector<double>& raws,
                                                        const std::vector<double>& referenceMasses,
                                                        std::uint32_t parameters) const = 0;
    virtual double ComputeStandardDeviationPPM(
        ICalibrationTransformatorPtr transformator, const std::vector<double>& raws,
        const std::vector<double>& referenceMasses) const = 0;

    // Sets the bounds of the chain's raw bounds checker, or wraps the chain in a new one;
    // returns that checker (not necessarily the head of the chain).
    virtual ICalibrationTransformatorPtr SetRawBounds(ICalibrationTransformatorPtr transformator,
                                                      double lower, double upper) const = 0;
    // Takes the first raw bounds checker out of the chain; returns the head of what remains.
    virtual ICalibrationTransformatorPtr RemoveRawBoundsChecker(
        ICalibrationTransformatorPtr transformator) const = 0;
    // False (outputs untouched) when the chain has no raw bounds checker.
    virtual bool GetRawBounds(ICalibrationTransformatorPtr transformator, double& lower,
                              double& upper) const = 0;
    virtual bool HasRawBoundsChecker(ICalibrationTransformatorPtr transformator) const = 0;
    virtual boost::shared_ptr<const ICalibrationTransformatorRawBoundsChecker> FindRawBoundsChecker(
        ICalibrationTransformatorPtr transformator) const = 0;

    virtual ICalibrationTransformatorPtr SetIndexBounds(ICalibrationTransformatorPtr transformator,
                                                        std::int32_t lower,
                                                        std::int32_t upper) const = 0;
    virtual ICalibrationTransformatorPtr SetIndexBounds(ICalibrationTransformatorPtr transformator,
                                                        double lower, double upper) const = 0;
    // The int form truncates the bounds toward zero.
    virtual bool GetIndexBounds(ICalibrationTransformatorPtr transformator, std::int32_t& lower,
                                std::int32_t& upper) const = 0;
    virtual bool GetIndexBounds(ICalibrationTransformatorPtr transformator, double& lower,
                                double& upper) const = 0;
    virtual ICalibrationTransformatorPtr RemoveIndexBoundsChecker(
        ICalibrationTransformatorPtr transformator) const = 0;
    virtual bool HasIndexBoundsChecker(ICalibrationTransformatorPtr transformator) const = 0;
    virtual boost::shared_ptr<const ICalibrationTransformatorIndexBoundsChecker>
    FindIndexBoundsChecker(ICalibrationTransformatorPtr transformator) const = 0;

    // The first QPX decorator of the chain; none when there is none.
    virtual bool HasQPXTransformator(const ICalibrationTransformator* transformator) const = 0;
    virtual const ICalibrationTransformatorQPX* FindQPXTransformator(
        const ICalibrationTransformator* transformator) const = 0;
    virtual ICalibrationTransformatorQPX* FindQPXTransformator(
        ICalibrationTransformator* transformator) const = 0;

    virtual ~ICalibrationUtilities() = default;
};

using ICalibrationUtilitiesPtr = boost::shared_ptr<ICalibrationUtilities>;

}  // namespace qorv::calibration
