#pragma once

#include <memory>
#include <string>

#include "qorv/calibration/ICalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Constants {

// Physical constants of the linear model: raw = (index + index offset) * a1 + a0, the identity
// (a0 = 0, a1 = 1) when default-built. Only AdaptRawOffset and AssimilateIndexOffset change a0;
// a1 never changes. The text form is empty: nothing reads the physical half of a linear record.
class CalibrationConstantsPhysicalLinear : public virtual ICalibrationConstantsPhysicalLinear,
                                           public virtual ICalibrationConstantsPhysical,
                                           public virtual ICalibrationSerializationConstants,
                                           public virtual ICalibrationDeserializationConstants {
  public:
    CalibrationConstantsPhysicalLinear() = default;
    CalibrationConstantsPhysicalLinear(const CalibrationConstantsPhysicalLinear&) = default;

    std::unique_ptr<ICloneable> Clone() const override;

    bool IsEqual(const ICalibrationConstantsPhysicalPtr& other) const override;
    // a0 = first when first is not below 0 (a NaN is stored), else 0; the second is ignored.
    void AdaptRawOffset(double first, double second) override;
    void AssimilateIndexOffset(double offset) override { a0_ += offset * a1_; }
    std::string ToString() const override;

    double GetA0() const override { return a0_; }
    double GetA1() const override { return a1_; }

    void Serialize(std::string&) const override {}
    std::string Deserialize(const std::string& text) override { return text; }

  private:
    double a0_ = 0.0;
    double a1_ = 1.0;
};

}  // namespace qorv::calibration::Constants
