#pragma once

#include <memory>
#include <string>

#include "qorv/calibration/CalibrationTypes.hpp"
#include "qorv/calibration/Constants/QuadraticFunctionalConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS1356.hpp"
#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Constants {

// FTMS functional constants of calib modes 1, 3, 5 and 6: stored as c0 = beta, c1 = freq high,
// c2 = alpha (what the computation views show) and the quadratic flag (set by the constructors
// for modes 3 and 6). Constructors and SetCalibMode refuse other modes with
// std::invalid_argument (located, traced). Text form: alpha beta freqHigh flag, each followed by
// a blank; Deserialize takes the two modes from the physical constants' text that follows.
class CalibrationConstantsFunctionalFTMS1356
    : public virtual ICalibrationConstantsFunctionalFTMS1356,
      public virtual ICalibrationSerializationConstants,
      public virtual ICalibrationDeserializationConstants,
      public virtual QuadraticFunctionalConstants {
  public:
    static constexpr int CALIBRATION_TYPE = CalibrationTypes::FTMS;

    CalibrationConstantsFunctionalFTMS1356(double alpha, double beta, double freqHigh,
                                           int calibMode, int ftmsRawMode = 0);
    CalibrationConstantsFunctionalFTMS1356(const CalibrationConstantsFunctionalFTMS1356&) = default;

    std::unique_ptr<ICloneable> Clone() const override;

    int GetCalibMode() const override { return calibMode_; }
    // Keeps the quadratic flag as it is.
    void SetCalibMode(const int& calibMode) override;
    bool IsEqual(const ICalibrationConstantsFunctionalPtr& other) const override;
    int GetCalibrationType() const override { return CALIBRATION_TYPE; }
    // Sets the ftms raw mode to 0; the physical constants fold the offset itself.
    void AssimilateIndexOffset(double) override { ftmsRawMode_ = 0; }
    std::string ToString() const override;

    int GetFtmsRawMode() const override { return ftmsRawMode_; }
    void SetFtmsRawMode(const int& ftmsRawMode) override { ftmsRawMode_ = ftmsRawMode; }
    bool IsFtmsFlagSet() const override { return false; }

    double GetAlpha() const override { return GetC2(); }
    void SetAlpha(const double& alpha) override { SetC2(alpha); }
    double GetBeta() const override { return GetC0(); }
    void SetBeta(const double& beta) override { SetC0(beta); }
    double GetFreqHigh() const override { return GetComputationC1(); }
    void SetFreqHigh(const double& freqHigh) override { SetComputationC1(freqHigh); }
    void SetQuadraticFlag(bool quadraticFlag) override {
        QuadraticFunctionalConstants::SetQuadraticFlag(quadraticFlag);
    }

    void Serialize(std::string& text) const override;
    std::string Deserialize(const std::string& text) override;

  private:
    int ftmsRawMode_;
    int calibMode_;
};

}  // namespace qorv::calibration::Constants
