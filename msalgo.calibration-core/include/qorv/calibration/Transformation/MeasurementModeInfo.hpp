/*
 * Holds acquisition mode, polarity, scan mode and MSMS level as four independent bytes behind the
 * mode-information interface, with inline accessors that read or overwrite one byte at a time and
 * leave the other three alone.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qorv/calibration/IMeasurementModeInfo.hpp"

namespace qorv::calibration::Transformation {

// The one implementation of IMeasurementModeInfo: four bytes, 255 meaning "not set".
class MeasurementModeInfo : public virtual IMeasurementModeInfo {
  public:
    // It takes the top value of the byte, which leaves 0 to 254 for real settings.
    static constexpr std::uint8_t NOT_SET = 255;

    // The acquisition mode comes first although polarity is the first field.
    MeasurementModeInfo(std::uint8_t acquisitionMode, std::uint8_t polarity, std::uint8_t scanMode,
                        std::uint8_t msmsLevel);
    MeasurementModeInfo(const MeasurementModeInfo&) = default;

    // The caller owns the result but gets it as ICloneable, so it must cast to reach the mode
    // accessors.
    std::unique_ptr<ICloneable> Clone() const override;

    std::uint8_t GetPolarity() const override { return polarity_; }
    // Stores the byte unchecked, as the other setters do, so passing 255 puts the field back to
    // "not set".
    void SetPolarity(const std::uint8_t& polarity) override { polarity_ = polarity; }
    std::uint8_t GetAcquisitionMode() const override { return acquisitionMode_; }
    void SetAcquisitionMode(const std::uint8_t& acquisitionMode) override {
        acquisitionMode_ = acquisitionMode;
    }
    std::uint8_t GetScanMode() const override { return scanMode_; }
    void SetScanMode(const std::uint8_t& scanMode) override { scanMode_ = scanMode; }
    std::uint8_t GetMSMSLevel() const override { return msmsLevel_; }
    void SetMSMSLevel(const std::uint8_t& msmsLevel) override { msmsLevel_ = msmsLevel; }
    bool IsValid() const override;
    std::string ToString() const override;

  private:
    // Members are initialised in this declaration order, whatever the order of the constructor's
    // arguments; as all four share one type, swapped arguments still compile.
    std::uint8_t polarity_;
    std::uint8_t acquisitionMode_;
    std::uint8_t scanMode_;
    std::uint8_t msmsLevel_;
};

// A new MeasurementModeInfo, same argument order as its constructor.
IMeasurementModeInfoPtr createMeasurementModeInfo(std::uint8_t acquisitionMode,
                                                  std::uint8_t polarity, std::uint8_t scanMode,
                                                  std::uint8_t msmsLevel);

}  // namespace qorv::calibration::Transformation
