/*
 * Holds the two coefficients of the linear calibration in the shared LinearFunctionalConstants
 * base and adds only a calib mode of its own. The c0 and c1 accessors forward to that base, so a
 * value written through the computation view is what GetC1 returns, and the reverse. Index offsets
 * are left to the physical constants.
 */
#pragma once

#include <memory>
#include <string>

#include "qorv/calibration/CalibrationTypes.hpp"
#include "qorv/calibration/Constants/LinearFunctionalConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalLinear.hpp"
#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Constants {

// Functional constants of the linear model: c0, c1 and a calib mode (-1 when built from
// coefficients). Text form: c0 c1, each followed by a blank.
class CalibrationConstantsFunctionalLinear : public virtual ICalibrationConstantsFunctionalLinear,
                                             public virtual ICalibrationSerializationConstants,
                                             public virtual ICalibrationDeserializationConstants,
                                             public virtual LinearFunctionalConstants {
  public:
    static constexpr int CALIBRATION_TYPE = CalibrationTypes::Linear;

    CalibrationConstantsFunctionalLinear(double c0, double c1);
    CalibrationConstantsFunctionalLinear(const CalibrationConstantsFunctionalLinear&) = default;

    std::unique_ptr<ICloneable> Clone() const override;

    int GetCalibMode() const override { return calibMode_; }
    void SetCalibMode(const int& calibMode) override { calibMode_ = calibMode; }
    bool IsEqual(const ICalibrationConstantsFunctionalPtr& other) const override;
    int GetCalibrationType() const override { return CALIBRATION_TYPE; }
    // Empty because CalibrationConstantsPhysicalLinear already adds offset * a1 to its a0;
    // shifting c0 here as well would count the offset twice.
    void AssimilateIndexOffset(double) override {}
    std::string ToString() const override;

    // The base must be named: a plain GetC0() would call this override again without end.
    double GetC0() const override { return LinearFunctionalConstants::GetC0(); }
    void SetC0(const double& c0) override { LinearFunctionalConstants::SetC0(c0); }
    // No conversion as in the TOF constants, where the computation view shows 1e12 / c1.
    double GetC1() const override { return GetComputationC1(); }
    void SetC1(const double& c1) override { SetComputationC1(c1); }

    void Serialize(std::string& text) const override;
    std::string Deserialize(const std::string& text) override;

  private:
    // Copies keep this value, but the text form does not carry it.
    int calibMode_ = -1;
};

}  // namespace qorv::calibration::Constants
