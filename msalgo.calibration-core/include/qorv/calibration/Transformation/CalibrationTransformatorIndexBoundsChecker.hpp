#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qorv/calibration/ICalibrationTransformatorIndexBoundsChecker.hpp"
#include "qorv/calibration/Transformation/detail/BoundsCheckingDecorator.hpp"

namespace qorv::calibration::Transformation {

// Keeps indices inside the bounds: fractional index results of the wrapped calibration are
// clamped to [lower, upper], integer index results to [lo, hi], the bounds truncated toward
// zero. Index inputs are not clamped. As the outermost calibration it writes its bounds into the
// text record.
class CalibrationTransformatorIndexBoundsChecker final
    : public detail::BoundsCheckingDecorator<ICalibrationTransformatorIndexBoundsChecker> {
  public:
    // Wraps a clone of `transformator`; an empty pointer raises std::invalid_argument.
    CalibrationTransformatorIndexBoundsChecker(ICalibrationTransformatorPtr transformator,
                                               double lower, double upper);
    CalibrationTransformatorIndexBoundsChecker(
        const CalibrationTransformatorIndexBoundsChecker& other);

    std::unique_ptr<ICloneable> Clone() const override;

    void MassToIndex(const std::vector<double>& masses,
                     std::vector<std::int32_t>& indices) const override;
    // The clamped fractional index, rounded as every integer index is.
    std::int32_t MassToIndex(double mass) const override;
    void MassToDIndex(std::vector<double>& values) const override;
    void MassToDIndex(const std::vector<double>& masses,
                      std::vector<double>& dIndices) const override;
    double MassToDIndex(double mass) const override;
    // The index width of a mass window kept inside the masses of the bounds; never 0.
    double MassWidthToIndexWidth(double mass, double massWidth) const override;
    // The wrapped calibration's DIndexToRaw of the index.
    double IndexToRaw(std::int32_t index) const override;
    void RawToIndex(const std::vector<double>& raws,
                    std::vector<std::int32_t>& indices) const override;
    std::int32_t RawToIndex(double raw) const override;
    void RawToDIndex(std::vector<double>& values) const override;
    void RawToDIndex(const std::vector<double>& raws, std::vector<double>& dIndices) const override;
    double RawToDIndex(double raw) const override;

    // The wrapped calibration's data text.
    void SerializeDataToString(std::string& text) const override;

  protected:
    const char* className() const override { return "CalibrationTransformatorIndexBoundsChecker"; }
    const char* boundsLabel() const override { return "index"; }

  private:
    // The bounds as integer indices (lo, hi).
    std::int32_t lowerIndex() const;
    std::int32_t upperIndex() const;
    std::int32_t clampIndex(std::int32_t index) const;
    void clampAll(std::vector<double>& values) const;
    void clampAll(std::vector<std::int32_t>& indices) const;
};

}  // namespace qorv::calibration::Transformation
