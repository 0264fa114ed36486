#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "qorv/calibration/ICalibrationTransformatorRawBoundsChecker.hpp"
#include "qorv/calibration/Transformation/detail/BoundsCheckingDecorator.hpp"

namespace qorv::calibration::Transformation {

// Keeps raw values inside [lower, upper]: raw results of the wrapped calibration are clamped,
// and raw inputs are clamped before they reach it (except in the one-value RawToIndex and
// RawToDIndex, which pass their value unchanged). Everything else is forwarded. The text record
// ends with the wrapped calibration's whole record; the bounds are not recorded.
class CalibrationTransformatorRawBoundsChecker final
    : public detail::BoundsCheckingDecorator<ICalibrationTransformatorRawBoundsChecker> {
  public:
    // Wraps a clone of `transformator`; an empty pointer raises std::invalid_argument.
    CalibrationTransformatorRawBoundsChecker(ICalibrationTransformatorPtr transformator,
                                             double lower, double upper);
    CalibrationTransformatorRawBoundsChecker(const CalibrationTransformatorRawBoundsChecker& other);

    std::unique_ptr<ICloneable> Clone() const override;

    void MassToRaw(std::vector<double>& values) const override;
    void MassToRaw(const std::vector<double>& masses, std::vector<double>& raws) const override;
    double MassToRaw(double mass) const override;
    // The in-place form clamps the caller's vector itself; the in-to-out form clamps a copy.
    void RawToMass(std::vector<double>& values) const override;
    void RawToMass(const std::vector<double>& raws, std::vector<double>& masses) const override;
    double RawToMass(double raw) const override;
    void IndexToRaw(const std::vector<std::int32_t>& indices,
                    std::vector<double>& raws) const override;
    double IndexToRaw(std::int32_t index) const override;
    void DIndexToRaw(std::vector<double>& values) const override;
    void DIndexToRaw(const std::vector<double>& dIndices, std::vector<double>& raws) const override;
    double DIndexToRaw(double dIndex) const override;
    void RawToIndex(const std::vector<double>& raws,
                    std::vector<std::int32_t>& indices) const override;
    void RawToDIndex(std::vector<double>& values) const override;
    void RawToDIndex(const std::vector<double>& raws, std::vector<double>& dIndices) const override;

  protected:
    const char* className() const override { return "CalibrationTransformatorRawBoundsChecker"; }
    const char* boundsLabel() const override { return "raw"; }

  private:
    void clampAll(std::vector<double>& values) const;
    std::vector<double> clampedCopy(const std::vector<double>& values) const;
};

}  // namespace qorv::calibration::Transformation
