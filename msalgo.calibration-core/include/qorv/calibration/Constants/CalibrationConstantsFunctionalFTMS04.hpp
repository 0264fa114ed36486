#pragma once

#include <memory>
#include <string>

#include "qorv/calibration/CalibrationTypes.hpp"
#include "qorv/calibration/Constants/LinearFunctionalConstants.hpp"
#include "qorv/calibration/ICalibrationConstantsFunctionalFTMS04.hpp"
#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Constants {

// FTMS functional constants of calib modes 0 and 4: beta and freq high, stored as c0 = -beta and
// c1 = freq high (what the computation view shows). The constructors store any calib mode;
// SetCalibMode accepts only 0 and 4 (else std::invalid_argument, located, traced).
// Text form: 0 beta freqHigh 0, each followed by a blank; Deserialize takes the two modes from
// the physical constants' text that follows on the line.
class CalibrationConstantsFunctionalFTMS04 : public virtual ICalibrationConstantsFunctionalFTMS04,
                                             public virtual ICalibrationSerializationConstants,
                                             public virtual ICalibrationDeserializationConstants,
                                             public virtual LinearFunctionalConstants {
  public:
    static constexpr int CALIBRATION_TYPE = CalibrationTypes::FTMS;

    CalibrationConstantsFunctionalFTMS04(double beta, double freqHigh, int calibMode,
                                         int ftmsRawMode = 0);
    CalibrationConstantsFunctionalFTMS04(const CalibrationConstantsFunctionalFTMS04&) = default;

    std::unique_ptr<ICloneable> Clone() const override;

    int GetCalibMode() const override { return calibMode_; }
    void SetCalibMode(const int& calibMode) override;
    bool IsEqual(const ICalibrationConstantsFunctionalPtr& other) const override;
    int GetCalibrationType() const override { return CALIBRATION_TYPE; }
    // Sets the ftms raw mode to 0; the physical constants fold the offset itself.
    void AssimilateIndexOffset(double) override { ftmsRawMode_ = 0; }
    std::string ToString() const override;

    int GetFtmsRawMode() const override { return ftmsRawMode_; }
    void SetFtmsRawMode(const int& ftmsRawMode) override { ftmsRawMode_ = ftmsRawMode; }
    bool IsFtmsFlagSet() const override { return false; }

    double GetBeta() const override { return -GetC0(); }
    void SetBeta(const double& beta) override { SetC0(-beta); }
    double GetFreqHigh() const override { return GetComputationC1(); }
    void SetFreqHigh(const double& freqHigh) override { SetComputationC1(freqHigh); }

    void Serialize(std::string& text) const override;
    std::string Deserialize(const std::string& text) override;

  private:
    int ftmsRawMode_;
    int calibMode_;
};

}  // namespace qorv::calibration::Constants
