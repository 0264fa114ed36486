#pragma once

#include <memory>
#include <string>

#include "qorv/calibration/CalibrationTypes.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalTOF2.hpp"
#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Constants {

// TOF2 functional constants: c0..c3 as stored, the shift c4 and the calib mode (-1 when built
// from coefficients). The computation view shows a1 = 1e12 / c1 in place of c1.
// Text form: c0 c1 c2 c3 c4 calibMode, each followed by a blank.
class CalibrationConstantsFunctionalTOF2 : public virtual ICalibrationConstantsFunctionalTOF2,
                                           public virtual ICalibrationSerializationConstants,
                                           public virtual ICalibrationDeserializationConstants {
  public:
    static constexpr int CALIBRATION_TYPE = CalibrationTypes::TOF2;

    CalibrationConstantsFunctionalTOF2(double c0, double c1, double c2, double c3, double c4);
    CalibrationConstantsFunctionalTOF2(const CalibrationConstantsFunctionalTOF2&) = default;

    std::unique_ptr<ICloneable> Clone() const override;

    int GetCalibMode() const override { return calibMode_; }
    void SetCalibMode(const int& calibMode) override { calibMode_ = calibMode; }
    bool IsEqual(const ICalibrationConstantsFunctionalPtr& other) const override;
    int GetCalibrationType() const override { return CALIBRATION_TYPE; }
    void AssimilateIndexOffset(double) override {}
    std::string ToString() const override;

    double GetC0() const override { return c0_; }
    void SetC0(const double& c0) override { c0_ = c0; }
    double GetC1() const override { return c1_; }
    void SetC1(const double& c1) override { c1_ = c1; }
    double GetC2() const override { return c2_; }
    void SetC2(const double& c2) override { c2_ = c2; }
    double GetC3() const override { return c3_; }
    void SetC3(const double& c3) override { c3_ = c3; }
    double GetC4() const override { return c4_; }
    void SetC4(const double& c4) override { c4_ = c4; }

    // Computation view: a1 = 1e12 / c1.
    double GetComputationC1() const override;
    void SetComputationC1(const double& a1) override;
    bool IsQuadraticFlagSet() const override { return false; }
    double GetQuadraticFactor() const override;

    void Serialize(std::string& text) const override;
    std::string Deserialize(const std::string& text) override;

  private:
    double c0_;
    double c1_;
    double c2_;
    double c3_;
    double c4_;
    int calibMode_ = -1;
};

}  // namespace qorv::calibration::Constants
