#pragma once

#include <memory>
#include <string>

#include "qorv/calibration/ICalibrationConstantsPhysicalFTMS.hpp"
#include "qorv/calibration/ICalibrationConstantsPhysicalLinear.hpp"
#include "qorv/calibration/ICalibrationDeserializationConstants.hpp"
#include "qorv/calibration/ICalibrationSerializationConstants.hpp"

namespace qorv::calibration::Constants {

// FTMS physical constants. With W = freq width, N = size and base = freq low (0 when the ftms raw
// mode is 1): icr modes 0, 1, 3: A0 = W + base, A1 = -W / (N - 1); modes 4, 5, 6: A0 = W + base,
// A1 = -W / N; mode 2: A0 = 0, A1 = 1. GetA0, GetA1, AssimilateIndexOffset and ToString raise
// std::invalid_argument (located, traced) for another mode. Text form: size calibMode
// ftmsRawMode freqLow freqWidth, each followed by a blank.
class CalibrationConstantsPhysicalFTMS : public virtual ICalibrationConstantsPhysicalFTMS,
                                         public virtual ICalibrationConstantsPhysicalLinear,
                                         public virtual ICalibrationSerializationConstants,
                                         public virtual ICalibrationDeserializationConstants {
  public:
    CalibrationConstantsPhysicalFTMS() = default;
    // Calib mode and ftms raw mode 0.
    CalibrationConstantsPhysicalFTMS(double freqLow, double freqWidth, int size);
    CalibrationConstantsPhysicalFTMS(const CalibrationConstantsPhysicalFTMS&) = default;

    std::unique_ptr<ICloneable> Clone() const override;

    bool IsEqual(const ICalibrationConstantsPhysicalPtr& other) const override;
    // freq low = the smaller of the two values (the first when they are unordered).
    void AdaptRawOffset(double first, double second) override;
    // Folds the offset into freq low (ftms raw mode then 0); mode 2 drops it.
    void AssimilateIndexOffset(double offset) override;
    std::string ToString() const override;

    int GetCalibMode() const override { return calibMode_; }
    void SetCalibMode(const int& calibMode) override { calibMode_ = calibMode; }
    int GetFtmsRawMode() const override { return ftmsRawMode_; }
    void SetFtmsRawMode(const int& ftmsRawMode) override { ftmsRawMode_ = ftmsRawMode; }
    double GetFreqLow() const override { return freqLow_; }
    void SetFreqLow(const double& freqLow) override { freqLow_ = freqLow; }
    double GetFreqWidth() const override { return freqWidth_; }
    void SetFreqWidth(const double& freqWidth) override { freqWidth_ = freqWidth; }
    int GetSize() const override { return size_; }
    void SetSize(const int& size) override { size_ = size; }

    double GetA0() const override;
    double GetA1() const override;

    void Serialize(std::string& text) const override;
    std::string Deserialize(const std::string& text) override;

  private:
    int calibMode_ = 0;
    int ftmsRawMode_ = 0;
    double freqLow_ = 0.0;
    double freqWidth_ = 0.0;
    int size_ = 0;
};

}  // namespace qorv::calibration::Constants
