/*
 * Declares helpers that work on a calibration passed into each call: mass errors and their spread
 * against reference masses, raw and index bounds, and the lookup of a QPX transformator. The
 * object keeps nothing between calls, so all context travels in the arguments. Calls that set or
 * remove bounds return a calibration pointer, while the bounds getters return a bool and write
 * through references.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "qorv/calibration/ICalibrationUtilities.hpp"

namespace qorv::calibration::Utilities {

// The one implementation of ICalibrationUtilities; it has no state.
class CalibrationUtilities final : public ICalibrationUtilities {
  public:
    // Results go into massErrors, the one vector taken by non-const reference. In parts per
    // million of the reference, a deviation of 0.001 at mass 500 has the size 2.
    void ComputeMassErrorsPPM(ICalibrationTransformatorPtr transformator,
                              const std::vector<double>& raws,
                              const std::vector<double>& referenceMasses,
                              std::vector<double>& massErrors) const override;
    double ComputeMassErrorPPM(ICalibrationTransformatorPtr transformator, double raw,
                               double referenceMass) const override;
    // The corrected forms take a parameter count besides the data. It is unsigned, so a negative
    // argument would arrive as a very large count.
    double ComputeCorrectedStandardDeviation(ICalibrationTransformatorPtr transformator,
                                             const std::vector<double>& raws,
                                             const std::vector<double>& referenceMasses,
                                             std::uint32_t parameters) const override;
    double ComputeStandardDeviation(ICalibrationTransformatorPtr transformator,
                                    const std::vector<double>& raws,
                                    const std::vector<double>& referenceMasses) const override;
    double ComputeCorrectedStandardDeviationPPM(ICalibrationTransformatorPtr transformator,
                                                const std::vector<double>& raws,
                                                const std::vector<double>& referenceMasses,
                                                std::uint32_t parameters) const override;
    double ComputeStandardDeviationPPM(ICalibrationTransformatorPtr transformator,
                                       const std::vector<double>& raws,
                                       const std::vector<double>& referenceMasses) const override;

    // The result comes back as the return value, because the pointer is taken by value and the
    // caller's own pointer cannot be redirected by the call.
    ICalibrationTransformatorPtr SetRawBounds(ICalibrationTransformatorPtr transformator,
                                              double lower, double upper) const override;
    ICalibrationTransformatorPtr RemoveRawBoundsChecker(
        ICalibrationTransformatorPtr transformator) const override;
    // Test the returned bool before using lower and upper.
    bool GetRawBounds(ICalibrationTransformatorPtr transformator, double& lower,
                      double& upper) const override;
    bool HasRawBoundsChecker(ICalibrationTransformatorPtr transformator) const override;
    // The result shares ownership, so the checker lives as long as the pointer is held. It points
    // to const: new bounds go through SetRawBounds, not through the checker.
    boost::shared_ptr<const ICalibrationTransformatorRawBoundsChecker> FindRawBoundsChecker(
        ICalibrationTransformatorPtr transformator) const override;

    // Bounds exist as integers and as doubles, and both arguments must have the same type: a call
    // with 0 and 10.0 fits neither overload better and does not compile.
    ICalibrationTransformatorPtr SetIndexBounds(ICalibrationTransformatorPtr transformator,
                                                std::int32_t lower,
                                                std::int32_t upper) const override;
    ICalibrationTransformatorPtr SetIndexBounds(ICalibrationTransformatorPtr transformator,
                                                double lower, double upper) const override;
    // The references bind to exact types, so the variables passed for lower and upper choose the
    // overload.
    bool GetIndexBounds(ICalibrationTransformatorPtr transformator, std::int32_t& lower,
                        std::int32_t& upper) const override;
    bool GetIndexBounds(ICalibrationTransformatorPtr transformator, double& lower,
                        double& upper) const override;
    ICalibrationTransformatorPtr RemoveIndexBoundsChecker(
        ICalibrationTransformatorPtr transformator) const override;
    bool HasIndexBoundsChecker(ICalibrationTransformatorPtr transformator) const override;
    boost::shared_ptr<const ICalibrationTransformatorIndexBoundsChecker> FindIndexBoundsChecker(
        ICalibrationTransformatorPtr transformator) const override;

    bool HasQPXTransformator(const ICalibrationTransformator* transformator) const override;
    // Returns a plain pointer without ownership, unlike the bounds checker lookups. Keep the
    // calibration alive while using it. The constness of the argument selects the overload and
    // carries over to the result.
    const ICalibrationTransformatorQPX* FindQPXTransformator(
        const ICalibrationTransformator* transformator) const override;
    ICalibrationTransformatorQPX* FindQPXTransformator(
        ICalibrationTransformator* transformator) const override;
};

// A new CalibrationUtilities.
ICalibrationUtilitiesPtr createCalibrationUtilities();

}  // namespace qorv::calibration::Utilities
